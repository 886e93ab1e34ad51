#pragma once

#ifndef Q_MOC_RUN
#include "base/Signal.h"
#include "libraries/browse/TipBrowser.h"
#include "platform/image/RgbaImage.h"
#endif

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QStackedLayout;
class QVBoxLayout;

namespace ferno {

class DefaultsStore;
class DropdownPresenter;
class PixelSlider;
class PresetBrowserFrame;
class Scheduler;
class ToolManager;

// A degree value changed by dragging sideways: one degree per 8 points from
// the value the drag started at, within -360...360.
class RotationScrubLabel : public QWidget {
    Q_OBJECT
public:
    RotationScrubLabel(
        std::function<std::int64_t()> get, std::function<void(std::int64_t)> set, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    void dragBy(double dx);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<std::int64_t()> get_;
    std::function<void(std::int64_t)> set_;
    std::optional<std::int64_t> start_;
    double pressX_ = 0;
};

// The dynamics of one tip (flow, jitter, pressure, rotation): the settings
// page, or the compact editor under an expanded row. Edits go into the
// library's entry in memory; only "Live" (compact, a tip cut from a layer)
// also writes the tip's file. Shows nothing once the tip is gone.
class TipSettingsView : public QWidget {
    Q_OBJECT
public:
    TipSettingsView(BrushManager& manager, const Uuid& tipId, bool compact, QWidget* parent = nullptr);
    ~TipSettingsView() override;

    void refresh();
    const Uuid& tipId() const { return id_; }
    PixelSlider* flowSlider() const { return flow_; }
    PixelSlider* jitterSlider() const { return jitter_; }
    QLabel* jitterText() const { return jitterText_; }
    QLabel* flowText() const { return flowText_; }
    QCheckBox* pressureBox() const { return pressure_; }
    QWidget* sensitivityRow() const { return sensitivityRow_; }
    RotationScrubLabel* minLabel() const { return min_; }
    RotationScrubLabel* maxLabel() const { return max_; }
    QComboBox* algorithmPicker() const { return algorithm_; }
    QWidget* resetButton() const { return reset_; }
    QLabel* sourceText() const { return source_; }
    QCheckBox* liveBox() const { return live_; }

private:
    BrushPreset* entry() const;
    template <class Change> void edit(Change&& change);

    BrushManager& manager_;
    Uuid id_;
    bool compact_;
    PixelSlider* flow_ = nullptr;
    QLabel* flowText_ = nullptr;
    PixelSlider* jitter_ = nullptr;
    QLabel* jitterText_ = nullptr;
    QCheckBox* pressure_ = nullptr;
    QWidget* sensitivityRow_ = nullptr;
    PixelSlider* sensitivity_ = nullptr;
    QLabel* sensitivityText_ = nullptr;
    RotationScrubLabel* min_ = nullptr;
    RotationScrubLabel* max_ = nullptr;
    QComboBox* algorithm_ = nullptr;
    QWidget* reset_ = nullptr;
    QWidget* sourceRow_ = nullptr;
    QLabel* source_ = nullptr;
    QCheckBox* live_ = nullptr;
    bool refreshing_ = false;
    ScopedConnection watch_;
};

// One tip: preview, name, chevron, star and lock or trash; a click chooses.
class TipRowView : public QWidget {
    Q_OBJECT
public:
    TipRowView(BrushPreset tip, bool selected, bool expanded, bool favorite, QWidget* parent = nullptr);
    const BrushPreset& tip() const { return tip_; }
    bool isSelected() const { return selected_; }
    QRectF chevronRect() const;
    QRectF starRect() const;
    std::optional<QRectF> trashRect() const;

    std::function<void()> onChoose;
    std::function<void()> onExpand;
    std::function<void()> onStar;
    std::function<void()> onDelete;
    std::function<void(QPoint globalPointer)> onMenu;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    BrushPreset tip_;
    bool selected_;
    bool expanded_;
    bool favorite_;
};

// One temporary slot: its number, the tip's preview and name or "Empty".
class TipSlotRowView : public QWidget {
    Q_OBJECT
public:
    TipSlotRowView(int slot, std::optional<BrushPreset> preset, bool active, QWidget* parent = nullptr);
    int slot() const { return slot_; }
    const std::optional<BrushPreset>& preset() const { return preset_; }
    bool isActive() const { return active_; }

    std::function<void()> onChoose;
    std::function<void(QPoint globalPointer)> onMenu;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int slot_;
    std::optional<BrushPreset> preset_;
    bool active_;
};

// The brush tip browser: search, "Browse" (every tip, then the ten
// temporary slots) and "Library" (favourites, recent, custom saved), a tip's
// settings page, and new tips from the clipboard or the selection.
class TipBrowserView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        ToolManager* tools = nullptr;
        std::function<void(BrushShape)> setShape;
        std::function<void(const BrushPreset&)> onApplyPreset;
        DefaultsStore* defaults = nullptr;
        Scheduler* scheduler = nullptr;
        // The clipboard's picture as straight RGBA; none when it holds none.
        std::function<std::optional<RgbaImage>()> readClipboardImage;
        std::function<void(const std::filesystem::path&)> revealFolder;
    };
    static constexpr int popoverWidth = 420;
    static constexpr int popoverHeight = 660;
    // The popover's width: the design's, or wider when the footer's captions
    // need it in the fonts at hand.
    int fittingWidth() const;

    TipBrowserView(BrushManager& manager, Options options, QWidget* parent = nullptr);
    ~TipBrowserView() override;

    TipBrowser& browser() { return browser_; }
    PresetBrowserFrame* frame() const { return frame_; }
    std::vector<TipRowView*> rows() const;
    std::vector<TipSlotRowView*> slotRows() const;
    std::vector<QString> sectionTitles() const;
    QWidget* slotStrip() const { return slots_; }
    TipSettingsView* settingsPage() const { return settings_.data(); }
    TipSettingsView* inlineEditor() const;
    DropdownPresenter* menus() const { return menus_; }
    bool showsSettings() const;

    void rebuild();
    void openTipSettings(const Uuid& id);
    void closeSettings();
    void setExpanded(const Uuid& id);
    void showRowMenu(const BrushPreset& tip, QPoint globalPointer);
    void showSlotMenu(int slot, bool filled, QPoint globalPointer);
    void createFromClipboard();
    void createFromSelection();

private:
    void rebuildSlots();
    void showMenu(
        const std::vector<TipMenuEntry>& entries, std::function<void(TipMenuEntry::Action)> run, QPoint globalPointer);

    BrushManager& manager_;
    TipBrowser browser_;
    Options options_;
    QStackedLayout* pages_;
    PresetBrowserFrame* frame_;
    QWidget* slots_ = nullptr;
    QVBoxLayout* slotColumn_ = nullptr;
    QWidget* settingsPage_ = nullptr;
    QLabel* settingsTitle_ = nullptr;
    QPointer<TipSettingsView> settings_;
    // The editors under the expanded tip's rows (a tip may show in two
    // sections): the same widgets while that tip stays expanded, so a drag
    // in one outlives the changes it makes.
    std::vector<QPointer<TipSettingsView>> inline_;
    DropdownPresenter* menus_ = nullptr;
    bool showSettings_ = false;
    std::optional<Uuid> editingPresetId_;
    std::optional<Uuid> expandedPresetId_;
    std::vector<ScopedConnection> watches_;
};

} // namespace ferno
