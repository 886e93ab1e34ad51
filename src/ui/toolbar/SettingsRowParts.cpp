/*
 * Makes the shared widgets, painting helpers and setting bindings from which the tool rows are put
 * together. The widgets are parented to the one passed in, so Qt deletes them with it and the
 * caller does not. showTextChoice() and writeTextChoices() are the two halves of a text dropdown,
 * the first called at each refresh and the second once, while wholeNumber() packs both directions
 * of a number field into one binding. The bindings keep a reference to the setting, which must
 * outlive the widget using it.
 */
#include "ui/toolbar/SettingsRowParts.h"

#include "ui/kit/KitStyle.h"
#include "ui/kit/PanelIconResource.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/StyledDropdown.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace ferno {

RowDivider::RowDivider(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(1, 16);
}

void RowDivider::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), kitColor(this, kitTheme().separator));
}

QPainterPath sideRoundedRect(const QRectF& r, double radius, bool leading)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    QPainterPath square;
    // A plain rectangle over half the box squares off the corners on that side. For a box 10 wide
    // and leading true it spans x 5 to 10, so the right corners become square and the left ones
    // stay round.
    square.addRect(leading ? r.adjusted(r.width() / 2, 0, 0, 0) : r.adjusted(0, 0, -r.width() / 2, 0));
    return path.united(square);
}

void paintChevronSegment(QPainter& painter, const QWidget& widget, const QRectF& box)
{
    const AppTheme theme = kitTheme();
    // The pen, brush and render hint set below are undone by restore(), so the caller can go on
    // painting with its own state.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kitColor(&widget, theme.controlFill));
    painter.drawPath(sideRoundedRect(box, 2, true));
    paintTintedIcon(painter, "chevron.down", box.adjusted(2, 4, -2, -4), kitColor(&widget, theme.secondaryText));
    painter.restore();
}

QHBoxLayout* rowLayout(QWidget* row)
{
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(settingsRow::spacing);
    return layout;
}

PixelSlider* rowSlider(int width, QWidget* parent)
{
    auto* slider = new PixelSlider(0, settingsRow::sliderGrey, std::nullopt, false, parent);
    slider->setFixedWidth(width);
    return slider;
}

QCheckBox* captionCheckBox(const QString& title, QWidget* parent)
{
    auto* box = new QCheckBox(title, parent);
    box->setFont(kitSystemFont(10));
    box->setFocusPolicy(Qt::NoFocus);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

namespace {

QLabel* secondaryLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kitColor(label, kitTheme().secondaryText));
    label->setPalette(palette);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

} // namespace

QLabel* captionText(const QString& text, QWidget* parent)
{
    return secondaryLabel(text, kitSystemFont(10, QFont::Medium), parent);
}

QLabel* hintText(const QString& text, QWidget* parent)
{
    return secondaryLabel(text, kitSystemFont(9), parent);
}

QIcon tintedIcon(const std::string& name, const QColor& color, int side, bool quarterTurn)
{
    // Asks for twice the point size: a side of 12 requests 24 x 24 pixels, and the pixel ratio of
    // 2 set at the end makes them draw at 12 points, sharp on dense screens.
    QPixmap pixmap = QIcon(panelIconResourcePath(name)).pixmap(side * 2, side * 2);
    {
        QPainter painter(&pixmap);
        // SourceIn keeps the icon's alpha and replaces its colour, so the artwork's own colours do
        // not matter. The inner scope ends the painter before the pixmap is transformed or copied.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), color);
    }
    if (quarterTurn) pixmap = pixmap.transformed(QTransform().rotate(90), Qt::SmoothTransformation);
    pixmap.setDevicePixelRatio(2);
    return QIcon(pixmap);
}

void showTextChoice(StyledDropdown* dropdown, const std::vector<QString>& options, const std::string& stored)
{
    const QString text = QString::fromStdString(stored);
    // -1 stands for a stored text that is not in the list. With the options "Layer" and "Group", a
    // stored "Group" gives 1 and a stored "Tile" gives -1. The comparison is exact, case included.
    int selection = -1;
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i] == text) selection = int(i);
    dropdown->setUnlistedChoice(text);
    dropdown->setSelection(selection);
}

void writeTextChoices(StyledDropdown* dropdown, std::vector<QString> options, ToolSetting<std::string>& setting)
{
    // The dropdown is also the context object, so the connection ends with it. Call this once for
    // each dropdown, as a second call adds a second connection.
    QObject::connect(
        dropdown, &StyledDropdown::selectionChosen, dropdown, [options = std::move(options), &setting](int option) {
            // An index outside the list is ignored and the setting keeps its text.
            if (option >= 0 && option < int(options.size())) setting.set(options[std::size_t(option)].toStdString());
        });
}

NumberBinding wholeNumber(ToolSetting<int>& setting, const WholeNumberMapping& mapping)
{
    // The getter reads the setting at each call, so it returns the current value. The mapping is
    // copied into both functions and need not outlive this call.
    return {[&setting, mapping] { return mapping.shown(setting()); },
        [&setting, mapping](double v) { setting.set(static_cast<int>(mapping.stored(v))); }};
}

} // namespace ferno
