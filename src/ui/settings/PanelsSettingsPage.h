#pragma once

#include "base/Signal.h"
#include "shell/SettingsPageModels.h"
#include "ui/settings/SettingsWindow.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace ferno {

class AppSettings;
class PixelSlider;
struct SettingsPageContext;

// An entry of the panels page's selector: the panel's name, "soon" for the
// panels without settings yet, on the accent while selected.
class PanelSelectorEntry : public SettingsTabButton {
    Q_OBJECT
public:
    PanelSelectorEntry(SettingsPanelKind kind, QWidget* parent = nullptr);
    SettingsPanelKind kind() const { return kind_; }
    QSize sizeHint() const override;

private:
    SettingsPanelKind kind_;
};

// Eight colour swatches at a size, in one row of eight or two of four, in a
// frame as large as the largest size needs.
class SwatchPreview : public QWidget {
    Q_OBJECT
public:
    explicit SwatchPreview(QWidget* parent = nullptr);
    std::int64_t swatchSize() const { return size_; }
    void setSwatchSize(std::int64_t size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int64_t size_ = 24;
};

// The Palette detail: the swatch size staged on a slider and written when
// the window saves or the detail leaves the screen; Revert drops it.
class PalettePanelSettings : public QWidget {
    Q_OBJECT
public:
    explicit PalettePanelSettings(SettingsPageContext& context, QWidget* parent = nullptr);
    ~PalettePanelSettings() override;

    std::int64_t stagedSize() const { return staged_; }
    void setStagedSize(std::int64_t size);
    QString sizeText() const;
    PixelSlider* slider() const { return slider_; }
    SwatchPreview* preview() const { return preview_; }
    // Writes the staged size when it differs from the stored one.
    void commit();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void showStaged();
    void reportStaged();

    AppSettings& settings_;
    std::function<void(bool)> stagedEdit_;
    std::int64_t staged_;
    PixelSlider* slider_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    SwatchPreview* preview_ = nullptr;
    ScopedConnection commitWatch_;
    ScopedConnection revertWatch_;
};

// The page of the Panels tab: the selector and the chosen panel's detail.
class PanelsSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit PanelsSettingsPage(SettingsPageContext& context, QWidget* parent = nullptr);
    SettingsPanelKind selected() const { return selected_; }
    void select(SettingsPanelKind kind);
    PanelSelectorEntry* entry(SettingsPanelKind kind) const;
    QWidget* detail() const { return detail_.data(); }

private:
    SettingsPageContext& context_;
    SettingsPanelKind selected_ = SettingsPanelKind::palette;
    std::vector<PanelSelectorEntry*> entries_;
    QVBoxLayout* detailHolder_ = nullptr;
    QPointer<QWidget> detail_;
};

} // namespace ferno
