// The commands that add layers, frames or cels hold the bounds of the
// artwork file: a step that would make a document no save could write is
// refused up front with the reason, and every document they do make saves
// and opens again.

#include "../editor/EditorTestSupport.h"
#include "../support/FakePasteboard.h"

#include "commands/FrameCommands.h"
#include "commands/LayerCommands.h"
#include "commands/SelectionCommands.h"
#include "documents/DocumentNotifications.h"
#include "documents/SelectionClipboard.h"
#include "editor/CommandFrame.h"
#include "formats/ArtworkFileFormat.h"
#include "formats/DocumentFile.h"
#include "history/HistoryManager.h"
#include "panels/layers/LayersController.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ferno {
namespace {

using editortest::EditorTestEnvironment;

// The side of a canvas of 2^28 pixels: 128 of its cels are all the pixels
// an artwork file may hold (2^35). Empty pictures take address space only.
constexpr int side = 16384;

// A session over an artwork of 2 layers in 64 frames, each cel an empty
// picture of the whole canvas: exactly at the file's bound of pixels.
struct FullFixture {
    EditorTestEnvironment env;
    test::FakePasteboard pasteboard;
    SelectionClipboard clipboard;
    std::shared_ptr<EditorSession> session;
    std::vector<std::string> warnings;
    ScopedConnection watch;

    FullFixture()
    {
        selection::setClipboardForTesting(&clipboard);
        EditorServices services = env.services();
        services.pasteboard = &pasteboard;
        session = EditorSession::make(env.documents.makeDocument(4, 4), services);
        Artwork artwork = Artwork::make(side, side);
        artwork.addLayer();
        // A palette of its own: without one the palette the editor shows is
        // gathered from every frame's picture, 2^35 pixels composited.
        artwork.palettes = {Palette {}};
        artwork.activePaletteIndex = 0;
        const PixelBuffer empty(side, side);
        artwork.frames.resize(64);
        for (Frame& frame : artwork.frames) {
            frame.duration = 100;
            for (const ArtworkLayer& layer : artwork.layers) {
                Trace cel;
                cel.image = empty;
                frame.traces.insert_or_assign(layer.id, std::move(cel));
            }
        }
        session->document().loadNewArtwork(std::move(artwork), std::nullopt);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        session->toolManager().activeLayerIndex.set(0);
        watch = env.center().observe(std::string(canvasWarningNotification), [this](const Notification& n) {
            warnings.push_back(n.info<std::string>(std::string(infoKey::message)).value_or("?"));
        });
    }
    ~FullFixture() { selection::setClipboardForTesting(nullptr); }
    const Artwork& art() const { return CommandFrame(*session).artwork(); }
};

std::size_t celCount(const Artwork& a)
{
    std::size_t n = 0;
    for (const Frame& frame : a.frames) n += frame.traces.size();
    return n;
}

TEST(FileBoundCommands, AStepThatWouldPassTheFileBoundIsRefusedWithItsReason)
{
    // Each route that adds cels to a document already at the bound.
    // Each with the pixels the document would hold: 129 cels of 2^28 pixels
    // (one cel more), 130 (a frame of two) or 192 (a layer of 64 frames).
    struct Case {
        const char* name;
        const char* pixels;
        std::function<void(FullFixture&)> run;
    };
    const Case cases[] = {
        {"Add Layer", "34.6 billion", [](FullFixture& f) { addLayer(*f.session); }},
        {"Duplicate Layer", "51.5 billion", [](FullFixture& f) { duplicateLayer(*f.session); }},
        {"Duplicate Frame", "34.9 billion", [](FullFixture& f) { duplicateFrame(*f.session, 3); }},
        {"the Layers panel's add-layer button", "34.6 billion",
            [](FullFixture& f) {
                LayersController controller {*f.session, f.env.documents.scheduler};
                controller.addLayer({});
            }},
        {"the Layers panel's Duplicate", "51.5 billion",
            [](FullFixture& f) {
                LayersController controller {*f.session, f.env.documents.scheduler};
                controller.duplicateLayer(0);
            }},
        {"Paste as New Layer", "34.6 billion",
            [](FullFixture& f) {
                f.clipboard.set(std::vector<std::uint8_t>(2 * 2 * 4, 255), 2, 2);
                selection::pasteAsNewLayer(*f.session);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FullFixture f;
        ASSERT_EQ(artworkFileFormat::fileBoundBreak(f.art()), std::nullopt) << "the document itself saves";
        const Artwork before = f.art();
        c.run(f);
        EXPECT_EQ(f.art().layers.size(), before.layers.size());
        EXPECT_EQ(f.art().frames.size(), before.frames.size());
        EXPECT_EQ(celCount(f.art()), celCount(before));
        EXPECT_EQ(f.session->history().entryCount(), 0) << "nothing recorded";
        ASSERT_EQ(f.warnings.size(), 1u);
        EXPECT_EQ(f.warnings[0],
            std::string("That would make the artwork too large to save. The artwork's pictures hold ") + c.pixels
                + " pixels, more than an artwork file may hold (34.4 billion). Delete frames or layers, or make the "
                  "canvas smaller.");
    }
}

TEST(FileBoundCommands, WhatTheCommandsLetThroughSavesAndOpensAndWhatTheyRefuseNoSaveWrites)
{
    FullFixture f;
    // A frame of no cels adds no pixel: it is made, saved and opened again.
    ASSERT_TRUE(addFrame(*f.session, 64, 100));
    EXPECT_TRUE(f.warnings.empty());
    DocumentState& state = f.session->document();
    const auto path = f.env.documents.file("full.frn");
    state.setFileURL(path);
    state.write();
    auto reopened = f.env.documents.makeState();
    reopened->load(path);
    EXPECT_EQ(reopened->shownArtwork().frames.size(), 65u);
    EXPECT_EQ(celCount(reopened->shownArtwork()), 128u);

    // The step refused, made behind the commands' back: the save says the
    // same reason and keeps the file and the edit.
    Artwork past = f.art();
    Trace extra;
    extra.image = PixelBuffer(side, side);
    past.frames.back().traces.insert_or_assign(past.layers[0].id, std::move(extra));
    CommandFrame(*f.session).write(past);
    try {
        state.write();
        ADD_FAILURE() << "a document past the bound was written";
    } catch (const DocumentSaveError& e) {
        EXPECT_EQ(std::string(e.what()),
            "The document \u201Cfull.frn\u201D could not be saved. The artwork's pictures hold 34.6 billion pixels, "
            "more than an artwork file may hold (34.4 billion). Delete frames or layers, or make the canvas "
            "smaller.");
    }
    EXPECT_TRUE(state.isDirty());
    auto again = f.env.documents.makeState();
    again->load(path);
    EXPECT_EQ(celCount(again->shownArtwork()), 128u) << "the file saved before is intact";
}

TEST(FileBoundCommands, FiguresNextToTheirLimitReadApart)
{
    struct Case {
        std::uint64_t figure, limit;
        const char* figureText;
        const char* limitText;
    };
    const std::uint64_t limit = std::uint64_t(1) << 35;
    const Case cases[] = {
        // 4096 x 4096 pixels in 50 layers of 41 frames.
        {std::uint64_t(4096) * 4096 * 50 * 41, limit, "34,393 million", "34,360 million"},
        {129 * (std::uint64_t(1) << 28), limit, "34.6 billion", "34.4 billion"},
        {limit + 1, limit, "34,359,738,369", "34,359,738,368"},
        {50300000, 21000000, "50.3 million", "21.0 million"},
    };
    for (const Case& c : cases) {
        const auto texts = fileLimits::pixelCountsApart(c.figure, c.limit);
        EXPECT_EQ(texts.figure, c.figureText);
        EXPECT_EQ(texts.limit, c.limitText);
    }
    const auto bytes = fileLimits::byteSizesApart(28371000000, 28359000000);
    EXPECT_EQ(bytes.figure, "28,371 MB");
    EXPECT_EQ(bytes.limit, "28,359 MB");
}

} // namespace
} // namespace ferno
