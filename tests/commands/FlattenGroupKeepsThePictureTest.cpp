// Flatten Group keeps what the canvas shows: the merged layer holds, in
// every frame, the group's shown layers as the canvas draws them (their
// modes, opacities, masks and effects), Normal at full opacity, since the
// canvas draws no member with the group's own opacity and mode. Where one
// plain layer cannot show that, because a member's mode blends with the
// layers below the group, the command is refused with the reason and the
// document stays as it was. Undo gives the document back.

#include "LayerCommandsTestSupport.h"

#include "commands/FlattenCommands.h"
#include "model/BlendMode.h"
#include "render/FlattenFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

namespace ferno {
namespace {

using namespace layertest;

constexpr int W = 8;
constexpr int H = 6;
constexpr int Frames = 2;

using Pictures = std::vector<std::vector<std::uint8_t>>;

Pictures picturesOf(const Artwork& art)
{
    Pictures out;
    for (int f = 0; f < int(art.frames.size()); ++f) out.push_back(flattenFrame(f, art));
    return out;
}

// Every frame alike, channels at most `slack` apart: a picture merged on
// its own and then laid over the layers below rounds where translucent
// pixels lie over others, as every merge's does.
testing::AssertionResult samePictures(const Pictures& after, const Pictures& before, int slack)
{
    if (after.size() != before.size())
        return testing::AssertionFailure() << after.size() << " frames, not " << before.size();
    int changed = 0, most = 0;
    for (std::size_t f = 0; f < after.size(); ++f) {
        if (after[f].size() != before[f].size()) return testing::AssertionFailure() << "frame " << f << "'s size";
        for (std::size_t i = 0; i < after[f].size(); i += 4) {
            int d = 0;
            for (std::size_t c = 0; c < 4; ++c) d = std::max(d, std::abs(int(after[f][i + c]) - int(before[f][i + c])));
            changed += d > slack;
            most = std::max(most, d);
        }
    }
    if (changed == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << changed << " pixels changed, by up to " << most << " levels";
}

// The records a flatten may change, compared whole: each layer's fields
// that show and each cel's id, place and pixels, in every frame.
std::string documentOf(const Artwork& art)
{
    std::string out;
    for (const ArtworkLayer& l : art.layers) {
        out += l.id.toString() + " " + l.name + " " + std::string(rawValue(l.blendMode)) + " "
            + std::to_string(l.opacity) + " " + (l.parentGroupId ? l.parentGroupId->toString() : "-")
            + (l.isVisible ? " shown" : " hidden") + (l.maskLayerID ? " masked" : "") + " "
            + std::to_string(l.effects.size()) + "\n";
    }
    for (const Frame& frame : art.frames)
        for (const ArtworkLayer& l : art.layers)
            if (const Trace* cel = frame.trace(l.id)) {
                out += cel->id.toString() + " " + std::to_string(cel->position.x) + ","
                    + std::to_string(cel->position.y);
                const auto px = cel->image.pixels();
                out += " "
                    + std::to_string(std::hash<std::string_view> {}(
                        std::string_view(reinterpret_cast<const char*>(px.data()), px.size())))
                    + "\n";
            }
    return out;
}

void put(Artwork& art, const std::string& layer, int frame, const PixelBuffer& image)
{
    for (const ArtworkLayer& l : art.layers)
        if (l.name == layer) {
            Trace cel;
            cel.image = image;
            art.frames[std::size_t(frame)].traces.insert_or_assign(l.id, cel);
        }
}

ArtworkLayer& layerNamed(Artwork& art, const std::string& name)
{
    for (ArtworkLayer& l : art.layers)
        if (l.name == name) return l;
    throw std::runtime_error("no layer " + name);
}

const ArtworkLayer& layerNamed(const Artwork& art, const std::string& name)
{
    return layerNamed(const_cast<Artwork&>(art), name);
}

// Pictures that differ pixel by pixel and frame by frame. `where` picks
// the pixels painted; the others are clear.
PixelBuffer picture(int frame, int seed, std::uint8_t alpha, const std::function<bool(int, int)>& where)
{
    PixelBuffer image(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (where(x, y))
                image.writePixel(x, y,
                    {std::uint8_t((seed * 37 + x * 29 + frame * 50) % 256), std::uint8_t((seed * 91 + y * 41) % 256),
                        std::uint8_t((seed * 53 + (x + y) * 17 + frame * 20) % 256),
                        // One column translucent.
                        x == 2 ? std::uint8_t(alpha / 2) : alpha});
    return image;
}

bool everywhere(int, int)
{
    return true;
}
bool leftHalf(int x, int)
{
    return x < W / 2;
}

// [Base], Lower, Upper inside G (Normal at full opacity unless the row
// says otherwise), Top above the group. Lower paints the left half,
// opaque but for one column; Upper at 70 % the whole canvas or, where the
// row says so, only where Lower is opaque.
struct Row {
    std::string name;
    bool base = false;
    BlendMode lowerMode = BlendMode::normal;
    BlendMode upperMode = BlendMode::normal;
    bool upperOnLowerOnly = false;
    BlendMode groupMode = BlendMode::normal;
    double groupOpacity = 1.0;
    std::function<void(Artwork&)> more = {};
    // Refused, naming this layer; empty when the flatten goes ahead.
    std::string refusedFor = {};
};

Artwork sceneOf(const Row& row)
{
    std::vector<std::string> names {"Lower", "Upper", "G", "Top"};
    if (row.base) names.insert(names.begin(), "Base");
    Artwork art = artworkWith(names, Frames, W, H);
    ArtworkLayer& group = layerNamed(art, "G");
    group.isGroup = true;
    group.blendMode = row.groupMode;
    group.opacity = row.groupOpacity;
    layerNamed(art, "Lower").parentGroupId = group.id;
    layerNamed(art, "Upper").parentGroupId = group.id;
    layerNamed(art, "Lower").blendMode = row.lowerMode;
    layerNamed(art, "Upper").blendMode = row.upperMode;
    layerNamed(art, "Upper").opacity = 0.7;
    for (int f = 0; f < Frames; ++f) {
        if (row.base) put(art, "Base", f, picture(f, 1, 255, everywhere));
        put(art, "Lower", f, picture(f, 2, 255, leftHalf));
        bool (*upperArea)(int, int) = everywhere;
        if (row.upperOnLowerOnly) upperArea = [](int x, int) { return x < W / 2 && x != 2; };
        put(art, "Upper", f, picture(f, 3, 255, upperArea));
        // Top, above the group, in Multiply: it blends with the merged layer.
        put(art, "Top", f, picture(f, 4, 200, [](int x, int y) { return x > 4 && y < 3; }));
    }
    layerNamed(art, "Top").blendMode = BlendMode::multiply;
    if (row.more) row.more(art);
    return art;
}

std::vector<Row> rows()
{
    std::vector<Row> out;
    for (const BlendMode m : allBlendModes) {
        const std::string mode(displayName(m));
        const bool normal = m == BlendMode::normal;
        out.push_back({.name = "Upper in " + mode + " past Lower, over Base",
            .base = true,
            .upperMode = m,
            .refusedFor = normal ? "" : "Upper"});
        out.push_back({.name = "Upper in " + mode + " past Lower, nothing below", .upperMode = m});
        out.push_back({.name = "Upper in " + mode + " on Lower only, over Base",
            .base = true,
            .upperMode = m,
            .upperOnLowerOnly = true});
        out.push_back({.name = "Lower in " + mode + ", over Base",
            .base = true,
            .lowerMode = m,
            .refusedFor = normal ? "" : "Lower"});
        out.push_back({.name = "Lower in " + mode + ", nothing below", .lowerMode = m});
        out.push_back({.name = "the group in " + mode + " at 80 %, over Base",
            .base = true,
            .groupMode = m,
            .groupOpacity = 0.8});
        out.push_back(
            {.name = "the group in " + mode + " at 80 %, nothing below", .groupMode = m, .groupOpacity = 0.8});
    }
    // As reported: a group at 80 % holding a Screen layer at 70 % and a
    // Multiply one at 60 %, over Base.
    const auto reported = [](Artwork& art) {
        layerNamed(art, "Lower").opacity = 0.7;
        layerNamed(art, "Upper").opacity = 0.6;
        for (int f = 0; f < Frames; ++f) put(art, "Lower", f, picture(f, 2, 255, everywhere));
    };
    out.push_back({.name = "Screen and Multiply in a group at 80 %, over Base",
        .base = true,
        .lowerMode = BlendMode::screen,
        .upperMode = BlendMode::multiply,
        .groupOpacity = 0.8,
        .more = reported,
        .refusedFor = "Lower"});
    out.push_back({.name = "Screen and Multiply in a group at 80 %, nothing below",
        .lowerMode = BlendMode::screen,
        .upperMode = BlendMode::multiply,
        .groupOpacity = 0.8,
        .more = reported});
    // A hidden member draws nothing, whatever its mode.
    out.push_back({.name = "a hidden member in Difference, over Base",
        .base = true,
        .upperMode = BlendMode::difference,
        .more = [](Artwork& art) { layerNamed(art, "Upper").isVisible = false; }});
    // Effects and masks as the canvas draws them.
    out.push_back({.name = "a Drop Shadow and a mask on the members, over Base",
        .base = true,
        .upperOnLowerOnly = true,
        .more = [](Artwork& art) {
            LayerEffect shadow = LayerEffect::make(LayerEffectType::dropShadow);
            shadow.shadowColor = PixelColor {0, 0, 0, 255};
            layerNamed(art, "Lower").effects = {shadow};
            art.layers.insert(art.layers.begin() + std::ptrdiff_t(*art.layerIndex(layerNamed(art, "Upper").id)),
                ArtworkLayer::make("Mask", W, H));
            ArtworkLayer& mask = layerNamed(art, "Mask");
            mask.isMask = true;
            mask.parentGroupId = layerNamed(art, "G").id;
            layerNamed(art, "Upper").maskLayerID = mask.id;
            for (int f = 0; f < Frames; ++f) put(art, "Mask", f, picture(f, 5, 255, [](int, int y) { return y > 1; }));
        }});
    return out;
}

TEST(FlattenGroupKeepsThePicture, EveryModeInsideTheGroupAndOfTheGroupItself)
{
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        LayerSession s;
        s.load(sceneOf(row));
        const Artwork loaded = s.art();
        const Pictures before = picturesOf(loaded);
        const std::string document = documentOf(loaded);
        const std::size_t steps = s.steps();
        const int g = int(*loaded.layerIndex(layerNamed(loaded, "G").id));

        const bool flattened = flattenGroup(*s.session, g);
        if (!row.refusedFor.empty()) {
            EXPECT_FALSE(flattened);
            EXPECT_EQ(s.steps(), steps);
            EXPECT_EQ(documentOf(s.art()), document);
            const ArtworkLayer& named = layerNamed(loaded, row.refusedFor);
            EXPECT_EQ(s.lastWarning(),
                "Cannot flatten \"G\": \"" + row.refusedFor + "\" in " + std::string(displayName(named.blendMode))
                    + " mode blends with the layers below the group: set its mode to Normal first");
            EXPECT_EQ(flattenGroupRefusal(loaded, g), s.lastWarning());
            continue;
        }
        ASSERT_TRUE(flattened) << s.lastWarning();
        EXPECT_FALSE(flattenGroupRefusal(loaded, g));
        ASSERT_EQ(s.steps(), steps + 1);
        EXPECT_EQ(s.history().entries().back().actionName, "Flatten Group");
        const std::vector<std::string> left
            = row.base ? std::vector<std::string> {"Base", "G", "Top"} : std::vector<std::string> {"G", "Top"};
        ASSERT_EQ(s.names(), left);
        const ArtworkLayer& merged = s.art().layers[row.base ? 1 : 0];
        EXPECT_EQ(merged.blendMode, BlendMode::normal);
        EXPECT_EQ(merged.opacity, 1.0);
        EXPECT_TRUE(samePictures(picturesOf(s.art()), before, 1));

        s.history().undo();
        EXPECT_EQ(documentOf(s.art()), document);
        EXPECT_EQ(picturesOf(s.art()), before);
        s.history().redo();
        EXPECT_TRUE(samePictures(picturesOf(s.art()), before, 1));
    }
}

// A reference layer draws over everything, on the canvas only, and a mask
// inside the group may mask a layer outside it: merged, neither would show
// as before, so the flatten is refused with the reason.
TEST(FlattenGroupKeepsThePicture, RefusesAShownReferenceLayerAndAMaskOfALayerOutside)
{
    struct Case {
        const char* name;
        std::function<void(Artwork&)> make;
        std::string reason; // empty: flattened
    };
    const Case cases[] = {
        {"a shown reference layer inside", [](Artwork& art) { layerNamed(art, "Upper").isReference = true; },
            "Cannot flatten \"G\": it holds the reference layer \"Upper\": move it out of the group first"},
        {"a hidden reference layer inside: it shows nothing",
            [](Artwork& art) {
                layerNamed(art, "Upper").isReference = true;
                layerNamed(art, "Upper").isVisible = false;
            },
            ""},
        {"a mask inside masking Top",
            [](Artwork& art) {
                layerNamed(art, "Upper").isMask = true;
                layerNamed(art, "Top").maskLayerID = layerNamed(art, "Upper").id;
            },
            "Cannot flatten \"G\": its mask layer \"Upper\" masks \"Top\", which is outside the group"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayerSession s;
        Row row {.name = c.name, .base = true, .more = c.make};
        s.load(sceneOf(row));
        const std::string document = documentOf(s.art());
        const Pictures before = picturesOf(s.art());
        const bool flattened = flattenGroup(*s.session, 3);
        if (c.reason.empty()) {
            EXPECT_TRUE(flattened);
            EXPECT_TRUE(samePictures(picturesOf(s.art()), before, 1));
            continue;
        }
        EXPECT_FALSE(flattened);
        EXPECT_EQ(s.lastWarning(), c.reason);
        EXPECT_EQ(documentOf(s.art()), document);
        EXPECT_EQ(s.steps(), 0u);
    }
}

} // namespace
} // namespace ferno
