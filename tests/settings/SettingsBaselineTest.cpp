#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"
#include "settings/SettingsBaseline.h"

#include <gtest/gtest.h>

#include <set>

using namespace ferno;

namespace {

struct Fixture {
    std::shared_ptr<InMemoryDefaultsStore> store = std::make_shared<InMemoryDefaultsStore>();
    AppSettings settings {store};
    NotificationCenter center;
    ManualScheduler scheduler;
    SettingsBaseline baseline {settings, center, scheduler};
};

} // namespace

TEST(SettingsBaselineTest, SnapshotKeysAreDistinctStoredKeysOfTheSettings)
{
    std::set<std::string_view> seen;
    for (const std::string_view key : settingsSnapshotKeys) {
        EXPECT_FALSE(key.empty());
        EXPECT_TRUE(seen.insert(key).second) << key;
        bool known = false;
        for (const auto& info : AppSettings::stored()) known = known || info.key == key;
        EXPECT_TRUE(known) << key;
    }
    for (const char* outside : {"toolbarSide", "hasShownTabletNotice", "tileModeShowCanvasBounds",
             "colorPickerAreaStyle", "colorWheelHarmony"})
        EXPECT_FALSE(seen.contains(outside)) << outside;
}

TEST(SettingsBaselineTest, CanonicalTextComparesValuesNotTypes)
{
    EXPECT_EQ(canonicalText(DefaultsValue(true)), "1");
    EXPECT_EQ(canonicalText(DefaultsValue(std::int64_t {1})), "1");
    EXPECT_EQ(canonicalText(DefaultsValue(1.0)), "1");
    EXPECT_EQ(canonicalText(DefaultsValue(0.4)), "0.4");
    EXPECT_EQ(canonicalText(DefaultsValue(std::string("Ferno Dark"))), "Ferno Dark");
    EXPECT_NE(canonicalText(DefaultsValue(0.5)), canonicalText(DefaultsValue(0.4)));
}

TEST(SettingsBaselineTest, OpeningIsSavedAndATableKeyChangeIsUnsavedUntilChangedBack)
{
    Fixture f;
    EXPECT_FALSE(f.baseline.hasUnsavedChanges());
    EXPECT_EQ(f.baseline.snapshot().size(), settingsSnapshotKeys.size()); // every key has a default
    int changes = 0;
    ScopedConnection watch(f.baseline.changed, f.baseline.changed.connect([&] { ++changes; }));
    f.settings.setGridWidth(32);
    EXPECT_TRUE(f.baseline.hasUnsavedChanges());
    f.settings.setGridWidth(16);
    EXPECT_FALSE(f.baseline.hasUnsavedChanges());
    EXPECT_EQ(changes, 2);
    // A re-write of the same value is no change.
    f.settings.setDocumentOpenBehavior(DocumentOpenBehavior::window);
    EXPECT_FALSE(f.baseline.hasUnsavedChanges());
}

TEST(SettingsBaselineTest, KeysOutsideTheTableNeitherCountNorRevert)
{
    Fixture f;
    f.settings.setToolbarSide(ToolbarSide::right);
    EXPECT_FALSE(f.baseline.hasUnsavedChanges());
    f.settings.setCrosshairType(CrosshairType::native);
    ASSERT_TRUE(f.baseline.hasUnsavedChanges());
    f.baseline.revert();
    EXPECT_EQ(f.settings.crosshairType(), CrosshairType::onSprite);
    EXPECT_EQ(f.settings.toolbarSide(), ToolbarSide::right);
    EXPECT_FALSE(f.baseline.hasUnsavedChanges());
}

TEST(SettingsBaselineTest, RevertRestoresKeysAsExplicitValuesAndTellsObservers)
{
    Fixture f;
    f.settings.setZoomFromCenter(true);
    f.settings.setAppThemePreset(AppThemePreset::harbor);
    f.settings.setSelectionOverlayColorHex("12345678");
    std::vector<AppSettings::Property> told;
    ScopedConnection watch(
        f.settings.changed, f.settings.changed.connect([&](AppSettings::Property p) { told.push_back(p); }));
    f.baseline.revert();
    EXPECT_FALSE(f.settings.zoomFromCenter());
    EXPECT_EQ(f.settings.appThemePreset(), AppThemePreset::dark);
    EXPECT_EQ(f.settings.selectionOverlayColorHex(), "FF2020FF");
    EXPECT_EQ(told.size(), 3u);
    EXPECT_FALSE(f.baseline.hasUnsavedChanges());
    // Every table key now holds a value of its own, also those that held
    // only their registered default.
    for (const std::string_view key : settingsSnapshotKeys)
        EXPECT_TRUE(f.store->persistedValue(key).has_value()) << key;
}

TEST(SettingsBaselineTest, SaveLetsListenersCommitInsideTheNewBaseline)
{
    Fixture f;
    int posts = 0;
    ScopedConnection listener = f.center.observe(std::string(settingsCommitNotification), [&](const Notification&) {
        ++posts;
        f.settings.setPaletteSwatchSize(40);
    });
    f.settings.setGridVisible(true);
    f.baseline.save();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(f.settings.paletteSwatchSize(), 40);
    EXPECT_FALSE(f.baseline.hasUnsavedChanges());
    // The baseline moved: Revert keeps the saved values.
    f.baseline.revert();
    EXPECT_TRUE(f.settings.gridVisible());
    EXPECT_EQ(f.settings.paletteSwatchSize(), 40);
}

TEST(SettingsBaselineTest, DoneWithChangesFlashesOnceWithoutBeingLengthened)
{
    Fixture f;
    EXPECT_TRUE(f.baseline.closeIfSaved());
    EXPECT_FALSE(f.baseline.isFlashing());
    f.settings.setGridHeight(8);
    EXPECT_FALSE(f.baseline.closeIfSaved());
    EXPECT_TRUE(f.baseline.isFlashing());
    f.scheduler.advance(0.5);
    EXPECT_FALSE(f.baseline.closeIfSaved()); // a second press while emphasised
    f.scheduler.advance(0.39);
    EXPECT_TRUE(f.baseline.isFlashing());
    f.scheduler.advance(0.02); // 0.91 s after the first press
    EXPECT_FALSE(f.baseline.isFlashing());
    f.scheduler.advance(1);
    EXPECT_FALSE(f.baseline.isFlashing());
    // Save, then Done closes; the values stay.
    f.baseline.save();
    EXPECT_TRUE(f.baseline.closeIfSaved());
    EXPECT_EQ(f.settings.gridHeight(), 8);
}

TEST(SettingsBaselineTest, ANewBaselineIsTakenFromTheValuesAtOpening)
{
    Fixture f;
    f.settings.setPixelGridVisible(true);
    EXPECT_TRUE(f.baseline.hasUnsavedChanges());
    // Closed with its close control, then opened again.
    f.baseline.takeSnapshot();
    EXPECT_FALSE(f.baseline.hasUnsavedChanges());
    f.baseline.revert();
    EXPECT_TRUE(f.settings.pixelGridVisible());
}

TEST(SettingsBaselineTest, GoesAwayWithItsFlashPending)
{
    auto store = std::make_shared<InMemoryDefaultsStore>();
    AppSettings settings(store);
    NotificationCenter center;
    ManualScheduler scheduler;
    {
        SettingsBaseline baseline(settings, center, scheduler);
        settings.setGridWidth(3);
        baseline.flashUnsavedIndicator();
    }
    scheduler.advance(2); // nothing runs on the dead baseline
    settings.setGridWidth(4);
    SUCCEED();
}
