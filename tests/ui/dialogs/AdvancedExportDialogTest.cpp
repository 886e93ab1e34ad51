// The Export dialog in a window's card host over a real session: the menu
// command opens it on its mode, its rows follow the choices, and its
// confirm asks for the file through the session's panel and writes it.

#include "../../editor/EditorTestSupport.h"
#include "../../export/ExportFixtures.h"
#include "../kit/KitWidgetTestSupport.h"

#include "base/AtomicFile.h"
#include "commands/ExportCommands.h"
#include "commands/ExportDialogRun.h"
#include "commands/OperationCards.h"
#include "documents/CancellationToken.h"
#include "documents/CommandNames.h"
#include "documents/DocumentState.h"
#include "editor/CommandFrame.h"
#include "editor/SessionReceivers.h"
#include "export/ExportDialogModel.h"
#include "export/RepeatLastExport.h"
#include "history/BackgroundWorker.h"
#include "platform/image/GifCodec.h"
#include "settings/AppSettings.h"
#include "support/PeakMemory.h"
#include "support/QtTestApp.h"
#include "ui/kit/LabelFitSupport.h"
#include "ui/kit/ScrubField.h"

#include "support/ScriptedFilePanel.h"
#include "ui/dialogs/AdvancedExportDialog.h"
#include "ui/dialogs/OperationCards.h"
#include "ui/dialogs/bodies/BodyControls.h"
#include "ui/kit/DialogButton.h"
#include "ui/kit/FernoDialog.h"
#include "ui/kit/FernoProgressOverlay.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/window/CardHost.h"
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

using namespace ferno;

namespace {

struct Host {
    QApplication& app = test::qtApp();
    editortest::EditorTestEnvironment env;
    ferno::testing::ScriptedFilePanel panel;
    std::shared_ptr<EditorSession> session;
    QWidget window;
    std::unique_ptr<CardHost> host;

    ManualWorker worker;
    // The size measures' worker and the program's quitting token.
    ManualWorker estimates;
    std::shared_ptr<CancellationToken> quitting = std::make_shared<CancellationToken>();

    explicit Host(Artwork artwork, bool withWorker = false)
    {
        registerSessionReceivers(env.routes);
        registerOperationCardCommands(env.routes);
        registerExportCommands(env.routes, {&panel, {}});
        EditorServices services = env.services();
        services.filePanel = &panel;
        if (withWorker) {
            services.tasks = &worker;
            services.estimates = &estimates;
            services.quitting = quitting;
        }
        session = EditorSession::make(env.documents.makeDocument(artwork.width, artwork.height), services);
        env.focused = session->id();
        CommandFrame(*session).write(std::move(artwork));
        window.resize(900, 760);
        window.show();
        host = std::make_unique<CardHost>(session->dialogs(), env.documents.scheduler, &window);
        host->setGeometry(window.rect());
        installOperationCards(*host, *session);
        QApplication::processEvents();
    }
    ~Host()
    {
        host.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void open(const char* mode)
    {
        env.center().post(
            Notification {std::string(command::showExportDialog), nullptr, {{"mode", std::string(mode)}}});
        env.documents.scheduler.advance(0.06);
    }
    AdvancedExportDialog* dialog()
    {
        return host->dialog() ? host->dialog()->findChild<AdvancedExportDialog*>() : nullptr;
    }
};

TEST(AdvancedExportDialogUi, TheMovieShowsItsAudioRowAndWebpItsLosslessRow)
{
    Artwork art = exporttest::animation(16, 8, {100, 40, 250});
    art.audioTracks.emplace_back();
    Host h(std::move(art));
    h.open("Animation");
    ASSERT_EQ(h.host->shownCard(), DialogCard::exportDialog);
    AdvancedExportDialog* d = h.dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->model().format(), ExportFormat::gif);
    EXPECT_TRUE(d->optionsSection()->isVisible());
    EXPECT_FALSE(d->audioBox()->isVisible());
    emit d->formatDropdown()->selectionChosen(3); // MP4
    EXPECT_EQ(d->model().format(), ExportFormat::mp4);
    EXPECT_TRUE(d->audioBox()->isVisible());
    EXPECT_EQ(d->audioBox()->text(), QStringLiteral("Include audio (1 track)"));
    emit d->formatDropdown()->selectionChosen(2); // WebP
    EXPECT_TRUE(d->losslessBox()->isVisible());
    h.env.documents.scheduler.advance(0.06);
    const QString before = d->estimateLabel()->text();
    d->losslessBox()->click();
    // The size is measured again a moment later.
    h.env.documents.scheduler.advance(0.06);
    EXPECT_NE(d->estimateLabel()->text(), before);
    // Cancel closes it; the next opening starts afresh.
    h.host->dialog()->cancel();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(h.session->dialogs().showExportDialog());
    h.open("Frame");
    ASSERT_TRUE(h.dialog());
    EXPECT_EQ(h.dialog()->model().format(), ExportFormat::png);
}

// The frame-sequence fields show their captions whole.
TEST(AdvancedExportDialogUi, FrameSequenceFieldCaptionsAreWhole)
{
    Host h(exporttest::animation(16, 8, {100, 40, 250}));
    h.open("Frames");
    ASSERT_TRUE(h.dialog());
    QApplication::processEvents();
    const std::pair<const char*, const char*> widest[] {{"From", "3"}, {"To", "3"}, {"Start", "9999"}, {"Pad", "4"}};
    for (const auto& [name, value] : widest) {
        auto* field = h.dialog()->findChild<ScrubField*>(QString::fromLatin1(name));
        ASSERT_TRUE(field) << name;
        ASSERT_TRUE(field->caption());
        // Caption and widest value side by side inside the field.
        const int needed = field->caption()->sizeHint().width()
            + field->lineEdit()->fontMetrics().horizontalAdvance(QString::fromLatin1(value));
        EXPECT_GE(field->width(), needed) << name;
        EXPECT_GE(field->caption()->width(), field->caption()->sizeHint().width()) << name;
    }
}

TEST(AdvancedExportDialogUi, ConfirmWritesTheGifAtTheChosenScale)
{
    Host h(exporttest::animation(16, 8, {100, 40, 250}));
    h.open("Animation");
    AdvancedExportDialog* d = h.dialog();
    ASSERT_TRUE(d);
    d->scaleButton(2)->click();
    const auto file = h.env.documents.file("walk.gif");
    // A cancelled panel leaves the dialog open with its choices.
    h.host->dialog()->confirm();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(h.panel.requests.size(), 1u);
    EXPECT_EQ(h.panel.requests[0].proposedName, "export.gif");
    ASSERT_TRUE(h.dialog());
    EXPECT_EQ(h.dialog()->model().scale(), 2);
    h.panel.answers.push_back(file);
    h.host->dialog()->confirm();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    h.env.documents.scheduler.advance(0);
    EXPECT_FALSE(h.session->dialogs().showExportDialog());
    const std::string bytes = readFile(file);
    const AnimatedImage gif = decodeGif(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(gif.width, 32);
    EXPECT_EQ(gif.height, 16);
    EXPECT_EQ(gif.frames.size(), 3u);
}

// Each file panel of the dialog opens where this document last exported to
// (first where the document is saved); exports on the defaults bring the
// defaults back.
TEST(AdvancedExportDialogUi, ThePanelsOpenInTheDocumentsLastExportFolder)
{
    Host h(exporttest::animation(16, 8, {100, 40, 250}));
    const std::filesystem::path saved = h.env.documents.file("art"), first = h.env.documents.file("first"),
                                frames = h.env.documents.file("frames");
    for (const auto& folder : {saved, first, frames}) std::filesystem::create_directories(folder);
    h.session->document().setFileURL(saved / "walk.frn");
    const auto exportOnce = [&](const char* mode, std::optional<std::filesystem::path> answer) {
        h.open(mode);
        EXPECT_TRUE(h.dialog());
        if (!h.dialog()) return FilePanelRequest {};
        EXPECT_EQ(h.dialog()->model().scale(), 1);
        EXPECT_EQ(h.dialog()->nameField()->text(), QStringLiteral("export"));
        h.panel.answers.push_back(answer);
        h.host->dialog()->confirm();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        h.env.documents.scheduler.advance(0);
        if (h.host->dialog()) h.host->dialog()->cancel();
        h.env.documents.scheduler.advance(0.3);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return h.panel.requests.back();
    };
    EXPECT_EQ(exportOnce("Frame", first / "still.png").folder, saved);
    EXPECT_TRUE(std::filesystem::exists(first / "still.png"));
    EXPECT_EQ(exportOnce("Frames", frames).folder, first);
    EXPECT_TRUE(std::filesystem::exists(frames / "export1.png"));
    EXPECT_EQ(exportOnce("Sheet", std::nullopt).folder, frames) << "a folder chosen for frames";
    EXPECT_EQ(exportOnce("Animation", std::nullopt).folder, frames) << "a cancelled panel changes nothing";
}

// An export's name, scale and format come back when the dialog opens again
// in its mode; the name is the document's: another document starts on
// its own.
TEST(AdvancedExportDialogUi, ReopenedItShowsTheNameScaleAndFormatLastExportedInTheMode)
{
    Host h(exporttest::animation(16, 8, {100, 40, 250}));
    const auto exportOnce = [&h](const char* mode, const char* name, int scale, std::optional<int> format,
                                std::optional<std::filesystem::path> answer) {
        h.open(mode);
        ASSERT_TRUE(h.dialog());
        AdvancedExportDialog* d = h.dialog();
        d->nameField()->setText(QString::fromLatin1(name));
        emit d->nameField()->textEdited(d->nameField()->text());
        d->scaleButton(scale)->click();
        if (format) emit d->formatDropdown()->selectionChosen(*format);
        h.panel.answers.push_back(answer);
        h.host->dialog()->confirm();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        h.env.documents.scheduler.advance(0);
        if (h.host->dialog()) h.host->dialog()->cancel();
        h.env.documents.scheduler.advance(0.3);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    exportOnce("Frame", "walkframe", 2, std::nullopt, h.env.documents.file("walkframe.png"));
    exportOnce("Animation", "walkanim", 4, 2, h.env.documents.file("walkanim.webp")); // WebP
    // A cancelled panel writes nothing and so is not remembered.
    exportOnce("Animation", "other", 8, 0, std::nullopt);

    const struct {
        const char* mode;
        const char* name;
        int scale;
        ExportFormat format;
        const char* proposed;
    } reopened[] = {
        {"Frame", "walkframe", 2, ExportFormat::png, "walkframe.png"},
        {"Animation", "walkanim", 4, ExportFormat::webp, "walkanim.webp"},
        {"Frames", "export", 1, ExportFormat::png, ""},
    };
    for (const auto& r : reopened) {
        SCOPED_TRACE(r.mode);
        h.open(r.mode);
        ASSERT_TRUE(h.dialog());
        EXPECT_EQ(h.dialog()->nameField()->text().toStdString(), r.name);
        EXPECT_EQ(h.dialog()->model().scale(), r.scale);
        EXPECT_TRUE(h.dialog()->scaleButton(r.scale)->isSelected());
        EXPECT_EQ(h.dialog()->model().format(), r.format);
        EXPECT_EQ(exportDialogPanelRequest(h.dialog()->model()).proposedName, r.proposed);
        h.host->dialog()->cancel();
        h.env.documents.scheduler.advance(0.3);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The mode toggle brings a mode's last export back too.
    h.open("Frame");
    ASSERT_TRUE(h.dialog());
    h.dialog()->model().setMode(ExportMode::animation);
    EXPECT_EQ(h.dialog()->nameField()->text(), QStringLiteral("walkanim"));
    EXPECT_EQ(h.dialog()->model().scale(), 4);

    // Another document opens on the defaults.
    Host other(exporttest::animation(16, 8, {100, 40, 250}));
    other.open("Frame");
    ASSERT_TRUE(other.dialog());
    EXPECT_EQ(other.dialog()->nameField()->text(), QStringLiteral("export"));
    EXPECT_EQ(other.dialog()->model().scale(), 1);
}

// Return in the name field ends the editing; it does not export (it once
// opened the save panel).
TEST(AdvancedExportDialogUi, ReturnInTheNameFieldEndsTheEditingOnly)
{
    Host h(exporttest::animation(16, 8, {100, 40, 250}));
    h.open("Frame");
    ASSERT_TRUE(h.dialog());
    QPointer<QLineEdit> name = h.dialog()->nameField();
    name->setFocus();
    QApplication::processEvents();
    test::sendKey(name, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(h.panel.requests.empty());
    EXPECT_TRUE(h.session->dialogs().showExportDialog());
    ASSERT_TRUE(name);
    EXPECT_FALSE(name->hasFocus());
}

// Whatever mode, format or option is chosen, the card keeps its height and
// its Export button stays where it was, under the pointer.
TEST(AdvancedExportDialogUi, TheCardKeepsItsHeightAndItsButtonsThroughEveryChoice)
{
    for (const QSize area : {QSize(1280, 800), QSize(960, 660)}) {
        SCOPED_TRACE(::testing::Message() << area.width() << "x" << area.height());
        Host h(exporttest::animation(16, 8, {100, 40, 250}));
        h.window.resize(area);
        h.host->setGeometry(h.window.rect());
        h.open("Frame");
        ASSERT_TRUE(h.dialog());
        const auto settle = [&] {
            h.env.documents.scheduler.advance(0.06);
            for (int i = 0; i < 4; ++i) QApplication::processEvents();
        };
        settle();
        FernoDialog* card = h.host->dialog();
        const auto buttonAt = [&] { return card->confirmButton()->mapTo(&h.window, QPoint(0, 0)); };
        const QRect cardAt = card->cardRect();
        const QPoint exportAt = buttonAt();
        ExportDialogModel& m = h.dialog()->model();
        for (ExportMode mode :
            {ExportMode::currentFrame, ExportMode::animation, ExportMode::frameSequence, ExportMode::spriteSheet}) {
            m.setMode(mode);
            for (ExportFormat format : availableFormats(mode)) {
                m.setFormat(format);
                for (bool lossless : {true, false}) {
                    SCOPED_TRACE(::testing::Message() << int(mode) << " " << int(format) << " " << lossless);
                    m.setLossless(lossless);
                    settle();
                    EXPECT_EQ(card->cardRect(), cardAt);
                    EXPECT_EQ(buttonAt(), exportAt);
                }
            }
        }
        SpriteSheetExportConfig grid = m.sheet();
        grid.layout = SpriteSheetExportConfig::SheetLayout::grid;
        grid.exportJSON = false;
        m.setSheet(grid);
        settle();
        EXPECT_EQ(card->cardRect(), cardAt) << "grid, no JSON";
        EXPECT_EQ(buttonAt(), exportAt);
    }
}

// A scale the export refuses brings its reason and drops its estimate; the
// card keeps its place and size meanwhile, so Cancel and Export stay under
// the pointer, and the estimate comes back with an allowed scale.
TEST(AdvancedExportDialogUi, ARefusedScaleKeepsTheCardWhereItWas)
{
    Host h(exporttest::animation(1024, 700, {100, 100, 100, 100}), true);
    h.window.resize(1600, 1000);
    h.host->setGeometry(h.window.rect());
    h.open("Animation");
    AdvancedExportDialog* d = h.dialog();
    ASSERT_TRUE(d);
    const auto settle = [&] {
        h.env.documents.scheduler.advance(0.06);
        h.worker.runAll();
        h.estimates.runAll();
        h.env.documents.scheduler.advance(0);
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    };
    ExportDialogModel& m = d->model();
    m.setFormat(ExportFormat::gif);
    settle();
    FernoDialog* card = h.host->dialog();
    QLabel* estimate = nullptr;
    for (QLabel* label : d->findChildren<QLabel*>())
        if (label->text().startsWith(QStringLiteral("~"))) estimate = label;
    ASSERT_TRUE(estimate);
    ASSERT_TRUE(estimate->isVisible());
    const auto at = [&](QWidget* w) { return QRect(w->mapTo(&h.window, QPoint(0, 0)), w->size()); };
    const QRect cardAt = card->cardRect();
    const QRect cancelAt = at(card->cancelButton());
    const QRect exportAt = at(card->confirmButton());
    for (const int scale : {20, 1, 20, 2}) {
        SCOPED_TRACE(scale);
        d->scaleButton(scale)->click();
        settle();
        const bool refused = scale == 20;
        EXPECT_EQ(m.sizeProblem().empty(), !refused);
        EXPECT_EQ(estimate->isVisible(), !refused) << estimate->text().toStdString();
        EXPECT_EQ(card->cardRect(), cardAt);
        EXPECT_EQ(at(card->cancelButton()), cancelAt);
        EXPECT_EQ(at(card->confirmButton()), exportAt);
    }
}

TEST(AdvancedExportDialogUi, AFailedWriteKeepsTheDialogAndRemembersNothing)
{
    Host h(exporttest::animation(16, 8, {100, 40, 250}));
    h.open("Animation");
    h.panel.answers.push_back(std::filesystem::path("/nonexistent-ferno-folder/out.gif"));
    h.host->dialog()->confirm();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    h.env.documents.scheduler.advance(0);
    EXPECT_TRUE(h.session->dialogs().showExportDialog());
    ASSERT_TRUE(h.dialog());
    EXPECT_FALSE(h.dialog()->model().isExporting());
    EXPECT_TRUE(h.dialog()->errorLabel()->isVisibleTo(h.dialog()));
    EXPECT_FALSE(h.dialog()->errorLabel()->text().isEmpty());
    EXPECT_FALSE(RepeatLastExport::load(h.env.documents.settings->store()));
    EXPECT_FALSE(std::filesystem::exists("/nonexistent-ferno-folder"));
}

TEST(AdvancedExportDialogUi, WhileExportingTheOverlaysCancelStopsTheJobAndWritesNothing)
{
    Host h(exporttest::animation(16, 8, {100, 40, 250}), true);
    h.open("Animation");
    const auto file = h.env.documents.file("stopped.gif");
    h.panel.answers.push_back(file);
    h.host->dialog()->confirm();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(h.dialog());
    EXPECT_TRUE(h.dialog()->model().isExporting());
    EXPECT_FALSE(h.host->dialog()->isConfirmEnabled());
    EXPECT_EQ(h.host->dialog()->confirmButton()->text(), QStringLiteral("Exporting..."));
    ASSERT_TRUE(h.dialog()->exportingOverlay()->isVisibleTo(h.dialog()));
    EXPECT_EQ(h.dialog()->exportingOverlay()->titleLabel()->text(), QStringLiteral("Exporting GIF\u2026"));
    h.dialog()->exportingOverlay()->state().onCancel();
    h.worker.runAll();
    h.env.documents.scheduler.advance(0);
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_TRUE(h.dialog());
    EXPECT_FALSE(h.dialog()->model().isExporting());
    EXPECT_TRUE(h.host->dialog()->isConfirmEnabled());
    EXPECT_FALSE(RepeatLastExport::load(h.env.documents.settings->store()));

    // Exported for real: the dialog goes and the record is kept.
    h.panel.answers.push_back(file);
    h.host->dialog()->confirm();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    h.worker.runAll();
    h.env.documents.scheduler.advance(0);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(h.session->dialogs().showExportDialog());
    const auto record = RepeatLastExport::load(h.env.documents.settings->store());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->format, "GIF");
}

// A person trying scales before the export: each click measures the size
// on the estimates' worker, never on the one the export runs on, so the
// export runs first; the measures left behind stop at their first look,
// after an export, a Cancel and the program's quit alike.
TEST(AdvancedExportDialogUi, SizeMeasuresNeverHoldUpTheExportAndStopAtTheQuit)
{
    Host h(exporttest::animation(512, 512, {100, 100, 100, 100}), true);
    // Opens the dialog and clicks through the scales, each click left to
    // settle (the measure starts after its pause).
    auto tryScales = [&h] {
        h.open("Animation");
        AdvancedExportDialog* d = h.dialog();
        EXPECT_TRUE(d);
        if (!d) return;
        for (const int scale : {2, 4, 8, 1, 2, 1}) {
            d->scaleButton(scale)->click();
            h.env.documents.scheduler.advance(0.06);
        }
        EXPECT_EQ(d->model().scale(), 1);
    };
    // Each measure still queued, run for its peak memory: a live one
    // encodes the four frames, a stopped one gives up before it starts.
    auto expectEveryMeasureStopped = [&h](const char* after) {
        SCOPED_TRACE(after);
        ASSERT_GE(h.estimates.pendingCount(), 6u); // a measure a click
        for (std::size_t i = 0; i < h.estimates.pendingCount(); ++i)
            EXPECT_LT(test::peakMemoryOf([&] { h.estimates.run(i); }), std::uint64_t(4) << 20) << "measure " << i;
    };

    tryScales();
    // The last measure is live: it really encodes.
    EXPECT_GT(test::peakMemoryOf([&] { h.estimates.run(h.estimates.pendingCount() - 1); }), std::uint64_t(16) << 20);
    const auto file = h.env.documents.file("tried.gif");
    h.panel.answers.push_back(file);
    h.host->dialog()->confirm();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(h.dialog());
    ASSERT_TRUE(h.dialog()->model().isExporting());
    // The export's worker holds the previews and the export, and nothing
    // of the measures: it writes the file with every measure still queued.
    h.worker.runAll();
    h.env.documents.scheduler.advance(0);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(h.session->dialogs().showExportDialog());
    expectEveryMeasureStopped("the export");
    while (h.estimates.pendingCount() > 0) h.estimates.run(0);
    h.env.documents.scheduler.advance(0);

    tryScales();
    h.host->dialog()->cancel();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(h.session->dialogs().showExportDialog());
    expectEveryMeasureStopped("the cancel");
    while (h.estimates.pendingCount() > 0) h.estimates.run(0);
    h.worker.runAll();
    h.env.documents.scheduler.advance(0);

    // Quitting with the dialog open: the quitting token stops every measure.
    tryScales();
    h.quitting->cancel();
    expectEveryMeasureStopped("the quit");
}

} // namespace

// A name typed in the dialog is proposed as the save panel would write the
// same name typed there: "b.mp4" under PNG is b.png, never b.mp4.png.
TEST(AdvancedExportDialogUi, TheProposedNameFollowsTheSavePanelsRule)
{
    const struct {
        const char* mode;
        const char* typed;
        const char* proposed;
    } cases[] = {
        {"Frame", "b.mp4", "b.png"},
        {"Frame", "b.png", "b.png"},
        {"Frame", "b.v2", "b.v2.png"},
        {"Sheet", "b.mp4", "b_sheet.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.typed);
        Host h(exporttest::animation(16, 8, {100, 40, 250}));
        h.open(c.mode);
        ASSERT_TRUE(h.dialog());
        ASSERT_EQ(h.dialog()->model().format(), ExportFormat::png);
        QLineEdit* name = h.dialog()->nameField();
        name->setFocus();
        name->selectAll();
        name->del();
        for (QChar ch : QString::fromLatin1(c.typed)) test::sendKey(name, 0, QString(ch));
        test::sendKey(name, Qt::Key_Return);
        h.host->dialog()->confirm();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(h.panel.requests.size(), 1u);
        const FilePanelRequest& asked = h.panel.requests[0];
        EXPECT_EQ(asked.proposedName, c.proposed);
        // What the panel would write for the proposed name is the name itself.
        EXPECT_EQ(savedFileName(asked, asked.proposedName), asked.proposedName);
    }
}
