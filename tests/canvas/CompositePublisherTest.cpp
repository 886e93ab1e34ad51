#include "canvas/CompositePublisher.h"

#include "base/AllocationFaults.h"
#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "canvas/CanvasViewModel.h"
#include "canvas/input/ZoomGestureState.h"
#include "model/PixelBuffer.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

struct Canvas {
    ManualScheduler scheduler;
    NotificationCenter center;
    ZoomGestureState gesture {scheduler, center};
    AppSettings settings {std::make_shared<InMemoryDefaultsStore>()};
    CanvasViewModel model {settings, scheduler, gesture};
    int width = 4, height = 2;
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(4 * 2 * 4, 7);
    bool references = false;
    int cpuComposites = 0;
    std::vector<std::uint8_t> received;
    std::shared_ptr<const RgbaImage> last;
    int publications = 0;
    std::unique_ptr<CompositePublisher> publisher;

    Canvas()
    {
        CompositePublisher::Source s;
        s.pixels = [this] { return std::span<const std::uint8_t>(pixels); };
        s.width = [this] { return width; };
        s.height = [this] { return height; };
        s.drawsReferenceLayers = [this] { return references; };
        s.compositeWithoutReferenceLayers = [this] { ++cpuComposites; };
        publisher = std::make_unique<CompositePublisher>(model, scheduler, std::move(s));
        model.compositeImageChanged.connect([this](const std::shared_ptr<const RgbaImage>& image) {
            ++publications;
            if (image) received = image->pixels;
            last = image;
        });
        model.onPreviewReadbackDemandChanged = [this](bool on) { publisher->setDemanded(on); };
    }
};

TEST(CompositePublisher, PublishesWhileDemandedAtMostThirtyASecond)
{
    Canvas c;
    c.publisher->compositeFinished(false);
    EXPECT_EQ(c.publications, 0); // nobody asked
    c.model.addPreviewReadbackDemand();
    EXPECT_EQ(c.publications, 1); // the current picture at once
    EXPECT_EQ(c.received, c.pixels);

    // A burst within the interval: one more, the latest, at its end.
    c.scheduler.advance(0.01);
    c.pixels.assign(c.pixels.size(), 9);
    c.publisher->compositeFinished(false);
    c.pixels.assign(c.pixels.size(), 11);
    c.publisher->compositeFinished(false);
    EXPECT_EQ(c.publications, 1);
    c.scheduler.advance(1.0 / 30);
    EXPECT_EQ(c.publications, 2);
    EXPECT_EQ(c.received, c.pixels);

    // None during a stroke; its end goes even when it composited nothing new.
    c.scheduler.advance(1);
    c.publisher->compositeFinished(false, false);
    EXPECT_EQ(c.publications, 2);
    c.publisher->compositeFinished(true);
    EXPECT_EQ(c.publications, 2);
    c.publisher->compositeFinished(false, false);
    EXPECT_EQ(c.publications, 3);

    // Withdrawn: nothing, not even a pending one.
    c.scheduler.advance(0.01);
    c.publisher->compositeFinished(false);
    c.model.removePreviewReadbackDemand();
    c.scheduler.advance(1);
    c.publisher->compositeFinished(false);
    EXPECT_EQ(c.publications, 3);
}

TEST(CompositePublisher, LargeCanvasesAndReferenceLayers)
{
    Canvas c;
    c.width = 1000;
    c.height = 750;
    c.pixels.assign(std::size_t(1000) * 750 * 4, 1);
    c.model.addPreviewReadbackDemand();
    EXPECT_EQ(c.publications, 1);
    c.scheduler.advance(0.05);
    c.publisher->compositeFinished(false);
    EXPECT_EQ(c.publications, 1); // within a twelfth of a second
    c.scheduler.advance(0.04);
    EXPECT_EQ(c.publications, 2);

    // A canvas with reference layers hands over the previews' composite.
    c.references = true;
    c.scheduler.advance(1);
    c.publisher->compositeFinished(false);
    EXPECT_EQ(c.cpuComposites, 1);
    EXPECT_EQ(c.publications, 2);
    // A short picture is not published.
    c.references = false;
    c.pixels.resize(16);
    c.scheduler.advance(1);
    c.publisher->compositeFinished(false);
    EXPECT_EQ(c.publications, 2);
}

// Publications reuse the bytes of an earlier picture only when nobody holds
// it any more: a picture a receiver kept never changes under it.
TEST(CompositePublisher, APictureAReceiverKeepsNeverChanges)
{
    Canvas c;
    c.model.addPreviewReadbackDemand();
    std::vector<std::shared_ptr<const RgbaImage>> kept {c.last};
    for (std::uint8_t value : {20, 30, 40}) {
        c.scheduler.advance(1);
        c.pixels.assign(c.pixels.size(), value);
        c.publisher->compositeFinished(false);
        kept.push_back(c.last);
    }
    ASSERT_EQ(kept.size(), 4u);
    const std::uint8_t expected[] = {7, 20, 30, 40};
    for (std::size_t k = 0; k < kept.size(); ++k) {
        ASSERT_TRUE(kept[k]);
        EXPECT_EQ(kept[k]->pixels, std::vector<std::uint8_t>(c.pixels.size(), expected[k])) << k;
    }
    // Once let go, the next publications show the latest picture all the same.
    kept.clear();
    for (std::uint8_t value : {50, 60, 70}) {
        c.scheduler.advance(1);
        c.pixels.assign(c.pixels.size(), value);
        c.publisher->compositeFinished(false);
        c.last.reset();
        EXPECT_EQ(c.received, c.pixels);
        ASSERT_TRUE(c.model.compositeImage());
        EXPECT_EQ(c.model.compositeImage()->pixels, c.pixels);
    }
}

// A copy whose memory is not there publishes no picture, marked as such
// (the previews say why), and the next composite with memory goes.
TEST(CompositePublisher, ACopyWithoutMemoryPublishesNoPicture)
{
    Canvas c;
    c.width = c.height = 32;
    c.pixels.assign(32 * 32 * 4, 5);
    {
        const allocationFaults::Scope noMemory(1024);
        EXPECT_NO_THROW(c.model.addPreviewReadbackDemand());
        EXPECT_EQ(c.publications, 1);
        EXPECT_EQ(c.last, nullptr);
        EXPECT_TRUE(c.model.compositeImageLacksMemory());
    }
    c.scheduler.advance(0.1);
    c.publisher->compositeFinished(false);
    ASSERT_NE(c.last, nullptr);
    EXPECT_EQ(c.received, c.pixels);
    EXPECT_FALSE(c.model.compositeImageLacksMemory());
}

} // namespace
} // namespace ferno
