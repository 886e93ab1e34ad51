#include "LayerCommandsTestSupport.h"

#include "commands/LayerCommandRoutes.h"
#include "commands/ReferenceLayerCommands.h"
#include "platform/image/PngCodec.h"
#include "shell/FilePorts.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ferno {
namespace {

using namespace layertest;

struct OnePanel : FilePanel {
    std::optional<std::filesystem::path> answer;
    std::optional<std::filesystem::path> run(const FilePanelRequest&) override { return answer; }
};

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
    for (const Case c : {Case {100, 40, {0, 12}}, Case {10, 10, {27, 27}}}) {
        LayerSession s;
        s.load(artworkWith({"A", "B"}, 3, 64, 64));
        s.tools().activeLayerIndex.set(0);
        OnePanel panel;
        panel.answer = writePicture(s.env.documents.file("Sky.png"), c.w, c.h);
        ASSERT_TRUE(addReferenceLayer(*s.session, panel));
        ASSERT_EQ(s.names(), (std::vector<std::string> {"A", "Sky", "B"}));
        const ArtworkLayer& ref = s.art().layers[1];
        EXPECT_TRUE(ref.isReference);
        EXPECT_FALSE(ref.isLocked);
        EXPECT_EQ(ref.opacity, 0.5);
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
        EXPECT_EQ(s.art().frames[2].trace(s.art().layers[1].id)->position, c.expected);
    }
}

TEST(AddReferenceLayer, CancelOrUnreadableFileChangesNothing)
{
    LayerSession s;
    s.load(artworkWith({"A"}));
    OnePanel panel;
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
    std::vector<std::uint8_t> pixels(100 * 40 * 4, 7);
    s.env.center().post("importReferenceImage", nullptr,
        {{"pixels", pixels}, {"width", 100}, {"height", 40}, {"name", std::string("Sky")}});
    ASSERT_EQ(s.names(), (std::vector<std::string> {"A", "Ref: Sky"}));
    const ArtworkLayer& ref = s.art().layers[1];
    EXPECT_TRUE(ref.isReference && ref.isLocked);
    EXPECT_EQ(ref.opacity, 0.5);
    for (const Frame& f : s.art().frames) EXPECT_EQ(f.trace(ref.id)->position, (Point {0, 0}));
    EXPECT_EQ(s.history().entries().back().actionName, "Import Reference");
    // A missing or mistyped value: the post is dropped.
    s.env.center().post("importReferenceImage", nullptr, {{"pixels", pixels}, {"width", 100}, {"height", 40}});
    s.env.center().post("importReferenceImage", nullptr,
        {{"pixels", pixels}, {"width", 100.0}, {"height", 40}, {"name", std::string("Sky")}});
    EXPECT_EQ(s.steps(), 1u);
}

TEST(ImportReference, ChecksTheBytesAndSizeFirst)
{
    struct Case {
        std::size_t bytes;
        int w, h;
    };
    const Case bad[] {{16, 2, 3}, {24 + 1, 2, 3}, {0, 0, 0}, {4097u * 4, 4097, 1}, {4, -1, -1}};
    for (const Case c : bad) {
        LayerSession s;
        s.load(artworkWith({"A"}));
        EXPECT_FALSE(importReference(*s.session, std::vector<std::uint8_t>(c.bytes), c.w, c.h, "X")) << c.w;
        EXPECT_EQ(s.steps(), 0u);
        EXPECT_EQ(s.warnings.seen.size(), 1u);
    }
    LayerSession s;
    s.load(artworkWith({"A"}));
    EXPECT_TRUE(importReference(*s.session, std::vector<std::uint8_t>(4096u * 4), 4096, 1, "Wide"));
}

TEST(ConvertToReference, PrefixesOnceAndUndoes)
{
    struct Case {
        std::string name, expected;
    };
    for (const Case& c : {Case {"Sky", "Ref: Sky"}, Case {"Ref: Sky", "Ref: Sky"}, Case {"Ref:Sky", "Ref:Sky"}}) {
        LayerSession s;
        Artwork art = artworkWith({c.name});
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
}

} // namespace
} // namespace ferno
