// The picture a dragged tab carries: the active frame, scaled into the
// square without keeping the aspect, flattened again only when the
// document changed.

#include "documents/TabThumbnailCache.h"

#include "documents/DocumentState.h"
#include "documents/DocumentStateRegistry.h"
#include "documents/DocumentTestSupport.h"
#include "documents/TabManager.h"

#include "base/AllocationFaults.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

std::array<std::uint8_t, 4> pixelAt(const TabThumbnail& t, int x, int y)
{
    const std::size_t i = (std::size_t(y) * std::size_t(t.side) + std::size_t(x)) * 4;
    return {t.rgba[i], t.rgba[i + 1], t.rgba[i + 2], t.rgba[i + 3]};
}

TEST(TabThumbnailCacheTest, TheActiveFrameFillsTheSquareAndIsKeptUntilTheDocumentChanges)
{
    doctest::DocumentTestEnvironment env;
    DocumentStateRegistry registry;
    TabManager tabs(registry);
    auto state = env.makeDocument(2, 1);
    Artwork artwork = state->document().artwork;
    artwork.setPixel(0, 0, 0, PixelColor {255, 0, 0, 255});
    artwork.setPixel(0, 1, 0, PixelColor {0, 0, 255, 255});
    FernoFileDocument document = state->document();
    document.artwork = artwork;
    state->setDocument(document);
    tabs.addTab(state);

    TabThumbnailCache cache;
    const auto picture = cache.thumbnail(registry, state->id(), 4);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->side, 4);
    // A 2 × 1 canvas stretched into 4 × 4: the left half red, the right blue.
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(pixelAt(*picture, 0, y), (std::array<std::uint8_t, 4> {255, 0, 0, 255}));
        EXPECT_EQ(pixelAt(*picture, 1, y), (std::array<std::uint8_t, 4> {255, 0, 0, 255}));
        EXPECT_EQ(pixelAt(*picture, 2, y), (std::array<std::uint8_t, 4> {0, 0, 255, 255}));
        EXPECT_EQ(pixelAt(*picture, 3, y), (std::array<std::uint8_t, 4> {0, 0, 255, 255}));
    }
    EXPECT_EQ(cache.flattenCount(), 1u);

    // Unchanged: the same picture, nothing flattened.
    EXPECT_EQ(cache.thumbnail(registry, state->id(), 4), picture);
    EXPECT_EQ(cache.flattenCount(), 1u);

    // An edit: flattened again, showing the edit.
    artwork.setPixel(0, 0, 0, PixelColor {0, 255, 0, 255});
    document.artwork = artwork;
    state->setDocument(document);
    const auto edited = cache.thumbnail(registry, state->id(), 4);
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(cache.flattenCount(), 2u);
    EXPECT_EQ(pixelAt(*edited, 0, 0), (std::array<std::uint8_t, 4> {0, 255, 0, 255}));
    // Another size is another picture.
    EXPECT_EQ(cache.thumbnail(registry, state->id(), 2)->side, 2);
    EXPECT_EQ(cache.flattenCount(), 3u);
}

TEST(TabThumbnailCacheTest, NoPictureForAnUnknownDocumentOrNoSize)
{
    doctest::DocumentTestEnvironment env;
    DocumentStateRegistry registry;
    TabManager tabs(registry);
    auto state = env.makeDocument(8, 8);
    tabs.addTab(state);
    TabThumbnailCache cache;
    EXPECT_EQ(cache.thumbnail(registry, Uuid::random(), 26), nullptr);
    EXPECT_EQ(cache.thumbnail(registry, state->id(), 0), nullptr);
    EXPECT_EQ(cache.thumbnail(registry, state->id(), 100000)->side, TabThumbnailCache::maximumSide);
    tabs.closeTab(tabs.tabs().front().id);
    EXPECT_EQ(cache.thumbnail(registry, state->id(), 26), nullptr);
}

// A dragged tab whose frame's memory is not there goes without a picture;
// nothing is kept, so the next drag with memory has its picture.
TEST(TabThumbnailCacheTest, AFrameWithoutMemoryMakesNoPictureAndIsMadeWithMemory)
{
    doctest::DocumentTestEnvironment env;
    DocumentStateRegistry registry;
    TabManager tabs(registry);
    auto state = env.makeDocument(64, 64);
    tabs.addTab(state);

    TabThumbnailCache cache;
    {
        const allocationFaults::Scope noMemory(1024);
        std::shared_ptr<const TabThumbnail> picture;
        EXPECT_NO_THROW(picture = cache.thumbnail(registry, state->id(), 8));
        EXPECT_EQ(picture, nullptr);
    }
    const auto picture = cache.thumbnail(registry, state->id(), 8);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->side, 8);
}

} // namespace
} // namespace ferno
