/*
 * Exercises how a reference layer comes into an artwork, from a picture file or from raw RGBA
 * bytes, and how a layer is turned into a reference and back. Pictures from files arrive through a
 * panel that answers at once and are centred in the canvas, while posted bytes land at the origin
 * on a locked layer. Many tests load an artwork, run one command and then walk the history back
 * and forth, since a command has to undo as a single step. Refused input must leave no step
 * behind.
 */
#include "LayerCommandsTestSupport.h"

#include "commands/LayerCommandRoutes.h"
#include "commands/ReferenceLayerCommands.h"
#include "editor/CommandFrame.h"
#include "platform/image/PngCodec.h"
#include "shell/FilePorts.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ferno {
namespace {

using namespace layertest;

// Gives the same answer to every request until a test changes it; left empty, it acts as a
// cancelled panel.
struct OnePanel : FilePanel {
    std::optional<std::filesystem::path> answer;
    std::optional<std::filesystem::path> run(const FilePanelRequest&) override { return answer; }
};

// Writes a w x h PNG with all four channels at 200, so its pixels are visible, and returns the
// path so that a call can serve directly as the panel's answer. The stream is a temporary that
// closes at the end of its statement, so the file is complete before a command reads it.
std::filesystem::path writePicture(const std::filesystem::path& path, int w, int h)
{
    std::vector<std::uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4, 200);
    const auto png = encodePng(rgba, w, h);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return path;
}

TEST(AddReferenceLayer, CentresThePictureInEveryFrame)
{
    struct Case {
        int w, h;
        Point expected;
    };
    // The canvas is 64 x 64. A 100 x 40 picture would start at x = (64 - 100) / 2 = -18, which is
    // held at 0, and at y = (64 - 40) / 2 = 12. A 10 x 10 one gets 54 / 2 = 27 on both axes.
    for (const Case c : {Case {100, 40, {0, 12}}, Case {10, 10, {27, 27}}}) {
        LayerSession s;
        s.load(artworkWith({"A", "B"}, 3, 64, 64));
        // The new layer goes directly above the active one, so with A active it lands between A
        // and B and becomes active itself. Its name is the file's name without the extension.
        s.tools().activeLayerIndex.set(0);
        OnePanel panel;
        panel.answer = writePicture(s.env.documents.file("Sky.png"), c.w, c.h);
        ASSERT_TRUE(addReferenceLayer(*s.session, panel));
        ASSERT_EQ(s.names(), (std::vector<std::string> {"A", "Sky", "B"}));
        const ArtworkLayer& ref = s.art().layers[1];
        EXPECT_TRUE(ref.isReference);
        EXPECT_FALSE(ref.isLocked);
        EXPECT_EQ(ref.opacity, 0.5);
        // The layer takes the picture's size and not the canvas's, so the 100 wide picture is not
        // cropped to 64.
        EXPECT_EQ(ref.width, c.w);
        EXPECT_EQ(s.tools().activeLayerIndex(), 1);
        for (const Frame& f : s.art().frames) {
            ASSERT_TRUE(f.trace(ref.id));
            EXPECT_EQ(f.trace(ref.id)->position, c.expected);
            EXPECT_EQ(f.trace(ref.id)->image.width(), c.w);
        }
        s.history().undo();
        EXPECT_EQ(s.names(), (std::vector<std::string> {"A", "B"}));
        EXPECT_EQ(s.tools().activeLayerIndex(), 0);
        s.history().redo();
        // Redo has to bring back the cels as well as the layer, so the last of the three frames is
        // checked too.
        EXPECT_EQ(s.art().frames[2].trace(s.art().layers[1].id)->position, c.expected);
    }
}

TEST(AddReferenceLayer, CancelOrUnreadableFileChangesNothing)
{
    LayerSession s;
    s.load(artworkWith({"A"}));
    OnePanel panel;
    // The answer is still empty here, which is the cancel; the two calls after it get a file that
    // is no picture and a path without a file.
    EXPECT_FALSE(addReferenceLayer(*s.session, panel));
    panel.answer = s.env.documents.file("not.png");
    std::ofstream(*panel.answer) << "no picture";
    EXPECT_FALSE(addReferenceLayer(*s.session, panel));
    panel.answer = s.env.documents.file("missing.png");
    EXPECT_FALSE(addReferenceLayer(*s.session, panel));
    EXPECT_EQ(s.steps(), 0u);
    EXPECT_EQ(s.art().layers.size(), 1u);
}

TEST(ImportReference, LockedRefLayerAtTheOriginThroughItsPost)
{
    LayerSession s;
    registerLayerCommands(s.env.routes, {});
    s.load(artworkWith({"A"}, 3, 64, 64));
    s.env.focused = s.session->id();
    // 100 x 40 pixels of four bytes, 16000 in all, as the byte count must match the posted width
    // and height.
    std::vector<std::uint8_t> pixels(100 * 40 * 4, 7);
    s.env.center().post("importReferenceImage", nullptr,
        {{"pixels", pixels}, {"width", 100}, {"height", 40}, {"name", std::string("Sky")}});
    ASSERT_EQ(s.names(), (std::vector<std::string> {"A", "Ref: Sky"}));
    const ArtworkLayer& ref = s.art().layers[1];
    // Unlike a layer added through the panel, an imported one is locked, carries the Ref: prefix
    // and sits at the origin, not centred.
    EXPECT_TRUE(ref.isReference && ref.isLocked);
    EXPECT_EQ(ref.opacity, 0.5);
    for (const Frame& f : s.art().frames) EXPECT_EQ(f.trace(ref.id)->position, (Point {0, 0}));
    EXPECT_EQ(s.history().entries().back().actionName, "Import Reference");
    // A missing or mistyped value: the post is dropped.
    s.env.center().post("importReferenceImage", nullptr, {{"pixels", pixels}, {"width", 100}, {"height", 40}});
    // The width is a double here where the accepted post carries an int, and it is not converted.
    // The post before this one lacks the name.
    s.env.center().post("importReferenceImage", nullptr,
        {{"pixels", pixels}, {"width", 100.0}, {"height", 40}, {"name", std::string("Sky")}});
    // The one step is the first, complete post.
    EXPECT_EQ(s.steps(), 1u);
}

TEST(ImportReference, ChecksTheBytesAndSizeFirst)
{
    struct Case {
        std::size_t bytes;
        int w, h;
    };
    // A 2 x 3 picture needs 24 bytes, so 16 are too few and 25 one too many. In the other three
    // the byte count agrees with the size: 0 x 0 has no pixels, 4097 is too wide, and -1 x -1 x 4
    // gives 4, so the sign has to be checked apart from the product.
    const Case bad[] {{16, 2, 3}, {24 + 1, 2, 3}, {0, 0, 0}, {4097u * 4, 4097, 1}, {4, -1, -1}};
    for (const Case c : bad) {
        LayerSession s;
        s.load(artworkWith({"A"}));
        EXPECT_FALSE(importReference(*s.session, std::vector<std::uint8_t>(c.bytes), c.w, c.h, "X")) << c.w;
        EXPECT_EQ(s.steps(), 0u);
        // A refusal warns exactly once.
        EXPECT_EQ(s.warnings.seen.size(), 1u);
    }
    LayerSession s;
    s.load(artworkWith({"A"}));
    // The edge of the limit: a side of 4096 is still taken, while 4097 above is not.
    EXPECT_TRUE(importReference(*s.session, std::vector<std::uint8_t>(4096u * 4), 4096, 1, "Wide"));
}

TEST(ConvertToReference, PrefixesOnceAndUndoes)
{
    struct Case {
        std::string name, expected;
    };
    // Ref:Sky without the space already counts as prefixed, so it is left as it is and does not
    // become Ref: Ref:Sky.
    for (const Case& c : {Case {"Sky", "Ref: Sky"}, Case {"Ref: Sky", "Ref: Sky"}, Case {"Ref:Sky", "Ref:Sky"}}) {
        LayerSession s;
        Artwork art = artworkWith({c.name});
        // Differs from the 0.5 that the conversion sets, so the undo check can tell that the old
        // opacity came back.
        art.layers[0].opacity = 0.8;
        s.load(art);
        ASSERT_TRUE(convertToReference(*s.session));
        const ArtworkLayer& l = s.art().layers[0];
        EXPECT_EQ(l.name, c.expected);
        EXPECT_TRUE(l.isReference && l.isLocked);
        EXPECT_EQ(l.opacity, 0.5);
        s.history().undo();
        EXPECT_EQ(s.art().layers[0].name, c.name);
        EXPECT_FALSE(s.art().layers[0].isLocked || s.art().layers[0].isReference);
        EXPECT_EQ(s.art().layers[0].opacity, 0.8);
        s.history().redo();
        EXPECT_EQ(s.art().layers[0].name, c.expected);
    }

    // Like the panel's conversion, the menu's takes the effects away, and
    // its undo gives them back.
    LayerSession s;
    Artwork art = artworkWith({"Glow"});
    art.layers[0].effects.push_back(LayerEffect::make(LayerEffectType::outline));
    s.load(art);
    ASSERT_TRUE(convertToReference(*s.session));
    EXPECT_TRUE(s.art().layers[0].effects.empty());
    s.history().undo();
    EXPECT_EQ(s.art().layers[0].effects.size(), 1u);
    EXPECT_EQ(s.art().layers[0].name, "Glow");
}

TEST(SetReferenceImage, CentresOneCelInEveryFrameAndUndoGivesEachFrameItsOwnBack)
{
    struct Case {
        int w, h;
        Point expected;
    };
    // Each axis is centred by itself on the 64 x 64 canvas, halves rounded down: 31 wide gives 33
    // / 2 = 16, and 20 high gives 44 / 2 = 22. A side longer than the canvas starts at 0 without
    // affecting the other axis.
    for (const Case c : {Case {31, 20, {16, 22}}, Case {80, 20, {0, 22}}, Case {20, 70, {22, 0}}}) {
        SCOPED_TRACE(c.w);
        LayerSession s;
        Artwork art = artworkWith({"A", "Ref"}, 3, 64, 64);
        paint(art, 1, 1, red); // frame 1 has a cel of its own; frames 0 and 2 none
        s.load(art);
        const Uuid id = s.art().layers[1].id;
        // Copied before the command replaces the cel, so its id is still at hand after the undo.
        const Trace oldCel = *s.art().frames[1].trace(id);
        OnePanel panel;
        panel.answer = writePicture(s.env.documents.file("Sky.png"), c.w, c.h);
        const ReferencePictureResult result = setReferenceImage(*s.session, panel, 1);
        ASSERT_TRUE(result.set);
        EXPECT_TRUE(result.failure.empty());
        EXPECT_EQ(s.history().entries().back().actionName, "Set Reference Image");
        EXPECT_EQ(s.art().layers[1].width, c.w);
        EXPECT_EQ(s.art().layers[1].height, c.h);
        const Trace* first = s.art().frames[0].trace(id);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->position, c.expected);
        // Kept by value, because the first pointer must not be relied on once undo and redo change
        // the frames.
        const Uuid celId = first->id;
        for (const Frame& f : s.art().frames) {
            ASSERT_TRUE(f.trace(id));
            EXPECT_EQ(f.trace(id)->id, celId); // the same cel in every frame
        }
        s.history().undo();
        EXPECT_FALSE(s.art().frames[0].trace(id));
        EXPECT_FALSE(s.art().frames[2].trace(id));
        ASSERT_TRUE(s.art().frames[1].trace(id));
        EXPECT_EQ(s.art().frames[1].trace(id)->id, oldCel.id);
        EXPECT_EQ(s.art().layers[1].width, 64);
        s.history().redo();
        // Redo puts back the very cel that was set, with the same id, and does not make a new one.
        EXPECT_EQ(s.art().frames[2].trace(id)->id, celId);
    }
}

TEST(SetReferenceImage, ACancelOrAFileItCannotTakeChangesNothing)
{
    LayerSession s;
    Artwork art = artworkWith({"A"}, 1, 8, 8);
    paint(art, 0, 0, red);
    s.load(art);
    OnePanel panel;
    EXPECT_FALSE(setReferenceImage(*s.session, panel, 0).set); // cancelled
    // A cancel reports no failure text, which is how a caller tells it from a file that could not
    // be read.
    EXPECT_TRUE(setReferenceImage(*s.session, panel, 0).failure.empty());

    const auto junk = s.env.documents.file("junk.png");
    std::ofstream(junk) << "no picture";
    // Written like the pictures that load, so its width of 8193 is what gets it refused.
    const auto wide = writePicture(s.env.documents.file("wide.png"), 8193, 1);
    // Far larger than any import may be: refused by its size, unread.
    const auto huge = s.env.documents.file("huge.png");
    std::ofstream(huge).put('x');
    // Stretches the one-byte file to 300 x 1048576 = 314572800 bytes without the test having to
    // write them.
    std::filesystem::resize_file(huge, std::uintmax_t(300) << 20);
    for (const auto& file : {junk, wide, huge, s.env.documents.file("missing.png")}) {
        SCOPED_TRACE(file.filename().string());
        panel.answer = file;
        const ReferencePictureResult result = setReferenceImage(*s.session, panel, 0);
        EXPECT_FALSE(result.set);
        EXPECT_EQ(result.failure, "Could not read image from " + file.filename().string());
    }
    EXPECT_EQ(s.steps(), 0u);
    EXPECT_EQ(pixelOf(s.art(), 0, 0), red);
    EXPECT_EQ(s.art().layers[0].width, 8);
    panel.answer = wide;
    EXPECT_FALSE(setReferenceImage(*s.session, panel, 3).set); // no such layer
}

TEST(ConvertToReferenceLayer, RemovesEveryEffectAndUndoPutsEachOverrideBack)
{
    LayerSession s;
    Artwork art = artworkWith({"A", "B"}, 3);
    paint(art, 0, 0, red);
    paint(art, 0, 1, red);
    paint(art, 0, 2, red);
    // The layer's own list is empty; frame 1's cel has a list of its own.
    const LayerEffect outline = LayerEffect::make(LayerEffectType::outline);
    // The three frames cover the three states a cel's effects can have: frame 0 has no list of its
    // own, frame 1 a list with an outline, frame 2 a list that is empty. Undo must keep the first
    // and the last apart.
    art.frames[1].trace(art.layers[0].id)->effects = std::vector<LayerEffect> {outline};
    art.frames[2].trace(art.layers[0].id)->effects = std::vector<LayerEffect> {};
    s.load(art);
    const Uuid id = s.art().layers[0].id;
    const ReferenceConversion done = convertToReferenceLayer(*s.session, 0);
    EXPECT_TRUE(done.converted);
    // True although the layer's own list was empty: the outline in frame 1's cel counts as well.
    EXPECT_TRUE(done.effectsRemoved);
    EXPECT_FALSE(done.needsPicture);
    EXPECT_TRUE(s.art().layers[0].isReference);
    EXPECT_FALSE(s.art().layers[0].isLocked); // only the flag, unlike the menu bar's conversion
    ASSERT_TRUE(s.art().frames[1].trace(id)->effects);
    // The cel keeps a list of its own, now emptied; it isn't dropped back to having none.
    EXPECT_TRUE(s.art().frames[1].trace(id)->effects->empty());
    EXPECT_EQ(s.history().entries().back().actionName, "Convert to Reference Layer");

    // Undo finds the layer by id after it moved.
    Artwork moved = s.art();
    std::swap(moved.layers[0], moved.layers[1]);
    // Swaps the layers without adding a history step, so the undo that follows still takes back
    // the conversion, now with the layer at index 1.
    CommandFrame(*s.session).write(moved);
    s.history().undo();
    const ArtworkLayer& back = s.art().layers[1];
    EXPECT_EQ(back.id, id);
    EXPECT_FALSE(back.isReference);
    EXPECT_FALSE(s.art().frames[0].trace(id)->effects);
    EXPECT_EQ(s.art().frames[1].trace(id)->effects->list(), std::vector<LayerEffect> {outline});
    EXPECT_TRUE(s.art().frames[2].trace(id)->effects->empty());
    s.history().redo();
    EXPECT_TRUE(s.art().layers[1].isReference);
    EXPECT_TRUE(s.art().frames[1].trace(id)->effects->empty());
}

TEST(ConvertToReferenceLayer, AsksForAPictureOnlyWhenTheActiveCelShowsNothing)
{
    struct Case {
        const char* name;
        std::optional<PixelColor> cel;
        bool needsPicture;
    };
    // What counts is whether something shows, not whether a cel exists: a cel painted with alpha 0
    // needs a picture just as a missing one does.
    const Case cases[] {
        {"no cel", std::nullopt, true},
        {"transparent cel", PixelColor {9, 9, 9, 0}, true},
        {"painted cel", red, false},
    };
    for (const Case& c : cases) {
        LayerSession s;
        Artwork art = artworkWith({"A"});
        if (c.cel) paint(art, 0, 0, *c.cel);
        s.load(art);
        const ReferenceConversion done = convertToReferenceLayer(*s.session, 0);
        EXPECT_EQ(done.needsPicture, c.needsPicture) << c.name;
        EXPECT_FALSE(done.effectsRemoved) << c.name;
    }
}

TEST(ConvertToNormalLayer, ClearsTheFlagOnlyAndUndoes)
{
    LayerSession s;
    Artwork art = artworkWith({"A"}, 1, 64, 64);
    art.layers[0].isReference = true;
    s.load(art);
    OnePanel panel;
    panel.answer = writePicture(s.env.documents.file("Sky.png"), 31, 20);
    // A history step of its own, so the single undo at the end takes back only the conversion to a
    // normal layer.
    ASSERT_TRUE(setReferenceImage(*s.session, panel, 0).set);
    ASSERT_TRUE(convertToNormalLayer(*s.session, 0));
    EXPECT_FALSE(s.art().layers[0].isReference);
    EXPECT_EQ(s.art().layers[0].width, 31); // keeps its picture-sized cel
    // The same centring as for the 31 x 20 picture above; clearing the flag must not move the cel
    // or fit it to the canvas.
    EXPECT_EQ(s.art().frames[0].trace(s.art().layers[0].id)->position, (Point {16, 22}));
    EXPECT_EQ(s.history().entries().back().actionName, "Convert to Normal Layer");
    s.history().undo();
    EXPECT_TRUE(s.art().layers[0].isReference);
}

} // namespace
} // namespace ferno
