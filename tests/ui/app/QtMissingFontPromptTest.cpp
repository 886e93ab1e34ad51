/*
 * Drives both calls of the missing-font prompt without a user: the question through its modal
 * message box, the file lookup through a fake panel that records requests and returns a preset
 * answer.
 */
#include "app/QtMissingFontPrompt.h"
#include "shell/FilePorts.h"
#include "support/QtTestApp.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ferno;

namespace {

struct RecordingPanel : FilePanel {
    std::vector<FilePanelRequest> requests;
    std::optional<std::filesystem::path> answer;
    std::optional<std::filesystem::path> run(const FilePanelRequest& request) override
    {
        // Stored by value, so a test can inspect the request after the call has returned.
        requests.push_back(request);
        return answer;
    }
};

} // namespace

TEST(QtMissingFontPrompt, AsksWithTheThreeChoicesInOrderAndReturnsTheOneClicked)
{
    test::qtApp();
    RecordingPanel panel;
    QtMissingFontPrompt prompt(panel);
    struct Case {
        const char* button; // object name; none: the box is closed with Escape
        MissingFontPrompt::Choice expected;
    };
    using C = MissingFontPrompt::Choice;
    // The null name stands for dismissal, which must give the same choice as the Substitute
    // button.
    for (const Case c : {Case {"missingFontLocate", C::locate}, Case {"missingFontSubstitute", C::substituteDefault},
             Case {"missingFontRasterize", C::rasterize}, Case {nullptr, C::substituteDefault}}) {
        SCOPED_TRACE(c.button ? c.button : "escape");
        QStringList shown;
        QString message, informative;
        // Queued before askAbout because that call blocks: the timer fires inside the box's own
        // event loop, while it is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            // Copied out now and compared after askAbout returns, so the checks don't depend on
            // the box still existing.
            message = box->text();
            informative = box->informativeText();
            for (QAbstractButton* b : box->buttons()) shown << b->text();
            if (c.button)
                box->findChild<QPushButton*>(QString::fromUtf8(c.button))->click();
            else
                box->reject();
        });
        EXPECT_EQ(prompt.askAbout(FontRef {"Tiny", "abc"}), c.expected);
        EXPECT_EQ(message, QStringLiteral("Missing font: Tiny"));
        EXPECT_EQ(informative,
            QStringLiteral("This document uses a pixel font that couldn't be found. Choose how to proceed."));
        EXPECT_EQ(shown,
            (QStringList {QString::fromUtf8("Locate\xE2\x80\xA6"), QStringLiteral("Substitute with default"),
                QStringLiteral("Rasterize as-is")}));
    }
}

TEST(QtMissingFontPrompt, LocatesOneFontFileOrImage)
{
    RecordingPanel panel;
    panel.answer = "/fonts/tiny.bdf";
    QtMissingFontPrompt prompt(panel);
    EXPECT_EQ(prompt.locateFontFile(FontRef {"Tiny", "abc"}), std::optional<std::filesystem::path>("/fonts/tiny.bdf"));
    // Stops the test here on a wrong count, since the next line indexes the first request.
    ASSERT_EQ(panel.requests.size(), 1u);
    const FilePanelRequest& r = panel.requests[0];
    EXPECT_EQ(r.kind, FilePanelRequest::Kind::open);
    EXPECT_EQ(r.message, "Locate pixel font 'Tiny' (.bdf, .fnt, or .png + .json)");
    EXPECT_EQ(r.prompt, "Import");
    // The message mentions .json, but the filter leaves it out: of that pair, the .png is the file
    // to pick.
    EXPECT_EQ(r.extensions, (std::vector<std::string> {"bdf", "fnt", "png"}));
}
