/*
 * Paints a colour swatch and runs the popover that edits its colour. A click, Done, a press
 * outside and Escape all go through setPickerShown(), which sets the shared flag showPicker_, adds
 * or removes an application-wide event filter and updates the popover. The popover reads that flag
 * through a binding and can clear it itself when it closes. The picker writes through a wrapped
 * setter, so the swatch repaints with each change.
 */
#include "ui/settings/SettingsColorButton.h"

#include "ui/kit/KitStyle.h"
#include "ui/kit/PersistentPopover.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferno {

namespace {

// "Done": 11-point medium text in onAccent on an accent rounded rectangle.
class PopoverDoneButton : public QPushButton {
public:
    explicit PopoverDoneButton(QWidget* parent) : QPushButton(QStringLiteral("Done"), parent)
    {
        setObjectName(QStringLiteral("settingsColorDone"));
        setFont(kitSystemFont(11, QFont::Medium));
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        // In a dialog, an auto-default button could be pressed by Return typed in one of the
        // picker's fields.
        setAutoDefault(false);
        setDefault(false);
        // Measured after setFont(), so the size fits the font in use: 12 pixels on each side of
        // the text and 4 above and below. A text of 28 by 14 gives a button of 52 by 22.
        const QFontMetrics metrics(font());
        setFixedSize(metrics.horizontalAdvance(text()) + 24, metrics.height() + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme theme = kitTheme();
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(shape, kitColor(this, theme.accent));
        painter.setPen(kitColor(this, theme.onAccent));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

SettingsColorButton::SettingsColorButton(Scheduler& scheduler, PickerColorBinding color,
    std::function<PaletteManager&()> palettes, QWidget* parent)
    : QWidget(parent), scheduler_(scheduler), color_(std::move(color)), palettes_(std::move(palettes))
{
    setObjectName(QStringLiteral("settingsColorButton"));
    setFixedSize(24, 18);
    setCursor(Qt::PointingHandCursor);
    // The signal is optional. Without it the swatch repaints only for colours written through the
    // setter wrapped below, not for changes made elsewhere.
    if (color_.changed) colorWatch_ = ScopedConnection(*color_.changed, color_.changed->connect([this] { update(); }));
    // What the picker writes shows on the swatch at once.
    color_.set = [this, set = std::move(color_.set)](PixelColor c) {
        set(c);
        update();
    };
    // When the popover closes by its own doing it calls the second function and not
    // setPickerShown(), so the event filter has to be removed here too.
    popover_ = new PersistentPopover(this, scheduler_,
        PresentedBinding {[this] { return showPicker_; }, [this](bool shown) {
                              showPicker_ = shown;
                              if (!shown) qApp->removeEventFilter(this);
                          }},
        PopoverEdge::bottom, PopoverAttachmentStrategy::window, [this] { return buildContent(); });
}

SettingsColorButton::~SettingsColorButton()
{
    // Removing a filter that is not installed does nothing, so the flag need not be checked.
    qApp->removeEventFilter(this);
    colorWatch_.reset();
}

void SettingsColorButton::setPickerShown(bool shown)
{
    // Lets several ways of closing overlap: a second request to close finds the flag already
    // cleared and stops.
    if (shown == showPicker_) return;
    showPicker_ = shown;
    // A click outside the popover or Escape closes it, as a popover does.
    if (shown) qApp->installEventFilter(this);
    else qApp->removeEventFilter(this);
    // The popover learns its state from showPicker_, so the flag must be set before this call.
    popover_->update();
}

QWidget* SettingsColorButton::buildContent()
{
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(8);
    CompactColorPickerOptions options;
    options.colorMode = ColorMode::rgba;
    options.showValueFields = true;
    options.showsSnapToPaletteToggle = false;
    // Snapping stays off: the getter answers false and the setter drops what it is given.
    options.snapToPalette = [] { return false; };
    options.setSnapToPalette = [](bool) {};
    // The palette library is asked for only here, when content is built. picker_ is a guarded
    // pointer and turns null once the popover deletes this content.
    auto* picker = new CompactColorPicker(scheduler_, color_, palettes_(), std::move(options), content);
    picker_ = picker;
    stack->addWidget(picker, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* done = new PopoverDoneButton(content);
    connect(done, &QPushButton::clicked, this, [this] { setPickerShown(false); });
    row->addWidget(done);
    stack->addLayout(row);
    return content;
}

void SettingsColorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side puts the 1-pixel border on pixel centres: 24 by 18 becomes a
    // box of 23 by 17 starting at 0.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 3, 3);
    const PixelColor c = color_.get();
    painter.fillPath(shape, QColor(c.r, c.g, c.b, c.a));
    painter.setPen(QPen(kitColor(this, kitTheme().border), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

void SettingsColorButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // The event filter sees this press first and leaves it alone. If it closed the popover there,
    // this toggle would open it again at once.
    setPickerShown(!showPicker_);
    event->accept();
}

bool SettingsColorButton::eventFilter(QObject* watched, QEvent* event)
{
    // An application filter also receives events for objects that are not widgets, such as
    // windows; sorting them out here is what makes the casts below valid.
    if (!showPicker_ || !watched->isWidgetType()) return QWidget::eventFilter(watched, event);
    QWidget* pane = popover_->pane();
    // Without a pane nothing counts as inside.
    auto inPane = [pane](QWidget* w) { return pane && w && (w == pane || pane->isAncestorOf(w)); };
    if (event->type() == QEvent::MouseButtonPress) {
        // An outside press closes the popover but is not consumed, so the control under the
        // pointer still gets it.
        auto* widget = static_cast<QWidget*>(watched);
        // The press on the swatch itself toggles it; one in the pane (or a
        // menu the picker opened) is the picker's.
        if (widget != this && !inPane(widget) && !(widget->windowFlags() & Qt::Popup)) setPickerShown(false);
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Escape is taken only when it goes to a widget in the pane. Returning true ends it there,
        // so the window does not act on the same key.
        if (key->key() == Qt::Key_Escape && inPane(static_cast<QWidget*>(watched))) {
            setPickerShown(false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ferno
