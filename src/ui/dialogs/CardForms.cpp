/*
 * Builds the small pieces that dialog bodies share: captions, a column without margins, a rule, a
 * hex colour field and a signal watch tied to a widget. The colour field pairs a line edit with a
 * swatch; each edit is parsed, and text that parses repaints the swatch and goes to the caller's
 * callback. Its first text comes from hexText, in the digit order its placeholder shows. Columns,
 * rules and colour rows are created without a parent, so the caller takes them over by placing
 * them in a layout.
 */
#include "ui/dialogs/CardForms.h"

#include "ui/kit/KitStyle.h"
#include "ui/kit/ModalCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace ferno {

namespace {

// The colour a hex field stands for, beside it.
class Swatch : public QWidget {
public:
    explicit Swatch(PixelColor color, QWidget* parent = nullptr)
        : QWidget(parent)
        , color_(color)
    {
        setFixedSize(22, 22);
    }
    void setColor(PixelColor color)
    {
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // Two opposite grey quarters over white make a checkerboard that shows through a
        // translucent colour. The second quarter takes the remainder of the size, so an odd width
        // such as 23 splits into 11 and 12 without a gap.
        painter.fillRect(QRect(0, 0, width() / 2, height() / 2), QColor(204, 204, 204));
        painter.fillRect(
            QRect(width() / 2, height() / 2, width() - width() / 2, height() - height() / 2), QColor(204, 204, 204));
        painter.fillRect(rect(), QColor(color_.r, color_.g, color_.b, color_.a));
        painter.setPen(QColor(0, 0, 0, 90));
        // An outline one pixel wide reaches one pixel past its rectangle on the right and bottom,
        // hence the shrink.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    PixelColor color_;
};

} // namespace

QLabel* captionLabel(const QString& text, bool secondary, QWidget* parent)
{
    const AppTheme theme = kitTheme();
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setFont(kitFont(theme.captionFont));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kitColor(label, secondary ? theme.secondaryText : theme.primaryText));
    label->setPalette(palette);
    return label;
}

QWidget* formColumn(int spacing, QVBoxLayout** layout)
{
    auto* widget = new QWidget;
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    if (layout) *layout = column;
    return widget;
}

QWidget* formDivider()
{
    // The theme's separator (a plain frame line drew in the text colour).
    return makeModalRule(nullptr);
}

void watchWhileAlive(QWidget* owner, Signal<>& signal, std::function<void()> function)
{
    // The lambda shares ownership of the connection, which keeps it alive after this function
    // returns until the owner is destroyed.
    auto connection = std::make_shared<ScopedConnection>(signal, signal.connect(std::move(function)));
    QObject::connect(owner, &QObject::destroyed, [connection] { connection->reset(); });
}

QString hexText(PixelColor c)
{
    // Padding each channel to two digits keeps the text eight long: 255, 0, 10, 128 gives
    // FF000A80.
    return QStringLiteral("%1%2%3%4")
        .arg(c.r, 2, 16, QLatin1Char('0'))
        .arg(c.g, 2, 16, QLatin1Char('0'))
        .arg(c.b, 2, 16, QLatin1Char('0'))
        .arg(c.a, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QWidget* hexColorField(const QString& label, PixelColor color, std::function<void(PixelColor)> changed)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(captionLabel(label));
    auto* swatch = new Swatch(color, row);
    auto* edit = new QLineEdit(hexText(color), row);
    edit->setMaxLength(9);
    edit->setPlaceholderText(QStringLiteral("RRGGBBAA"));
    edit->setObjectName(label);
    layout->addStretch(1);
    layout->addWidget(swatch);
    layout->addWidget(edit);
    // Text that does not parse, such as a half-typed colour, leaves the swatch and the caller at
    // the last valid colour.
    QObject::connect(edit, &QLineEdit::textEdited, row, [swatch, changed = std::move(changed)](const QString& text) {
        if (const auto parsed = PixelColor::fromHex(text.toStdString())) {
            swatch->setColor(*parsed);
            changed(*parsed);
        }
    });
    return row;
}

} // namespace ferno
