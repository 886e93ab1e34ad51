/*
 * Exercises a baseline that holds a snapshot of a fixed table of settings and tells whether the
 * current values differ from it. A change to a setting shows at once, while state outside the
 * settings needs recompute(). revert() writes the snapshot back, save() and takeSnapshot() move
 * it, and commit() leaves it where it was. Both save() and commit() post a notification in which
 * listeners store what they still hold. Each test starts from an empty in-memory store, so the
 * opening values are the registered defaults.
 */
#include "base/NotificationCenter.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"
#include "settings/SettingsBaseline.h"

#include <gtest/gtest.h>

#include <set>

using namespace ferno;

namespace {

// Members are built from top to bottom: settings needs the store, and baseline needs settings and
// center for its opening snapshot. Reordering them would hand out references to objects not yet
// built.
struct Fixture {
    std::shared_ptr<InMemoryDefaultsStore> store = std::make_shared<InMemoryDefaultsStore>();
    AppSettings settings {store};
    NotificationCenter center;
    SettingsBaseline baseline {settings, center};
};

} // namespace

TEST(SettingsBaselineTest, SnapshotKeysAreDistinctStoredKeysOfTheSettings)
{
    std::set<std::string_view> seen;
    for (const std::string_view key : settingsSnapshotKeys) {
        EXPECT_FALSE(key.empty());
        // insert() reports false for a key already in the set, so a duplicate fails here with its
        // name.
        EXPECT_TRUE(seen.insert(key).second) << key;
        bool known = false;
        for (const auto& info : AppSettings::stored()) known = known || info.key == key;
        EXPECT_TRUE(known) << key;
    }
    // These must stay out of the table, so that changing them neither counts as unsaved nor is
    // undone by revert().
    for (const char* outside : {"toolbarSide", "hasShownTabletNotice", "tileModeShowCanvasBounds",
             "colorPickerAreaStyle", "colorWheelHarmony"})
        EXPECT_FALSE(seen.contains(outside)) << outside;
}

TEST(SettingsBaselineTest, CanonicalTextComparesValuesNotTypes)
{
    // true, integer 1 and 1.0 share one text, so a value that comes back in another type does not
    // count as a change.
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
    EXPECT_FALSE(f.baseline.hasChanges());
    EXPECT_EQ(f.baseline.snapshot().size(), settingsSnapshotKeys.size()); // every key has a default
    int changes = 0;
    ScopedConnection watch(f.baseline.changed, f.baseline.changed.connect([&] { ++changes; }));
    f.settings.setGridWidth(32);
    EXPECT_TRUE(f.baseline.hasChanges());
    // 16 is the value in the snapshot, so the two agree again. Each of the two turns, to changed
    // and back, is announced once.
    f.settings.setGridWidth(16);
    EXPECT_FALSE(f.baseline.hasChanges());
    EXPECT_EQ(changes, 2);
    // A re-write of the same value is no change.
    f.settings.setDocumentOpenBehavior(DocumentOpenBehavior::window);
    EXPECT_FALSE(f.baseline.hasChanges());
}

TEST(SettingsBaselineTest, KeysOutsideTheTableNeitherCountNorRevert)
{
    Fixture f;
    f.settings.setToolbarSide(ToolbarSide::right);
    EXPECT_FALSE(f.baseline.hasChanges());
    f.settings.setCrosshairType(CrosshairType::native);
    ASSERT_TRUE(f.baseline.hasChanges());
    f.baseline.revert();
    // Only the table key returns to its opening value; toolbarSide keeps what was set.
    EXPECT_EQ(f.settings.crosshairType(), CrosshairType::onSprite);
    EXPECT_EQ(f.settings.toolbarSide(), ToolbarSide::right);
    EXPECT_FALSE(f.baseline.hasChanges());
}

TEST(SettingsBaselineTest, RevertRestoresKeysAsExplicitValuesAndTellsObservers)
{
    Fixture f;
    f.settings.setZoomFromCenter(true);
    f.settings.setAppThemePreset(AppThemePreset::harbor);
    f.settings.setSelectionOverlayColorHex("12345678");
    // The listener is connected after the three setters, so told holds only what revert()
    // announces: one entry for each of the three keys that differ.
    std::vector<AppSettings::Property> told;
    ScopedConnection watch(
        f.settings.changed, f.settings.changed.connect([&](AppSettings::Property p) { told.push_back(p); }));
    f.baseline.revert();
    EXPECT_FALSE(f.settings.zoomFromCenter());
    EXPECT_EQ(f.settings.appThemePreset(), AppThemePreset::dark);
    EXPECT_EQ(f.settings.selectionOverlayColorHex(), "FF2020FF");
    EXPECT_EQ(told.size(), 3u);
    EXPECT_FALSE(f.baseline.hasChanges());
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
    // The listener writes 40 while save() is running. The snapshot has to be taken after the post,
    // or 40 would at once count as a change against it.
    f.baseline.save();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(f.settings.paletteSwatchSize(), 40);
    EXPECT_FALSE(f.baseline.hasChanges());
    // The baseline moved: Revert keeps the saved values.
    f.baseline.revert();
    EXPECT_TRUE(f.settings.gridVisible());
    EXPECT_EQ(f.settings.paletteSwatchSize(), 40);
}

// Done lets pages write what they hold and leaves the baseline where it
// was: Revert at the next opening still knows the values of this one.
TEST(SettingsBaselineTest, CommitWritesWhatPagesHoldWithoutMovingTheBaseline)
{
    Fixture f;
    ScopedConnection listener = f.center.observe(std::string(settingsCommitNotification), [&](const Notification&) {
        f.settings.setPaletteSwatchSize(40);
        // The listener clears the staged flag itself, once its value is stored.
        f.baseline.setStagedEdit(false);
    });
    // A staged edit counts as a change although no stored value differs yet.
    f.baseline.setStagedEdit(true);
    EXPECT_TRUE(f.baseline.hasStagedEdit());
    EXPECT_TRUE(f.baseline.hasChanges());
    f.baseline.commit();
    EXPECT_EQ(f.settings.paletteSwatchSize(), 40);
    EXPECT_FALSE(f.baseline.hasStagedEdit());
    EXPECT_TRUE(f.baseline.hasChanges()); // stored, and still revertible
    f.baseline.revert();
    EXPECT_EQ(f.settings.paletteSwatchSize(), 24);
}

// State kept outside the settings is taken with every snapshot, counts as a
// change and is written back by Revert only when it differs.
TEST(SettingsBaselineTest, PartsOutsideTheSettingsAreTakenComparedAndReverted)
{
    Fixture f;
    int state = 1;
    int taken = 0;
    int restores = 0;
    // The callbacks are, in order, take, differs and restore. addPart() runs the first at once, so
    // taken is 1 before any further snapshot.
    f.baseline.addPart({[&] { taken = state; }, [&] { return state != taken; },
        [&] {
            state = taken;
            ++restores;
        }});
    EXPECT_EQ(taken, 1);
    EXPECT_FALSE(f.baseline.hasChanges());
    state = 2;
    // A plain variable announces nothing, so the baseline must be told to compare again.
    f.baseline.recompute();
    EXPECT_TRUE(f.baseline.hasChanges());
    f.baseline.revert();
    EXPECT_EQ(state, 1);
    EXPECT_EQ(restores, 1);
    EXPECT_FALSE(f.baseline.hasChanges());
    f.baseline.revert(); // nothing differs: nothing written
    EXPECT_EQ(restores, 1);
    state = 3;
    f.baseline.save();
    EXPECT_EQ(taken, 3);
    EXPECT_FALSE(f.baseline.hasChanges());
}

TEST(SettingsBaselineTest, ANewBaselineIsTakenFromTheValuesAtOpening)
{
    Fixture f;
    f.settings.setPixelGridVisible(true);
    EXPECT_TRUE(f.baseline.hasChanges());
    // Closed with its close control, then opened again.
    f.baseline.takeSnapshot();
    EXPECT_FALSE(f.baseline.hasChanges());
    f.baseline.revert();
    // The snapshot now holds true, so Revert goes back to that and not to the default.
    EXPECT_TRUE(f.settings.pixelGridVisible());
}
