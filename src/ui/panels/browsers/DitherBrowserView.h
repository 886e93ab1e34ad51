#pragma once

#ifndef Q_MOC_RUN
#include "base/Signal.h"
#include "libraries/browse/DitherBrowser.h"
#include "model/PixelColor.h"
#endif

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace ferno {

class DefaultsStore;
class NamePrompt;
class PresetBrowserFrame;

// The 17 dither levels, fullest on the left; a click picks levels by the
// modifier rules of the browser.
class DitherLevelStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int cellSide = 16;
    DitherLevelStrip(std::set<int> chosen, std::function<void(int, LevelClickModifiers)> onClick, QWidget* parent = nullptr);
    QRect cellRect(int level) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::set<int> chosen_;
    std::function<void(int, LevelClickModifiers)> onClick_;
};

// A preset row (name, count, star, lock or trash, its level strip) or a
// pattern row (name, size, check mark, preview): one painted card.
class DitherRowView : public QWidget {
    Q_OBJECT
public:
    DitherRowView(DitherPreset preset, bool active, bool favorite, QWidget* parent = nullptr);
    DitherRowView(CustomDitherPattern pattern, bool active, QWidget* parent = nullptr);

    bool isPresetRow() const { return preset_.has_value(); }
    const std::optional<DitherPreset>& preset() const { return preset_; }
    const std::optional<CustomDitherPattern>& pattern() const { return pattern_; }
    bool isActive() const { return active_; }
    QRectF starRect() const;
    // The trash of an unlocked preset (none for a locked one or a pattern).
    std::optional<QRectF> trashRect() const;

    std::function<void()> onClick;
    std::function<void()> onStar;
    std::function<void()> onDelete;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<DitherPreset> preset_;
    std::optional<CustomDitherPattern> pattern_;
    bool active_;
    bool favorite_ = false;
};

// Picks the gradient's dither levels: the level strip, recents, the custom
// patterns and the presets of the Browse tab, favourites and saved presets
// of the Library tab, and saving the current levels as a preset. As a
// docked panel it fills its place and has no "Done".
class DitherBrowserView : public QWidget {
    Q_OBJECT
public:
    struct Binding {
        std::function<std::set<int>()> get;
        std::function<void(const std::set<int>&)> set;
        // Told when the bound set changes elsewhere.
        Signal<>* changed = nullptr;
    };
    struct Options {
        bool isPanel = false;
        std::vector<PixelColor> gradientColors {{0, 0, 0, 255}, {255, 255, 255, 255}};
        DefaultsStore* defaults = nullptr;
        NamePrompt* prompt = nullptr;
        std::function<void(const std::filesystem::path&)> revealFolder;
        std::function<void()> onDone;
    };
    static constexpr int popoverWidth = 336;
    static constexpr int popoverHeight = 458;

    DitherBrowserView(DitherManager& manager, Binding selected, Options options, QWidget* parent = nullptr);
    ~DitherBrowserView() override;

    DitherBrowser& browser() { return browser_; }
    PresetBrowserFrame* frame() const { return frame_; }
    DitherLevelStrip* levelStrip() const { return strip_; }
    std::vector<DitherRowView*> rows() const;
    std::vector<QString> sectionTitles() const;
    QWidget* saveButton() const { return save_; }
    QWidget* doneButton() const { return done_; }

    void rebuild();
    void clickLevel(int level, LevelClickModifiers modifiers);
    void saveCurrent();

private:
    DitherManager& manager_;
    DitherBrowser browser_;
    Binding selected_;
    Options options_;
    PresetBrowserFrame* frame_;
    DitherLevelStrip* strip_ = nullptr;
    QWidget* save_ = nullptr;
    QWidget* done_ = nullptr;
    std::vector<ScopedConnection> watches_;
};

} // namespace ferno
