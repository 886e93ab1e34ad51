/*
 * Builds the appearance settings page and paints its theme cards, one for each preset in
 * themeCardPresets. A click is handed to chooseTheme and sets no card state itself; the cards
 * change when the settings report a property that matters and refresh gives them a new state. Each
 * card draws with two themes: the miniature uses the preset's own, taken once at construction,
 * while the frame, texts and mark use the kit's current theme, read at each paint.
 */
#include "base/NotificationCenter.h"
#include "documents/CommandNames.h"
#include "platform/qt/SystemAppearance.h"
#include "shell/SettingsPageModels.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ThemeService.h"
#include "ui/settings/SettingsPageKit.h"
#include "ui/settings/ThemeThumbnailRow.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ferno {

namespace {

// The card's height and text position derive from this size, so a change here moves them too.
constexpr QSizeF miniature {132, 56};

// The opacity multiplies the alpha the colour already has: 0.85 on an opaque colour gives 0.85, on
// a half transparent one about 0.43.
QColor themed(const AppTheme& theme, ThemeColor AppTheme::*color, double opacity = 1)
{
    QColor c = toQColor(theme.*color, QPalette());
    c.setAlphaF(static_cast<float>(c.alphaF() * opacity));
    return c;
}

QPainterPath rounded(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The editor in miniature, in the preset's own colours.
void paintMiniature(QPainter& painter, const QRectF& area, const AppTheme& t, AppThemePreset preset)
{
    // Paired with the restore at the end: the clip, pen, brush and font set here must not leak
    // into the card, which goes on drawing with the same painter.
    painter.save();
    painter.setClipPath(rounded(area, 6));
    painter.fillPath(rounded(area, 6), themed(t, &AppTheme::windowBackground));
    const QRectF bar(area.left(), area.top(), area.width(), 10);
    painter.fillRect(bar, themed(t, &AppTheme::tabBarFill));
    // For the 132 by 56 miniature the bar takes 10 of the height, and the margin of 3 leaves a
    // body of 126 by 40. Across it go the left panel of 24, a gap of 4, the centre of 76, a gap of
    // 4 and the right panel of 18.
    const QRectF body = QRectF(area.left(), bar.bottom(), area.width(), area.height() - 10).adjusted(3, 3, -3, -3);
    const QRectF left(body.left(), body.top(), 24, body.height());
    const QRectF right(body.right() - 18, body.top(), 18, body.height());
    const QRectF centre(left.right() + 4, body.top(), right.left() - 4 - left.right() - 4, body.height());
    painter.fillPath(rounded(left, 2), themed(t, &AppTheme::panelBackground));
    painter.fillPath(rounded(right, 2), themed(t, &AppTheme::panelBackground));
    painter.fillPath(rounded(centre, 2), themed(t, &AppTheme::contentBackground));
    painter.setPen(Qt::NoPen);
    // Three dots of 6 with two gaps of 2 take 22, so the last dot ends flush with the centre's
    // right edge. The step of 8 below is one dot and one gap and must change together with this
    // sum.
    double x = centre.right() - 3 * 6 - 2 * 2;
    for (ThemeColor AppTheme::*dot : {&AppTheme::accent, &AppTheme::success, &AppTheme::warning}) {
        painter.setBrush(themed(t, dot));
        painter.drawEllipse(QRectF(x, centre.center().y() - 3, 6, 6));
        x += 8;
    }
    // The name tag in the bottom right corner.
    const QString name = QString::fromUtf8(shortPresetName(preset).data(), int(shortPresetName(preset).size()));
    const QFont font = kitFont(t.headingFont);
    const QFontMetricsF metrics(font);
    const QSizeF tag(metrics.horizontalAdvance(name) + 10, metrics.height() + 2);
    // Anchored at the bottom right corner, so a longer name grows the tag to the left. It is
    // painted after the panels and lets them show through a little.
    const QRectF tagRect(area.right() - 4 - tag.width(), area.bottom() - 4 - tag.height(), tag.width(), tag.height());
    painter.fillPath(rounded(tagRect, 3), themed(t, &AppTheme::panelBackground, 0.85));
    painter.setFont(font);
    painter.setPen(themed(t, &AppTheme::primaryText));
    painter.drawText(tagRect, Qt::AlignCenter, name);
    painter.restore();
}

} // namespace

// The raw preset value becomes the button's text, which paintEvent draws as the card's name. The
// card takes no keyboard focus, stretches in width and keeps the height of its size hint.
ThemeThumbnailRow::ThemeThumbnailRow(AppThemePreset preset, QWidget* parent)
    : QAbstractButton(parent), preset_(preset), themeForPreset_(ferno::themeForPreset(preset))
{
    setObjectName(QStringLiteral("themeCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(QString::fromUtf8(rawValue(preset).data(), int(rawValue(preset).size())));
}

void ThemeThumbnailRow::setState(ThemeCardState state)
{
    // An equal state costs no repaint. The comparison goes field by field, so a field added to the
    // state that affects painting has to be added here as well.
    if (state.isSelected == state_.isSelected && state.autoActive == state_.autoActive) return;
    state_ = state;
    update();
}

QString ThemeThumbnailRow::statusText() const
{
    const std::string_view status = state_.status();
    return QString::fromUtf8(status.data(), int(status.size()));
}

QSize ThemeThumbnailRow::sizeHint() const
{
    // 56 plus 16 gives a height of 72, which leaves 8 above and below the miniature, the same as
    // its left margin.
    return {420, int(miniature.height()) + 16};
}

void ThemeThumbnailRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme theme = kitTheme();
    const bool lit = state_.highlighted();
    // The outline of a lit card is 2 wide and centred on its path, so an inset of 1 keeps all of
    // it inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QPainterPath shape = rounded(frame, theme.containerCornerRadius);
    painter.fillPath(shape, lit ? kitColor(this, theme.accent, 0.10) : kitColor(this, theme.contentBackground));

    const QRectF mini(8, (height() - miniature.height()) / 2, miniature.width(), miniature.height());
    paintMiniature(painter, mini, themeForPreset_, preset_);
    painter.setPen(QPen(kitColor(this, theme.border), 1));
    painter.setBrush(Qt::NoBrush);
    // The half pixel inset puts the 1 wide line wholly within the miniature's edge.
    painter.drawPath(rounded(mini.adjusted(0.5, 0.5, -0.5, -0.5), 6));

    QFont name = kitFont(theme.labelFont);
    name.setWeight(QFont::DemiBold);
    const QFont caption = kitFont(theme.captionFont);
    const double textX = mini.right() + 12;
    const QString status = statusText();
    const double nameHeight = QFontMetricsF(name).height();
    const double captionHeight = status.isEmpty() ? 0 : QFontMetricsF(caption).height() + 2;
    // Centres name and caption as one block; the caption's height includes the gap of 2. With a
    // name of 16 and a caption line of 13 in a height of 72, y is (72 - 16 - 15) / 2 = 20.5.
    // Without a status the name is centred alone.
    double y = (height() - nameHeight - captionHeight) / 2;
    painter.setFont(name);
    painter.setPen(kitColor(this, theme.primaryText));
    // The 40 kept free on the right hold the mark, which takes 16 plus a margin of 8, and a gap of
    // 16. They stay free on an unlit card too, so the name's room does not change with selection.
    painter.drawText(QRectF(textX, y, width() - textX - 40, nameHeight), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (!status.isEmpty()) {
        y += nameHeight + 2;
        painter.setFont(caption);
        painter.setPen(kitColor(this, theme.accent));
        painter.drawText(QRectF(textX, y, width() - textX - 40, captionHeight), Qt::AlignLeft | Qt::AlignVCenter, status);
    }
    if (lit) {
        const QRectF mark(width() - 8 - 16, height() / 2.0 - 8, 16, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kitColor(this, theme.accent));
        painter.drawEllipse(mark);
        paintTintedIcon(painter, "checkmark", mark.adjusted(3, 3, -3, -3), kitColor(this, theme.onAccent));
    }
    // The mark leaves an accent brush behind; without this reset, drawing the outline would fill
    // the whole card over its contents.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(lit ? QPen(kitColor(this, theme.accent), 2) : QPen(kitColor(this, theme.separator), 1));
    painter.drawPath(shape);
}

QWidget* buildAppearancePage(SettingsPageContext& context)
{
    AppSettings& settings = context.settings;
    NotificationCenter& center = context.notifications;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("appearanceSettingsPage"));
    QVBoxLayout* column
        = settingsPageColumn(page, QStringLiteral("Appearance"), QStringLiteral("Interface colors and theming."));
    column->addWidget(new SettingsSectionHeader(QStringLiteral("App Theme")));
    column->addSpacing(6);
    std::vector<ThemeThumbnailRow*> cards;
    for (const AppThemePreset preset : themeCardPresets) {
        auto* card = new ThemeThumbnailRow(preset);
        // The handler holds references to the settings and the notification center, so both must
        // outlive the card.
        QObject::connect(card, &QAbstractButton::clicked, card,
            [&settings, &center, preset] { chooseTheme(settings, center, preset); });
        column->addWidget(card);
        if (preset != themeCardPresets.back()) column->addSpacing(8);
        cards.push_back(card);
    }
    column->addSpacing(6);
    column->addWidget(settingsSpaced(
        boundToggle(context, QStringLiteral("Force Theme (ignore system Light/Dark)"), &AppSettings::forceTheme,
            &AppSettings::setForceTheme)));
    auto* explanation = smallNote(QString());
    explanation->setObjectName(QStringLiteral("themeExplanation"));
    explanation->setWordWrap(true);
    column->addSpacing(4);
    column->addWidget(explanation);

    // Asks for the system appearance once, so the cards are all judged against the same value. The
    // explanation label, created empty, gets its text here.
    auto refresh = [cards, explanation, &settings] {
        const bool dark = isSystemAppearanceDark();
        for (ThemeThumbnailRow* card : cards) card->setState(themeCardState(settings, card->preset(), dark));
        const std::string_view line = themeExplanation(settings.forceTheme());
        explanation->setText(QString::fromUtf8(line.data(), int(line.size())));
    };
    refresh();
    followSettings(page, settings, [refresh, &center](AppSettings::Property p) {
        // Every change of the forcing switch while the page is shown is
        // announced once more, whoever made it.
        if (p == AppSettings::Property::forceTheme) center.post(std::string(command::appThemeDidChange));
        // These are the changes the cards or the explanation are refreshed for; the tick makes
        // refresh read the system appearance again. The notification above goes out first, so its
        // observers run before the cards are updated.
        if (p == AppSettings::Property::forceTheme || p == AppSettings::Property::appThemePreset
            || p == AppSettings::Property::systemAppearanceTick)
            refresh();
    });
    return page;
}

} // namespace ferno
