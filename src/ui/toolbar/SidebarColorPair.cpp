/*
 * Shows the tool manager's foreground and background colours as two overlapping squares and two
 * hexadecimal fields, and lets the user change them. The tool manager holds the colours and no
 * copy is kept here: the squares read them at each paint and the fields are rewritten from them.
 * An edit goes out through Return in a field, which chooses the colour on the tool manager, and
 * comes back through its change signals, which rewrite that field and repaint the squares. Swap,
 * reset and the double-click leave through the Actions callbacks.
 */
#include "ui/toolbar/SidebarColorPair.h"

#include "kit/ColorPickerModel.h"
#include "tools/ToolColorSteps.h"
#include "tools/ToolManager.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ThemeService.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace ferno {

namespace {

// Alpha is left out. Each channel gives two digits, the high four bits first: 202 has 202 >> 4 =
// 12 and 202 & 15 = 10, so it is written "CA".
QString hexText(const PixelColor& c)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::array<char, 6> text {};
    const std::uint8_t channels[] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) {
        text[std::size_t(2 * i)] = digits[channels[i] >> 4];
        text[std::size_t(2 * i + 1)] = digits[channels[i] & 15];
    }
    // The array has no terminating zero, so the length must be passed along.
    return QString::fromLatin1(text.data(), int(text.size()));
}

// The two squares, the background one 8 points down and right of the
// foreground one, which takes the double-click.
class SwatchSquares : public QWidget {
public:
    SwatchSquares(ToolManager& tools, std::function<void()> onDoubleClick, QWidget* parent)
        : QWidget(parent)
        , tools_(tools)
        , onDoubleClick_(std::move(onDoubleClick))
    {
        setFixedSize(36, 36);
        setObjectName(QStringLiteral("sidebarSwatches"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto square = [&](const QRectF& box, const PixelColor& c, const QColor& stroke) {
            QPainterPath path;
            path.addRoundedRect(box, 3, 3);
            // The fill takes only r, g and b, so a colour with a low alpha still shows as opaque.
            p.fillPath(path, QColor(c.r, c.g, c.b));
            p.setPen(QPen(stroke, 1));
            p.drawPath(path);
        };
        QColor grey(128, 128, 128);
        grey.setAlphaF(0.3);
        // The back square is painted first so that the front one covers the part where they
        // overlap.
        square(backRect(), tools_.backgroundColor(), grey);
        square(frontRect(), tools_.foregroundColor(), Qt::white);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // A double-click where the squares overlap counts as the front one's; on the rest of the
        // back square it does nothing.
        if (frontRect().contains(event->position()) && onDoubleClick_) onDoubleClick_();
    }

private:
    // The 36-point block centres the 32-point pair: 2 points in, so the back
    // square reaches to the block's edge.
    QRectF frontRect() const { return QRectF(2.5, 2.5, 23, 23); }
    // The outline is 1 point wide and centred on the box's edge, so a 23-point box paints 24
    // points, here from 10 to 34. The half-point coordinates put that line on whole pixels at
    // scale 1.
    QRectF backRect() const { return QRectF(10.5, 10.5, 23, 23); }

    // Kept by reference, so the tool manager has to outlive the squares.
    ToolManager& tools_;
    std::function<void()> onDoubleClick_;
};

// A borderless 10-point icon button.
class SmallIconButton : public QAbstractButton {
public:
    SmallIconButton(std::string icon, const QString& tip, QWidget* parent)
        : QAbstractButton(parent)
        , icon_(std::move(icon))
    {
        setFixedSize(14, 14);
        setToolTip(tip);
        // A click leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme theme = ThemeService::instance().theme();
        // The colour is looked up at each paint, and the dimmer one is what shows that the button
        // is pressed. The 10-point icon sits centred in the 14-point button: (14 - 10) / 2 = 2.
        paintTintedIcon(p, icon_, QRectF(2, 2, 10, 10), kitColor(this, isDown() ? theme.secondaryText : theme.primaryText));
    }

private:
    std::string icon_;
};

// Escape leaves the field as typed, without setting the colour.
class HexField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // Six digits always show whole: in a wide face the text gets smaller
    // until it fits the room the strip leaves.
    void resizeEvent(QResizeEvent* event) override
    {
        QLineEdit::resizeEvent(event);
        QFont f = font();
        const QMargins m = textMargins();
        // Takes off 2 a side for the line edit's own inset and 1 for the cursor. A 38-point field
        // with text margins of 2 a side leaves 38 - 2 - 2 - 4 - 1 = 29.
        const int room = width() - m.left() - m.right() - 4 - 1;
        // Starts from 9 at each resize, so the text grows back when the field gets wider. When not
        // even 6 fits, the loop ends with 6 set.
        for (double size = 9; size >= 6; size -= 0.5) {
            f.setPointSizeF(size);
            if (kitWidestRunWidth(QFontMetrics(f), u"0123456789ABCDEF", 6) <= room) break;
        }
        // A new font can change the size hint and bring on another resize; setting it only when it
        // differs lets that come to rest.
        if (f != font()) setFont(f);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            // Returning without the base call leaves the event accepted, so Escape does not go on
            // to the parent widgets.
            clearFocus();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

} // namespace

QString SidebarColorPair::filteredHex(const QString& typed)
{
    return QString::fromStdString(swatchHexFilter(typed.toStdString()));
}

SidebarColorPair::SidebarColorPair(ToolManager& tools, Actions actions, QWidget* parent)
    : QWidget(parent)
    , tools_(tools)
    , actions_(std::move(actions))
{
    setObjectName(QStringLiteral("sidebarColorPair"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    squares_ = new SwatchSquares(tools_, [this] { if (actions_.onDoubleClick) actions_.onDoubleClick(); }, this);
    column->addWidget(squares_, 0, Qt::AlignHCenter);

    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(4, 2, 0, 0);
    row->setSpacing(2);
    swap_ = new SmallIconButton("arrow.triangle.2.circlepath", QStringLiteral("Swap Colors (X)"), buttons);
    swap_->setObjectName(QStringLiteral("swapColors"));
    reset_ = new SmallIconButton("circle.lefthalf.filled", QStringLiteral("Reset Colors (D)"), buttons);
    reset_->setObjectName(QStringLiteral("resetColors"));
    row->addWidget(swap_);
    row->addWidget(reset_);
    column->addWidget(buttons, 0, Qt::AlignHCenter);
    // An action that was not given is an empty function, and calling one would throw, hence the
    // test.
    connect(swap_, &QAbstractButton::clicked, this, [this] { if (actions_.onSwap) actions_.onSwap(); });
    connect(reset_, &QAbstractButton::clicked, this, [this] { if (actions_.onReset) actions_.onReset(); });

    const auto makeField = [this](bool background) {
        auto* field = new HexField(this);
        field->setObjectName(background ? QStringLiteral("backgroundHex") : QStringLiteral("foregroundHex"));
        field->setFrame(false);
        // Typed into only when clicked: the window's first focus and Tab
        // stay with the canvas, whose tool keys are letters and digits.
        field->setFocusPolicy(Qt::ClickFocus);
        field->setAlignment(Qt::AlignCenter);
        field->setFont(kitFont(ThemeFont {9, ThemeFontWeight::regular, ThemeFontDesign::monospaced}));
        field->setTextMargins(2, 1, 2, 1);
        // Six digits always show whole, whatever the face's widest digit
        // (the "monospace" family may fall back to a proportional face):
        // the text margins, the box's own 2 a side and the cursor.
        field->setMinimumWidth(38);
        // The extra 10 is 4 for the text margins, 4 for the box and 2 for the cursor. A widest run
        // of 40 gives 50; a run of 28 or less gives 38, since the maximum must not fall below the
        // minimum.
        field->setMaximumWidth(
            std::max(38, kitWidestRunWidth(field->fontMetrics(), u"0123456789ABCDEF", 6) + 4 + 4 + 2));
        // textEdited is sent for the user's edits and not for setText, so writing the filtered
        // text back does not call this again. It is written only when it differs, because setText
        // moves the cursor to the end.
        connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
            const QString kept = filteredHex(text);
            if (kept != text) field->setText(kept);
        });
        connect(field, &QLineEdit::returnPressed, this, [this, field, background] {
            const PixelColor current = background ? tools_.backgroundColor() : tools_.foregroundColor();
            // The current colour is the fallback: text that makes no colour returns it, and then
            // nothing is set.
            const PixelColor next = swatchHexCommit(field->text().toStdString(), current);
            if (next != current) chooseToolColor(tools_, background, next);
            field->clearFocus();
        });
        return field;
    };
    fgField_ = makeField(false);
    bgField_ = makeField(true);
    auto* fields = new QVBoxLayout;
    fields->setContentsMargins(4, 0, 0, 0);
    fields->setSpacing(2);
    fields->addWidget(fgField_, 0, Qt::AlignHCenter);
    fields->addWidget(bgField_, 0, Qt::AlignHCenter);
    column->addLayout(fields);
    // A palette stores finished colours, so they are worked out again for each theme. The callback
    // uses both fields, which therefore have to exist by now.
    ThemeService::follow(this, [this] {
        const AppTheme theme = ThemeService::instance().theme();
        for (QLineEdit* field : {fgField_, bgField_}) {
            QPalette pal = field->palette();
            pal.setColor(QPalette::Base, kitColor(field, theme.primaryText, 0.04));
            pal.setColor(QPalette::Text, field == fgField_ ? kitColor(field, theme.primaryText) : kitDimmedText(field));
            field->setPalette(pal);
        }
        update();
    });

    // The signals tell only of later changes, so the present colours are filled in once here.
    syncFields();
    // Each watch rewrites only its own field, so a change of one colour leaves text being typed
    // for the other alone.
    fgWatch_ = ScopedConnection(tools_.foregroundColorChanged(), tools_.foregroundColorChanged().connect([this] {
        fgField_->setText(hexText(tools_.foregroundColor()));
        squares_->update();
    }));
    bgWatch_ = ScopedConnection(tools_.backgroundColorChanged(), tools_.backgroundColorChanged().connect([this] {
        bgField_->setText(hexText(tools_.backgroundColor()));
        squares_->update();
    }));
}

void SidebarColorPair::syncFields()
{
    fgField_->setText(hexText(tools_.foregroundColor()));
    bgField_->setText(hexText(tools_.backgroundColor()));
}

} // namespace ferno
