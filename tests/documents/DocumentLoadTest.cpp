// Opening files into a document state: the route by file name, pictures as
// untitled artworks, the older container, and a document file with its
// saved undo history.

#include "DocumentTestSupport.h"

#include "../platform/ImageFixtures.h"

#include "base/Json.h"
#include "documents/DocumentNotifications.h"
#include "formats/ArtworkFileCodec.h"
#include "history/SavedHistory.h"
#include "platform/image/BmpCodec.h"
#include "platform/image/PngCodec.h"
#include "support/ByteFixtures.h"

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::doctest;
using namespace ferno::test;

TEST(DocumentLoad, ChoosesTheRouteByTheLowerCasedExtension)
{
    const RgbaImage picture = patternImage(3, 2, true);
    const Bytes jpeg = makeJpeg(picture);
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<std::int64_t> frameDurations; // empty: the open fails
    };
    const std::vector<Case> cases = {
        {"photo.JPEG", jpeg, {100}},
        {"anim.gif", makeGif(1, 1, kPalette, {pixelFrame(1, 4), pixelFrame(2, 6), pixelFrame(3, 8)}), {40, 60, 80}},
        {"one.gif", makeGif(1, 1, kPalette, {pixelFrame(1, 4)}), {100}},
        {"scan.bmp", encodeBmp(picture), {100}},
        {"still.webp", makeWebpLossless(picture), {100}},
        {"photo.jpe", jpeg, {}}, // not a picture extension: read as a document file
        {"photo.tiff", jpeg, {}},
        {"broken.png", ferno::test::text("not a picture"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentTestEnvironment env;
        const fs::path path = env.file(c.name);
        writeBytes(path, c.bytes);
        auto state = env.makeState();
        if (c.frameDurations.empty()) {
            EXPECT_THROW(state->load(path), FileReadCorruptFileError);
            EXPECT_FALSE(state->hasDocument());
            EXPECT_TRUE(state->suppressDirty());
            continue;
        }
        state->load(path);
        const Artwork& artwork = state->document().artwork;
        ASSERT_EQ(artwork.layers.size(), 1u);
        EXPECT_EQ(artwork.layers[0].name, "Layer 1");
        ASSERT_EQ(artwork.frames.size(), c.frameDurations.size());
        for (std::size_t i = 0; i < artwork.frames.size(); ++i) {
            EXPECT_EQ(artwork.frames[i].duration, c.frameDurations[i]);
            EXPECT_TRUE(artwork.frames[i].trace(artwork.layers[0].id));
        }
        // A picture opens untitled: no file to save into, named after it.
        EXPECT_FALSE(state->fileURL());
        EXPECT_EQ(state->displayName(), path.stem().string());
        EXPECT_TRUE(state->hasDocument());
        EXPECT_FALSE(state->isDirty());
        EXPECT_EQ(env.recent, std::vector<fs::path> {path});
    }
}

TEST(DocumentLoad, AnUnreadableFileIsAReadErrorAndChangesNothing)
{
    DocumentTestEnvironment env;
    auto state = env.makeDocument();
    const Uuid artworkID = state->document().artwork.id;
    EXPECT_THROW(state->load(env.file("missing.frn")), DocumentReadError);
    EXPECT_THROW(state->load(env.home.root), DocumentReadError); // a folder
    EXPECT_EQ(state->document().artwork.id, artworkID);
    EXPECT_TRUE(state->suppressDirty()); // a failed load keeps its suppression
}

TEST(DocumentLoad, TheOlderContainerOpensWithItsBackgroundLayer)
{
    const struct {
        Json background;
        const char* layerName;
        bool hasCel;
    } cases[] = {
        {Json::array({255, 255, 255, 255}), "Background", true},
        {Json::array({0, 0, 0, 0}), "Layer 1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layerName);
        DocumentTestEnvironment env;
        const Json metadata {{"width", 3}, {"height", 2}, {"backgroundColor", c.background}, {"layers", Json::array()}};
        const Bytes json = ferno::test::text(dumpJson(metadata));
        const fs::path path = env.file("old.frn");
        writeBytes(path,
            ferno::test::text("IDXT") + ferno::test::u32(1) + ferno::test::u32(std::uint32_t(json.size())) + json);

        auto state = env.makeState();
        state->load(path);
        const Artwork& artwork = state->document().artwork;
        ASSERT_EQ(artwork.layers.size(), 1u);
        EXPECT_EQ(artwork.layers[0].name, c.layerName);
        EXPECT_EQ(artwork.layers[0].isLocked, c.hasCel);
        const Trace* cel = artwork.frames.at(0).trace(artwork.layers[0].id);
        ASSERT_EQ(cel != nullptr, c.hasCel);
        if (cel) {
            EXPECT_EQ(cel->image.pixel(2, 1), 0xFFFFFFFFu);
        }
        EXPECT_EQ(state->fileURL(), path);
        EXPECT_EQ(state->displayName(), "old");
        EXPECT_FALSE(state->isDirty());
    }
}

TEST(DocumentLoad, ADocumentFileBringsBackItsSavedHistoryWithoutBecomingDirty)
{
    DocumentTestEnvironment env;
    env.settings->setPersistSessionHistory(true);
    const fs::path path = env.file("cat.frn");
    writeBytes(path, ArtworkFileCodec::standard().encode(Artwork::make(8, 2)));

    {
        auto first = env.makeState(false);
        first->load(path);
        env.scheduler.advance(DocumentState::loadGracePeriod);
        first->historyManager().record(
            "Pencil Stroke", "pencil", HistoryActionCategory::pixelChange, std::nullopt, spilltest::boxPayload(4),
            [] {}, [] {});
        first->clearSilentArtwork(FernoFileDocument {withPixel(first->document().artwork, 0, 0xFF0000FFu)});
        ASSERT_TRUE(first->isDirty());
        first->write();
        EXPECT_FALSE(first->isDirty());
    }

    auto reopened = env.makeState();
    reopened->load(path);
    EXPECT_EQ(reopened->fileURL(), path);
    EXPECT_EQ(reopened->displayName(), "cat");
    EXPECT_EQ(reopened->historyManager().entryCount(), 1);
    EXPECT_EQ(
        reopened->document().artwork.pixel(reopened->document().artwork.layers[0].id, 0, 0).packed(), 0xFF0000FFu);
    // Change posts right after the load are no edit.
    postDocumentMutated(env.center, aspect::layers, reopened->id());
    env.scheduler.runPending();
    EXPECT_FALSE(reopened->isDirty());
    EXPECT_TRUE(reopened->historyManager().diskStore());
}

TEST(DocumentLoad, FontsResolvedWhileReadingOpenTheDocumentWithChangesAndNoUndoStep)
{
    DocumentTestEnvironment env;
    const fs::path path = env.file("words.frn");
    writeBytes(path, ArtworkFileCodec::standard().encode(Artwork::make(8, 2)));
    for (const bool changes : {true, false}) {
        SCOPED_TRACE(changes);
        DocumentEnvironment environment = env.environment();
        int checks = 0;
        environment.document.checkMissingFonts = [&](Artwork& artwork) {
            ++checks;
            if (changes) artwork.layers[0].name = "Rasterized";
            return changes;
        };
        DocumentState state(std::move(environment));
        state.load(path);
        EXPECT_EQ(checks, 1);
        EXPECT_EQ(state.isDirty(), changes);
        EXPECT_EQ(state.document().artwork.layers[0].name, changes ? "Rasterized" : "Layer 1");
        EXPECT_EQ(state.historyManager().entryCount(), 0);
        // The grace period's end leaves it as it is.
        env.scheduler.advance(DocumentState::loadGracePeriod);
        EXPECT_EQ(state.isDirty(), changes);
    }
}
