// The first window's document host: its canvas's teardown, whoever starts
// it, and files that cannot be opened.

#include "documents/DocumentTestSupport.h"
#include "support/QtTestApp.h"

#include "formats/ArtworkFileCodec.h"
#include "tools/ToolManager.h"
#include "ui/canvas/CanvasInputBridge.h"
#include "ui/canvas/CanvasView.h"
#include "ui/canvas/DocumentCanvasHost.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace doctest;

struct HostFixture {
    DocumentTestEnvironment env;
    std::unique_ptr<DocumentCanvasHost> host;

    HostFixture()
    {
        test::qtApp();
        host = std::make_unique<DocumentCanvasHost>(env.scheduler, env.center, *env.settings);
        env.scheduler.advance(DocumentState::loadGracePeriod);
    }
};

// The window holding the canvas may be deleted before the host: the input
// bridge goes with the view, before Qt deletes the presenter under it.
TEST(DocumentCanvasHost, ItsCanvasMayGoWithTheWindowFirst)
{
    HostFixture f;
    auto window = std::make_unique<QMainWindow>();
    CanvasView& view = f.host->view(window.get());
    window->setCentralWidget(&view);
    window->resize(200, 160);
    window->show();
    ASSERT_TRUE(f.host->input());
    // The pointer over the canvas, as when a quit key is pressed.
    QWidget* surface = view.presenter().widget();
    const QPointF middle(surface->width() / 2.0, surface->height() / 2.0);
    QEnterEvent enter(middle, middle, surface->mapToGlobal(middle));
    QApplication::sendEvent(surface, &enter);

    window.reset();
    EXPECT_EQ(f.host->input(), nullptr);
    // The document and its tools stay usable until the host goes.
    EXPECT_FALSE(f.host->toolManager().makeToolContext());
    f.host.reset();
}

TEST(DocumentCanvasHost, AFileThatCannotBeOpenedIsReportedAndTheDocumentStays)
{
    HostFixture f;
    const fs::path good = f.env.file("Sprite.frn");
    writeBytes(good, ArtworkFileCodec::standard().encode(Artwork::make(4, 4)));
    f.host->open(good);
    f.env.scheduler.advance(DocumentState::loadGracePeriod);
    const Uuid artworkID = f.host->document().document().artwork.id;

    std::vector<std::pair<fs::path, std::string>> reports;
    f.host->onOpenFailed = [&](const fs::path& file, const std::string& reason) { reports.emplace_back(file, reason); };
    const fs::path empty = f.env.file("empty.frn");
    writeBytes(empty, {});
    const fs::path missing = f.env.file("missing.frn");
    for (const fs::path& file : {empty, missing}) f.host->open(file);

    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].first, empty);
    EXPECT_EQ(reports[0].second, "The file couldn’t be opened because it isn’t in the correct format.");
    EXPECT_EQ(reports[1].first, missing);
    EXPECT_NE(reports[1].second.find("missing.frn"), std::string::npos);
    DocumentState& state = f.host->document();
    EXPECT_EQ(state.fileURL(), good);
    EXPECT_EQ(state.document().artwork.id, artworkID);
    // Its edits still count.
    EXPECT_FALSE(state.suppressDirty());
    state.markDirty();
    EXPECT_TRUE(state.isDirty());
}

} // namespace
} // namespace ferno
