/*
 * Builds the Panels settings page: a selector column, a dividing line and one detail widget that
 * is rebuilt on each selection. The palette detail keeps a staged swatch size apart from the
 * stored one and writes it on the commit notification, when it hides and when it is destroyed. The
 * colour detail hands its dropdown a getter and a setter instead, and the other kinds show a
 * placeholder text. Selecting deletes the old detail before the new one is built, so a staged size
 * is stored before the next detail reads the settings.
 */
#include "base/NotificationCenter.h"
#include "settings/SettingsBaseline.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/ThemeService.h"
#include "ui/settings/PanelsSettingsPage.h"
#include "ui/settings/SettingsPageKit.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ferno {

namespace {

QString qText(std::string_view text)
{
    // A string_view need not end in a zero byte, so the length is passed along.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// red, orange, yellow, green, blue, purple, pink, white
const QColor previewColors[8] = {QColor(255, 59, 48), QColor(255, 149, 0), QColor(255, 204, 0), QColor(40, 205, 65),
    QColor(0, 122, 255), QColor(175, 82, 222), QColor(255, 45, 85), QColor(255, 255, 255)};

// A line of text with a leading inset that lines it up with the rows'
// control column.
QWidget* alignedNote(const QString& text, int labelWidth = SettingsRow::labelWidth)
{
    auto* note = smallNote(text);
    note->setWordWrap(true);
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    // The inset repeats the geometry of SettingsRow, caption width plus control spacing. A page
    // that narrows its captions must pass the same width here, or the note no longer starts under
    // the controls.
    layout->setContentsMargins(int(kitTheme().controlSpacing) + labelWidth, 6, 0, 0);
    layout->addWidget(note);
    return holder;
}

} // namespace

PanelSelectorEntry::PanelSelectorEntry(SettingsPanelKind kind, QWidget* parent)
    : SettingsTabButton(qText(panelKindName(kind)), parent, 10,
        panelKindComingSoon(kind) ? QStringLiteral("soon") : QString())
    , kind_(kind)
{
}

QSize PanelSelectorEntry::sizeHint() const
{
    // The width equals the fixed width of the selector column in PanelsSettingsPage; change the
    // two together.
    return {150, QFontMetrics(kitSystemFont(12, QFont::DemiBold)).height() + 10};
}

SwatchPreview::SwatchPreview(QWidget* parent) : QWidget(parent)
{
    // Room for the widest grid (eight swatches up to 31) and the tallest
    // (two rows of four up to the largest size), so the page does not move
    // as the size changes and the frame is no wider than a grid can be.
    int widest = 0;
    // Every size is tried because the width does not grow steadily: a row of n swatches with
    // 1-pixel gaps takes n * (size + 1) - 1. Eight at 31 need 255 pixels, while four at 32 need
    // only 131.
    for (std::int64_t size = minSwatchSize; size <= maxSwatchSize; ++size)
        widest = std::max(widest, int(previewSwatchesPerRow(size) * (size + 1) - 1));
    // Two rows of the largest size with the 1-pixel gap between them.
    setFixedSize(widest, int(maxSwatchSize) * 2 + 1);
}

void SwatchPreview::setSwatchSize(std::int64_t size)
{
    if (size_ == size) return;
    size_ = size;
    update();
}

void SwatchPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int perRow = previewSwatchesPerRow(size_);
    const double side = static_cast<double>(size_);
    // Swatches sit size + 1 apart, so at 24 the fourth column starts at x = 75. In rows of four,
    // the second row begins at index 4.
    for (int row = 0; row < previewRows(size_); ++row)
        for (int col = 0; col < perRow; ++col) {
            const int index = row * perRow + col;
            // previewColors holds eight entries; a grid with more cells leaves the rest empty
            // instead of reading past the array.
            if (index >= 8) continue;
            QPainterPath shape;
            shape.addRoundedRect(QRectF(col * (side + 1), row * (side + 1), side, side), 2, 2);
            painter.fillPath(shape, previewColors[index]);
        }
}

PalettePanelSettings::PalettePanelSettings(SettingsPageContext& context, QWidget* parent)
    : QWidget(parent), settings_(context.settings), stagedEdit_(context.stagedEdit),
      staged_(context.settings.paletteSwatchSize())
{
    setObjectName(QStringLiteral("palettePanelSettings"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SettingsSectionHeader(QStringLiteral("Layout")));
    // The slider works in fractions while staged_ is a whole pixel size; swatchSizeFraction() and
    // swatchSizeForFraction() convert between them. The formatter ignores the fraction it is given
    // and shows staged_, so slider and label use the same text.
    slider_ = new PixelSlider(swatchSizeFraction(staged_), ThemeColor::rgb(0.557, 0.557, 0.576), std::nullopt, false);
    slider_->setFixedWidth(140);
    slider_->setValueFormatter([this](double) { return sizeText(); });
    sizeLabel_ = settingsText(sizeText(), &AppTheme::valueFont, &AppTheme::secondaryText);
    sizeLabel_->setFixedWidth(36);
    connect(slider_, &PixelSlider::valueChanged, this, [this](double f) { setStagedSize(swatchSizeForFraction(f)); });
    auto* sizeRow = new SettingsRow(QStringLiteral("Swatch Size:"), controlRow({slider_, sizeLabel_}, 8));
    column->addWidget(sizeRow);
    preview_ = new SwatchPreview;
    preview_->setSwatchSize(staged_);
    column->addSpacing(4);
    auto* previewRow = new SettingsRow(QStringLiteral("Preview:"), preview_);
    // The caption sits level with the grid's first row, not the frame's middle.
    previewRow->layout()->setAlignment(previewRow->label(), Qt::AlignTop);
    previewRow->layout()->setAlignment(preview_, Qt::AlignTop);
    column->addWidget(previewRow);
    // Beside the panel selector the detail is narrower than a settings
    // page: the caption column takes the width of its own captions, so the
    // widest preview fits the window.
    int captions = 0;
    // Both captions get the width of the longer one plus 2 pixels, but never more than the usual
    // caption column. Texts of 70 and 50 pixels make both 72, if the usual column is at least that
    // wide. The note below receives the same number to stay in line.
    for (QLabel* caption : {sizeRow->label(), previewRow->label()})
        captions = std::max(captions, caption->fontMetrics().horizontalAdvance(caption->text()) + 2);
    captions = std::min(captions, SettingsRow::labelWidth);
    for (QLabel* caption : {sizeRow->label(), previewRow->label()}) caption->setFixedWidth(captions);
    column->addWidget(alignedNote(QStringLiteral("Range: %1\u2013%2px. Applies to the Palette panel grid. Saved when "
                                                 "you press Save or Done.")
                                      .arg(minSwatchSize)
                                      .arg(maxSwatchSize),
        captions));
    // Save takes the staged size into its new baseline; Revert drops it.
    commitWatch_ = context.notifications.observe(
        std::string(settingsCommitNotification), [this](const Notification&) { commit(); });
    // staged_ is reloaded first because showStaged() sets the slider, label and preview from it.
    // The report then compares equal values and tells the window that no edit is left.
    revertWatch_ = ScopedConnection(context.reverted, context.reverted.connect([this] {
        staged_ = settings_.paletteSwatchSize();
        showStaged();
        reportStaged();
    }));
}

PalettePanelSettings::~PalettePanelSettings()
{
    // The window may be going too: nothing is reported from here.
    stagedEdit_ = nullptr;
    // Still writes a differing size, so the settings object must outlive this widget. With
    // stagedEdit_ emptied, the report at the end of commit() is skipped.
    commit();
}

void PalettePanelSettings::reportStaged()
{
    // Compares with the stored size instead of remembering that something moved. With 24 stored,
    // staging 30 reports true and going back to 24 reports false.
    if (stagedEdit_) stagedEdit_(staged_ != settings_.paletteSwatchSize());
}

QString PalettePanelSettings::sizeText() const
{
    return QStringLiteral("%1px").arg(staged_);
}

void PalettePanelSettings::setStagedSize(std::int64_t size)
{
    // Neighbouring slider fractions can give the same whole size; those stop here without a
    // repaint or a report.
    if (staged_ == size) return;
    staged_ = size;
    sizeLabel_->setText(sizeText());
    preview_->setSwatchSize(staged_);
    // A moved slider is an unsaved change until Save (or Revert).
    reportStaged();
}

void PalettePanelSettings::showStaged()
{
    slider_->setValue(swatchSizeFraction(staged_));
    sizeLabel_->setText(sizeText());
    preview_->setSwatchSize(staged_);
}

void PalettePanelSettings::commit()
{
    // Can be called repeatedly: the notification, hiding and destruction may follow one another,
    // and once the sizes agree nothing more is written. The report is made even when there was
    // nothing to write.
    if (settings_.paletteSwatchSize() != staged_) settings_.setPaletteSwatchSize(staged_);
    reportStaged();
}

void PalettePanelSettings::hideEvent(QHideEvent* event)
{
    // Qt also sends this event when an ancestor hides, so the size is written when the whole page
    // goes off screen, not only the detail.
    QWidget::hideEvent(event);
    // The window closing takes the staged size along.
    commit();
}

namespace {

QWidget* colorPanelSettings(SettingsPageContext& context)
{
    auto* detail = new QWidget;
    detail->setObjectName(QStringLiteral("colorPanelSettings"));
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SettingsSectionHeader(QStringLiteral("Display")));
    // The dropdown works on the settings through this getter and setter, so this detail has no
    // staged value and no commit step of its own.
    auto* mode = enumDropdown(context, &AppSettings::colorPanelDisplay, &AppSettings::setColorPanelDisplay);
    mode->setObjectName(QStringLiteral("colorPanelMode"));
    column->addWidget(new SettingsRow(QStringLiteral("Mode:"), mode));
    column->addWidget(alignedNote(QStringLiteral(
        "Color Wheel and Sliders are placeholders \u2014 the panel will continue showing swatches until those modes ship.")));
    return detail;
}

QWidget* comingSoon(SettingsPanelKind kind)
{
    const QString name = qText(panelKindName(kind));
    auto* detail = new QWidget;
    detail->setObjectName(QStringLiteral("panelComingSoon"));
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new SettingsSectionHeader(name + QStringLiteral(" Panel")));
    auto* text = settingsText(QStringLiteral("Settings for the %1 panel will appear here in a future update.").arg(name),
        &AppTheme::labelFont, &AppTheme::secondaryText);
    text->setObjectName(QStringLiteral("comingSoonText"));
    text->setFont(kitSystemFont(11));
    text->setWordWrap(true);
    column->addWidget(text);
    return detail;
}

} // namespace

PanelsSettingsPage::PanelsSettingsPage(SettingsPageContext& context, QWidget* parent)
    : QWidget(parent), context_(context)
{
    setObjectName(QStringLiteral("panelsSettingsPage"));
    QVBoxLayout* column = settingsPageColumn(
        this, QStringLiteral("Panel Settings"), QStringLiteral("Configure each panel's appearance and behavior."));
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    auto* selector = new QWidget(this);
    selector->setFixedWidth(150);
    auto* entries = new QVBoxLayout(selector);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(2);
    for (const auto kind : settingsPanelKinds) {
        auto* entry = new PanelSelectorEntry(kind, selector);
        // The kind is captured by value, as the loop variable is gone by the time of a click.
        connect(entry, &QAbstractButton::clicked, this, [this, kind] { select(kind); });
        entries->addWidget(entry);
        entries_.push_back(entry);
    }
    entries->addStretch(1);
    row->addWidget(selector, 0, Qt::AlignTop);
    auto* line = new QWidget(this);
    line->setFixedWidth(1);
    // A plain QWidget paints no background by itself; without this the palette colour set below
    // would not show.
    line->setAutoFillBackground(true);
    ThemeService::follow(line, [line] {
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, kitColor(line, kitTheme().separator));
        line->setPalette(pal);
    });
    row->addWidget(line);
    detailHolder_ = new QVBoxLayout;
    detailHolder_->setContentsMargins(0, 0, 0, 0);
    row->addLayout(detailHolder_, 1);
    column->addLayout(row);
    // Comes last because select() marks the buttons in entries_ and fills detailHolder_. The
    // initial value of selected_ builds no detail by itself.
    select(SettingsPanelKind::palette);
}

// Choosing the current kind again also rebuilds its detail, so a pointer obtained from detail()
// must not be kept across this call.
void PanelsSettingsPage::select(SettingsPanelKind kind)
{
    selected_ = kind;
    for (auto* entry : entries_) entry->setSelected(entry->kind() == kind);
    // The detail that goes commits what it staged before the next reads.
    if (detail_) delete detail_.data();
    QWidget* detail = nullptr;
    // A kind without a case gets the placeholder. The "soon" tag in the selector comes from
    // panelKindComingSoon(), so a panel that gains settings needs both places changed.
    switch (kind) {
    case SettingsPanelKind::palette: detail = new PalettePanelSettings(context_); break;
    case SettingsPanelKind::color: detail = colorPanelSettings(context_); break;
    default: detail = comingSoon(kind); break;
    }
    // The detail is built without a parent; adding it to the layout makes it a child of the page,
    // which then owns it.
    detail_ = detail;
    detailHolder_->addWidget(detail, 0, Qt::AlignTop | Qt::AlignLeft);
}

// Gives null for a kind that is not in settingsPanelKinds.
PanelSelectorEntry* PanelsSettingsPage::entry(SettingsPanelKind kind) const
{
    for (auto* e : entries_)
        if (e->kind() == kind) return e;
    return nullptr;
}

QWidget* buildPanelsPage(SettingsPageContext& context)
{
    // The page comes back without a parent, so the caller has to place it. It keeps a reference to
    // the context and builds later details from it, so the context must outlive the page.
    return new PanelsSettingsPage(context);
}

} // namespace ferno
