/*
 * Checks that settings survive a trip through the ini file, that panel icons resolve and can be
 * drawn off the interface thread, and that colours follow the application palette. The file tests
 * first point FERNO_CONFIG_HOME at a temporary folder, then build a QSettingsDefaultsStore, then
 * an AppSettings on top of it, so the variable must be set before the store exists. Changes go in
 * through AppSettings and are checked both as text in the file and as typed values from the store.
 * The tests share one QApplication and the process environment, so what they alter there is put
 * back.
 */
#include "base/AtomicFile.h"
#include "base/ManualScheduler.h"
#include "base/Uuid.h"
#include "platform/qt/ColorContrast.h"
#include "platform/qt/QSettingsDefaultsStore.h"
#include "platform/qt/SystemAppearance.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"
#include "settings/PanelIconImage.h"
#include "support/QtTestApp.h"
#include "ui/kit/PanelIconResource.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QPalette>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace ferno;

namespace {

// Points the program's config folder at a fresh temporary folder.
class TemporaryConfigHome {
public:
    // The folder is only named here, not created, so a test can check that no file exists before
    // the first write. A test that prepares a file by hand has to create the folder itself.
    TemporaryConfigHome()
        : folder_(std::filesystem::temp_directory_path() / ("ferno-config-" + Uuid::random().toString()))
    {
        // The old value is copied because the next call replaces it. An empty optional means the
        // variable was not set, which is different from being set to an empty string.
        if (const char* old = std::getenv("FERNO_CONFIG_HOME")) previous_ = old;
        ::setenv("FERNO_CONFIG_HOME", folder_.c_str(), 1);
    }
    // Declare this object before any store that uses the folder. Locals are destroyed in reverse
    // order, so the store's last write then comes before the folder is removed.
    ~TemporaryConfigHome()
    {
        if (previous_)
            ::setenv("FERNO_CONFIG_HOME", previous_->c_str(), 1);
        else
            ::unsetenv("FERNO_CONFIG_HOME");
        // With an error code, a folder that cannot be removed is reported there instead of by an
        // exception leaving the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::optional<std::string> previous_;
};

} // namespace

TEST(SettingsStoreTest, SettingsAreWrittenToTheIniFileAndReadBackOnTheNextStart)
{
    // The application has to exist before the German locale is set below, since starting it sets
    // the locale from the environment.
    test::qtApp();
    TemporaryConfigHome home;
    const auto ini = home.folder() / "Ferno.ini";
    ASSERT_EQ(QSettingsDefaultsStore::defaultFile(), ini);

    // Qt sets the C locale from the environment; a German one must not leak
    // decimal commas into the file.
    struct RestoreLocale {
        // The name is copied into a string because a later setlocale call may overwrite the buffer
        // it points to.
        std::string name = std::setlocale(LC_ALL, nullptr);
        ~RestoreLocale() { std::setlocale(LC_ALL, name.c_str()); }
    } restoreLocale;
    // Without this locale the test would pass without testing the decimal point, so it fails here.
    // The restorer above still runs on this early return.
    ASSERT_TRUE(std::setlocale(LC_ALL, "de_DE.UTF-8")) << "the de_DE.UTF-8 locale is not installed";
    {
        // Without a scheduler the store does not wait: the file is there as soon as the settings
        // have been constructed.
        AppSettings settings(std::make_shared<QSettingsDefaultsStore>());
        ASSERT_TRUE(std::filesystem::exists(ini));
        settings.setForceTheme(true);
        settings.setAppThemePreset(AppThemePreset::harbor);
        settings.setToolbarSide(ToolbarSide::right);
        settings.setGridOpacity(0.25);
        settings.setMaxHistoryActions(77);
        settings.setCanvasZoomLevelsCSV("50, 100,200");
        settings.setTextDefaultFontName("Tiny Font");
        settings.setShowToolInstructions(false);
    }
    // Read after the block has ended, when both the settings and their store are gone, so the text
    // is what the next start would find.
    const std::string text = readFile(ini);
    EXPECT_NE(text.find("gridOpacity=0.25"), std::string::npos) << text;
    EXPECT_NE(text.find("appThemePreset=Ferno Harbor"), std::string::npos) << text;
    EXPECT_NE(text.find("forceTheme=true"), std::string::npos) << text;

    {
        // A second store has nothing but the file to read from, so these values cannot come from
        // the first one's memory.
        auto store = std::make_shared<QSettingsDefaultsStore>();
        AppSettings settings(store);
        EXPECT_TRUE(settings.forceTheme());
        EXPECT_EQ(settings.appThemePreset(), AppThemePreset::harbor);
        EXPECT_EQ(settings.toolbarSide(), ToolbarSide::right);
        EXPECT_DOUBLE_EQ(settings.gridOpacity(), 0.25);
        EXPECT_EQ(settings.maxHistoryActions(), 77);
        EXPECT_EQ(settings.canvasZoomLevelsCSV(), "50, 100,200");
        // The text keeps its uneven spacing, while the parsed levels are percentages divided by
        // 100: 50, 100 and 200 give 0.5, 1 and 2.
        EXPECT_EQ(settings.canvasZoomLevels(), (std::vector<double> {0.5, 1, 2}));
        EXPECT_EQ(settings.textDefaultFontName(), "Tiny Font");
        EXPECT_FALSE(settings.showToolInstructions());
        // This one was not changed above, so it shows that a default comes through next to changed
        // values.
        EXPECT_EQ(settings.selectionOverlayOpacity(), 0.4);
        // Values come back with the types of their registered defaults.
        EXPECT_EQ(store->persistedValue("forceTheme"), DefaultsValue(true));
        // An ini file holds plain text, so the 77 needs the registered default's type to come back
        // as a 64-bit integer and not as a string.
        EXPECT_EQ(store->persistedValue("maxHistoryActions"), DefaultsValue(std::int64_t {77}));
        EXPECT_EQ(store->persistedValue("gridOpacity"), DefaultsValue(0.25));
        EXPECT_EQ(store->keys().size(), 71u); // every registered key and toolbarSide
    }
}

// Changes are gathered through the scheduler: the first start and a dragged
// slider write the file once per interval, not once per change, and the
// last changes are written at quit.
TEST(SettingsStoreTest, WritesAreCoalescedThroughTheSchedulerAndFlushedAtQuit)
{
    test::qtApp();
    TemporaryConfigHome home;
    const auto ini = home.folder() / "Ferno.ini";
    // Time moves only when the test advances it, so a waiting write stays waiting between the
    // checks. It is declared outside the block so that it outlives the store.
    ManualScheduler scheduler;
    // A missing file counts as not containing the line, so this can be asked before the first
    // write.
    const auto contains = [&](const std::string& line) {
        return std::filesystem::exists(ini) && readFile(ini).find(line) != std::string::npos;
    };
    {
        auto store = std::make_shared<QSettingsDefaultsStore>(&scheduler);
        AppSettings settings(store);
        EXPECT_FALSE(std::filesystem::exists(ini)); // the first start's writes wait
        scheduler.advance(QSettingsDefaultsStore::writeInterval);
        ASSERT_TRUE(std::filesystem::exists(ini));
        // One fewer than in the test above, because toolbarSide has not been set here.
        EXPECT_EQ(store->keys().size(), 70u);

        // The value must be absent beforehand, or finding it after the interval would prove
        // nothing.
        ASSERT_FALSE(contains("gridOpacity=0.37"));
        // Runs through 0.01, 0.02 and so on up to 0.37, and the last value is the one the single
        // write must carry.
        for (int i = 1; i <= 37; ++i) settings.setGridOpacity(i / 100.0);
        EXPECT_FALSE(contains("gridOpacity=0.37"));
        EXPECT_EQ(scheduler.pendingCount(), 1u); // one write for the whole drag
        scheduler.advance(QSettingsDefaultsStore::writeInterval);
        EXPECT_TRUE(contains("gridOpacity=0.37"));

        settings.setMaxHistoryActions(77);
        // A removal waits like a change does, and the flush must carry both. The key then
        // disappears from the file instead of being written with its default.
        store->remove("gridOpacity");
        EXPECT_FALSE(contains("maxHistoryActions=77"));
        store->flush(); // at quit
        EXPECT_TRUE(contains("maxHistoryActions=77"));
        EXPECT_FALSE(contains("gridOpacity="));
        // The flush also takes back the waiting write, so nothing is left to run later.
        EXPECT_EQ(scheduler.pendingCount(), 0u);

        // Left waiting on purpose: neither an advance nor a flush follows, so the write has to
        // come from the store's destructor.
        settings.setShowToolInstructions(false);
    } // the store's end writes what is left
    EXPECT_TRUE(contains("showToolInstructions=false"));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// Bad values must not stop the start, and each falls back by itself. The text YES is expected to
// give false for forceTheme but true for hasShownTabletNotice, so the result depends on the key.
TEST(SettingsStoreTest, HandEditedValuesOfTheWrongTypeFallBack)
{
    test::qtApp();
    TemporaryConfigHome home;
    std::filesystem::create_directories(home.folder());
    const std::string hand = "[General]\nforceTheme=YES\nshowToolInstructions=maybe\nhasShownTabletNotice=YES\n"
                             "text_default_font_size=0\nappThemePreset=Ferno Light\ntoolbarSide=Right\n";
    writeFileAtomically(home.folder() / "Ferno.ini", std::string_view(hand));

    auto store = std::make_shared<QSettingsDefaultsStore>();
    AppSettings settings(store);
    EXPECT_FALSE(settings.forceTheme());
    EXPECT_TRUE(settings.showToolInstructions());
    EXPECT_TRUE(settings.hasShownTabletNotice());
    // The 0 in the file is a number, but it comes back as 1.
    EXPECT_EQ(settings.textDefaultFontSize(), 1);
    EXPECT_EQ(settings.appThemePreset(), AppThemePreset::light);
    // The match is exact: "Right" with a capital is not a known side, so the left is used.
    EXPECT_EQ(settings.toolbarSide(), ToolbarSide::left);
    EXPECT_EQ(store->persistedValue("forceTheme"), DefaultsValue(false));
    // The fallback happens on reading. "Right" is a valid string, so the store keeps it as
    // written, while the wrongly typed forceTheme above is already a bool in the store.
    EXPECT_EQ(store->persistedValue("toolbarSide"), DefaultsValue(std::string("Right")));
}

TEST(SettingsStoreTest, EveryPanelIconIsACompiledInResource)
{
    test::qtApp();
    for (const auto name : PanelIconImage::iconNames()) {
        const QString path = panelIconResourcePath(name);
        EXPECT_TRUE(path.startsWith(QStringLiteral(":/icons/"))) << name;
        // A path starting with ":/" is looked up among the resources built into the program, so a
        // mapped name whose picture was left out fails here.
        EXPECT_TRUE(QFile::exists(path)) << name << " -> " << path.toStdString();
    }
    // An unknown name gives an empty path, which is what makes the emptiness check below
    // meaningful.
    EXPECT_TRUE(panelIconResourcePath("no.such.icon").isEmpty());
    // Names that history steps carry, shown in the history list.
    for (const char* name : {"plus.square", "minus.square", "arrow.left.and.right.square", "plus.square.fill.on.square.fill"})
        EXPECT_FALSE(panelIconResourcePath(name).isEmpty()) << name;
}

// Pictures drawn off the interface (timelapse captions) get the same icons
// as coverage masks, from a worker thread as well.
TEST(SettingsStoreTest, AnIconAsACoverageMaskOnAnyThread)
{
    test::qtApp();
    CaptionMask onWorker;
    std::thread worker([&] { onWorker = panelIconMask("cube", 15); });
    // The join makes the worker's result visible to this thread, so the mask may be read only
    // after it.
    worker.join();
    EXPECT_EQ(onWorker.height, 15);
    EXPECT_GT(onWorker.width, 0);
    // One byte of coverage for each pixel, in 15 rows of the mask's width.
    ASSERT_EQ(onWorker.coverage.size(), std::size_t(onWorker.width) * 15u);
    int covered = 0;
    for (const std::uint8_t c : onWorker.coverage) covered += c > 128;
    // More than 15 pixels are over half covered, but not all of them, which rules out both a blank
    // mask and a solid block.
    EXPECT_GT(covered, 15);
    EXPECT_LT(covered, onWorker.width * 15);
    EXPECT_TRUE(panelIconMask("no.such.icon", 15).coverage.empty());
}

// The palette belongs to the whole application, so the original is kept and set again at the end.
// Only EXPECT checks are used in between, so a failed one does not skip that step.
TEST(SettingsStoreTest, AppearanceFollowsThePaletteAndRaisesTheTick)
{
    QApplication& app = test::qtApp();
    const QPalette original = QApplication::palette();
    AppSettings settings(std::make_shared<InMemoryDefaultsStore>());
    SystemAppearanceWatcher watcher(settings);

    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(30, 30, 32));
    dark.setColor(QPalette::WindowText, QColor(240, 240, 240));
    QApplication::setPalette(dark);
    // Lets the palette change reach the watcher, which is what raises the tick.
    QApplication::processEvents();
    EXPECT_TRUE(isSystemAppearanceDark());
    EXPECT_GE(settings.systemAppearanceTick(), 1);
    EXPECT_TRUE(AppTheme::current(settings, isSystemAppearanceDark()) == AppTheme::darkPreset());

    // The tick is compared with its last value, not an exact count, so one palette change may
    // raise it more than once.
    const auto tick = settings.systemAppearanceTick();
    QPalette light = original;
    light.setColor(QPalette::Window, QColor(240, 240, 242));
    QApplication::setPalette(light);
    QApplication::processEvents();
    EXPECT_FALSE(isSystemAppearanceDark());
    EXPECT_GT(settings.systemAppearanceTick(), tick);

    // Adaptive colours come from the palette; fixed ones are as they are.
    light.setColor(QPalette::Highlight, QColor(10, 100, 200));
    // The palette is passed in, so the highlight set above counts without being applied to the
    // application. Its contrast with white is about 5.7, enough for it to stay unchanged.
    const QColor accent = toQColor(ThemeColor::adaptive(SystemColor::accent, 0.5), light);
    EXPECT_EQ(accent.rgb(), QColor(10, 100, 200).rgb());
    EXPECT_NEAR(accent.alphaF(), 0.5, 0.01);
    // A highlight too light for the white labels of filled controls is
    // deepened just enough for them to read, keeping its hue.
    const QColor desktop(48, 140, 198);
    // This blue has a contrast of about 3.7 with white, below the 4.5 wanted. The result must land
    // between 4.5 and 4.8, so darkening too far fails as well.
    light.setColor(QPalette::Highlight, desktop);
    const QColor deepened = toQColor(ThemeColor::adaptive(SystemColor::accent), light);
    EXPECT_LT(colorContrastRatio(desktop, Qt::white), 4.5);
    EXPECT_GE(colorContrastRatio(deepened, Qt::white), 4.5);
    EXPECT_LT(colorContrastRatio(deepened, Qt::white), 4.8);
    EXPECT_NEAR(deepened.hsvHueF(), desktop.hsvHueF(), 0.01);
    const QColor fixed = toQColor(ThemeColor::rgb(1, 0.5, 0), light);
    EXPECT_EQ(fixed.red(), 255);
    // 0.5 times 255 is 127.5, which is rounded up to 128.
    EXPECT_EQ(fixed.green(), 128);
    EXPECT_EQ(fixed.blue(), 0);

    QApplication::setPalette(original);
    (void)app;
}
