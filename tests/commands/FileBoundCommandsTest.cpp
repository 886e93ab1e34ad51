// The commands that add layers, frames or cels hold the bounds of the
// artwork file: a step that would make a document no save could write is
// refused up front with the reason, and every document they do make saves
// and opens again.

#include "../editor/EditorTestSupport.h"
#include "../support/FakePasteboard.h"

#include "ScriptedFilePanel.h"

#include "base/AtomicFile.h"
#include "commands/FrameCommands.h"
#include "commands/LayerCommands.h"
#include "commands/SelectionCommands.h"
#include "documents/DocumentNotifications.h"
#include "documents/SelectionClipboard.h"
#include "editor/CommandFrame.h"
#include "formats/ArtworkFileFormat.h"
#include "formats/DocumentFile.h"
#include "history/HistoryManager.h"
#include "model/TraceClipboard.h"
#include "panels/layers/LayerContextMenu.h"
#include "panels/layers/LayersController.h"
#include "platform/image/PngCodec.h"
#include "timeline/TimelineController.h"
#include "timeline/TraceCelMenu.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace ferno {
namespace {

using editortest::EditorTestEnvironment;

// The side of a canvas of 2^28 pixels: 128 of its cels are all the pixels
// an artwork file may hold (2^35). Empty pictures take address space only.
constexpr int side = 16384;

// The same bound reached by cels of 2^24 pixels in 1024 frames, for the
// commands that fill a picture of the canvas (a mask, a placed image): 64 MB
// rather than 1 GB each.
constexpr int smallSide = 4096;
constexpr int smallFrames = 1024;

// A session over an artwork of 2 layers in 64 frames (or `frames`), each cel
// an empty picture of the whole canvas: exactly at the file's bound of
// pixels. On the small canvas the last frame's cel of the first layer holds
// one pixel, so the timeline offers to duplicate it.
struct FullFixture {
    EditorTestEnvironment env;
    test::FakePasteboard pasteboard;
    test::ScriptedFilePanel filePanel;
    SelectionClipboard clipboard;
    std::shared_ptr<EditorSession> session;
    std::vector<std::string> warnings;
    ScopedConnection watch;

    explicit FullFixture(int canvasSide = side, int frames = 64)
    {
        selection::setClipboardForTesting(&clipboard);
        EditorServices services = env.services();
        services.pasteboard = &pasteboard;
        services.filePanel = &filePanel;
        session = EditorSession::make(env.documents.makeDocument(4, 4), services);
        Artwork artwork = Artwork::make(canvasSide, canvasSide);
        artwork.addLayer();
        // A palette of its own: without one the palette the editor shows is
        // gathered from every frame's picture, 2^35 pixels composited.
        artwork.palettes = {Palette {}};
        artwork.activePaletteIndex = 0;
        const PixelBuffer empty(canvasSide, canvasSide);
        artwork.frames.resize(std::size_t(frames));
        for (Frame& frame : artwork.frames) {
            frame.duration = 100;
            for (const ArtworkLayer& layer : artwork.layers) {
                Trace cel;
                cel.image = empty;
                frame.traces.insert_or_assign(layer.id, std::move(cel));
            }
        }
        if (canvasSide == smallSide)
            artwork.frames.back().traces.at(artwork.layers[0].id).image.writePixel(0, 0, PixelColor {9, 9, 9, 255});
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

// Runs the row with the title, as a click on it does.
void pick(const std::vector<StyledMenuRow>& rows, const std::string& title)
{
    for (const StyledMenuRow& row : rows)
        if (row.title == title && row.action) return row.action();
    ADD_FAILURE() << "no row " << title;
}

// What a refused command must leave as it was.
struct Shape {
    std::size_t layers, frames, cels;
    int width, height, activeFrame, activeLayer;
    bool operator==(const Shape&) const = default;

    friend void PrintTo(const Shape& s, std::ostream* out)
    {
        *out << s.layers << " layers, " << s.frames << " frames, " << s.cels << " cels, " << s.width << " x "
             << s.height << ", frame " << s.activeFrame << " and layer " << s.activeLayer << " active";
    }

    static Shape of(FullFixture& f)
    {
        const Artwork& a = f.art();
        return {a.layers.size(), a.frames.size(), celCount(a), a.width, a.height, a.activeFrameIndex,
            f.session->toolManager().activeLayerIndex()};
    }
};

TEST(FileBoundCommands, EveryCommandThatAddsPixelsIsRefusedAtTheBoundFromWhereAPersonRunsIt)
{
    // Each with the pixels it would add to a document at the bound.
    constexpr std::int64_t cel = std::int64_t(smallSide) * smallSide;
    struct Case {
        const char* name;
        std::int64_t added;
        std::function<void(FullFixture&)> run;
    };
    const auto onCel = [](const char* title) {
        return [title](FullFixture& f) {
            TraceClipboard cels;
            TimelineController timeline(*f.session, &cels);
            pick(traceCelMenu(*f.session, timeline, 0, smallFrames - 1), title);
        };
    };
    const auto onLayerRow = [](const char* title) {
        return [title](FullFixture& f) {
            LayersController layers {*f.session, f.env.documents.scheduler};
            pick(layerContextMenu(layers, 0).rows, title);
        };
    };
    const auto onAddLayerMenu = [](const char* title) {
        return [title](FullFixture& f) {
            const auto picture = f.env.documents.file("sky.png");
            writeFileAtomically(picture, encodePng(RgbaImage(2, 2, std::vector<std::uint8_t>(16, 255))));
            f.filePanel.answer = picture;
            f.clipboard.set(std::vector<std::uint8_t>(2 * 2 * 4, 255), 2, 2);
            LayersController layers {*f.session, f.env.documents.scheduler};
            pick(layers.addLayerMenu(), title);
        };
    };
    const Case cases[] = {
        {"the timeline's Duplicate Trace", cel, onCel("Duplicate Trace")},
        {"the timeline's Duplicate Frame", 2 * cel, onCel("Duplicate Frame")},
        {"the Layers row menu's Add Mask Layer", cel, onLayerRow("Add Mask Layer")},
        {"the Layers row menu's Duplicate", smallFrames * cel, onLayerRow("Duplicate")},
        {"the Layers panel's Layer from Image...", smallFrames * cel, onAddLayerMenu("Layer from Image...")},
        {"the Layers panel's New Layer", cel, onAddLayerMenu("New Layer")},
        {"the Layers panel's New Layer at Top", cel, onAddLayerMenu("New Layer at Top")},
        {"the Layers panel's New Layer from Clipboard", cel, onAddLayerMenu("New Layer from Clipboard")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FullFixture f(smallSide, smallFrames);
        const Shape before = Shape::of(f);
        c.run(f);
        EXPECT_EQ(Shape::of(f), before) << "the document as it was";
        EXPECT_EQ(f.session->history().entryCount(), 0) << "nothing recorded";
        EXPECT_FALSE(f.session->document().isDirty());
        const std::int64_t bound = fileLimits::maxTotalPixelCount;
        const auto texts = fileLimits::pixelCountsApart(std::uint64_t(bound + c.added), std::uint64_t(bound));
        EXPECT_EQ(f.warnings.size(), 1u);
        EXPECT_EQ(f.warnings.empty() ? "" : f.warnings[0],
            "That would make the artwork too large to save. The artwork's pictures hold " + texts.figure
                + " pixels, more than an artwork file may hold (" + texts.limit
                + "). Delete frames or layers, or make the canvas smaller.");
    }
}

TEST(FileBoundCommands, AStepPastTheBoundIsRefusedWhereverItIsRecorded)
{
    // A command that forgets to ask: its step, recorded through the frame
    // that wrote the document or through another one, is refused with the
    // reason, and the document is put back as it was (by the command's own
    // undo when the recording frame did not write it).
    for (const bool sameFrame : {true, false}) {
        SCOPED_TRACE(sameFrame ? "recorded by the frame that wrote" : "recorded by another frame");
        FullFixture f;
        const Shape before = Shape::of(f);
        const Artwork original = f.art();
        Artwork past = original;
        past.insertFrame(64, 100);
        Trace extra;
        extra.image = PixelBuffer(side, side);
        past.frames.back().traces.insert_or_assign(past.layers[0].id, std::move(extra));
        int undone = 0;
        const auto undo = [&](EditorSession& s) {
            ++undone;
            CommandFrame(s).write(original);
        };
        {
            CommandFrame frame(*f.session);
            frame.write(past);
            f.session->toolManager().activeLayerIndex.set(1);
            if (sameFrame)
                frame.record({"Forgetful", "plus"}, undo, [](EditorSession&) {});
            else
                CommandFrame(*f.session).record({"Forgetful", "plus"}, undo, [](EditorSession&) {});
        }
        if (!sameFrame) f.session->toolManager().activeLayerIndex.set(0); // not the undo's to give back
        EXPECT_EQ(Shape::of(f), before);
        EXPECT_EQ(undone, sameFrame ? 0 : 1);
        EXPECT_EQ(f.session->history().entryCount(), 0);
        // Only the frame that wrote knows whether the document was clean;
        // an undo run by another leaves it marked edited, never the other way.
        if (sameFrame) {
            EXPECT_FALSE(f.session->document().isDirty());
        }
        EXPECT_EQ(f.warnings.size(), 1u);
        EXPECT_EQ(f.warnings.empty() ? "" : f.warnings[0],
            "That would make the artwork too large to save. The artwork's pictures hold 34.6 billion pixels, more "
            "than an artwork file may hold (34.4 billion). Delete frames or layers, or make the canvas smaller.");
    }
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
