#include "canvas/CompositePublisher.h"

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
        model.compositeImageChanged.connect([this](const std::optional<PixelBuffer>& image) {
            ++publications;
            if (image) received.assign(image->pixels().begin(), image->pixels().end());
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

} // namespace
} // namespace ferno
