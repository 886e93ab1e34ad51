/*
 * Shows a colour in a small box and, on a left click, opens a window-modal dialog with a full
 * picker for it. The box and the picker share one binding, whose setter is wrapped so that a write
 * also repaints the box. openPicker records the dialog and its picker, and a non-null dialog_
 * means that one is open. Closing runs through the dialog's finished signal into pickerClosed,
 * which keeps the colour mode, takes the picker down and then calls onClosed.
 */
#include "ui/panels/color/InlineColorSwatch.h"

#include "kit/Checkerboard.h"
#include "libraries/PaletteManager.h"
#include "settings/AppSettings.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/SharedCheckerboardView.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferno {

namespace {

constexpr double corner = 4;

// "Apply": caption text on the accent, with a faint inner border.
class ApplyButton : public QPushButton {
public:
    explicit ApplyButton(QWidget* parent) : QPushButton(QStringLiteral("Apply"), parent)
    {
        setObjectName(QStringLiteral("inlineSwatchApply"));
        setFont(kitSystemFont(11, QFont::DemiBold));
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        // Return in the picker's fields commits the field, not the window.
        setAutoDefault(false);
        setDefault(false);
        const QFontMetrics metrics(font());
        setFixedSize(metrics.horizontalAdvance(text()) + 24, metrics.height() + 10);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme theme = kitTheme();
        const QRectF box(rect());
        QPainterPath shape;
        shape.addRoundedRect(box, 5, 5);
        painter.fillPath(shape, kitColor(this, theme.accent));
        QLinearGradient edge(box.topLeft(), box.bottomLeft());
        edge.setColorAt(0, kitColor(this, theme.primaryText, 0.15));
        edge.setColorAt(1, kitColor(this, theme.primaryText, 0.18));
        painter.setPen(QPen(QBrush(edge), 1));
        // The border sits half a point inside the fill, so its radius is 5 - 0.5 = 4.5 to follow
        // the same curve.
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4.5, 4.5);
        painter.setPen(kitColor(this, theme.onAccent));
        painter.drawText(box, Qt::AlignCenter, text());
    }
};

} // namespace

InlineColorSwatch::InlineColorSwatch(Scheduler& scheduler, PickerColorBinding color, Options options, QWidget* parent)
    : QWidget(parent)
    , scheduler_(scheduler)
    , color_(std::move(color))
    , options_(std::move(options))
    , fallback_(std::make_unique<PaletteManager>())
{
    setObjectName(QStringLiteral("inlineColorSwatch"));
    setFixedSize(options_.size);
    setCursor(Qt::PointingHandCursor);
    if (options_.documentColorMode) colorMode_ = *options_.documentColorMode;
    if (color_.changed) colorWatch_ = ScopedConnection(*color_.changed, color_.changed->connect([this] { update(); }));
    // Writes through the picker show here at once, with or without a signal.
    color_.set = [this, set = std::move(color_.set)](PixelColor c) {
        set(c);
        update();
    };
}

InlineColorSwatch::~InlineColorSwatch()
{
    // Dropped first, so a last write from the picker as it ends a drag does not come back through
    // the signal.
    colorWatch_.reset();
    // The picker ends its drags while the colour it writes is still here.
    delete picker_.data();
    if (QDialog* dialog = dialog_.data()) {
        // The dialog is parented to the window, not to this swatch, so it has to be deleted here.
        // Disconnecting first keeps finished from reaching pickerClosed, and with it onClosed,
        // during destruction.
        dialog->disconnect(this);
        delete dialog;
    }
}

PaletteManager& InlineColorSwatch::paletteManager() const
{
    // The picker holds on to this manager while open. The destructor deletes the picker in its
    // body, before the fallback goes with the other members.
    return options_.paletteManager ? *options_.paletteManager : *fallback_;
}

void InlineColorSwatch::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (options_.documentColorMode) colorMode_ = *options_.documentColorMode;
}

void InlineColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, corner, corner);
    // The clip keeps the checkerboard inside the rounded corners. It is lifted again before the
    // border is drawn.
    painter.setClipPath(shape);
    const CheckerboardColors board = checkerboardColors(AppSettings::shared(), kitTheme());
    paintCheckerboard(painter, box, 4, kitColor(this, board.light), kitColor(this, board.dark));
    const PixelColor c = color_.get();
    painter.fillPath(shape, QColor(c.r, c.g, c.b, c.a));
    painter.setClipping(false);
    painter.setPen(QPen(kitColor(this, kitTheme().border), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), corner, corner);
}

void InlineColorSwatch::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    if (dialog_) closePicker();
    else openPicker();
}

void InlineColorSwatch::openPicker()
{
    if (dialog_) return;
    // A document colour mode, when given, wins at each opening; the mode kept by pickerClosed
    // matters only without one.
    if (options_.documentColorMode) colorMode_ = *options_.documentColorMode;
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("inlineSwatchPicker"));
    dialog->setWindowTitle(QStringLiteral("Color"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAutoFillBackground(true);
    QPalette pal = dialog->palette();
    pal.setColor(QPalette::Window, kitColor(dialog, kitTheme().elevatedSurface));
    dialog->setPalette(pal);
    auto* stack = new QVBoxLayout(dialog);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(8);
    // The dialog takes its size from the layout, so it follows the picker if that grows or
    // shrinks.
    stack->setSizeConstraint(QLayout::SetFixedSize);

    CompactColorPickerOptions pickerOptions;
    pickerOptions.colorMode = colorMode_;
    pickerOptions.showValueFields = true;
    pickerOptions.showsSnapToPaletteToggle = true;
    auto* picker = new CompactColorPicker(scheduler_, color_, paletteManager(), std::move(pickerOptions), dialog);
    stack->addWidget(picker, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* apply = new ApplyButton(dialog);
    row->addWidget(apply);
    stack->addLayout(row);
    // Apply writes no colour itself. It closes the dialog, and pickerClosed does not look at
    // whether the result was accepted or rejected.
    connect(apply, &QPushButton::clicked, this, [this] { closePicker(); });
    connect(dialog, &QDialog::finished, this, [this] { pickerClosed(); });
    // These are set before open, which returns at once; pickerClosed does nothing while dialog_ is
    // null.
    dialog_ = dialog;
    picker_ = picker;
    apply_ = apply;
    dialog->open();
}

void InlineColorSwatch::closePicker()
{
    // done emits finished, so the cleanup happens in pickerClosed and not here.
    if (dialog_) dialog_->done(QDialog::Accepted);
}

void InlineColorSwatch::pickerClosed()
{
    QDialog* dialog = dialog_.data();
    // A second call finds no dialog and stops, so onClosed runs at most once for each opening.
    if (!dialog) return;
    // A drag still under way ends with its picker, now, not whenever the
    // window is deleted.
    if (picker_) colorMode_ = picker_->model().colorMode();
    delete picker_.data();
    // Cleared before onClosed runs, so the callback may open the picker again.
    dialog_ = nullptr;
    apply_ = nullptr;
    // This runs inside the dialog's own finished signal, so deleting the dialog directly would
    // destroy an object still in use.
    dialog->deleteLater();
    update();
    if (options_.onClosed) options_.onClosed();
}

} // namespace ferno
