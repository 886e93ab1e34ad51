#pragma once

#include "base/Signal.h"
#include "model/BrushShape.h"
#include "tools/BrushSizePreviewImage.h"
#include "platform/image/RgbaImage.h"
#include "tools/ToolSetting.h"

#include <QAbstractButton>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace ferno {

class AnchoredPopupHost;
class BrushManager;
class DefaultsStore;
class Scheduler;
class ToolManager;

// The tip button of the pencil, brush, eraser and selection-pencil rows: a
// chevron segment and a picture of the tip (the shape setting, and the
// custom tip pixels of the brush settings). Given the browser's services it
// opens the brush tip browser; without them it only shows the tip and stays
// disabled.
class BrushSizeDropdown : public QAbstractButton {
    Q_OBJECT
public:
    BrushSizeDropdown(ToolSetting<BrushShape>& shape, ToolManager* toolManager, QWidget* parent = nullptr);
    // A tip of one fixed shape that follows a size setting, with no tool
    // manager: the selection pencil's square stamp. Given a brush library
    // (the eraser's circle) it opens that library's browser, whose choice
    // changes neither the shape nor a tool setting.
    BrushSizeDropdown(BrushShape fixedShape, ToolSetting<int>& size, QWidget* parent = nullptr);
    BrushSizeDropdown(BrushShape fixedShape, ToolSetting<int>& size, BrushManager& library, QWidget* parent = nullptr);
    ~BrushSizeDropdown() override;

    // What the button pictures, as handed to the preview.
    BrushSizePreview preview() const;

    // With these the button opens the brush tip browser under it.
    struct TipBrowserServices {
        Scheduler* scheduler = nullptr;
        DefaultsStore* defaults = nullptr;
        std::function<std::optional<RgbaImage>()> readClipboardImage;
        std::function<void(const std::filesystem::path&)> revealFolder;
    };
    void setTipBrowser(TipBrowserServices services);
    static constexpr const char* tipBrowserPopupID = "tip.browser";
    AnchoredPopupHost* popups() const { return popups_; }
    void openTipBrowser();

    QSize sizeHint() const override { return {32, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setUp();
    // The tips the browser lists: the tool manager's, else the one given.
    BrushManager* library() const;

    ToolSetting<BrushShape>* shape_ = nullptr;
    BrushShape fixedShape_ = BrushShape::square;
    ToolSetting<int>* size_ = nullptr;
    ToolManager* tools_ = nullptr;
    BrushManager* library_ = nullptr;
    TipBrowserServices services_;
    AnchoredPopupHost* popups_ = nullptr;
    std::vector<ScopedConnection> watches_;
};

} // namespace ferno
