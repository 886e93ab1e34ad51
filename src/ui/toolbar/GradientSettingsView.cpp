/*
 * Builds the gradient tool's settings row and keeps its controls in step with the tool manager.
 * The stop strip supplies the editor through which most controls write, and the preview reads its
 * colours from that same editor, so the strip has to be created before the preview. Changes to the
 * followed settings come back through refresh(), which sets the dropdowns, the checkbox and the
 * number fields and shows just the controls that suit the chosen dither pattern. The gradient
 * preview and the density cells watch their own signals and repaint independently of the row.
 */
#include "ui/toolbar/GradientSettingsView.h"

#include "tools/ToolManager.h"
#include "ui/kit/AnchoredPopupHost.h"
#include "ui/panels/browsers/GradientBrowserView.h"
#include "ui/panels/browsers/QtNamePrompt.h"
#include "ui/kit/DitherPatternView.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ScrubNumberField.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/kit/ThemeService.h"
#include "ui/toolbar/GradientStopStrip.h"
#include "ui/toolbar/SettingsRowParts.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <array>

namespace ferno {

namespace {

// The chevron segment at the left end, shared by the preview and the density button; their content
// starts at x 14, where it stops.
constexpr QRectF chevronBox {0, 0, 14, 16};

void setOpacity(QWidget* widget, double opacity)
{
    // An opacity effect from an earlier call is reused. The cast also yields null for another kind
    // of effect, which setGraphicsEffect() then deletes and replaces, since a widget holds one
    // effect at a time.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

// A browser's control while its browser is not there yet.
void showNotAvailable(QWidget* control)
{
    control->setEnabled(false);
    control->setToolTip(QStringLiteral("Not available yet"));
    // Lets the explanation appear even while the window is inactive.
    control->setAttribute(Qt::WA_AlwaysShowToolTips);
}

void outline(QPainter& painter, const QWidget& widget)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kitColor(&widget, kitTheme().separator), 1));
    // The half-point inset keeps the 1-point pen wholly inside the widget.
    painter.drawRoundedRect(QRectF(widget.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
}

QString text(std::string_view raw)
{
    // A string view need not end in a null character, so the length is passed along.
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

// The choices of a dropdown: the raw values of the cases in order.
template <class E, std::size_t N> std::vector<QString> choices(const std::array<E, N>& cases)
{
    std::vector<QString> out;
    for (E value : cases) out.push_back(text(GradientTool::rawValue(value)));
    return out;
}

// Turns a setting's value into its dropdown position, or -1 when the list doesn't hold it.
template <class E, std::size_t N> int indexOf(const std::array<E, N>& cases, E value)
{
    for (std::size_t i = 0; i < N; ++i)
        if (cases[i] == value) return int(i);
    return -1;
}

using Pattern = GradientTool::DitherPattern;
using Preview = GradientTool::PreviewMode;
using Mode = GradientTool::ApplicationMode;
// The order of these lists is the order in the dropdowns: choices() makes the option texts from it
// and indexOf() finds the selection in it. Pattern::noise, for example, is option 2 in both.
// Reordering a list is enough to reorder its dropdown.
constexpr std::array patterns {Pattern::bayer4x4, Pattern::bayer8x8, Pattern::noise, Pattern::smooth, Pattern::other};
constexpr std::array previews {Preview::live, Preview::line};
constexpr std::array modes {Mode::destructive, Mode::effect};

// A dropdown whose pick goes to `write` as the option's text.
StyledDropdown* textDropdown(
    std::vector<QString> options, Scheduler& scheduler, QWidget* parent, std::function<void(std::string_view)> write)
{
    // The dropdown has to be built before the connection below, which moves the list into its
    // handler.
    auto* dropdown = new StyledDropdown(options, 0, scheduler, {}, parent);
    QObject::connect(dropdown, &StyledDropdown::selectionChosen, parent,
        [options = std::move(options), write = std::move(write)](int chosen) {
            // An index outside the list writes nothing.
            if (chosen < 0 || std::size_t(chosen) >= options.size()) return;
            write(options[std::size_t(chosen)].toStdString());
        });
    return dropdown;
}

} // namespace

// ---- Gradient preview ---------------------------------------------------------------

GradientPreviewControl::GradientPreviewControl(ToolManager& tools, const GradientStopEditor& editor, QWidget* parent)
    : QWidget(parent)
    , tools_(tools)
    , editor_(editor)
{
    setObjectName(QStringLiteral("gradientPreview"));
    // 14 points of chevron plus a 128-point bar.
    setFixedSize(14 + 128, 16);
    showNotAvailable(this);
    auto repaint = [this] { update(); };
    // The tool colours are watched as well as the gradient's own, so a new foreground or
    // background colour also repaints the bar.
    for (Signal<>* changed :
        {&tools.gradientTool.gradientColors.changed, &tools.foregroundColorChanged(), &tools.backgroundColorChanged()})
        watches_.emplace_back(*changed, changed->connect(repaint));
}

GradientPreviewControl::~GradientPreviewControl()
{
    // No signal may request a repaint once destruction is under way.
    watches_.clear();
}

void GradientPreviewControl::setBrowser(BrowserServices services)
{
    // Without a scheduler the popup host can't be made, so the control stays disabled with its
    // "Not available yet" tooltip.
    if (!services.scheduler) return;
    services_ = services;
    // The host and the name prompt are made once and kept if the services are set again.
    if (!popups_) popups_ = new AnchoredPopupHost(*services_.scheduler, this);
    // The name dialog stands over the window, never over the popup.
    if (!prompt_) prompt_ = std::make_shared<QtNamePrompt>(this);
    // Reverses what showNotAvailable() set up in the constructor: the control takes clicks and
    // loses its explanation.
    setEnabled(true);
    setToolTip(QString());
    setCursor(Qt::PointingHandCursor);
}

void GradientPreviewControl::toggleBrowser()
{
    // There is no host until setBrowser() has succeeded, and then a call does nothing.
    if (!popups_) return;
    GradientBrowserView::Options options;
    options.palettes = services_.palettes;
    options.defaults = services_.defaults;
    options.scheduler = services_.scheduler;
    // The prompt is shared with the browser, so it stays alive for as long as either holds it.
    options.prompt = prompt_;
    toggleGradientBrowserPopup(*popups_, this, tools_, std::move(options));
}

// Acts on release, and only inside the control, so a press can be abandoned by moving off before
// letting go.
void GradientPreviewControl::mouseReleaseEvent(QMouseEvent* event)
{
    // The chevron and the bar each open or close the browser.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) toggleBrowser();
}

void GradientPreviewControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintChevronSegment(painter, *this, chevronBox);
    const QRectF bar(14, 1, 128, 14);
    const std::vector<PixelColor> colors = editor_.previewColors();
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // Spreads the colours evenly from the left end to the right: three colours sit at 0, 0.5
        // and 1.
        const PixelColor c = colors[i];
        gradient.setColorAt(double(i) / double(colors.size() - 1), QColor(c.r, c.g, c.b, c.a));
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(sideRoundedRect(bar, 2, false));
    painter.fillRect(bar, gradient);
    // Ends the clip to the bar so that the outline can surround the chevron as well.
    painter.restore();
    outline(painter, *this);
}

// ---- Dither densities -------------------------------------------------------------------

DitherDensityButton::DitherDensityButton(ToolManager& tools, QWidget* parent)
    : QWidget(parent)
    , tools_(tools)
{
    setObjectName(QStringLiteral("ditherDensityButton"));
    setFixedSize(14 + 136, 16);
    // Densities 0 to 16 make 17 cells of 8 points, which fill the 136 points beside the chevron;
    // the last runs from x 142 to 150. They are appended in order, so a cell's index in cells_ is
    // its density.
    for (int density = 0; density <= 16; ++density) {
        auto* cell = new DitherPatternView(density, this);
        cell->setGeometry(14 + density * 8, 1, 8, 14);
        cells_.push_back(cell);
    }
    // Disables the button; the tooltip it sets is replaced just below.
    showNotAvailable(this);
    // The dither browser opens from here once the gradient row hosts it.
    setToolTip(QStringLiteral("Dither Browser (coming soon)"));
    // Dims the whole button on top of the cells' own opacity: a used cell ends up at 0.4 and an
    // unused one at 0.2 × 0.4 = 0.08.
    setOpacity(this, 0.4);
    watches_.emplace_back(
        tools.gradientOtherIndices.changed, tools.gradientOtherIndices.changed.connect([this] { refresh(); }));
    // The signal reports later changes only, so the first state is applied by hand.
    refresh();
}

DitherDensityButton::~DitherDensityButton()
{
    watches_.clear();
}

double DitherDensityButton::cellOpacity(int density) const
{
    // The count serves as a membership test: a density found among the chosen indices is shown in
    // full.
    return tools_.gradientOtherIndices().count(density) ? 1.0 : 0.2;
}

void DitherDensityButton::refresh()
{
    for (int density = 0; density < int(cells_.size()); ++density)
        setOpacity(cells_[std::size_t(density)], cellOpacity(density));
}

void DitherDensityButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintChevronSegment(painter, *this, chevronBox);
    const QRectF strip(14, 1, 136, 14);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(sideRoundedRect(strip, 2, false));
    // This is the ground behind the cells, which are child widgets and paint over it.
    painter.fillRect(strip, kitColor(this, kitTheme().controlFill));
    painter.restore();
    outline(painter, *this);
}

// ---- The row ------------------------------------------------------------------------------

GradientSettingsView::GradientSettingsView(ToolManager& tools, Scheduler& scheduler, QWidget* parent)
    : SettingsRowBase(parent)
    , tools_(tools)
    , strip_(new GradientStopStrip(tools, scheduler, this))
    , preview_(new GradientPreviewControl(tools, strip_->editor(), this))
    , reverse_(new QToolButton(this))
    , dither_(captionCheckBox(QStringLiteral("Dither"), this))
    , ditherSettings_(new QWidget(this))
{
    setObjectName(QStringLiteral("gradientSettings"));
    // The strip is a child of this row, so the handlers below can go on using its editor after the
    // constructor returns.
    GradientStopEditor& editor = strip_->editor();

    reverse_->setObjectName(QStringLiteral("reverseDirection"));
    reverse_->setToolTip(QStringLiteral("Reverse Direction"));
    reverse_->setAutoRaise(true);
    reverse_->setFixedSize(16, 16);
    reverse_->setIconSize(QSize(10, 10));
    reverse_->setFocusPolicy(Qt::NoFocus);
    reverse_->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
    // The icon is tinted with a fixed colour, so it must be made anew when the theme changes.
    ThemeService::follow(reverse_, [this] {
        reverse_->setIcon(tintedIcon("arrow.triangle.2.circlepath", kitColor(this, kitTheme().primaryText), 10));
    });
    connect(reverse_, &QToolButton::clicked, this, [&editor] { editor.reverse(); });

    dither_->setToolTip(QStringLiteral("Add noise pattern for smoother color transitions"));
    // The checkbox writes straight to the setting, whose change signal then leads to refresh().
    connect(dither_, &QCheckBox::toggled, this, [this](bool on) { tools_.gradientDithering.set(on); });

    pattern_ = textDropdown(choices(patterns), scheduler, ditherSettings_,
        [&editor](std::string_view chosen) { editor.setDitherPattern(chosen); });
    // The number fields read the current value from the tool manager but write through the editor.
    stops_ = new ScrubNumberField(QStringLiteral("Stops:"),
        {[this] { return double(tools_.gradientSmoothStops()); }, [&editor](double v) { editor.setSmoothStops(v); }},
        ScrubNumberRules(0, 9, 1), settingsRow::fieldWidth, ditherSettings_);
    intensity_ = new ScrubNumberField(QStringLiteral("Intensity:"),
        {[this] { return double(tools_.gradientNoiseIntensity()); },
            [&editor](double v) { editor.setNoiseIntensity(v); }},
        ScrubNumberRules(0, 10, 1), settingsRow::fieldWidth, ditherSettings_);
    density_ = new DitherDensityButton(tools, ditherSettings_);
    // The settings of all patterns are created once and share this layout; refresh() decides which
    // are visible.
    auto* ditherRow = rowLayout(ditherSettings_);
    ditherRow->addWidget(pattern_);
    ditherRow->addWidget(stops_);
    ditherRow->addWidget(intensity_);
    ditherRow->addWidget(density_);

    previewMode_ = textDropdown(
        choices(previews), scheduler, this, [&editor](std::string_view chosen) { editor.setPreviewMode(chosen); });
    mode_ = textDropdown(
        choices(modes), scheduler, this, [&editor](std::string_view chosen) { editor.setApplicationMode(chosen); });

    auto* row = rowLayout(this);
    row->addWidget(preview_);
    row->addWidget(new RowDivider(this));
    row->addWidget(strip_);
    row->addWidget(reverse_);
    row->addWidget(new RowDivider(this));
    row->addWidget(dither_);
    row->addWidget(ditherSettings_);
    row->addWidget(new RowDivider(this));
    row->addWidget(captionText(QStringLiteral("Preview:"), this));
    row->addWidget(previewMode_);
    row->addWidget(new RowDivider(this));
    row->addWidget(captionText(QStringLiteral("Mode:"), this));
    row->addWidget(mode_);

    // A change to any of these settings updates the whole row, whether it came from one of the
    // controls or from elsewhere.
    follow({&tools.gradientDithering.changed, &tools.gradientDitherPattern.changed, &tools.gradientSmoothStops.changed,
               &tools.gradientNoiseIntensity.changed, &tools.gradientPreviewMode.changed,
               &tools.gradientTool.applicationMode.changed},
        [this] { refresh(); });
    refresh();
}

void GradientSettingsView::showEvent(QShowEvent* event)
{
    SettingsRowBase::showEvent(event);
    // The tool manager keeps the pattern in step while it follows the dither
    // library; each showing brings it in line as well.
    strip_->editor().syncCustomPattern();
}

void GradientSettingsView::refresh()
{
    {
        // Without the blocker, setChecked() would emit toggled and write the value back into the
        // setting being read.
        const QSignalBlocker quiet(dither_);
        dither_->setChecked(tools_.gradientDithering());
    }
    const Pattern pattern = tools_.gradientDitherPattern();
    // Hides the pattern dropdown and its settings together while dithering is off. The visibility
    // of the individual fields is still worked out below, so the group is right as soon as it
    // reappears.
    ditherSettings_->setVisible(tools_.gradientDithering());
    pattern_->setSelection(indexOf(patterns, pattern));
    // At most one of the three shows. Noise, for instance, selects option 2 and shows just the
    // intensity, while the two Bayer patterns need no extra setting.
    stops_->setVisible(pattern == Pattern::smooth);
    intensity_->setVisible(pattern == Pattern::noise);
    density_->setVisible(pattern == Pattern::other);
    // Both fields are brought up to date even while hidden, so neither shows an old number when
    // its pattern is chosen.
    stops_->refresh();
    intensity_->refresh();
    previewMode_->setSelection(indexOf(previews, tools_.gradientPreviewMode()));
    mode_->setSelection(indexOf(modes, tools_.gradientTool.applicationMode()));
}

} // namespace ferno
