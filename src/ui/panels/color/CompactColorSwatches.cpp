/*
 * Draws two overlapping colour squares, two small icon buttons and optional hex fields, and turns
 * clicks and typed digits into callback calls. No colour is stored here: painting and field text
 * read through the two bindings, and writes leave through a binding's setter or one of the Actions
 * callbacks. Which colour counts as edited is also asked anew, at each paint and by each field,
 * rather than remembered. A change signalled by a binding comes back through refreshTexts, which
 * rewrites the matching field and repaints the squares.
 */
#include "ui/panels/color/CompactColorSwatches.h"

#include "kit/ColorPickerModel.h"
#include "ui/kit/KitStyle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ferno {

namespace {

// Both rectangles are in the squares widget's own coordinates. The background ends at 14 + 24 =
// 38, exactly the widget's fixed size, and the two share the 16 x 16 area from 14 to 30, so moving
// or growing either one means checking that size too.
constexpr QRect foregroundRect(6, 6, 24, 24);
constexpr QRect backgroundRect(14, 14, 24, 24);

class SwatchSquares : public QWidget {
public:
    explicit SwatchSquares(CompactColorSwatches& owner, std::function<PixelColor()> fg, std::function<PixelColor()> bg)
        : QWidget(&owner)
        , owner_(owner)
        , fg_(std::move(fg))
        , bg_(std::move(bg))
    {
        // 36 x 36 with the background square reaching 2 points beyond.
        setFixedSize(38, 38);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool editingBackground = owner_.editsBackground();
        const QColor dim(128, 128, 128, 77);
        auto square = [&](const QRect& r, PixelColor c, bool edited) {
            // The half-point inset centres the 1-wide pen inside the rectangle's edge: the
            // foreground box runs from 6.5 to 29.5, so its stroke covers 6 to 30 and does not
            // spill out.
            const QRectF box = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
            painter.setBrush(QColor(c.r, c.g, c.b));
            painter.setPen(QPen(edited ? QColor(Qt::white) : dim, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            painter.drawRoundedRect(box, 3, 3);
        };
        // The background goes first so that the foreground covers the overlap, matching the order
        // in which squaresPressed tests the rectangles.
        square(backgroundRect, bg_(), editingBackground);
        square(foregroundRect, fg_(), !editingBackground);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) owner_.squaresPressed(event->position().toPoint(), false);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // Qt sends a plain press before the double click, so a double click on the foreground
        // square has already selected the foreground by the time this runs.
        if (event->button() == Qt::LeftButton) owner_.squaresPressed(event->position().toPoint(), true);
    }

private:
    CompactColorSwatches& owner_;
    std::function<PixelColor()> fg_, bg_;
};

class GlyphButton : public QWidget {
public:
    GlyphButton(std::string icon, const QString& tip, std::function<void()> action, QWidget* parent)
        : QWidget(parent)
        , icon_(std::move(icon))
        , action_(std::move(action))
    {
        setFixedSize(14, 14);
        setToolTip(tip);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintTintedIcon(painter, icon_, QRectF(2, 2, 10, 10), kitColor(this, kitTheme().primaryText));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // An Actions callback may be left empty; the button is then drawn as usual and a click
        // does nothing.
        if (event->button() == Qt::LeftButton && action_) action_();
    }

private:
    std::string icon_;
    std::function<void()> action_;
};

// A hex field: Escape ends editing without writing.
class HexField : public QLineEdit {
public:
    HexField(std::function<bool()> active, QWidget* parent) : QLineEdit(parent), active_(std::move(active))
    {
        setFrame(false);
        // Focus comes by mouse only, so tabbing through the panel skips the field.
        setFocusPolicy(Qt::ClickFocus);
        // Six digits at the active field's semibold weight.
        setFixedWidth(fieldWidthFor(pickerDigitsFont(9, QFont::DemiBold), QStringLiteral("888888"), 34));
        setTextMargins(1, 0, 1, 0);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            // Writing hangs on returnPressed alone, so giving up focus here stores nothing. The
            // event is not passed on to QLineEdit.
            clearFocus();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent* event) override
    {
        const bool on = active_();
        const QFont font = pickerDigitsFont(9, on ? QFont::DemiBold : QFont::Normal);
        // Setting a font or palette asks for another paint. Both are therefore compared first, so
        // that a field whose state has settled stops repainting itself.
        if (this->font() != font) setFont(font);
        QPalette pal = palette();
        const QColor text = on ? kitColor(this, kitTheme().primaryText) : kitDimmedText(this);
        if (pal.color(QPalette::Text) != text) {
            pal.setColor(QPalette::Text, text);
            // QLineEdit would otherwise fill its background over the tint painted below.
            pal.setColor(QPalette::Base, Qt::transparent);
            setPalette(pal);
        }
        {
            // This painter lives in its own block so that it has ended before
            // QLineEdit::paintEvent opens a second one on the same widget.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 2, 2);
            painter.fillPath(shape, kitColor(this, kitTheme().primaryText, 0.04));
        }
        QLineEdit::paintEvent(event);
    }

private:
    std::function<bool()> active_;
};

} // namespace

CompactColorSwatches::CompactColorSwatches(
    PickerColorBinding foreground, PickerColorBinding background, Actions actions, bool showHex, QWidget* parent)
    : QWidget(parent)
    , fg_(std::move(foreground))
    , bg_(std::move(background))
    , actions_(std::move(actions))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // The getters are taken from the members because the constructor's parameters have already
    // been moved from.
    squares_ = new SwatchSquares(*this, fg_.get, bg_.get);
    column->addWidget(squares_, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    buttons->setContentsMargins(4, 2, 0, 0);
    swap_ = new GlyphButton("arrow.triangle.2.circlepath", actions_.swapTip, actions_.onSwap, this);
    reset_ = new GlyphButton("circle.lefthalf.filled", actions_.resetTip, actions_.onReset, this);
    buttons->addWidget(swap_);
    buttons->addWidget(reset_);
    buttons->addStretch();
    column->addLayout(buttons);
    if (showHex) {
        auto* fields = new QVBoxLayout;
        fields->setSpacing(2);
        fields->setContentsMargins(4, 0, 0, 0);
        auto make = [this, fields](bool background) {
            auto* field = new HexField([this, background] { return editsBackground() == background; }, this);
            // The reference names a member, not a local, so the returnPressed handler can still
            // use it after make has returned.
            PickerColorBinding& binding = background ? bg_ : fg_;
            // textEdited fires for the user's typing but not for setText, so writing the filtered
            // text back does not run this handler again.
            connect(field, &QLineEdit::textEdited, this, [field](const QString& text) {
                const QString filtered = QString::fromStdString(swatchHexFilter(text.toStdString()));
                if (filtered != text) field->setText(filtered);
            });
            connect(field, &QLineEdit::returnPressed, this, [this, field, &binding] {
                // The current colour goes to swatchHexCommit along with the text, and whatever
                // comes back is written without a further check here.
                const PixelColor current = binding.get();
                binding.set(swatchHexCommit(field->text().toStdString(), current));
                field->clearFocus();
            });
            fields->addWidget(field);
            return field;
        };
        fgField_ = make(false);
        bgField_ = make(true);
        column->addLayout(fields);
    }
    // Each signal refreshes its own field alone, so a foreground change does not overwrite digits
    // being typed for the background. A binding without a signal gets no watch.
    if (fg_.changed)
        fgWatch_ = ScopedConnection(*fg_.changed, fg_.changed->connect([this] { refreshTexts(true, false); }));
    if (bg_.changed)
        bgWatch_ = ScopedConnection(*bg_.changed, bg_.changed->connect([this] { refreshTexts(false, true); }));
    refreshTexts(true, true);
}

bool CompactColorSwatches::editsBackground() const
{
    return actions_.isEditingBackground && actions_.isEditingBackground();
}

QRect CompactColorSwatches::foregroundSquare() const
{
    return foregroundRect;
}

QRect CompactColorSwatches::backgroundSquare() const
{
    return backgroundRect;
}

void CompactColorSwatches::squaresPressed(QPoint at, bool doubleClick)
{
    // The foreground lies on top where the two overlap.
    if (foregroundRect.contains(at)) {
        // A double click counts on the foreground square alone; on the rest of the background
        // square it matches neither branch. The point (20, 20) lies in both rectangles and is
        // taken as foreground, while (34, 34) is background.
        if (doubleClick) {
            if (actions_.onDoubleClick) actions_.onDoubleClick();
            return;
        }
        // Both callbacks are required: without the getter, editsBackground would go on answering
        // false whatever the setter had stored.
        if (actions_.setEditingBackground && actions_.isEditingBackground) actions_.setEditingBackground(false);
    } else if (backgroundRect.contains(at) && !doubleClick) {
        if (actions_.setEditingBackground && actions_.isEditingBackground) actions_.setEditingBackground(true);
    }
    squares_->update();
}

void CompactColorSwatches::refreshTexts(bool foreground, bool background)
{
    // The fields are null when the hex row was not asked for. setText replaces half-typed digits
    // too, but does not write to the binding.
    if (foreground && fgField_) fgField_->setText(QString::fromStdString(hexDigits(fg_.get())));
    if (background && bgField_) bgField_->setText(QString::fromStdString(hexDigits(bg_.get())));
    if (squares_) squares_->update();
}

} // namespace ferno
