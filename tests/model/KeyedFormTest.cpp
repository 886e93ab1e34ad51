// Rejections and accepted absences of every record's keyed form, as one
// table each: a case names the record kind, the JSON read, and either the
// error expected (key path and reason) or the normalised text written back.

#include "model/ArtworkLayer.h"
#include "model/AudioTrack.h"
#include "model/CodableColor.h"
#include "model/Cutout.h"
#include "model/Cycle.h"
#include "model/Frame.h"
#include "model/LayerEffect.h"
#include "model/Selection.h"
#include "model/Slice.h"
#include "model/SymmetryState.h"
#include "model/Tileset.h"
#include "model/Trace.h"
#include "model/TraceCoordinate.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

using namespace ferno;

namespace {

using RoundTrip = std::function<Json(const Json&)>;

// Builds a closure that reads a value as T and writes it straight back. T is erased from the
// resulting type, so readers for unrelated records can sit in one map and be picked by a string at
// run time. A read that throws passes its exception through the closure to the caller.
template <class T> RoundTrip roundTrip()
{
    // The second argument names the root of the key path. That is why the expected errors start
    // with "x.", and a failure in a nested value extends it, as in x.color.alpha or
    // x.effects[0].id.
    return [](const Json& j) { return writeJson(readJson<T>(j, "x")); };
}

// Looks up the reader and writer for the kind string in a case. Both tests call at() on the
// result, so a misspelled kind throws std::out_of_range. That is not a JsonError, so the rejection
// test's catch does not take it for an expected failure.
const std::map<std::string, RoundTrip>& kinds()
{
    // Built on the first call and then shared by both tests. The function can hand out a const
    // reference because a static local outlives the call.
    static const std::map<std::string, RoundTrip> table = {
        {"cycle", roundTrip<Cycle>()},
        {"color", roundTrip<CodableColor>()},
        {"cutout", roundTrip<Cutout>()},
        {"audio", roundTrip<AudioTrack>()},
        {"selection", roundTrip<Selection>()},
        {"symmetry", roundTrip<SymmetryState>()},
        {"coordinate", roundTrip<TraceCoordinate>()},
        {"effect", roundTrip<LayerEffect>()},
        {"layer", roundTrip<ArtworkLayer>()},
        {"slice", roundTrip<Slice>()},
        {"cel", roundTrip<Trace>()},
        {"frame", roundTrip<Frame>()},
        {"tileset", roundTrip<Tileset>()},
        {"category", roundTrip<TileCategory>()},
        {"keyframe", roundTrip<LayerEffectKeyframe>()},
        {"curve", roundTrip<CurvePoint>()},
    };
    return table;
}

// One fixed id for the cases that need a valid one. Accepted output is compared as exact text, so
// the id must come back from the writer with the same upper-case letters and hyphens.
constexpr const char* kId = "\"id\":\"6F3C2A1E-0B4D-4C8E-9A7F-1D2E3F405162\"";

// Wraps a list of members in braces with the id placed first, where the writer also puts it, so
// the same helper builds both input and expected output. For example, a rest of "name":"c" gives
// an object holding id, then name. An empty rest gives an object with the id alone and no trailing
// comma, which would make the text invalid JSON.
std::string withId(const std::string& rest)
{
    // The leading std::string is needed: "{" and kId are both character pointers, and two pointers
    // cannot be added.
    return std::string("{") + kId + (rest.empty() ? "" : "," + rest) + "}";
}

// A read that must throw. The error is matched as a substring of the message, so a case can give
// the path with the start of a reason, or the path alone as the slice cases do with x.bounds and
// x.pivot.
struct Rejection {
    const char* kind;
    // Owned text rather than a pointer, because many cases assemble their JSON with withId and the
    // temporary would otherwise be gone before the test reads it.
    std::string json;
    const char* error; // expected in the message, key path included
};

// A read that must succeed. The written text is compared as a whole, so key order, the decimal
// point on floating values and the omission of empty optionals are all part of what a case fixes.
struct Acceptance {
    const char* kind;
    std::string json;
    std::string written;
};

const std::string kCycle
    = R"("name":"Run","frameRange":[2,4],"color":{"red":1.0,"green":0.5,"blue":0.0,"alpha":1.0},"kind":"tag","loopMode":"forward","repeatCount":0)";
// Eight members that make up the nine required layer keys once withId adds the id. The opacity is
// spelled 1.0, the form the writer produces, so the same string serves as input and as the head of
// the expected output.
const std::string kLayer9
    = R"("name":"L","isVisible":true,"opacity":1.0,"width":8,"height":4,"blendMode":"normal","isLocked":false,"isTransparencyLocked":false)";
// The eleven keys a layer gains on writing when they were absent on reading, in written order.
// Together with the nine required ones they make twenty. Optional values with no default, such as
// tileWidth, are left out. A new defaulted layer key has to be added here at its written position.
const std::string kLayerDefaults
    = R"("isGroup":false,"isExpanded":true,"isBackground":false,"effects":[],"isEffectsExpanded":true,"isLinked":false,"isAutoLink":false,"isReference":false,"isTilemap":false,"isMask":false,"isText":false)";
const std::string kImage = R"("image":{"width":1,"height":1,"pixelsData":"AAAA/w=="})";
const std::string kImageOut = R"("image":{"width":1,"height":1,"pixelsData":"AAAA/w=="})";
const std::string kTiles
    = R"("name":"T","tileWidth":1,"tileHeight":1,"tiles":[{"width":1,"height":1,"pixelsData":"AAAAAA=="},{"width":1,"height":1,"pixelsData":"AAAA/w=="}])";
// The written start of an audio track, cut off after isMuted because the writer puts isSolo
// between isMuted and durationInSeconds. The expected texts therefore continue from here, while
// inputs use kAudio7.
const std::string kAudioHead = R"("name":"Drums","fileBookmark":"AQID","startFrame":3,"volume":0.8,"isMuted":false)";
// Six members that become the seven required audio keys with the id. Rejection cases append one
// bad optional key to it, so the failure can come from that key alone.
const std::string kAudio7
    = R"("name":"Drums","fileBookmark":"AQID","startFrame":3,"volume":0.8,"isMuted":false,"durationInSeconds":5.0)";

// Cases grouped by record kind. To add one, start from an object that would be accepted and spoil
// a single key, otherwise the error reported depends on which key the reader happens to look at
// first.
std::vector<Rejection> rejections()
{
    // Several cases fix a boundary together with their accepted counterparts in acceptances(). A
    // frameRange of [4] is too short, while [5,5,9] is accepted and its third number dropped. A
    // symmetry mode of 256 is refused and 15 is kept. A tileWidth of 20000 is refused although a
    // tileHeight of -3 is kept, whereas width and gridWidth refuse negatives. The cycle holding
    // nothing but a malformed id also fixes an order: its other keys are missing too, so the id
    // must be checked before them for the expected message to appear.
    return {
        // Labels and cycles: every key required, exact enumeration strings, ordered range.
        {"cycle",
            withId(
                R"("name":"Run","frameRange":[2,4],"color":{"red":1,"green":0,"blue":0,"alpha":1},"kind":"tag","loopMode":"forward")"),
            "x.repeatCount: required key is missing"},
        {"cycle",
            withId(
                R"("name":"Run","frameRange":[4,2],"color":{"red":1,"green":0,"blue":0,"alpha":1},"kind":"tag","loopMode":"forward","repeatCount":0)"),
            "x.frameRange: frame range lower bound is above"},
        {"cycle",
            withId(
                R"("name":"Run","frameRange":[4],"color":{"red":1,"green":0,"blue":0,"alpha":1},"kind":"tag","loopMode":"forward","repeatCount":0)"),
            "x.frameRange: a frame range needs two integers"},
        {"cycle",
            withId(
                R"("name":"Run","frameRange":[1,2],"color":{"red":1,"green":0,"blue":0,"alpha":1},"kind":"tag","loopMode":"pingpong","repeatCount":0)"),
            "x.loopMode: unknown value \"pingpong\""},
        {"cycle",
            withId(
                R"("name":"Run","frameRange":[1,2],"color":{"red":1,"green":0,"blue":0,"alpha":1},"kind":"Tag","loopMode":"once","repeatCount":0)"),
            "x.kind: unknown value \"Tag\""},
        {"cycle",
            withId(
                R"("name":"Run","frameRange":[1,2],"color":{"red":1,"green":0,"blue":0},"kind":"tag","loopMode":"once","repeatCount":0)"),
            "x.color.alpha: required key is missing"},
        {"cycle", R"({"id":"not-a-uuid"})", "x.id: not a UUID"},
        {"color", R"({"red":1,"green":0,"blue":"0","alpha":1})", "x.blue: expected a number"},
        // Cutouts: metadata required and made of strings.
        {"cutout", withId(R"("name":"c","bounds":{})"), "x.metadata: required key is missing"},
        {"cutout", withId(R"("name":"c","bounds":{},"metadata":{"k":1})"), "x.metadata.k: expected a string"},
        {"cutout", withId(R"("name":"c","metadata":{})"), "x.bounds: required key is missing"},
        {"cutout", withId(R"("name":"c","bounds":{"x":"1"},"metadata":{})"), "x.bounds.x: expected a number"},
        // Audio tracks: seven required keys, exact enumeration strings even where a default exists.
        {"audio", withId(R"("name":"Drums","fileBookmark":"AQID","startFrame":3,"volume":0.8,"durationInSeconds":5.0)"),
            "x.isMuted: required key is missing"},
        {"audio", withId(kAudio7 + R"(,"loopMode":"Loop")"), "x.loopMode: unknown value \"Loop\""},
        {"audio", withId(kAudio7 + R"(,"color":"grey")"), "x.color: unknown value \"grey\""},
        {"audio", withId(kAudio7 + R"(,"pan":"left")"), "x.pan: expected a number"},
        {"audio", withId(kAudio7 + R"(,"isSolo":1)"), "x.isSolo: expected a boolean"},
        {"audio",
            withId(
                R"("name":"Drums","fileBookmark":"***","startFrame":3,"volume":0.8,"isMuted":false,"durationInSeconds":5.0)"),
            "x.fileBookmark: invalid Base64"},
        // Selection and symmetry.
        {"selection", R"({"bounds":[[0,0],[2,2]],"type":"lasso"})", "x.type: unknown value \"lasso\""},
        {"selection", R"({"type":"rectangle"})", "x.bounds: required key is missing"},
        {"selection", R"({"bounds":[[0,0],[2,2]],"type":"rectangle","alphaMap":[1,256,0,0]})",
            "x.alphaMap[1]: integer 256 is out of range"},
        {"symmetry", R"({"mode":1,"enabled":true,"axisX":-1,"axisY":-1,"lastUsedMode":2})",
            "x.diagonalFlipped: required key is missing"},
        {"symmetry", R"({"mode":256,"enabled":true,"axisX":-1,"axisY":-1,"lastUsedMode":2,"diagonalFlipped":false})",
            "x.mode: integer 256 is out of range"},
        {"coordinate", R"({"layerIndex":1})", "x.frameIndex: required key is missing"},
        // Layer effects: exact type strings, typed optional parameters, decimal keyframe keys.
        {"effect", withId(R"("type":"Outline","isVisible":true)"), "x.type: unknown value \"Outline\""},
        {"effect", withId(R"("type":"blur")"), "x.isVisible: required key is missing"},
        {"effect", withId(R"("type":"blur","isVisible":true,"blurRadius":1.5)"), "x.blurRadius: expected an integer"},
        {"effect", withId(R"("type":"fill","isVisible":true,"effectBlendMode":"Color Dodge")"),
            "x.effectBlendMode: unknown value"},
        {"effect", withId(R"("type":"fill","isVisible":true,"fillColor":{"r":1,"g":2,"b":3})"),
            "x.fillColor.a: required key is missing"},
        {"effect", withId(R"("type":"fill","isVisible":true,"fillColor":{"r":1,"g":2,"b":3,"a":256})"),
            "x.fillColor.a: integer 256 is out of range"},
        {"effect", withId(R"("type":"colorCurves","isVisible":true,"curvesRed":[{"x":0}])"),
            "x.curvesRed[0].y: required key is missing"},
        {"effect", withId(R"("type":"outline","isVisible":true,"outlineMatrix":"N")"),
            "x.outlineMatrix: expected an array"},
        {"effect", withId(R"("type":"outline","isVisible":true,"keyframes":{"one":{}})"),
            "x.keyframes.one: keyframe key \"one\" is not a decimal integer"},
        {"effect", withId(R"("type":"outline","isVisible":true,"keyframes":{"1":{"hueShift":"a"}})"),
            "x.keyframes.1.hueShift: expected a number"},
        {"effect", withId(R"("type":"outline","isVisible":true,"keyframes":[])"), "x.keyframes: expected an object"},
        // Layers: nine required keys; optional keys still typed.
        {"layer",
            withId(
                R"("name":"L","isVisible":true,"opacity":1,"width":8,"height":4,"blendMode":"normal","isLocked":false)"),
            "x.isTransparencyLocked: required key is missing"},
        {"layer",
            withId(
                R"("name":"L","isVisible":true,"opacity":1,"width":8,"height":4,"blendMode":"Color Dodge","isLocked":false,"isTransparencyLocked":false)"),
            "x.blendMode: unknown value \"Color Dodge\""},
        {"layer", withId(kLayer9 + R"(,"isGroup":"yes")"), "x.isGroup: expected a boolean"},
        {"layer", withId(kLayer9 + R"(,"parentGroupId":"nope")"), "x.parentGroupId: not a UUID"},
        {"layer", withId(kLayer9 + R"(,"text":"hello")"), "x.text: expected an object"},
        {"layer", withId(kLayer9 + R"(,"userColor":{"red":1})"), "x.userColor.green: required key is missing"},
        {"layer", withId(kLayer9 + R"(,"effects":[{"type":"blur","isVisible":true}])"),
            "x.effects[0].id: required key is missing"},
        {"layer",
            withId(
                R"("name":"L","isVisible":true,"opacity":1,"width":-8,"height":4,"blendMode":"normal","isLocked":false,"isTransparencyLocked":false)"),
            "x.width: size -8 is outside 0 to 16384"},
        {"layer",
            withId(
                R"("name":"L","isVisible":true,"opacity":1,"width":8,"height":100000,"blendMode":"normal","isLocked":false,"isTransparencyLocked":false)"),
            "x.height: size 100000 is outside"},
        {"layer", withId(kLayer9 + R"(,"tileWidth":20000)"), "x.tileWidth: tile size 20000 is out of range"},
        {"layer", withId(kLayer9 + R"(,"gridWidth":-1)"), "x.gridWidth: size -1 is outside"},
        // Slices: colour and nested-list rectangles required.
        {"slice", withId(R"("name":"s","bounds":[[0,0],[1,1]])"), "x.color: required key is missing"},
        {"slice", withId(R"("name":"s","color":{"r":0,"g":0,"b":0,"a":0},"bounds":[[0,0],[1]])"), "x.bounds"},
        {"slice", withId(R"("name":"s","color":{"r":0,"g":0,"b":0,"a":0},"bounds":[[0,0],[1,1]],"pivot":[1])"),
            "x.pivot"},
    };
}

// Pairs of input and the full text expected back. Inputs differ from their output on purpose,
// through missing keys, nulls, unknown keys or integers given for floating values, so that a pair
// shows what reading normalises.
std::vector<Acceptance> acceptances()
{
    // Some differences come from the type of the field. An integer read into a floating field
    // gains a decimal point, so a red of 1 is written as 1.0, while an integer field such as mode
    // stays 15. Collections come back sorted and without duplicates: the outlineMatrix W, N, W is
    // written as N, W, and metadata given as b, a is written as a, b. A null counts as absent, so
    // isSolo falls back to false and pivot is not written at all.
    return {
        // A one-frame span; unknown keys ignored and not written back.
        {"cycle",
            withId(
                R"("name":"Run","frameRange":[5,5,9],"color":{"red":1,"green":0.5,"blue":0,"alpha":0.5},"kind":"cycle","loopMode":"pingPong","repeatCount":2,"extra":true)"),
            withId(
                R"("name":"Run","frameRange":[5,5],"color":{"red":1.0,"green":0.5,"blue":0.0,"alpha":0.5},"kind":"cycle","loopMode":"pingPong","repeatCount":2)")},
        // Missing numbers inside a cutout's bounds and pivot read as 0.
        {"cutout", withId(R"("name":"c","bounds":{},"pivot":{"y":3},"metadata":{})"),
            withId(
                R"("name":"c","bounds":{"x":0.0,"y":0.0,"width":0.0,"height":0.0},"pivot":{"x":0.0,"y":3.0},"metadata":{})")},
        {"cutout",
            withId(R"("name":"c","bounds":{"width":4,"height":5,"z":1},"pivot":null,"metadata":{"b":"2","a":"1"})"),
            withId(R"("name":"c","bounds":{"x":0.0,"y":0.0,"width":4.0,"height":5.0},"metadata":{"a":"1","b":"2"})")},
        // An audio track with only its seven required keys is written with all sixteen.
        {"audio", withId(kAudio7),
            withId(kAudioHead
                + R"(,"isSolo":false,"durationInSeconds":5.0,"pan":0.0,"loopMode":"once","trimStart":0.0,"trimEnd":0.0,"fadeInDuration":0.0,"fadeOutDuration":0.0,"pitchShift":0.0,"color":"blue")")},
        {"audio",
            withId(kAudio7 + R"(,"isSolo":null,"loopMode":"pingPong","color":"gray","pitchShift":-0.3,"unknown":1)"),
            withId(kAudioHead
                + R"(,"isSolo":false,"durationInSeconds":5.0,"pan":0.0,"loopMode":"pingPong","trimStart":0.0,"trimEnd":0.0,"fadeInDuration":0.0,"fadeOutDuration":0.0,"pitchShift":-0.3,"color":"gray")")},
        {"selection", R"({"bounds":[[1,2],[3,4]],"type":"freeform","alphaMap":null})",
            R"({"bounds":[[1.0,2.0],[3.0,4.0]],"type":"freeform"})"},
        {"symmetry",
            R"({"mode":15,"enabled":true,"axisX":2.5,"axisY":-1,"lastUsedMode":2,"diagonalFlipped":true,"x":0})",
            R"({"mode":15,"enabled":true,"axisX":2.5,"axisY":-1.0,"lastUsedMode":2,"diagonalFlipped":true})"},
        // Layers: the nine required keys alone; an explicit false stays false; zero or negative tile sizes are kept.
        {"layer", withId(kLayer9), withId(kLayer9 + "," + kLayerDefaults)},
        {"layer", withId(kLayer9 + R"(,"isExpanded":false,"isGroup":null,"tileWidth":0,"tileHeight":-3,"unknown":1)"),
            withId(kLayer9
                + R"(,"isGroup":false,"isExpanded":false,"isBackground":false,"effects":[],"isEffectsExpanded":true,"isLinked":false,"isAutoLink":false,"isReference":false,"isTilemap":false,"tileWidth":0,"tileHeight":-3,"isMask":false,"isText":false)")},
        // Effects: absent or null parameters stay none; a stored string parameter is kept as written.
        {"effect",
            withId(
                R"("type":"dynamicLight","isVisible":true,"dlMode":"DIFFUSE","dlColor":null,"outlineMatrix":["W","N","W"])"),
            withId(R"("type":"dynamicLight","isVisible":true,"outlineMatrix":["N","W"],"dlMode":"DIFFUSE")")},
        {"slice",
            withId(R"("name":"s","color":{"r":1,"g":2,"b":3,"a":4},"bounds":[[0,0],[1,1]],"center":null,"extra":0)"),
            withId(R"("name":"s","color":{"r":1,"g":2,"b":3,"a":4},"bounds":[[0.0,0.0],[1.0,1.0]])")},
    };
}

} // namespace

// Runs the whole table in one test. Expectations here are non-fatal, so one failing case does not
// stop the later ones from being checked.
TEST(KeyedForm, RejectionsFailWithTheKeyPath)
{
    for (const auto& c : rejections()) {
        // Adds the kind and input to any failure message raised in this iteration. Without it a
        // failure would point at the same source line for every case.
        SCOPED_TRACE(std::string(c.kind) + " " + c.json);
        try {
            // The result is discarded because reaching the next statement already means that the
            // bad input was accepted.
            kinds().at(c.kind)(parseJson(c.json));
            // Records the failure without throwing, so control leaves the try block normally and
            // the loop moves on to the next case.
            ADD_FAILURE() << "read should fail";
        } catch (const JsonError& e) {
            // Checking the message and not just the exception type keeps a case from passing when
            // a different key was refused. On a mismatch the full message is printed.
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

// Reads and writes each input twice. The second pass starts from the first pass's result and must
// give the same text, which shows that normalising is stable: a default written out once is read
// back as that same value.
TEST(KeyedForm, AcceptedAbsencesTakeTheirDefaults)
{
    for (const auto& c : acceptances()) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.json);
        // Nothing is caught here, so an input that is wrongly refused ends the test at that case.
        // The trace above names it.
        const Json written = kinds().at(c.kind)(parseJson(c.json));
        EXPECT_EQ(dumpJson(written), c.written);
        // Normalised text reads back to itself.
        EXPECT_EQ(dumpJson(kinds().at(c.kind)(written)), c.written);
    }
}
