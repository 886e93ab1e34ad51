/*
 * Opens the settings window on an in-memory store and checks its pages: what they show, what they
 * write and when, how they clamp odd values, and how they are laid out and drawn. Pages wires the
 * window to a manual scheduler and worker and to canned answers for its dialogs, so a test decides
 * when deferred work runs. Tests open a tab, find controls on the open page by object name or
 * caption, work them, and compare the settings with the stored text. Most controls store a change
 * at once, and the window still counts it as unsaved until it is saved or matches its baseline
 * again.
 */
#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "base/Uuid.h"
#include "documents/CommandNames.h"
#include "history/BackgroundWorker.h"
#include "history/HistoryDiskStore.h"
#include "libraries/PaletteManager.h"
#include "settings/InMemoryDefaultsStore.h"
#include "settings/SettingsBaseline.h"
#include "support/QtTestApp.h"
#include "support/ScopedEnvironment.h"
#include "ui/kit/ContrastSupport.h"
#include "ui/kit/DialogButton.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/SegmentedToggle.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/settings/PanelsSettingsPage.h"
#include "ui/settings/SettingsColorButton.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/settings/TextTunedIntField.h"
#include "ui/settings/ThemeThumbnailRow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <map>
#include <set>

using namespace ferno;
namespace fs = std::filesystem;

namespace {

// Member order matters here: the application is made first, the store before the settings that
// read it, and the window is declared last so that it is destroyed before the services it points
// to.
struct Pages {
    QApplication& app = test::qtApp();
    std::shared_ptr<InMemoryDefaultsStore> store = std::make_shared<InMemoryDefaultsStore>();
    AppSettings settings {store};
    NotificationCenter center;
    ManualScheduler scheduler;
    ManualWorker worker;
    std::vector<fs::path> openFolders;
    std::vector<QString> informed;
    std::unique_ptr<SettingsWindow> window;

    // The callback runs before the window exists, so what it stores is already in place when the
    // window is built and a page first opens.
    explicit Pages(std::function<void(AppSettings&)> before = {})
    {
        if (before) before(settings);
        SettingsWindowServices services;
        services.settings = &settings;
        services.notifications = &center;
        services.scheduler = &scheduler;
        services.worker = &worker;
        services.fontNames = [] { return std::vector<std::string> {"Ferno5x7", "Tiny3x5"}; };
        // Reads openFolders at the time of the call, so a test may fill it in after the window is
        // built.
        services.openSpillFolders = [this] { return openFolders; };
        // Answers yes to each question, so actions that ask first go straight through.
        services.confirm = [](const QString&, const QString&, const QString&) { return true; };
        // Keeps the message for the test to read in place of showing a box.
        services.inform = [this](const QString& message, const QString&) { informed.push_back(message); };
        window = std::make_unique<SettingsWindow>(services);
        window->present();
        QApplication::processEvents();
    }
    // Selects the tab and lets its layout settle. The result is null for a tab without a page, and
    // find() and toggle() search just the page that is open now.
    QWidget* open(const QString& tab)
    {
        window->selectTab(tab);
        QApplication::processEvents();
        return window->page();
    }
    template <class W = QWidget> W* find(const char* name) const
    {
        return window->page()->findChild<W*>(QString::fromLatin1(name));
    }
    // Matches the visible caption exactly and gives null if no box has it, so a changed caption
    // shows up as a missing box.
    SettingsCheckBox* toggle(const char* label) const
    {
        for (auto* box : window->page()->findChildren<SettingsCheckBox*>())
            if (box->text() == QString::fromUtf8(label)) return box;
        return nullptr;
    }
    // Gives the persisted value as text, or "(none)" if nothing is stored under the key. That
    // tells a setting never written from one stored at its default.
    std::string stored(std::string_view key) const
    {
        const auto value = store->persistedValue(key);
        if (!value) return "(none)";
        return canonicalText(*value);
    }
    // Raises the signal of a picked entry without opening the list.
    void choose(StyledDropdown* dropdown, int index) { emit dropdown->selectionChosen(index); }
    bool unsaved() const { return window->baseline().hasChanges(); }
};

std::vector<ThemeThumbnailRow*> cards(QWidget* page)
{
    const auto found = page->findChildren<ThemeThumbnailRow*>();
    return std::vector<ThemeThumbnailRow*>(found.begin(), found.end());
}

} // namespace

TEST(SettingsPagesTest, GeneralShowsTheDefaultsAndStoresTheOpenBehaviourAtOnce)
{
    Pages p;
    p.open("General");
    EXPECT_FALSE(p.toggle("Zoom Animation")->isOn());
    EXPECT_TRUE(p.toggle("Confirm before closing unsaved documents")->isOn());
    EXPECT_TRUE(p.toggle("Maximize windows on open")->isOn());
    auto* open = p.find<StyledDropdown>("documentOpenBehavior");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->selection(), 0);
    p.choose(open, 1);
    // The choice is in the store before any Save, and it still counts as unsaved because it
    // differs from the baseline.
    EXPECT_EQ(p.stored("documentOpenBehavior"), "Open in New Tab");
    EXPECT_TRUE(p.unsaved());
    // Going back to the first value clears the mark: the window compares values, not whether
    // something was written.
    p.choose(open, 0);
    EXPECT_FALSE(p.unsaved());
    // Revert shows on the open page.
    p.toggle("Maximize windows on open")->click();
    // Changed behind the page's back, directly in the settings; the open dropdown has to follow.
    p.settings.setDocumentOpenBehavior(DocumentOpenBehavior::tab);
    EXPECT_EQ(open->selection(), 1);
    p.window->revert();
    EXPECT_EQ(open->selection(), 0);
    EXPECT_TRUE(p.toggle("Maximize windows on open")->isOn());
}

// A row's caption takes one line while the row has room beside it; the
// controls of a page's rows still start in one column.
TEST(SettingsPagesTest, RowCaptionsTakeOneLineWithRoomBesideThem)
{
    Pages p;
    p.window->resize(960, 660);
    for (const QString& tab : SettingsWindow::tabs()) {
        SCOPED_TRACE(tab.toStdString());
        QWidget* page = p.open(tab);
        // A tab may have no page; there is nothing to measure then.
        if (!page) continue;
        QApplication::processEvents();
        std::map<QString, std::set<int>> columns; // by the row's kind: where its controls start
        // Checks that the caption's text fits its label on one line and that the label stays
        // inside its row, then notes where the label ends, which is where the controls begin.
        const auto check = [&](const QString& kind, QLabel* label, QWidget* row) {
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            EXPECT_LE(needed, label->contentsRect().width()) << label->text().toStdString() << " wraps";
            EXPECT_LE(label->geometry().right(), row->width()) << label->text().toStdString();
            columns[kind].insert(label->geometry().right());
        };
        for (auto* row : page->findChildren<SettingsRow*>()) check(QStringLiteral("row"), row->label(), row);
        for (auto* row : page->findChildren<ToolSettingRow*>()) check(QStringLiteral("tool"), row->label(), row);
        // A set keeps equal positions once, so a size of 1 means all rows of that kind line up.
        // The two kinds may use different columns.
        for (const auto& [kind, rights] : columns) EXPECT_EQ(rights.size(), 1u) << kind.toStdString();
    }
}

// An unticked box a person can tick reads as a box: its edge stands out
// from the page at 3:1 at least in each theme (as the parts of a control
// must), and a disabled box is drawn clearly fainter, so the two are never
// taken for each other.
TEST(SettingsPagesTest, AnUntickedBoxShowsItsEdgeAndADisabledOneIsFainter)
{
    for (const AppThemePreset preset : {AppThemePreset::light, AppThemePreset::dark, AppThemePreset::harbor}) {
        // Set before the window is built, so that the window is drawn in this theme from the
        // start.
        test::ThemeScope scope(preset);
        Pages p;
        p.open("General");
        SettingsCheckBox* box = p.toggle("Zoom Animation");
        ASSERT_NE(box, nullptr);
        ASSERT_FALSE(box->isOn());
        // The weakest of the box's four sides against the page beside it:
        // on each, the pixel of the edge that stands out most.
        const auto edgeContrast = [&] {
            QApplication::processEvents();
            QWidget& window = *p.window;
            // Takes the whole window and not just the box, so the box's edge and the page behind
            // it come from the same picture.
            const QImage picture = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QPoint origin = box->mapTo(&window, QPoint(0, 0));
            // The page's colour is sampled at mid-height, 3 px in from the right end of the check
            // box, away from the square.
            const QColor page = picture.pixelColor(origin + QPoint(box->width() - 3, box->height() / 2));
            // The square may lie on fractions of a pixel; this is the smallest whole-pixel
            // rectangle around it, moved to the window's coordinates.
            const QRect square = box->boxRect().toAlignedRect().translated(origin);
            const QPoint middle = square.center();
            // Starts above any real contrast ratio, so the first side measured replaces it.
            double weakest = 1e9;
            // Each step points inwards: (1, 0) belongs to the left side, (0, 1) to the top, and so
            // on.
            for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                // From just outside the side towards the middle, two pixels in.
                const QPoint side(step.x() < 0 ? square.right() : step.x() > 0 ? square.left() : middle.x(),
                    step.y() < 0 ? square.bottom() : step.y() > 0 ? square.top() : middle.y());
                double best = 1;
                // Four pixels across the edge. With the left side at x = 20 they are 19, 20, 21
                // and 22, so a line drawn a pixel off or softened is still found.
                for (int k = -1; k <= 2; ++k)
                    best = std::max(best, test::contrast(picture.pixelColor(side + step * k), page));
                weakest = std::min(weakest, best);
            }
            return weakest;
        };
        const double enabled = edgeContrast();
        box->setEnabled(false);
        const double disabled = edgeContrast();
        EXPECT_GE(enabled, 3.0) << "theme " << int(preset);
        // Tied to the enabled contrast and not to a fixed number: an enabled edge at 3.0 allows a
        // disabled one of 1.8 at most.
        EXPECT_LE(disabled, enabled * 0.6) << "theme " << int(preset) << ": enabled " << enabled;
    }
}

TEST(SettingsPagesTest, AppearanceCardsAndTheirAnnouncements)
{
    Pages p;
    QWidget* page = p.open("Appearance");
    auto all = cards(page);
    ASSERT_EQ(all.size(), 3u);
    // While the theme is chosen automatically, exactly one card may say it is active and none may
    // say it is forced.
    int autoCards = 0;
    for (auto* card : all) {
        if (card->statusText() == "Currently active (auto)") ++autoCards;
        EXPECT_NE(card->statusText(), "Forced");
    }
    EXPECT_EQ(autoCards, 1);
    EXPECT_EQ(all[2]->preset(), AppThemePreset::harbor);
    EXPECT_TRUE(all[2]->statusText().isEmpty());

    int posts = 0;
    // The connection has to be kept in a variable; it observes for as long as it lives.
    ScopedConnection heard
        = p.center.observe(std::string(command::appThemeDidChange), [&](const Notification&) { ++posts; });
    all[2]->click();
    EXPECT_EQ(posts, 2); // the choice, and the switch turning on
    EXPECT_EQ(all[2]->statusText(), "Forced");
    EXPECT_EQ(p.find<QLabel>("themeExplanation")->text(), "Ferno will stay on the selected theme.");
    EXPECT_EQ(p.stored("appThemePreset"), "Ferno Harbor");
    all[2]->click();
    // The switch is already on at the second click, so just the choice is announced: 2 + 1 = 3.
    EXPECT_EQ(posts, 3);

    p.settings.setAppThemePreset(AppThemePreset::system);
    // Going back to the system preset from outside the page must take the highlight off the forced
    // card too.
    for (auto* card : all) EXPECT_FALSE(card->state().highlighted());
}

TEST(SettingsPagesTest, ToolsMapStoredTextsAndClampTheirFields)
{
    Pages p([](AppSettings& s) {
        // These texts go in unchecked, as an old or hand-edited store might hold them: an unknown
        // alignment, a known link state and a font that is not in the list.
        s.setTextDefaultHAlignRaw("bogus");
        s.setTextDefaultLinkStateRaw("free");
        s.setTextDefaultFontName("Removed Font");
    });
    p.open("Tools");
    auto* hAlign = p.find<StyledDropdown>("hAlign");
    ASSERT_NE(hAlign, nullptr);
    // The unknown alignment shows as the first entry.
    EXPECT_EQ(hAlign->selection(), 0);
    // Picks the entry that is already shown. It must still be written, or "bogus" would stay in
    // the store.
    p.choose(hAlign, 0);
    EXPECT_EQ(p.stored("text_default_h_align"), "left");
    EXPECT_EQ(p.find<StyledDropdown>("linkState")->selection(), 1);
    auto* font = p.find<StyledDropdown>("defaultFont");
    EXPECT_EQ(font->selection(), -1); // still shown, though no font has it
    p.choose(font, 1);
    EXPECT_EQ(p.settings.textDefaultFontName(), "Tiny3x5");

    // Goes through the field's model as a person would: focus first, then the text, then Return,
    // which ends the edit.
    auto type = [](TextTunedIntField* field, const char* text) {
        field->model().setFocused(true);
        field->model().setText(text);
        field->model().returnPressed();
    };
    type(p.find<TextTunedIntField>("defaultSize"), "9");
    // The typed 9 is not kept as it is; the field settles on 8. In the same way a line spacing of
    // -10 stops at -4 below.
    EXPECT_EQ(p.settings.textDefaultFontSize(), 8);
    type(p.find<TextTunedIntField>("leading"), "-10");
    EXPECT_EQ(p.settings.textDefaultLineSpacing(), -4);
    auto* blink = p.find<TextTunedIntField>("caretBlink");
    blink->model().dragChanged(4);
    // The setting follows during the drag, before dragEnded() is called.
    EXPECT_EQ(p.settings.textCaretBlinkMs(), 540);
    // However far the drag goes, the value stops at 200 below and 1200 above.
    blink->model().dragChanged(-1e5);
    EXPECT_EQ(p.settings.textCaretBlinkMs(), 200);
    blink->model().dragChanged(1e5);
    EXPECT_EQ(p.settings.textCaretBlinkMs(), 1200);
    blink->model().dragEnded();
}

TEST(SettingsPagesTest, CanvasPageWritesOnlyWhatIsEdited)
{
    Pages p([](AppSettings& s) {
        s.setCanvasBorderPreset(CanvasBorderPreset::custom);
        s.setCanvasBorderCustomColorHex("00ff00ff");
        s.setCheckerboardLightColorHex("D0D0D080");
    });
    // Counted after the values above were stored, so the comparison covers just the opening of the
    // page.
    const auto writes = p.store->writeCount();
    p.open("Canvas & Editor");
    EXPECT_EQ(p.store->writeCount(), writes); // opening writes nothing
    // Still in lower case and with its own alpha: the page has not rewritten the text into its own
    // form.
    EXPECT_EQ(p.settings.canvasBorderCustomColorHex(), "00ff00ff");
    // The stored alpha is 80 in hex, but the button shows the colour opaque. The write count above
    // shows that this does not change the store.
    EXPECT_EQ(p.find<SettingsColorButton>("checkerLight")->color(), (PixelColor {0xD0, 0xD0, 0xD0, 255}));

    // A setting nothing reads yet is marked and not offered; its stored value stays.
    auto* snapCursor = p.find<SettingsCheckBox>("snapCursorToGrid");
    EXPECT_FALSE(snapCursor->isEnabled());
    EXPECT_EQ(snapCursor->text(), "Snap Cursor to Grid (coming soon)");
    EXPECT_FALSE(snapCursor->toolTip().isEmpty());

    // The overlay's colour and opacity rows stay hidden until the display style is Color Overlay.
    EXPECT_FALSE(p.find<QWidget>("overlayColorRow")->isVisibleTo(p.window.get()));
    p.choose(p.find<StyledDropdown>("displayStyle"), 1);
    EXPECT_EQ(p.stored("selectionDisplayStyle"), "Color Overlay");
    EXPECT_TRUE(p.find<QWidget>("overlayColorRow")->isVisibleTo(p.window.get()));
    EXPECT_TRUE(p.find<QWidget>("overlayOpacityRow")->isVisibleTo(p.window.get()));

    auto* overlay = p.find<SettingsColorButton>("overlayColor");
    overlay->setPickerShown(true);
    // The picker is made in a scheduler run and not at once, so it can be asked for only after
    // this.
    p.scheduler.runPending();
    ASSERT_NE(overlay->picker(), nullptr);
    overlay->picker()->model().setAlpha(128);
    p.scheduler.runPending();
    // The text is RRGGBBAA, so the alpha starts at character 6; 128 is 80 in hex.
    EXPECT_EQ(p.settings.selectionOverlayColorHex().substr(6), "80");
    overlay->setPickerShown(false);
    p.scheduler.advance(1);

    // One button writes both checkerboard colours, with full alpha in place of the 80 stored at
    // the start.
    p.find<QPushButton>("checkerReset")->click();
    EXPECT_EQ(p.stored("checkerboardLightColorHex"), "E6E6E6FF");
    EXPECT_EQ(p.stored("checkerboardDarkColorHex"), "B3B3B3FF");

    auto* wheel = p.find<SegmentedToggle>("scrollWheel");
    // The second segment stores 0 here but 1 for the zoom centre below: the two toggles list their
    // on and off sides in opposite order.
    emit wheel->selectedChanged(1);
    EXPECT_EQ(p.stored("zoomWithScrollWheel"), "0");
    auto* centre = p.find<SegmentedToggle>("zoomCenter");
    emit centre->selectedChanged(1);
    EXPECT_EQ(p.stored("zoomFromCenter"), "1");

    auto* width = p.find<QLineEdit>("gridWidth");
    width->setText("0");
    emit width->editingFinished();
    // A number below the range is clamped, while text that is no number leaves the setting alone
    // and the field goes back to showing it.
    EXPECT_EQ(p.settings.gridWidth(), 1);
    width->setText("wide");
    emit width->editingFinished();
    EXPECT_EQ(p.settings.gridWidth(), 1);
    EXPECT_EQ(width->text(), "1");
}

TEST(SettingsPagesTest, StoredNumbersOutsideTheirControlsShowClamped)
{
    Pages p([](AppSettings& s) {
        // Writes to the store itself, past the setters, and reloads, so the numbers come in the
        // way a damaged store would bring them.
        DefaultsStore& store = s.store();
        // Cut to 32 bits this would be -1 and clamp to the lowest limit; the 9999 expected below
        // needs the full number compared.
        store.set("maxHistoryActions", std::numeric_limits<std::int64_t>::max());
        store.set("paletteSwatchSize", std::int64_t {100000});
        store.set("text_caret_blink_ms", std::int64_t {1});
        // Two to the power of 40 has nothing but zeros in its low 32 bits, so narrowing it before
        // clamping would give 0 and not the upper limit of 64.
        store.set("text_tab_width_px", std::int64_t {1} << 40);
        store.set("gridWidth", std::int64_t {-9});
        store.set("historyCleanupDays", std::int64_t {99999999});
        s.loadFromDefaults();
    });
    p.open("History");
    EXPECT_EQ(p.find<QLineEdit>("undoLimit")->text(), "9999");
    // This field groups its digits as the locale does, while the undo limit shows plain ones.
    EXPECT_EQ(p.find<QLineEdit>("cleanupDays")->text(), QLocale().toString(3650));
    p.open("Tools");
    EXPECT_EQ(p.find<TextTunedIntField>("caretBlink")->text(), "200");
    EXPECT_EQ(p.find<TextTunedIntField>("tabWidth")->text(), "64");
    p.open("Canvas & Editor");
    EXPECT_EQ(p.find<QLineEdit>("gridWidth")->text(), "1");
    auto* page = dynamic_cast<PanelsSettingsPage*>(p.open("Panels"));
    ASSERT_NE(page, nullptr);
    auto* palette = dynamic_cast<PalettePanelSettings*>(page->detail());
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->sizeText(), "48px");
    // The mended values are what the store holds now.
    EXPECT_EQ(p.stored("maxHistoryActions"), "9999");
    EXPECT_EQ(p.stored("paletteSwatchSize"), "48");
}

TEST(SettingsPagesTest, PanelsStageTheSwatchSizeUntilSave)
{
    Pages p;
    auto* page = dynamic_cast<PanelsSettingsPage*>(p.open("Panels"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->selected(), SettingsPanelKind::palette);
    EXPECT_TRUE(page->entry(SettingsPanelKind::palette)->isSelected());
    for (const auto kind : settingsPanelKinds)
        EXPECT_EQ(page->entry(kind)->badge(), panelKindComingSoon(kind) ? "soon" : "");
    auto* palette = dynamic_cast<PalettePanelSettings*>(page->detail());
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->sizeText(), "24px");

    // Save without a move writes nothing.
    const auto writes = p.store->writeCount();
    // Nothing is staged yet, so Save must not write the size it merely shows.
    p.window->save();
    EXPECT_EQ(p.store->writeCount(), writes);

    // The slider works in fractions of the range from 16 to 48: 0 gives 16, 1 gives 48, and one
    // half gives 16 + 0.5 * 32 = 32.
    emit palette->slider()->valueChanged(0);
    EXPECT_EQ(palette->sizeText(), "16px");
    emit palette->slider()->valueChanged(1);
    EXPECT_EQ(palette->sizeText(), "48px");
    emit palette->slider()->valueChanged(0.5);
    EXPECT_EQ(palette->stagedSize(), 32);
    EXPECT_EQ(previewRows(palette->preview()->swatchSize()), 2);
    EXPECT_EQ(p.settings.paletteSwatchSize(), 24); // staged only
    // ...but an unsaved change: the footer says so.
    EXPECT_TRUE(p.unsaved());
    EXPECT_EQ(p.window->statusText(), "You have unsaved changes");
    // Staging the stored size again counts as no change, just as with settings that are written at
    // once.
    emit palette->slider()->valueChanged(swatchSizeFraction(24));
    EXPECT_FALSE(p.unsaved()) << "back to the stored size";
    emit palette->slider()->valueChanged(0.5);
    EXPECT_TRUE(p.unsaved());
    p.window->save();
    EXPECT_EQ(p.settings.paletteSwatchSize(), 32);
    // Several sizes were staged on the way, but Save writes once, with the last of them.
    EXPECT_EQ(p.store->writeCount(), writes + 1);
    EXPECT_FALSE(p.unsaved());

    // Leaving the detail commits; Revert drops what was staged.
    palette->setStagedSize(31);
    // Another panel's detail replaces this one, and what was staged is stored on the way out,
    // without Save.
    page->select(SettingsPanelKind::color);
    EXPECT_EQ(p.settings.paletteSwatchSize(), 31);
    page->select(SettingsPanelKind::palette);
    // The earlier detail was left behind, so its pointer is replaced before it is used again.
    palette = dynamic_cast<PalettePanelSettings*>(page->detail());
    EXPECT_EQ(palette->stagedSize(), 31);
    palette->setStagedSize(40);
    EXPECT_TRUE(p.unsaved());
    p.window->revert();
    // Back to 32, the last saved size, and not to 31: leaving the detail stored 31 but did not
    // move the baseline.
    EXPECT_EQ(palette->stagedSize(), 32);
    EXPECT_FALSE(p.unsaved());
    // Leaving the tab also leaves the detail; after Revert it must have no staged 40 left to
    // store.
    p.open("General");
    EXPECT_EQ(p.settings.paletteSwatchSize(), 32);

    // The tab was left, so the page is asked for again and the old pointer is not used.
    page = dynamic_cast<PanelsSettingsPage*>(p.open("Panels"));
    page->select(SettingsPanelKind::color);
    p.choose(page->detail()->findChild<StyledDropdown*>("colorPanelMode"), 1);
    EXPECT_EQ(p.stored("colorPanelDisplay"), "Color Wheel");
    page->select(SettingsPanelKind::layers);
    EXPECT_TRUE(page->entry(SettingsPanelKind::layers)->isSelected());
    EXPECT_EQ(page->detail()->findChild<SettingsSectionHeader*>()->title(), "LAYERS PANEL");
    EXPECT_EQ(page->detail()->findChild<QLabel*>("comingSoonText")->text(),
        "Settings for the Layers panel will appear here in a future update.");
}

// The Palette detail fits the window: the preview's frame holds the widest
// grid (eight swatches of 31) and the tallest (two rows of 48) and no more,
// its caption sits level with the first row, and the note under it wraps
// inside the window.
TEST(SettingsPagesTest, ThePaletteDetailFitsTheWindow)
{
    Pages p;
    auto* page = dynamic_cast<PanelsSettingsPage*>(p.open("Panels"));
    ASSERT_NE(page, nullptr);
    auto* palette = dynamic_cast<PalettePanelSettings*>(page->detail());
    ASSERT_NE(palette, nullptr);
    SwatchPreview* preview = palette->preview();
    // One pixel lies between neighbours: eight swatches of 31 and seven gaps make 255, and two
    // rows of 48 with one gap make 97.
    EXPECT_EQ(preview->size(), QSize(8 * 31 + 7, 2 * 48 + 1));
    // Both ends of the range and the two sizes where the layout changes. Eight swatches of 32
    // would need 8 * 33 - 1 = 263 px, more than the 255 there are.
    for (const std::int64_t size : {16, 31, 32, 48}) {
        const int perRow = previewSwatchesPerRow(size);
        EXPECT_LE(perRow * (size + 1) - 1, preview->width()) << size;
        EXPECT_LE(previewRows(size) * (size + 1) - 1, preview->height()) << size;
    }
    QWidget* window = p.window.get();
    // Puts widgets with different parents into the window's coordinates, so that their edges can
    // be compared.
    const auto frame = [&](const QWidget* w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
    QLabel* caption = nullptr;
    QLabel* note = nullptr;
    for (QLabel* label : palette->findChildren<QLabel*>()) {
        if (label->text() == "Preview:") caption = label;
        if (label->text().startsWith("Range: ")) note = label;
    }
    ASSERT_TRUE(caption && note);
    // A few pixels are allowed, as a line of text and a swatch do not begin at quite the same
    // height.
    EXPECT_LE(std::abs(frame(caption).top() - frame(preview).top()), 6);
    EXPECT_LE(frame(note).right(), window->width());
    EXPECT_LE(frame(preview).right(), window->width());
}

TEST(SettingsPagesTest, HistoryFieldsAndClearing)
{
    test::ScopedEnvironment env;
    const fs::path root = fs::temp_directory_path() / ("ferno-history-page-" + Uuid::random().toString());
    // Both homes move to a folder of this run's own before any spill path is asked for. Without
    // that, the files below and the clearing would touch the real history of whoever runs the
    // test.
    env.set("FERNO_CACHE_HOME", (root / "cache").string());
    env.set("FERNO_DATA_HOME", (root / "data").string());
    const Uuid open = Uuid::random();
    const Uuid gone = Uuid::random();
    // Two histories of 1024 bytes each, one for a document that counts as open and one left over
    // from a closed one.
    for (const Uuid& id : {open, gone}) {
        const fs::path file = HistoryDiskStore::spillFilePath(HistoryDiskStore::spillDirectory(id), 0);
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << std::string(1024, 'x');
    }

    Pages p;
    p.openFolders = {HistoryDiskStore::spillDirectory(open)};
    p.open("History");
    auto* usage = p.find<QLabel>("historyUsage");
    // The worker measures the folders and the scheduler then brings the result to the label, so
    // they run in this order.
    p.worker.runAll();
    p.scheduler.runPending();
    EXPECT_EQ(usage->text(), "2 KB on disk");

    auto* limit = p.find<QLineEdit>("undoLimit");
    EXPECT_EQ(limit->text(), "50");
    // QLineEdit::setText does not emit textEdited, which marks typing by a person, so the signal
    // is raised by hand.
    auto type = [limit](const QString& text) {
        limit->setText(text);
        emit limit->textEdited(text);
    };
    // Characters that are not digits drop out while typing, which leaves 12.
    type("a1b2");
    EXPECT_EQ(limit->text(), "12");
    EXPECT_EQ(p.settings.maxHistoryActions(), 50); // not before the edit ends
    emit limit->editingFinished();
    EXPECT_EQ(p.settings.maxHistoryActions(), 12);
    // Zero and a number too long for any integer are ignored and the limit stays at 12, unlike
    // 12000 below, which is clamped to 9999.
    for (const char* ignored : {"0", "1234567890123456789012345"}) {
        type(ignored);
        emit limit->editingFinished();
        EXPECT_EQ(p.settings.maxHistoryActions(), 12) << ignored;
    }
    type("12000");
    emit limit->editingFinished();
    EXPECT_EQ(p.settings.maxHistoryActions(), 9999);

    auto* days = p.find<QLineEdit>("cleanupDays");
    days->setText("-3");
    emit days->editingFinished();
    // A negative number of days becomes 0 and is not ignored as the undo limit's zero is.
    EXPECT_EQ(p.settings.historyCleanupDays(), 0);
    auto* ram = p.find<QLineEdit>("ramBudget");
    // More than 32 bits can hold; it must reach the upper limit of 65536 and not wrap round.
    ram->setText("99999999999");
    emit ram->editingFinished();
    EXPECT_EQ(p.settings.historyMemoryBudgetMB(), 65536);

    // One button has to bring both silenced warnings back.
    p.settings.setSkipColorModeWarning(true);
    p.settings.setSkipUnsavedChangesWarning(true);
    p.find<QPushButton>("resetWarnings")->click();
    EXPECT_FALSE(p.settings.skipColorModeWarning());
    EXPECT_FALSE(p.settings.skipUnsavedChangesWarning());

    p.find<QPushButton>("clearHistory")->click();
    // The open document still needs its spilled history for undo, so its file stays while the
    // other folder goes. Both are checked before the worker runs again.
    EXPECT_TRUE(fs::exists(HistoryDiskStore::spillFilePath(HistoryDiskStore::spillDirectory(open), 0)));
    EXPECT_FALSE(fs::exists(HistoryDiskStore::spillDirectory(gone)));
    ASSERT_EQ(p.informed.size(), 1u);
    EXPECT_EQ(p.informed.front(), "Saved history cleared.");
    // Clearing asks for a new measurement; one file of 1024 bytes is left.
    p.worker.runAll();
    p.scheduler.runPending();
    EXPECT_EQ(usage->text(), "1 KB on disk");
    std::error_code ignored;
    // The overload with an error code does not throw, so a failed clean-up cannot fail the test.
    fs::remove_all(root, ignored);
}
