// Effects dragged between the layers panel's rows: the drag's JSON payload
// and its strict decoding, reordering within a layer, moving to another
// layer, copying onto every layer of a group, and drops from elsewhere.

#include "LayerCommandsTestSupport.h"

#include "commands/EffectDragPayload.h"
#include "commands/EffectDropCommands.h"
#include "editor/CommandFrame.h"
#include "panels/layers/LayersController.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace layertest;

// Replaces the id that make gave the effect with a fixed one, so a test can follow that effect
// through moves. The tag must be a valid UUID, because the parse result is dereferenced unchecked.
LayerEffect named(LayerEffectType type, const char* tag)
{
    LayerEffect e = LayerEffect::make(type);
    e.id = *Uuid::parse(tag);
    return e;
}

// The ids differ in their first letter, which is the part effectIds reports; a new effect id needs
// a first letter of its own.
const char* const idA = "AAAAAAAA-0000-4000-8000-000000000000";
const char* const idB = "BBBBBBBB-0000-4000-8000-000000000000";
const char* const idC = "CCCCCCCC-0000-4000-8000-000000000000";
const char* const idD = "DDDDDDDD-0000-4000-8000-000000000000";

// "target" (0), "fx" (1) with effects A, B, C, D (A on top), "ref" (2).
Artwork effectArtwork()
{
    Artwork art = artworkWith({"target", "fx", "ref"});
    // Starts closed so that the move test can see a drop open the rows.
    art.layers[0].isEffectsExpanded = false;
    art.addEffect(0, named(LayerEffectType::fill, "EEEEEEEE-0000-4000-8000-000000000000"));
    art.addEffect(1, named(LayerEffectType::outline, idA));
    art.addEffect(1, named(LayerEffectType::blur, idB));
    art.addEffect(1, named(LayerEffectType::fill, idC));
    art.addEffect(1, named(LayerEffectType::dropShadow, idD));
    art.layers[2].isReference = true;
    return art;
}

// A loaded session with the layers controller on top. The session belongs to the base class and so
// exists before the controller that is built on it.
struct EffectSession : LayerSession {
    LayersController controller {*session, env.documents.scheduler};
    EffectSession() { load(effectArtwork()); }
    // Gives one letter per effect in list order, as frame 0 shows the layer. An effect that was
    // given a random id has an unpredictable letter, so tests look at its type instead.
    std::vector<std::string> effectIds(int layer) const
    {
        std::vector<std::string> out;
        for (const LayerEffect& e : art().effectiveEffects(layer, 0)) out.push_back(e.id.toString().substr(0, 1));
        return out;
    }
    // The check on steps keeps back() from being called on an empty list.
    std::string lastStep() const { return steps() ? history().entries().back().actionName : ""; }
    // Dereferences the optional unchecked, so it may be asked only about an effect that has drag
    // data.
    std::string dataOf(int layer, int effect) const { return *controller.effectDragData(layer, effect); }
};

TEST(EffectDragPayload, RoundTripsAndRefusesMalformedText)
{
    const EffectDragPayload payload {named(LayerEffectType::blur, idB), 3, 1, true, Uuid::random()};
    const std::optional<std::string> text = encodeEffectDragPayload(payload);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("{\"effect\":"), 0u);
    EXPECT_EQ(decodeEffectDragPayload(*text), payload);

    // Cuts the encoded effect out of the good payload, so that the cases below can carry a valid
    // effect and be wrong in one other field. The opening {"effect": is 10 characters long, and
    // the cut relies on sourceLayerIndex being written straight after the effect.
    std::string effect = *text;
    effect = effect.substr(10, effect.find(",\"sourceLayerIndex\"") - 10);
    const auto with = [&](std::string rest) { return "{\"effect\":" + effect + "," + rest + "}"; };
    const std::string bad[] = {
        "",
        "{",
        "[]",
        "null",
        with("\"sourceLayerIndex\":1,\"sourceEffectIndex\":0"), // no isEffectDrag
        with("\"sourceLayerIndex\":\"1\",\"sourceEffectIndex\":0,\"isEffectDrag\":true"), // a string
        with("\"sourceLayerIndex\":1.5,\"sourceEffectIndex\":0,\"isEffectDrag\":true"), // a fraction
        with("\"sourceLayerIndex\":1e20,\"sourceEffectIndex\":0,\"isEffectDrag\":true"), // past an int
        with("\"sourceLayerIndex\":1,\"sourceEffectIndex\":0,\"isEffectDrag\":1"), // not a bool
        with("\"sourceLayerIndex\":1,\"sourceEffectIndex\":0,\"isEffectDrag\":true,\"documentID\":\"x\""),
        "{\"effect\":{},\"sourceLayerIndex\":1,\"sourceEffectIndex\":0,\"isEffectDrag\":true}",
        std::string(300, '[') + std::string(300, ']'),
        std::string(maxEffectDragPayloadBytes + 1, ' '),
    };
    for (const std::string& t : bad) {
        // One case is longer than the payload limit, so the trace shows just its first 80
        // characters.
        SCOPED_TRACE(t.substr(0, 80));
        EXPECT_FALSE(decodeEffectDragPayload(t));
    }
    // Without a document id it decodes, as a payload from elsewhere.
    const auto foreign
        = decodeEffectDragPayload(with("\"sourceLayerIndex\":1,\"sourceEffectIndex\":0,\"isEffectDrag\":true"));
    ASSERT_TRUE(foreign);
    EXPECT_FALSE(foreign->documentID);
}

TEST(EffectDrop, ReordersWithinItsLayer)
{
    struct Case {
        const char* what;
        int from, onto;
        std::vector<std::string> order;
    };
    // The target index counts positions before the dragged effect is taken out, and the effect
    // lands in front of the one it was dropped on. A dropped on index 2 goes before C, giving B,
    // A, C, D; A dropped on B is already before it, so nothing moves.
    const Case cases[] = {
        {"A on C", 0, 2, {"B", "A", "C", "D"}},
        {"D on B", 3, 1, {"A", "D", "B", "C"}},
        {"A on B: where it is", 0, 1, {"A", "B", "C", "D"}},
        {"A on itself", 0, 0, {"A", "B", "C", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EffectSession s;
        // The result says that the drop was accepted, not that something changed: the last two
        // cases return true and record no step.
        EXPECT_TRUE(s.controller.handleEffectDrop(s.dataOf(1, c.from), 1, c.onto, false));
        EXPECT_EQ(s.effectIds(1), c.order);
        const bool changed = c.order != std::vector<std::string> {"A", "B", "C", "D"};
        EXPECT_EQ(s.steps(), changed ? 1u : 0u);
        if (!changed) continue;
        EXPECT_EQ(s.lastStep(), "Reorder Effect");
        s.history().undo();
        EXPECT_EQ(s.effectIds(1), (std::vector<std::string> {"A", "B", "C", "D"}));
        s.history().redo();
        EXPECT_EQ(s.effectIds(1), c.order);
    }
    // Onto its own layer's row: nothing.
    EffectSession s;
    // The last argument tells a drop on the layer's own row from a drop on an effect's sub-row.
    // The payload is effect D, which would have moved had the sub-row at index 0 been meant.
    EXPECT_TRUE(s.controller.handleEffectDrop(s.dataOf(1, 3), 1, 0, true));
    EXPECT_EQ(s.steps(), 0u);
}

TEST(EffectDrop, MovesToAnotherLayerWithANewIdAndUndoAppendsTheOriginal)
{
    EffectSession s;
    s.env.documents.settings->setHistoryRecordLayerOps(false); // recorded all the same
    EXPECT_TRUE(s.controller.handleEffectDrop(s.dataOf(1, 1), 0, 0, false)); // B above E
    EXPECT_EQ(s.effectIds(1), (std::vector<std::string> {"A", "C", "D"}));
    const std::vector<LayerEffect> target = s.art().effectiveEffects(0, 0);
    ASSERT_EQ(target.size(), 2u);
    EXPECT_EQ(target[0].type, LayerEffectType::blur);
    // Kept to show that redo brings back the same id and does not draw another one.
    const Uuid movedId = target[0].id;
    EXPECT_NE(movedId.toString(), idB);
    EXPECT_TRUE(s.art().layers[0].isEffectsExpanded);
    EXPECT_EQ(s.lastStep(), "Move Effect");

    s.history().undo();
    EXPECT_EQ(s.effectIds(0), (std::vector<std::string> {"E"}));
    // The step does not restore the old position: B left from index 1 and returns behind D. Redo
    // still takes out B and not whatever stands at index 1.
    EXPECT_EQ(s.effectIds(1), (std::vector<std::string> {"A", "C", "D", "B"})); // at the end
    s.history().redo();
    EXPECT_EQ(s.effectIds(1), (std::vector<std::string> {"A", "C", "D"}));
    EXPECT_EQ(s.art().effectiveEffects(0, 0)[0].id, movedId);

    // Onto the layer's row it is appended.
    EffectSession r;
    EXPECT_TRUE(r.controller.handleEffectDrop(r.dataOf(1, 0), 0, 0, true));
    EXPECT_EQ(r.art().effectiveEffects(0, 0).back().type, LayerEffectType::outline);

    // With the layers moved behind the history, undo changes nothing.
    Artwork swapped = s.art();
    // The layer holding the moved effect and E now has index 1. An undo that trusted the recorded
    // indices would edit the wrong layers, so both effects must still be there.
    std::swap(swapped.layers[0], swapped.layers[1]);
    CommandFrame(*s.session).write(swapped);
    s.history().undo();
    EXPECT_EQ(s.art().effectiveEffects(1, 0).size(), 2u);
}

TEST(EffectDrop, OntoAGroupEveryLayerThatTakesEffectsGetsACopy)
{
    // G holds three plain layers, a reference layer and group N with a text layer.
    Artwork art = artworkWith({"p1", "p2", "p3", "ref", "text", "N", "G", "src"});
    const Uuid g = art.layers[6].id;
    art.layers[6].isGroup = true;
    art.layers[5].isGroup = true;
    // The text layer is left out here because its parent is N, so the drop has to go through the
    // nested group to reach it.
    for (int i : {0, 1, 2, 3, 5}) art.layers[std::size_t(i)].parentGroupId = g;
    art.layers[4].parentGroupId = art.layers[5].id;
    art.layers[4].isText = true;
    art.layers[3].isReference = true;
    art.addEffect(7, named(LayerEffectType::outline, idA));
    EffectSession s;
    s.load(art);
    EXPECT_TRUE(s.controller.handleEffectDrop(s.dataOf(7, 0), 6, 0, true));
    EXPECT_EQ(s.lastStep(), "Apply Effect to Group (4 layers)");
    // Four ids in the set prove that no two copies share one, and the check for idA that none of
    // them kept the source's id.
    std::set<Uuid> ids;
    for (int i : {0, 1, 2, 4}) {
        const auto effects = s.art().effectiveEffects(i, 0);
        ASSERT_EQ(effects.size(), 1u);
        ids.insert(effects[0].id);
    }
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_FALSE(ids.contains(*Uuid::parse(idA)));
    // Neither the reference layer nor the nested group itself takes a copy, which is why the step
    // counts 4 layers and not 6.
    EXPECT_TRUE(s.art().effectiveEffects(3, 0).empty());
    EXPECT_TRUE(s.art().effectiveEffects(5, 0).empty());
    EXPECT_EQ(s.effectIds(7), (std::vector<std::string> {"A"})); // the source keeps it
    s.history().undo();
    for (int i : {0, 1, 2, 4}) EXPECT_TRUE(s.art().effectiveEffects(i, 0).empty());
    s.history().redo();
    EXPECT_EQ(s.art().effectiveEffects(4, 0).size(), 1u);

    // A group holding only a reference layer and an empty group refuses.
    Artwork bare = artworkWith({"ref", "N", "G"});
    bare.layers[2].isGroup = true;
    bare.layers[1].isGroup = true;
    bare.layers[0].isReference = true;
    bare.layers[0].parentGroupId = bare.layers[2].id;
    bare.layers[1].parentGroupId = bare.layers[2].id;
    EffectSession b;
    // Taken before the second load, since the bare artwork has no effect to drag.
    const std::string data = b.dataOf(1, 0);
    b.load(bare);
    EXPECT_FALSE(b.controller.handleEffectDrop(data, 2, 0, true));
}

// A false result stands for a target that cannot take the drop, while unusable data on a good
// target returns true and is ignored.
TEST(EffectDrop, RefusedTargetsAndDataFromElsewhereNeverRemoveAnything)
{
    EffectSession s;
    const std::string own = s.dataOf(1, 0);
    // A reference layer, its sub-rows, a layer that does not exist: refused.
    EXPECT_FALSE(s.controller.handleEffectDrop(own, 2, 0, true));
    EXPECT_FALSE(s.controller.handleEffectDrop(own, 2, 0, false));
    EXPECT_FALSE(s.controller.handleEffectDrop(own, 7, 0, true));
    EXPECT_FALSE(s.controller.handleEffectDrop(own, -1, 0, true));

    // Accepted, but not an effect drag of ours: nothing changes.
    EffectDragPayload notDrag = *decodeEffectDragPayload(own);
    notDrag.isEffectDrag = false;
    for (const std::string& data :
        {std::string("{\"a\":1}"), std::string("not json"), *encodeEffectDragPayload(notDrag)}) {
        EXPECT_TRUE(s.controller.handleEffectDrop(data, 0, 0, true));
        EXPECT_EQ(s.steps(), 0u);
    }

    // Another document's effect, even with this layer's index, is copied.
    EffectDragPayload foreign = *decodeEffectDragPayload(own);
    // With the document's own id this would be a reorder of A within layer 1. The foreign id makes
    // it an insertion at index 2, giving A, B, the copy, C, D, and the original A stays.
    foreign.documentID = Uuid::random();
    EXPECT_TRUE(s.controller.handleEffectDrop(*encodeEffectDragPayload(foreign), 1, 2, false));
    EXPECT_EQ(s.art().effectiveEffects(1, 0).size(), 5u);
    EXPECT_EQ(s.effectIds(1)[0], "A");
    EXPECT_EQ(s.art().effectiveEffects(1, 0)[2].type, LayerEffectType::outline);
    EXPECT_EQ(s.lastStep(), "Move Effect");
    s.history().undo();
    EXPECT_EQ(s.effectIds(1), (std::vector<std::string> {"A", "B", "C", "D"}));
    // From a source index past this document's layers: copied too.
    EffectDragPayload far = *decodeEffectDragPayload(own);
    // The document id still matches here, so the index alone shows that no source layer can be
    // found to remove the effect from.
    far.sourceLayerIndex = 40;
    EXPECT_TRUE(s.controller.handleEffectDrop(*encodeEffectDragPayload(far), 0, 0, true));
    EXPECT_EQ(s.effectIds(1).size(), 4u);
    EXPECT_EQ(s.art().effectiveEffects(0, 0).size(), 2u);
}

TEST(EffectDrop, TheTargetedSubRowIsHeldByOneRowAtATime)
{
    EffectSession s;
    s.controller.setEffectDropTargeted(1, 0, true);
    s.controller.setEffectDropTargeted(1, 1, true);
    // Clearing works only for the row that holds the mark. Without that rule this late leave
    // message from row 0 would wipe the mark row 1 has just set.
    s.controller.setEffectDropTargeted(1, 0, false); // the row left after the next took it
    EXPECT_EQ(s.controller.effectDropTarget(), "1:1");
    s.controller.setEffectDropTargeted(1, 1, false);
    EXPECT_FALSE(s.controller.effectDropTarget());
    EXPECT_EQ(LayersController::effectDropKey(12, 3), "12:3");
}

} // namespace
} // namespace ferno
