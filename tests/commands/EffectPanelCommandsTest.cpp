/*
 * Runs the layers panel's effect commands on small artworks and checks the artwork, the history
 * and the messages they leave. Effects can sit in two places: a list on the layer, and an optional
 * list on a single cel, which then counts for that frame instead of the layer's. Many tests load
 * an artwork, run a command, compare both lists and then undo and redo. Writing through
 * CommandFrame changes the artwork without recording a step, which lets a test alter things behind
 * a step already made. Rasterizing draws effects into cel pixels; large cels go through a worker,
 * which JobFixture runs by hand.
 */
#include "LayerCommandsTestSupport.h"

#include "commands/EffectPanelCommands.h"
#include "commands/LayerEffectCommand.h"
#include "documents/ProgressOperation.h"
#include "editor/CommandFrame.h"
#include "history/BackgroundWorker.h"
#include "model/EffectClipboard.h"
#include "model/TextContent.h"
#include "panels/layers/LayersController.h"
#include "render/FlattenFrame.h"
#include "text/PixelFont.h"

#include <gtest/gtest.h>

namespace ferno::layertest {
namespace {

// Each call makes a separate effect, so tests that compare ids keep the returned value and use it
// again.
LayerEffect effect(LayerEffectType type = LayerEffectType::outline, bool visible = true)
{
    LayerEffect e = LayerEffect::make(type);
    e.isVisible = visible;
    return e;
}

// A fill that paints every opaque pixel blue.
LayerEffect blueFill()
{
    LayerEffect e = LayerEffect::make(LayerEffectType::fill);
    e.fillColor = blue;
    return e;
}

// Reads the newest entry in the list, and gives an empty string when there are no steps, where
// back() would be undefined.
std::string lastStep(const LayerSession& s)
{
    return s.steps() ? s.history().entries().back().actionName : "";
}

// Comparing id lists checks which effects are present and their order in one go.
std::vector<Uuid> ids(const std::vector<LayerEffect>& list)
{
    std::vector<Uuid> out;
    for (const LayerEffect& e : list) out.push_back(e.id);
    return out;
}

TEST(AddEffect, TargetsNameTheStepAndRefusalsSayWhy)
{
    // 0 plain, 1 group holding 2 (reference), 3 (group, holding 4) and 5, 6; 7 a reference.
    Artwork art = artworkWith({"plain", "group", "ref", "inner", "deep", "a", "b", "lone ref"});
    art.layers[1].isGroup = true;
    art.layers[3].isGroup = true;
    // Layer 4 hangs under the inner group, not under layer 1, so group 3 holds nothing but a
    // reference.
    for (int i : {2, 3, 5, 6}) art.layers[std::size_t(i)].parentGroupId = art.layers[1].id;
    art.layers[4].parentGroupId = art.layers[3].id;
    art.layers[4].isReference = true;
    art.layers[2].isReference = true;
    art.layers[7].isReference = true;
    struct Case {
        const char* name;
        int index;
        std::set<int> selected;
        std::vector<int> targets;
        std::string step;
        std::string refusal;
    };
    // A selection counts only if it contains the layer asked for: asking for 6 with 0 and 5
    // selected reaches 6 alone. Reference layers drop out of a group or selection, and a refusal
    // follows when nothing is left. A reference asked for by itself gets its own message, and a
    // missing layer gets none.
    const Case cases[] = {
        {"group: its plain layers", 1, {}, {5, 6}, "Add Effect (2 layers)", ""},
        {"group of groups and references only", 3, {}, {}, "", "No eligible layers in selection for this effect"},
        {"selection holding the layer, ascending", 6, {6, 0, 5}, {0, 5, 6}, "Add Effect (3 layers)", ""},
        {"selection without the layer", 6, {0, 5}, {6}, "Add Effect", ""},
        {"selection with a reference", 5, {5, 7}, {5}, "Add Effect", ""},
        {"selection of references", 7, {2, 7}, {}, "", "No eligible layers in selection for this effect"},
        {"reference alone", 7, {}, {}, "", "Cannot add effects to reference layers"},
        {"no such layer", 8, {}, {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayerSession s;
        s.load(art);
        s.tools().selectedLayerIndices.set(c.selected);
        const AddEffectResult result = addLayerEffect(*s.session, LayerEffectType::blur, c.index);
        EXPECT_EQ(result.added, !c.targets.empty());
        EXPECT_EQ(result.refusal, c.refusal);
        // Finds the targets by looking for layers with effects, which works because the loaded
        // artwork has none.
        std::vector<int> got;
        std::set<Uuid> seen;
        for (std::size_t i = 0; i < s.art().layers.size(); ++i)
            if (!s.art().layers[i].effects.empty()) {
                got.push_back(int(i));
                seen.insert(s.art().layers[i].effects[0].id);
                EXPECT_TRUE(s.art().layers[i].isEffectsExpanded);
            }
        EXPECT_EQ(got, c.targets);
        EXPECT_EQ(seen.size(), got.size()); // each layer its own id
        EXPECT_EQ(lastStep(s), c.step);
    }
}

TEST(AddEffect, UndoTakesOffExactlyTheAddedEffectsByIdAfterTheyMoved)
{
    LayerSession s;
    Artwork art = artworkWith({"a", "b"});
    // Gives the first layer a cel in frame 0, whose own list is read after the undo.
    paint(art, 0, 0, red);
    const LayerEffect kept = effect();
    art.layers[0].effects = {kept};
    s.load(art);
    s.tools().selectedLayerIndices.set({0, 1});
    ASSERT_TRUE(addLayerEffect(*s.session, LayerEffectType::blur, 0).added);
    const Uuid added = s.art().layers[0].effects[1].id;
    // Moved first outside the history: undo still finds its effects.
    Artwork moved = s.art();
    // The layer goes from index 0 to 1 and the added blur moves ahead of the kept outline. An undo
    // by layer index or list position would now take the wrong effect, so only ids lead to the
    // right one.
    std::swap(moved.layers[0], moved.layers[1]);
    moved.moveEffect(1, 1, 0);
    CommandFrame(*s.session).write(moved);
    s.history().undo();
    EXPECT_TRUE(s.art().layers[0].effects.empty());
    EXPECT_EQ(ids(s.art().layers[1].effects), std::vector<Uuid> {kept.id});
    EXPECT_EQ(ids(s.art().frames[0].trace(s.art().layers[1].id)->effects->list()), std::vector<Uuid> {kept.id});
    s.history().redo();
    // Redo puts the effect back under its first id, at the end of the list and not at the place it
    // was moved to.
    EXPECT_EQ(ids(s.art().layers[1].effects), (std::vector<Uuid> {kept.id, added}));
}

// Common setup for tests that need the layer's list and a cel's own list side by side.
struct EffectLayer {
    LayerSession s;
    Uuid id;
    // Layer 0 ("fx") with a red cel in each of three frames and the effects;
    // frame 1's cel keeps a list of its own.
    explicit EffectLayer(std::vector<LayerEffect> effects, int frames = 3)
    {
        Artwork art = artworkWith({"fx", "other"}, frames);
        for (int f = 0; f < frames; ++f) paint(art, 0, f, red);
        art.layers[0].effects = effects;
        // The copy has the same ids as the layer's list, so a deletion can be followed in both
        // places. With a single frame no cel gets a list.
        if (frames > 1) art.frames[1].trace(art.layers[0].id)->effects = effects;
        s.load(art);
        // Cels are looked up by layer id, so this stays valid when layers change place.
        id = s.art().layers[0].id;
    }
    // Looks the cel up again at each call, so a test sees the state after the latest command, undo
    // or redo.
    const Trace* cel(int frame) const { return s.art().frames[std::size_t(frame)].trace(id); }
};

TEST(DeleteEffects, OneOrAllGoFromTheListAndEveryOverrideAndUndoRestoresEachAsItWas)
{
    const LayerEffect a = effect(), b = effect(LayerEffectType::blur);
    {
        EffectLayer f({a, b});
        // Two effects have indices 0 and 1, so index 2 is the first one past the end and is
        // refused.
        EXPECT_FALSE(deleteEffect(*f.s.session, 0, 2));
        ASSERT_TRUE(deleteEffect(*f.s.session, 0, 0));
        EXPECT_EQ(lastStep(f.s), "Delete Effect");
        EXPECT_EQ(ids(f.s.art().layers[0].effects), std::vector<Uuid> {b.id});
        EXPECT_EQ(ids(f.cel(1)->effects->list()), std::vector<Uuid> {b.id});
        EXPECT_FALSE(f.cel(0)->effects); // a cel without a list gets none
        f.s.history().undo();
        EXPECT_EQ(ids(f.s.art().layers[0].effects), (std::vector<Uuid> {a.id, b.id}));
        EXPECT_EQ(ids(f.cel(1)->effects->list()), (std::vector<Uuid> {a.id, b.id}));
        // The undo must bring back the missing list as missing; a copy of the layer's list would
        // look the same but stop following the layer.
        EXPECT_FALSE(f.cel(0)->effects);
        f.s.history().redo();
        EXPECT_EQ(ids(f.s.art().layers[0].effects), std::vector<Uuid> {b.id});
    }
    {
        EffectLayer f({a, b});
        ASSERT_TRUE(deleteAllEffects(*f.s.session, 0));
        EXPECT_EQ(lastStep(f.s), "Delete All Effects");
        EXPECT_TRUE(f.s.art().layers[0].effects.empty());
        // The empty list has to stay, because a cel without a list shows the layer's effects.
        ASSERT_TRUE(f.cel(1)->effects); // an override stays, empty
        EXPECT_TRUE(f.cel(1)->effects->empty());
        EXPECT_FALSE(f.cel(0)->effects);
        f.s.history().undo();
        EXPECT_EQ(ids(f.cel(1)->effects->list()), (std::vector<Uuid> {a.id, b.id}));
        EXPECT_FALSE(f.cel(0)->effects);
        EXPECT_FALSE(deleteAllEffects(*f.s.session, 5));
    }
}

TEST(EffectVisibility, HideOneAndHideOrShowAllTouchTheActiveCelOnly)
{
    const LayerEffectType outline = LayerEffectType::outline;
    EffectLayer f({effect(outline, true), effect(outline, false), effect(outline, false)});
    Artwork art = f.s.art();
    art.activeFrameIndex = 0;
    // Makes frame 0 active, whose cel has no list yet, so the first toggle has to create one from
    // the layer's effects.
    CommandFrame(*f.s.session).write(art);

    // The list stands at shown, hidden, hidden. One visible effect makes the toggle hide them all;
    // the next call finds none visible and shows all three.
    ASSERT_TRUE(toggleAllEffectsVisibility(*f.s.session, 0));
    EXPECT_EQ(lastStep(f.s), "Hide All Effects"); // one visible is enough
    for (const LayerEffect& e : f.cel(0)->effects->list()) EXPECT_FALSE(e.isVisible);
    EXPECT_TRUE(f.s.art().layers[0].effects[0].isVisible);
    EXPECT_TRUE(f.cel(1)->effects->list()[0].isVisible);
    EXPECT_FALSE(f.cel(2)->effects);
    ASSERT_TRUE(toggleAllEffectsVisibility(*f.s.session, 0));
    EXPECT_EQ(lastStep(f.s), "Show All Effects");
    for (const LayerEffect& e : f.cel(0)->effects->list()) EXPECT_TRUE(e.isVisible);
    // Two undos lead back to the mixed state. A step that remembered just one flag for the whole
    // list could not restore shown, hidden, hidden.
    f.s.history().undo();
    f.s.history().undo();
    // By position, as the list stood.
    const auto& list = f.cel(0)->effects->list();
    EXPECT_EQ((std::vector<bool> {list[0].isVisible, list[1].isVisible, list[2].isVisible}),
        (std::vector<bool> {true, false, false}));

    // Hiding one, then moving to another frame: undo still works on the first.
    ASSERT_TRUE(toggleEffectVisibility(*f.s.session, 0, 0));
    EXPECT_EQ(lastStep(f.s), "Hide Effect");
    EXPECT_FALSE(f.cel(0)->effects->list()[0].isVisible);
    art = f.s.art();
    // The step was made on frame 0. An undo that looked up the active frame would now write to
    // frame 2 instead.
    art.activeFrameIndex = 2;
    CommandFrame(*f.s.session).write(art);
    f.s.history().undo();
    EXPECT_TRUE(f.cel(0)->effects->list()[0].isVisible);
    EXPECT_FALSE(f.cel(2)->effects);
    // Index 3 is one past the last of the three effects.
    EXPECT_FALSE(toggleEffectVisibility(*f.s.session, 0, 3));

    // No cel in the active frame: nothing can hold the change, and no step is recorded.
    art = f.s.art();
    // The layer still has its effects, so the refusal comes from the missing cel alone, and the
    // layer's own flags must not change in its place.
    art.frames[2].traces.erase(f.id);
    CommandFrame(*f.s.session).write(art);
    const std::size_t steps = f.s.history().entries().size();
    EXPECT_FALSE(toggleEffectVisibility(*f.s.session, 0, 0));
    EXPECT_FALSE(toggleAllEffectsVisibility(*f.s.session, 0));
    EXPECT_EQ(f.s.history().entries().size(), steps);
    EXPECT_TRUE(f.s.art().layers[0].effects[0].isVisible);
}

TEST(RasterizeEffects, DrawsVisibleEffectsIntoEveryCelAndEmptiesTheLists)
{
    // One effect that changes pixels and one hidden one, so the test can tell drawing an effect
    // from merely clearing it off the list.
    EffectLayer f({blueFill(), effect(LayerEffectType::outline, false)});
    Artwork art = f.s.art();
    Trace* shared = art.frames[2].trace(f.id);
    // Marks the cel as a shared copy, to see that baking ends the sharing while the content id
    // stays.
    shared->isShared = true;
    shared->sharedSourceID = Uuid::random();
    shared->traceContentID = Uuid::random();
    const Uuid contentId = *shared->traceContentID;
    // Frame 1's own list holds only the hidden effect: that cel stays.
    art.frames[1].trace(f.id)->effects = std::vector<LayerEffect> {effect(LayerEffectType::outline, false)};
    CommandFrame(*f.s.session).write(art);
    // Starts listening after the setup, so the writes above are not among the posts.
    editortest::Posts canvas(f.s.env.center(), documentMutatedNotification);

    ASSERT_TRUE(rasterizeEffects(*f.s.session, 0));
    EXPECT_EQ(lastStep(f.s), "Rasterize Effects");
    EXPECT_EQ(pixelOf(f.s.art(), 0, 0), blue);
    // This cel's own list has nothing visible, so it stays red although the layer's list holds a
    // visible fill.
    EXPECT_EQ(pixelOf(f.s.art(), 0, 1), red);
    EXPECT_EQ(pixelOf(f.s.art(), 0, 2), blue);
    EXPECT_TRUE(f.s.art().layers[0].effects.empty());
    ASSERT_TRUE(f.cel(0)->effects);
    // The baked cel gets an empty list of its own, so nothing can be drawn over the baked pixels a
    // second time.
    EXPECT_TRUE(f.cel(0)->effects->empty());
    EXPECT_EQ(f.cel(1)->effects->size(), 1u);
    // A baked picture is no longer that of the source cel, so the share flag and the source id are
    // both cleared.
    EXPECT_FALSE(f.cel(2)->isShared);
    EXPECT_FALSE(f.cel(2)->sharedSourceID);
    EXPECT_EQ(f.cel(2)->traceContentID, contentId);
    ASSERT_FALSE(canvas.seen.empty());
    EXPECT_EQ(canvas.seen.back().info<std::string>("aspect"), "canvas");

    f.s.history().undo();
    EXPECT_EQ(pixelOf(f.s.art(), 0, 0), red);
    EXPECT_EQ(f.s.art().layers[0].effects.size(), 2u);
    // The undo restores the sharing as well as the pixels and lists.
    EXPECT_TRUE(f.cel(2)->isShared);
    EXPECT_FALSE(f.cel(0)->effects);
    f.s.history().redo();
    EXPECT_EQ(pixelOf(f.s.art(), 0, 2), blue);
}

TEST(RasterizeEffects, KeepsWhatTheEffectsDrawPastTheEdgeOfACelShortOfTheCanvas)
{
    // A 2 x 2 cel at (1, 5) of a 6 x 8 canvas with an outline: it showed
    // around the cel, and the cel grows to hold it, as far as the canvas.
    Artwork art = artworkWith({"fx"}, 1, 6, 8);
    Trace cel;
    cel.image = PixelBuffer::filled(2, 2, red.packed());
    cel.position = Point {1, 5};
    art.frames[0].traces.insert_or_assign(art.layers[0].id, cel);
    art.layers[0].effects = {effect(LayerEffectType::outline)};
    LayerSession s;
    s.load(art);
    // The frame as drawn before the command is the yardstick: baking must not change a pixel of
    // it, whatever happens to the cel's size.
    const auto shown = flattenFrame(0, s.art());

    ASSERT_TRUE(rasterizeEffects(*s.session, 0));
    EXPECT_EQ(flattenFrame(0, s.art()), shown);
    const Trace* drawn = s.art().frames[0].trace(s.art().layers[0].id);
    ASSERT_TRUE(drawn);
    // The outline adds one pixel on each side, so the 2 x 2 cel at (1, 5) becomes 4 x 4 at (0, 4).
    // It covers columns 0 to 3 and rows 4 to 7, and row 7 is the last of the canvas.
    EXPECT_EQ(drawn->position, (Point {0, 4}));
    EXPECT_EQ(drawn->image.width(), 4);
    EXPECT_EQ(drawn->image.height(), 4);

    s.history().undo();
    const Trace* back = s.art().frames[0].trace(s.art().layers[0].id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->position, (Point {1, 5}));
    EXPECT_EQ(back->image.width(), 2);
    EXPECT_EQ(flattenFrame(0, s.art()), shown);
}

TEST(RasterizeEffects, DoesNothingOnALockedLayerOrWithNothingToDraw)
{
    {
        EffectLayer f({blueFill()});
        Artwork art = f.s.art();
        // The lock is the sole obstacle here: the same layer with a visible fill is baked in the
        // tests above.
        art.layers[0].isLocked = true;
        CommandFrame(*f.s.session).write(art);
        EXPECT_FALSE(rasterizeEffects(*f.s.session, 0));
        EXPECT_EQ(pixelOf(f.s.art(), 0, 0), red);
        EXPECT_EQ(f.s.steps(), 0u);
    }
    {
        EffectLayer f({});
        EXPECT_FALSE(rasterizeEffects(*f.s.session, 0));
        // The artwork has two layers, so index 9 names none and is refused like the empty list.
        EXPECT_FALSE(rasterizeEffects(*f.s.session, 9));
        EXPECT_EQ(f.s.steps(), 0u);
    }
    {
        // Only hidden effects: no pixel changes, but the list still empties.
        EffectLayer f({effect(LayerEffectType::fill, false)});
        // The result is true because the list changed, even though the picture did not.
        ASSERT_TRUE(rasterizeEffects(*f.s.session, 0));
        EXPECT_EQ(pixelOf(f.s.art(), 0, 0), red);
        EXPECT_TRUE(f.s.art().layers[0].effects.empty());
        EXPECT_EQ(lastStep(f.s), "Rasterize Effects");
    }
}

TEST(RasterizeEffects, RefusesATextLayerWhoseEffectsHaveNoPixelsToGoInto)
{
    // A text layer draws its text: emptying its list would take the outline
    // off the picture and bake it nowhere.
    Artwork art = artworkWith({"under"}, 1, 8, 8);
    ArtworkLayer words = ArtworkLayer::make("Words", 8, 8);
    words.isText = true;
    TextContent text;
    text.runs = {{PixelFont::builtinRef(), red}};
    text.content.push_back({"H", 0});
    text.boxMode = BoxMode::point({1, 1});
    words.text = text;
    words.effects = {effect(LayerEffectType::outline)};
    // Added after the frames were built, so this layer has no cel at all and its picture comes
    // from the text alone.
    art.layers.push_back(std::move(words));
    LayerSession s;
    s.load(art);
    const auto shown = flattenFrame(0, s.art());

    EXPECT_FALSE(rasterizeEffects(*s.session, 1));
    EXPECT_EQ(s.lastWarning(),
        "Rasterize Effects works on pixels: “Words” is a text layer, whose effects stay with its text.");
    // After the refusal the outline must still be on the layer, in the picture and absent from the
    // history.
    EXPECT_EQ(s.art().layers[1].effects.size(), 1u);
    EXPECT_EQ(flattenFrame(0, s.art()), shown);
    EXPECT_EQ(s.steps(), 0u);
}

TEST(RasterizeEffects, LinkedCelsBakedIntoDifferentPicturesLeaveTheirLink)
{
    // Three linked cels of one 2 x 2 picture with an outline; in the second
    // case frame 2's own list hides it, so that cel keeps the plain picture.
    for (const bool hiddenInFrame2 : {false, true}) {
        SCOPED_TRACE(hiddenInFrame2 ? "hidden in frame 2" : "baked alike");
        Artwork art = artworkWith({"fx"}, 3, 8, 8);
        // Cels with the same content id count as linked, so after baking the id may be shared only
        // by cels that still show the same picture.
        const Uuid link = Uuid::random();
        Trace cel;
        cel.image = PixelBuffer::filled(2, 2, red.packed());
        cel.position = Point {3, 3};
        cel.traceContentID = link;
        for (Frame& f : art.frames) f.traces.insert_or_assign(art.layers[0].id, cel);
        art.layers[0].effects = {effect(LayerEffectType::outline)};
        if (hiddenInFrame2) {
            Trace& own = art.frames[2].traces.at(art.layers[0].id);
            // The list is copied before it is changed, so the outline is hidden in frame 2 and
            // stays visible in the layer's list.
            own.effects = LayerEffectList(art.layers[0].effects);
            own.effects->mutableList()[0].isVisible = false;
        }
        LayerSession s;
        s.load(art);
        ASSERT_TRUE(rasterizeEffects(*s.session, 0));
        const auto linkOf
            = [&](int f) { return s.art().frames[std::size_t(f)].trace(s.art().layers[0].id)->traceContentID; };
        EXPECT_EQ(linkOf(0), linkOf(1));
        // When all three cels are baked alike they keep the old id. When frame 2 stays plain,
        // frames 0 and 1 now differ from it and move together to a new id.
        EXPECT_EQ(linkOf(0) == link, !hiddenInFrame2);
        EXPECT_EQ(linkOf(2), link); // the unbaked cel keeps the link's id
        s.history().undo();
        for (int f = 0; f < 3; ++f) EXPECT_EQ(linkOf(f), link);
    }
    {
        // An auto-linked layer's new frame: a shared copy of frame 0's cel,
        // its own list hiding the outline. Baked, frame 0 no longer shows
        // the copy's picture, so the copy stops sharing it.
        Artwork art = artworkWith({"fx"}, 2, 8, 8);
        art.layers[0].isAutoLink = true;
        Trace cel;
        cel.image = PixelBuffer::filled(2, 2, red.packed());
        cel.position = Point {3, 3};
        art.frames[0].traces.insert_or_assign(art.layers[0].id, cel);
        Trace copy = cel;
        // The copy needs an id of its own, since sharedSourceID points to the source cel by id.
        copy.id = Uuid::random();
        copy.isShared = true;
        copy.sharedSourceID = cel.id;
        copy.effects = LayerEffectList(std::vector<LayerEffect> {effect(LayerEffectType::outline, false)});
        art.frames[1].traces.insert_or_assign(art.layers[0].id, copy);
        art.layers[0].effects = {effect(LayerEffectType::outline)};
        LayerSession s;
        s.load(art);
        ASSERT_TRUE(rasterizeEffects(*s.session, 0));
        // Returns the cel by value from the current artwork, so each check sees the state after
        // the last command, undo or redo.
        const auto copyNow = [&] { return *s.art().frames[1].trace(s.art().layers[0].id); };
        EXPECT_FALSE(copyNow().isShared);
        EXPECT_FALSE(copyNow().sharedSourceID);
        // A baked outline would have made it 4 wide, as in the edge test above.
        EXPECT_EQ(copyNow().image.width(), 2); // its own picture, unbaked
        s.history().undo();
        EXPECT_TRUE(copyNow().isShared);
        EXPECT_EQ(copyNow().sharedSourceID, cel.id);
        s.history().redo();
        EXPECT_FALSE(copyNow().isShared);
    }
}

TEST(RasterizeEffects, RefusesAMaskAndAReferenceLayerWhichAreDrawnWithoutTheirEffects)
{
    // A mask of a red layer, white over the left half only, with an outline
    // the picture never draws: baked, the outline would widen the mask.
    struct Case {
        bool mask;
        std::string warning;
    };
    for (const Case& c :
        {Case {true, "Rasterize Effects bakes what a layer draws: “fx” is a mask, drawn without its effects."},
            Case {false,
                "Rasterize Effects bakes what a layer draws: “fx” is a reference layer, drawn without its effects."}}) {
        SCOPED_TRACE(c.mask ? "mask" : "reference");
        Artwork art = artworkWith({"under", "fx"}, 1, 8, 8);
        paint(art, 0, 0, red);
        Trace cel;
        // Four of the eight columns and the full height are white, so an outline could only grow
        // to the right.
        cel.image = PixelBuffer::filled(4, 8, 0xFFFFFFFFu);
        art.frames[0].traces.insert_or_assign(art.layers[1].id, cel);
        if (c.mask) {
            art.layers[1].isMask = true;
            // Ties the mask to the red layer below, so the flattened picture depends on the mask's
            // pixels and would show a change.
            art.layers[0].maskLayerID = art.layers[1].id;
        } else {
            art.layers[1].isReference = true;
        }
        art.layers[1].effects = {effect(LayerEffectType::outline)};
        LayerSession s;
        s.load(art);
        const auto shown = flattenFrame(0, s.art());

        EXPECT_FALSE(rasterizeEffects(*s.session, 1));
        EXPECT_EQ(s.lastWarning(), c.warning);
        EXPECT_EQ(s.art().layers[1].effects.size(), 1u);
        // A baked outline would have added a column on the right and made this 5.
        EXPECT_EQ(s.art().frames[0].trace(s.art().layers[1].id)->image.width(), 4);
        EXPECT_EQ(flattenFrame(0, s.art()), shown);
        EXPECT_EQ(s.steps(), 0u);
    }
}

// Large work runs as a job on a copy; the result lands as one step unless
// the document changed meanwhile.
struct JobFixture {
    editortest::EditorTestEnvironment env;
    ManualWorker worker;
    std::shared_ptr<EditorSession> session;
    // Gives a cel of 1030 x 1030 = 1,060,900 pixels. A much smaller side would be baked at once
    // and leave no job to test.
    static constexpr int side = 1030; // a little over the at-once limit

    JobFixture()
    {
        EditorServices services = env.services();
        // The worker has to be in the services before the session is made from them.
        services.tasks = &worker;
        session = EditorSession::make(env.documents.makeDocument(side, side), services);
        Artwork art = artworkWith({"fx"}, 1, side, side);
        paint(art, 0, 0, red);
        art.layers[0].effects = {blueFill()};
        session->document().loadNewArtwork(std::move(art), std::nullopt);
        // Moves the test clock past the grace period that follows a load, before a test starts its
        // own changes.
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
    }
    const Artwork& art() const { return session->document().document().artwork; }
    // The order matters: the worker first computes the result, then the scheduler runs the pending
    // call that puts it into the document. Until both have run, the artwork is unchanged.
    void land()
    {
        worker.runAll();
        env.documents.scheduler.runPending();
    }
};

TEST(RasterizeEffects, LargeCelsRunAsAJobAndADocumentChangedMeanwhileKeepsItsEdits)
{
    {
        JobFixture f;
        // For a large cel, true means that the job was started; the pixels are still red when the
        // call returns.
        ASSERT_TRUE(rasterizeEffects(*f.session, 0));
        EXPECT_TRUE(f.session->document().currentOperation());
        EXPECT_EQ(pixelOf(f.art(), 0, 0), red); // not yet
        EXPECT_FALSE(rasterizeEffects(*f.session, 0)); // busy
        f.land();
        EXPECT_FALSE(f.session->document().currentOperation());
        // Checks the far corner, side - 1 in both directions, to show that the whole cel was
        // baked.
        EXPECT_EQ(pixelOf(f.art(), 0, 0, 1029, 1029), blue);
        EXPECT_TRUE(f.art().layers[0].effects.empty());
        EXPECT_EQ(f.session->history().entries().size(), 1u);
    }
    {
        JobFixture f;
        ASSERT_TRUE(rasterizeEffects(*f.session, 0));
        Artwork edited = f.art();
        paint(edited, 0, 0, green);
        // Changes the document after the job took its copy. Landing the result would overwrite the
        // green pixel, so the result is dropped: the effect stays on the list and no step appears.
        CommandFrame(*f.session).write(edited);
        f.land();
        EXPECT_EQ(pixelOf(f.art(), 0, 0), green);
        EXPECT_EQ(f.art().layers[0].effects.size(), 1u);
        EXPECT_TRUE(f.session->history().entries().empty());
    }
    {
        JobFixture f;
        ASSERT_TRUE(rasterizeEffects(*f.session, 0));
        // The job is cancelled before the worker gets to run it. Landing afterwards must still
        // leave the picture and the history alone.
        f.session->document().currentOperation()->token().cancel();
        f.land();
        EXPECT_EQ(pixelOf(f.art(), 0, 0), red);
        EXPECT_TRUE(f.session->history().entries().empty());
    }
}

TEST(CopyPasteEffects, CopiesTheActiveCelsListAndEachPasteGetsFreshIds)
{
    EffectLayer f({effect(), effect(LayerEffectType::blur)});
    EffectClipboard clipboard;
    // Frame 1's own list is what its cel shows.
    Artwork art = f.s.art();
    // Frame 1's list holds a mirror while the layer's holds an outline and a blur, so the copied
    // type shows which list was read.
    art.frames[1].trace(f.id)->effects = std::vector<LayerEffect> {effect(LayerEffectType::mirror)};
    art.activeFrameIndex = 1;
    CommandFrame(*f.s.session).write(art);
    copyEffects(*f.s.session, clipboard, 0);
    ASSERT_EQ(clipboard.effects().size(), 1u);
    EXPECT_EQ(clipboard.effects()[0].type, LayerEffectType::mirror);
    EXPECT_EQ(clipboard.effects()[0].id, f.cel(1)->effects->list()[0].id); // ids kept on copy

    ASSERT_TRUE(pasteEffects(*f.s.session, clipboard, 1));
    // The second paste of the same clipboard shows that fresh ids are made at each paste and not
    // once when copying.
    ASSERT_TRUE(pasteEffects(*f.s.session, clipboard, 1));
    EXPECT_EQ(lastStep(f.s), "Paste Effects");
    const auto& pasted = f.s.art().layers[1].effects;
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_NE(pasted[0].id, pasted[1].id);
    EXPECT_NE(pasted[0].id, clipboard.effects()[0].id);
    EXPECT_TRUE(f.s.art().layers[1].isEffectsExpanded);
    // Copied out before the undo, because pasted refers into the artwork that the undo changes.
    const Uuid first = pasted[0].id;
    f.s.history().undo();
    EXPECT_EQ(ids(f.s.art().layers[1].effects), std::vector<Uuid> {first});

    // An empty clipboard still opens the rows and records the step.
    EffectClipboard empty;
    Artwork closed = f.s.art();
    closed.layers[0].isEffectsExpanded = false;
    CommandFrame(*f.s.session).write(closed);
    ASSERT_TRUE(pasteEffects(*f.s.session, empty, 0));
    EXPECT_EQ(f.s.steps(), 2u); // the first paste and this one; the undone one gave way
    EXPECT_TRUE(f.s.art().layers[0].isEffectsExpanded);
    // Pasting nothing adds to the list and does not replace it, so both effects remain.
    EXPECT_EQ(f.s.art().layers[0].effects.size(), 2u);
}

// The open or closed state of the rows is saved nowhere in the history, so there is nothing to
// undo after a toggle.
TEST(EffectCommands, TheEffectsButtonFlipsTheRowsWithoutAStepOrADirtyDocument)
{
    EffectLayer f({effect()});
    const bool before = f.s.art().layers[0].isEffectsExpanded;
    ASSERT_TRUE(toggleEffectsExpanded(*f.s.session, 0));
    EXPECT_EQ(f.s.art().layers[0].isEffectsExpanded, !before);
    EXPECT_EQ(f.s.steps(), 0u);
    EXPECT_FALSE(f.s.session->document().isDirty());
    EXPECT_FALSE(toggleEffectsExpanded(*f.s.session, 7));
}

TEST(EffectCommands, ARefusalToAddShowsInTheStatusLine)
{
    LayerSession s;
    Artwork art = artworkWith({"ref"});
    art.layers[0].isReference = true;
    s.load(art);
    LayersController controller(*s.session, s.env.documents.scheduler);
    // The controller passes the refusal text of addLayerEffect on to its status message, and false
    // tells the caller that nothing was added.
    EXPECT_FALSE(controller.addEffect(LayerEffectType::blur, 0));
    EXPECT_EQ(controller.statusMessage(), "Cannot add effects to reference layers");
}

} // namespace
} // namespace ferno::layertest
