/*
 * Paints a small button that pictures the current brush tip and, once it has services, opens a
 * popup for choosing another. The constructors decide where the tip comes from: a shape setting
 * with an optional tool manager, or a fixed shape with a size setting and perhaps a library.
 * setUp() connects a repaint to whichever sources are present, and preview() reads the same
 * sources again at paint time, so no copy of the tip is kept. setTipBrowser() must succeed before
 * clicks do anything; from then on a click toggles the popup.
 */
#include "ui/toolbar/BrushSizeDropdown.h"

#include "tools/BrushSizePreviewImage.h"
#include "tools/ToolManager.h"
#include "ui/kit/AnchoredPopupHost.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ThemeService.h"
#include "ui/panels/browsers/TipBrowserView.h"
#include "ui/toolbar/SettingsRowParts.h"

#include <QPainter>
#include <QPainterPath>

namespace ferno {

namespace {

// Equals the side of the box the picture is drawn in: the 18-point segment less a 1-point inset on
// both sides.
constexpr int previewDimension = 16;

} // namespace

BrushSizeDropdown::BrushSizeDropdown(ToolSetting<BrushShape>& shape, ToolManager* toolManager, QWidget* parent)
    : QAbstractButton(parent)
    , shape_(&shape)
    , tools_(toolManager)
{
    setUp();
}

BrushSizeDropdown::BrushSizeDropdown(BrushShape fixedShape, ToolSetting<int>& size, QWidget* parent)
    : QAbstractButton(parent)
    , fixedShape_(fixedShape)
    , size_(&size)
{
    setUp();
}

BrushSizeDropdown::BrushSizeDropdown(
    BrushShape fixedShape, ToolSetting<int>& size, BrushManager& library, QWidget* parent)
    : QAbstractButton(parent)
    , fixedShape_(fixedShape)
    , size_(&size)
    , library_(&library)
{
    setUp();
}

void BrushSizeDropdown::setUp()
{
    setObjectName(QStringLiteral("brushSizeDropdown"));
    setFixedSize(sizeHint());
    // Clicking the button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    // Enabled once it has the tip browser's services.
    setEnabled(false);
    auto repaint = [this] { update(); };
    // The connections only request a repaint. Sources that a constructor left null are skipped,
    // here and in preview().
    if (shape_) watches_.emplace_back(shape_->changed, shape_->changed.connect(repaint));
    if (size_) watches_.emplace_back(size_->changed, size_->changed.connect(repaint));
    if (tools_)
        for (Signal<>* changed : {&tools_->brushCustomPixels.changed, &tools_->brushCustomColorPixels.changed,
                 &tools_->brushCustomWidth.changed, &tools_->brushCustomHeight.changed})
            watches_.emplace_back(*changed, changed->connect(repaint));
}

BrushSizePreview BrushSizeDropdown::preview() const
{
    BrushSizePreview tip;
    tip.shape = shape_ ? shape_->get() : fixedShape_;
    // Without a size setting the preview keeps its own default size.
    if (size_) tip.size = size_->get();
    if (tools_) {
        // The custom pixels are borrowed by pointer, not copied, so a preview should be used
        // before those settings change again.
        tip.customPixels = tools_->brushCustomPixels() ? &*tools_->brushCustomPixels() : nullptr;
        tip.customColorPixels = tools_->brushCustomColorPixels() ? &*tools_->brushCustomColorPixels() : nullptr;
        tip.customWidth = tools_->brushCustomWidth();
        tip.customHeight = tools_->brushCustomHeight();
    }
    tip.previewDimension = previewDimension;
    return tip;
}

void BrushSizeDropdown::setTipBrowser(TipBrowserServices services)
{
    // Without a scheduler or a library to list, the button stays disabled and nothing is stored.
    if (!services.scheduler || !library()) return;
    services_ = std::move(services);
    if (!popups_) popups_ = new AnchoredPopupHost(*services_.scheduler, this);
    setEnabled(true);
    connect(this, &QAbstractButton::clicked, this, [this] { openTipBrowser(); });
}

void BrushSizeDropdown::openTipBrowser()
{
    if (!popups_) return;
    // A click while the browser is open closes it, so the same button works as a toggle.
    if (popups_->isPopupOpen(tipBrowserPopupID)) {
        popups_->closePopup(tipBrowserPopupID);
        return;
    }
    TipBrowserView::Options options;
    options.tools = tools_;
    // A fixed shape stays as it is.
    ToolSetting<BrushShape>* shape = shape_;
    if (shape) options.setShape = [shape](BrushShape s) { shape->set(s); };
    ToolManager* tools = tools_;
    // The handler holds the tool manager's pointer, not the button. Where there is no tool
    // manager, choosing a preset has no effect here.
    options.onApplyPreset = [tools](const BrushPreset& preset) {
        if (tools) tools->applyBrushPreset(preset);
    };
    options.defaults = services_.defaults;
    options.scheduler = services_.scheduler;
    options.readClipboardImage = services_.readClipboardImage;
    options.revealFolder = services_.revealFolder;
    BrushManager* library = this->library();
    if (!library) return;
    auto* browser = new TipBrowserView(*library, std::move(options));
    popups_->showPopup(tipBrowserPopupID, this, browser, {}, browser->fittingWidth(), TipBrowserView::popoverHeight);
    // Its search field takes typing.
    popups_->takeKeyboard(tipBrowserPopupID);
}

// The tool manager's library takes precedence; the result is null for a button built with neither,
// which then can't get a browser.
BrushManager* BrushSizeDropdown::library() const
{
    return tools_ ? &tools_->brushManager : library_;
}

BrushSizeDropdown::~BrushSizeDropdown()
{
    // Drops the connections while the widget is still whole, so no signal can call update() on a
    // partly destroyed one.
    watches_.clear();
}

void BrushSizeDropdown::paintEvent(QPaintEvent*)
{
    const AppTheme theme = ThemeService::instance().theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF chevron(0, 0, 14, 18);
    const QRectF preview(14, 0, 18, 18);
    paintChevronSegment(painter, *this, chevron);

    // The tip as its picture draws it (black stamps, a soft tip's coverage
    // as alpha, a colour tip in its colours) on a checkerboard of 4-point
    // squares, scaled without smoothing.
    QPainterPath clip = sideRoundedRect(preview, 2, false);
    painter.save();
    painter.setClipPath(clip);
    painter.fillRect(preview, kitColor(this, theme.controlFill));
    // Squares start at 0, 4, 8, 12 and 16, and the last ones reach 20, so the clip trims them at
    // 18. Those with an even column plus row are tinted: x 4, y 0 gives 1 and stays plain, x 4, y
    // 4 gives 2 and is filled.
    for (int y = 0; y < 18; y += 4)
        for (int x = 0; x < 18; x += 4)
            if (((x + y) / 4) % 2 == 0) painter.fillRect(QRectF(preview.left() + x, y, 4, 4), QColor(0, 0, 0, 28));
    const BrushSizePreview tip = this->preview();
    const RgbaImage image = tip.image();
    // The width serves as both the row count and the row length, so the loops rely on a square
    // image.
    const int side = image.width;
    if (side > 0) {
        const QRectF box = preview.adjusted(1, 1, -1, -1);
        // The box is 16 points wide, so a 16-pixel image gets 1 point for a pixel and a 32-pixel
        // image gets half a point.
        const double cell = std::min(box.width(), box.height()) / side;
        // Smoothed edges would leave faint seams between neighbouring cells.
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const std::uint8_t* p = &image.pixels[(std::size_t(y) * std::size_t(side) + std::size_t(x)) * 4];
                if (p[3] != 0)
                    painter.fillRect(QRectF(box.left() + x * cell, box.top() + y * cell, cell, cell),
                        QColor(p[0], p[1], p[2], p[3]));
            }
    }
    // Removes the clip, which covered only the picture, so that the outline can go round the
    // chevron too.
    painter.restore();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kitColor(this, theme.separator), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
}

} // namespace ferno
