/*
 * Runs the font import flow with a fake file panel, first cancelled, then with a font that loads,
 * then with one that lacks its page image. Each result passes through a callback that records the
 * message and also shows it as a toast.
 */
#include "shell/FontImportPanel.h"

#include "base/AtomicFile.h"
#include "base/ManualScheduler.h"
#include "kit/ToastCenter.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace ferno {
namespace {

namespace fs = std::filesystem;

// Returns the preset answer and keeps the request. An empty answer stands for a cancelled panel.
struct OnePanel : FilePanel {
    std::optional<fs::path> answer;
    std::vector<FilePanelRequest> requests;
    std::optional<fs::path> run(const FilePanelRequest& request) override
    {
        requests.push_back(request);
        return answer;
    }
};

TEST(FontImportPanel, ImportsTheChosenFileAndReportsIt)
{
    // The process id keeps parallel runs apart, and removing the folder first clears leftovers of
    // a run that stopped early.
    const fs::path root = fs::temp_directory_path() / ("ferno-font-panel-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    FontManager fonts({root / "Fonts", {}, {}});
    ManualScheduler scheduler;
    // The toast center holds a pointer to the scheduler, so the scheduler is declared first and
    // outlives it.
    ToastCenter toasts(&scheduler);
    OnePanel panel;
    std::vector<std::string> reported;
    const auto report = [&](const FontImportResult& r) {
        reported.push_back(fontImportResultMessage(r));
        reportFontImportResult(toasts, r);
    };

    presentFontImportPanel(panel, fonts, report);
    ASSERT_EQ(panel.requests.size(), 1u);
    EXPECT_EQ(panel.requests[0].kind, FilePanelRequest::Kind::open);
    EXPECT_EQ(panel.requests[0].message, "Select a pixel font (.bdf, .fnt, or .png + .json)");
    EXPECT_EQ(panel.requests[0].prompt, "Import");
    EXPECT_EQ(panel.requests[0].extensions, (std::vector<std::string> {"bdf", "fnt", "png"}));
    EXPECT_TRUE(reported.empty()) << "cancelled: nothing reported";

    writeFileAtomically(root / "Tiny.bdf", std::string_view("STARTFONT\nSTARTCHAR a\nENCODING 97\nBBX 1 1 0 0\nENDCHAR\n"));
    panel.answer = root / "Tiny.bdf";
    presentFontImportPanel(panel, fonts, report);
    // The text names no page image, so the importer looks for a PNG with the font file's own base
    // name.
    writeFileAtomically(root / "Lone.fnt", std::string_view("char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n"));
    panel.answer = root / "Lone.fnt";
    presentFontImportPanel(panel, fonts, report);
    EXPECT_EQ(reported, (std::vector<std::string> {"Imported 'Tiny'",
                            "Import failed: The font's page image \"Lone.png\" wasn't found beside it."}));
    // The last import failed, so a failure reaches the toast just as a success does.
    EXPECT_EQ(toasts.message(), reported.back());
    fs::remove_all(root);
}

} // namespace
} // namespace ferno
