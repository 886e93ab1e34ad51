// The home screen's network views over a fake fetcher: the What's New
// block and its link, the Release Notes dialog's four entries and "Show
// Older Releases", release dates in any time zone, and the two forms with
// their confirm buttons and outcome alerts.

#include "support/QtTestApp.h"

#include "base/ManualScheduler.h"
#include "settings/InMemoryDefaultsStore.h"
#include "support/FakeWebFetcher.h"
#include "ui/home/FeedbackForms.h"
#include "ui/home/HomeNetworkPanel.h"
#include "ui/home/WhatsNewBlock.h"
#include "ui/kit/DialogButton.h"
#include "ui/kit/FernoDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace ferno {
namespace {

using FakeFetcher = test::FakeWebFetcher;

// Runs a HomeNetworkPanel against a fetcher that replies only when a test tells it to, so each
// test chooses the moment and the kind of the answer. PanelFixture fills the defaults store before
// it builds the panel, passes the fakes in through Services, and collects the pages the panel asks
// to open. A test then makes a block or a dialog, works its widgets, answers the request and reads
// the labels, alert or form state. Closed dialogs are deleted later by Qt, so tests flush deferred
// deletes before they reopen one.
WebFetchReply status(int code)
{
    return FakeFetcher::status(code);
}

std::string releases(int count)
{
    std::string json = "[";
    for (int i = 0; i < count; ++i)
        json += std::string(i ? "," : "") + R"({"version":"1.)" + std::to_string(i) + R"(","date":"2024-03-0)"
            + std::to_string(9 - i) + R"(","items":["<b>Bold</b> change"]})";
    return json + "]";
}

// The panel holds pointers to the store, fetcher and scheduler, and its openPage callback captures
// this, so a fixture must stay where it was built. The application comes first because no QWidget
// may exist without it.
struct PanelFixture {
    QApplication& app = test::qtApp();
    InMemoryDefaultsStore defaults;
    FakeFetcher fetcher;
    ManualScheduler scheduler;
    QWidget home;
    std::vector<QString> opened;
    std::unique_ptr<HomeNetworkPanel> panel;

    // storedJson counts only when stored is above zero; a test with its own list passes 1 to
    // switch the cache on. With stored at zero the panel starts with nothing cached.
    explicit PanelFixture(int stored = 0, std::string host = "updates.ferno.test", std::string storedJson = {})
    {
        // The clock moves before the cache date is read from it, so the stored copy is stamped
        // with the very time the panel then sees and counts as fresh.
        scheduler.advance(1'700'000'000);
        if (stored > 0) {
            defaults.set(ReleaseNotesStore::cacheJsonKey, storedJson.empty() ? releases(stored) : storedJson);
            defaults.set(ReleaseNotesStore::cacheDateKey, scheduler.clock().now());
        }
        home.resize(900, 700);
        home.show();
        HomeNetworkPanel::Services services;
        services.defaults = &defaults;
        services.fetcher = &fetcher;
        services.scheduler = &scheduler;
        services.wallClock = &scheduler.clock();
        services.host = std::move(host);
        services.appVersion = "2.3";
        services.openPage = [this](const QString& url) { opened.push_back(url); };
        panel = std::make_unique<HomeNetworkPanel>(std::move(services));
    }
    ~PanelFixture()
    {
        // The panel goes first, while the home widget and the fakes it points to still exist. The
        // deletes it may have left in Qt's queue are then run here, not in a later test.
        panel.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Searches the whole tree below root and returns an empty list when no label has the name, so
    // comparing with an exact list also checks how many there are.
    QStringList texts(QWidget* root, const char* name) const
    {
        QStringList out;
        for (auto* label : root->findChildren<QLabel*>(QString::fromUtf8(name))) out << label->text();
        return out;
    }
};

TEST(WhatsNewBlock, ShowsTheStoredListOrItsPlaceholder)
{
    {
        PanelFixture f;
        // The block has both a Qt parent and a unique_ptr. That works because the pointer is
        // declared after the fixture and so deletes the block first, which takes it off its
        // parent's list of children.
        std::unique_ptr<QWidget> block(f.panel->makeWhatsNewBlock(&f.home));
        EXPECT_EQ(f.texts(block.get(), "whatsNewPlaceholder"), QStringList {"Loading release notes..."});
        f.panel->appeared();
        f.fetcher.answer(WebFetchReply {}); // no network
        EXPECT_EQ(f.texts(block.get(), "whatsNewPlaceholder"), QStringList {"Release notes unavailable."});
    }
    {
        PanelFixture f(3);
        std::unique_ptr<QWidget> block(f.panel->makeWhatsNewBlock(&f.home));
        EXPECT_EQ(f.texts(block.get(), "releaseVersion"), (QStringList {"v1.0", "v1.1", "v1.2"}));
        // Separators stand between releases only: three releases, two lines.
        EXPECT_EQ(block->findChildren<QWidget*>(QStringLiteral("releaseSeparator")).size(), 2);
        const auto items = block->findChildren<QLabel*>(QStringLiteral("releaseItem"));
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items[0]->textFormat(), Qt::PlainText); // web text never as rich text
        // The entry at the head of the list, also the latest by date, is the newest, even though
        // 1.2 has the higher number.
        EXPECT_EQ(f.panel->newestReleaseVersion(), "1.0");

        auto* link = static_cast<WhatsNewBlock*>(block.get())->linkButton();
        EXPECT_EQ(link->toolTip(), QStringLiteral("Open updates.ferno.test/release-notes"));
        link->click();
        EXPECT_EQ(f.opened, std::vector<QString> {QStringLiteral("https://updates.ferno.test/release-notes")});
        f.panel->appeared(); // a fresh copy: no download
        EXPECT_TRUE(f.fetcher.gets.empty());
    }
    {
        PanelFixture f(1, "ferno.invalid");
        std::unique_ptr<QWidget> block(f.panel->makeWhatsNewBlock(&f.home));
        static_cast<WhatsNewBlock*>(block.get())->linkButton()->click();
        EXPECT_TRUE(f.opened.empty()); // no page on an unconfigured host
    }
}

TEST(WhatsNewBlock, AStoredListOfAnyLengthBuildsWhatShowsAndMoreAsItScrolls)
{
    // A thousand releases of 195 one-letter notes each.
    std::string json = "[";
    // 195,000 notes in all, far too many to give each its own label up front.
    for (int i = 0; i < 1000; ++i) {
        json += std::string(i ? "," : "") + R"({"version":"1.)" + std::to_string(i)
            + R"(","date":"2024-01-01","items":[)";
        for (int n = 0; n < 195; ++n) json += n ? R"(,"x")" : R"("x")";
        json += "]}";
    }
    json += "]";
    PanelFixture f(1, "updates.ferno.test", json);
    auto* block = static_cast<WhatsNewBlock*>(f.panel->makeWhatsNewBlock(&f.home));
    std::unique_ptr<QWidget> owned(block);
    block->resize(264, 500);
    block->show();
    QApplication::processEvents();
    // Counts anew at each call, since rows are added as the view scrolls.
    const auto built = [&] { return block->findChildren<QLabel*>(QStringLiteral("releaseItem")).size(); };
    const qsizetype first = built();
    EXPECT_GT(first, 10);
    // 120 is below the 195 notes of a single release, so the first build must stop partway through
    // v1.0. That is why no second version label exists yet.
    EXPECT_LT(first, 120);
    EXPECT_EQ(f.texts(block, "releaseVersion"), QStringList {"v1.0"});
    // Scrolling towards the end builds the next rows, a screenful at a time.
    QScrollBar* bar = block->scrollArea()->verticalScrollBar();
    // Each jump goes to the end as it is known so far. Processing events lets new rows be built
    // and the range grow, so the next maximum lies further down.
    for (int i = 0; i < 6; ++i) {
        bar->setValue(bar->maximum());
        QApplication::processEvents();
    }
    EXPECT_GT(built(), first + 100);
    // About one percent of the notes: six jumps must not set off a build of the whole list.
    EXPECT_LT(built(), 2000);
    EXPECT_EQ(f.texts(block, "releaseVersion").front(), "v1.0");
    EXPECT_LT(bar->value(), bar->maximum() + 1);

    // The dialog, too, builds only what its first screens show.
    f.panel->showReleaseNotes(&f.home);
    ASSERT_TRUE(f.panel->dialog());
    QApplication::processEvents();
    EXPECT_LE(f.panel->dialog()->findChildren<QWidget*>(QStringLiteral("releaseEntry")).size(), 4);
    // The first four releases hold 780 notes between them, so a limit of 200 labels shows that
    // even the entries on view are filled only in part.
    EXPECT_LT(f.panel->dialog()->findChildren<QLabel*>().size(), 200);
    EXPECT_TRUE(f.panel->dialog()->findChild<QPushButton*>(QStringLiteral("showOlderReleases")));
}

TEST(ReleaseNotesDialog, FourThenAllOnRequestAndAcrossReopening)
{
    // Five is the smallest list that leaves something behind the button.
    PanelFixture f(5);
    f.panel->showReleaseNotes(&f.home);
    ASSERT_TRUE(f.panel->dialog());
    EXPECT_EQ(f.panel->dialog()->findChildren<QWidget*>(QStringLiteral("releaseEntry")).size(), 4);
    auto* older = f.panel->dialog()->findChild<QPushButton*>(QStringLiteral("showOlderReleases"));
    ASSERT_TRUE(older);
    older->click();
    QApplication::processEvents();
    EXPECT_EQ(f.panel->dialog()->findChildren<QWidget*>(QStringLiteral("releaseEntry")).size(), 5);
    EXPECT_FALSE(f.panel->dialog()->findChild<QPushButton*>(QStringLiteral("showOlderReleases")));
    f.panel->dialog()->confirm();
    // Removes the confirmed dialog now, so the next one is built from scratch.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f.panel->showReleaseNotes(&f.home);
    // The first dialog is gone, so the choice to show all must be kept outside it.
    EXPECT_EQ(f.panel->dialog()->findChildren<QWidget*>(QStringLiteral("releaseEntry")).size(), 5);

    // Exactly four leaves nothing older to show, and so no button.
    PanelFixture four(4);
    four.panel->showReleaseNotes(&four.home);
    EXPECT_EQ(four.panel->dialog()->findChildren<QWidget*>(QStringLiteral("releaseEntry")).size(), 4);
    EXPECT_FALSE(four.panel->dialog()->findChild<QPushButton*>(QStringLiteral("showOlderReleases")));

    PanelFixture none;
    none.panel->appeared();
    none.fetcher.answer(status(404));
    none.panel->showReleaseNotes(&none.home);
    EXPECT_EQ(
        none.texts(none.panel->dialog(), "releaseNotesPlaceholder"), QStringList {"Could not load release notes."});
}

TEST(ReleaseNotesDialog, DatesReadTheDayAsWrittenInEveryTimeZone)
{
    const char* before = std::getenv("TZ");
    // Copied before the first setenv, which may overwrite or free what getenv returned.
    const std::string saved = before ? before : "";
    // Fourteen hours ahead of UTC and ten behind it. A date read as midnight UTC and shown in
    // local time would come out as March 4 in Adak.
    for (const char* zone : {"Pacific/Kiritimati", "America/Adak"}) {
        setenv("TZ", zone, 1);
        // Makes the C library read the changed TZ; the same is needed after restoring it, or later
        // tests would run in Adak's zone.
        tzset();
        EXPECT_EQ(releaseDateText("2024-03-05"), QStringLiteral("March 5, 2024")) << zone;
    }
    if (before)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    // Text that is no complete, real date comes back unchanged. February 30 has the right shape
    // but does not exist, even in a leap year.
    EXPECT_EQ(releaseDateText("2024-03"), QStringLiteral("2024-03"));
    EXPECT_EQ(releaseDateText("soon"), QStringLiteral("soon"));
    EXPECT_EQ(releaseDateText("2024-02-30"), QStringLiteral("2024-02-30"));
}

TEST(FeedbackDialog, SendsAndReportsThroughItsAlert)
{
    PanelFixture f;
    f.panel->showFeedback(&f.home);
    FernoDialog* dialog = f.panel->dialog();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->isConfirmEnabled()); // a blank message
    auto* body = dialog->findChild<FeedbackFormBody*>();
    ASSERT_TRUE(body);
    body->editor()->setPlainText(QStringLiteral("   \n"));
    EXPECT_FALSE(dialog->isConfirmEnabled());
    body->editor()->setPlainText(QStringLiteral("The fill leaks"));
    EXPECT_TRUE(dialog->isConfirmEnabled());
    body->chips()[2]->click();
    EXPECT_EQ(f.panel->forms().feedbackType, "General Feedback");
    dialog->confirm();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(f.fetcher.posts.size(), 1u);

    // Reopened while sending: "Sending…" on a disabled button.
    f.panel->showFeedback(&f.home);
    EXPECT_EQ(f.panel->dialog()->confirmButton()->text(), QString::fromUtf8("Sending…"));
    EXPECT_FALSE(f.panel->dialog()->isConfirmEnabled());

    // Only 200 leads to the thanks here; 201 is reported as a server error although it is in the
    // success range.
    f.fetcher.answer(status(201));
    ASSERT_TRUE(f.panel->alert());
    EXPECT_EQ(f.panel->alert()->windowTitle(), QStringLiteral("Feedback"));
    EXPECT_EQ(f.panel->alert()->text(), QStringLiteral("Server error (201). Please try again."));
    EXPECT_EQ(f.panel->dialog()->confirmButton()->text(), QStringLiteral("Send")); // the form stays
    EXPECT_EQ(body = f.panel->dialog()->findChild<FeedbackFormBody*>(), body);
    EXPECT_EQ(body->editor()->toPlainText(), QStringLiteral("The fill leaks"));
    f.panel->alert()->button(QMessageBox::Ok)->click();
    QApplication::processEvents();
    // Dismissing the alert clears the outcome, so the form can be sent again.
    EXPECT_FALSE(f.panel->forms().feedbackStatus);

    f.panel->dialog()->confirm();
    f.fetcher.answer(status(200));
    QApplication::processEvents();
    ASSERT_TRUE(f.panel->alert());
    EXPECT_EQ(f.panel->alert()->text(), QStringLiteral("Thank you! Your feedback has been sent."));
    // Success resets the form, type included: General Feedback was chosen above. The failed send
    // left the text in place.
    EXPECT_EQ(f.panel->forms().feedbackType, "Bug Report");
    EXPECT_TRUE(f.panel->forms().feedbackText.empty());
}

TEST(SignUpDialog, TrimsTheAddressAndSaysWhyNothingWasSent)
{
    {
        PanelFixture f;
        f.panel->showSignUp(&f.home);
        auto* body = f.panel->dialog()->findChild<SignUpFormBody*>();
        ASSERT_TRUE(body);
        EXPECT_FALSE(f.panel->dialog()->isConfirmEnabled());
        body->emailField()->setText(QStringLiteral(" kim@example.org "));
        // setText does not emit textEdited, which Qt keeps for typing by the user, so the test
        // emits it for the form to notice.
        emit body->emailField()->textEdited(body->emailField()->text());
        EXPECT_TRUE(f.panel->dialog()->isConfirmEnabled());
        f.panel->dialog()->confirm();
        ASSERT_EQ(f.fetcher.posts.size(), 1u);
        // Trimming applies to what is posted; the form itself keeps the spaces, as checked below.
        EXPECT_NE(f.fetcher.posts[0].body.find(R"("email":"kim@example.org")"), std::string::npos);
        WebFetchReply down;
        down.errorText = "Host updates.ferno.test not found";
        f.fetcher.answer(down);
        ASSERT_TRUE(f.panel->alert());
        EXPECT_EQ(f.panel->alert()->windowTitle(), QStringLiteral("Updates"));
        EXPECT_EQ(f.panel->alert()->text(), QStringLiteral("Failed to send: Host updates.ferno.test not found"));
        EXPECT_EQ(f.panel->forms().signUpEmail, " kim@example.org "); // kept for another try
    }
    {
        PanelFixture f(0, "ferno.invalid");
        f.panel->showFeedback(&f.home);
        f.panel->forms().feedbackText = "Hello";
        // The text was written straight into the shared form state, so the change has to be
        // announced before the dialog is confirmed.
        f.panel->forms().edited();
        f.panel->dialog()->confirm();
        // With no host configured, confirming posts nothing and raises the alert at once, with no
        // reply to wait for.
        EXPECT_TRUE(f.fetcher.posts.empty());
        ASSERT_TRUE(f.panel->alert());
        EXPECT_EQ(f.panel->alert()->text().toStdString(), std::string(HomeFeedback::noHostText));
    }
}

} // namespace
} // namespace ferno
