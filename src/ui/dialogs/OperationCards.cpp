#include "ui/dialogs/OperationCards.h"
#include "ui/dialogs/ReplaceColorDialog.h"

#include "commands/OperationCards.h"
#include "commands/ReplaceColor.h"
#include "commands/SelectionCommands.h"
#include "documents/DialogState.h"
#include "documents/DocumentState.h"
#include "shell/PaletteLibrary.h"
#include "editor/CardFrames.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "effects/EffectsPipeline.h"
#include "tools/ToolManager.h"
#include "ui/dialogs/CardForms.h"
#include "ui/dialogs/PaletteNoticeCards.h"
#include "ui/dialogs/SessionCard.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/SegmentedToggle.h"
#include "ui/panels/color/InlineColorSwatch.h"
#include "ui/window/CardHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>
#include <memory>

namespace ferno {

namespace {

using Weak = std::weak_ptr<EditorSession>;

FernoDialogOptions frameOptions(DialogCard card, const DialogState& dialogs)
{
    const CardFrame f = cardFrame(card, dialogs);
    FernoDialogOptions o;
    o.icon = toQString(f.icon);
    o.confirmLabel = toQString(f.confirmLabel);
    o.confirmEnabled = cardConfirmEnabled(card, dialogs);
    o.maxWidth = f.maxWidth;
    o.idealWidth = f.idealWidth;
    o.idealHeight = f.idealHeight;
    o.maxHeight = f.maxHeight;
    o.scrollableBody = f.scrollableBody;
    o.helpTopic = toQString(f.helpTopic);
    o.secondaryLabel = toQString(f.secondaryLabel);
    return o;
}

} // namespace

// A card whose confirm runs one apply of the session; the host's cancel
// only clears the flag.
CardBuilder sessionCard(Weak weak, DialogCard card, void (*apply)(EditorSession&), SessionCardBody body)
{
    return [weak, card, apply, body = std::move(body)](DialogState& dialogs) {
        CardContent content;
        content.options = frameOptions(card, dialogs);
        auto session = weak.lock();
        if (!session) return content;
        content.body = body(*session, dialogs);
        content.options.onConfirm = [weak, apply] {
            if (auto s = weak.lock()) apply(*s);
        };
        return content;
    };
}

// Keeps the shown dialog's confirm button in step with the card's rule.
void followConfirmRule(QWidget* body, CardHost& host, DialogCard card, Signal<>& field)
{
    QPointer<CardHost> guarded(&host);
    watchWhileAlive(body, field, [guarded, card] {
        if (guarded && guarded->shownCard() == card && guarded->dialog())
            guarded->dialog()->setConfirmEnabled(cardConfirmEnabled(card, guarded->dialogs()));
    });
}

namespace {

template <class Enum>
SegmentedToggle* enumToggle(std::vector<std::pair<Enum, QString>> choices, DialogState::Field<Enum>& field)
{
    std::vector<QString> labels;
    int selected = 0;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        labels.push_back(choices[i].second);
        if (choices[i].first == field()) selected = int(i);
    }
    auto* toggle = new SegmentedToggle(labels, selected);
    QObject::connect(toggle, &SegmentedToggle::selectedChanged, toggle, [choices, &field](int index) {
        if (index >= 0 && std::size_t(index) < choices.size()) field.set(choices[std::size_t(index)].first);
    });
    return toggle;
}

ScrubField* intField(const QString& label, DialogState::Field<std::int64_t>& field, int lower, int upper)
{
    const int value = int(std::clamp<std::int64_t>(field(), lower, upper));
    auto* scrub = new ScrubField(label, value, lower, upper, 2);
    scrub->setObjectName(label);
    QObject::connect(scrub, &ScrubField::valueChanged, scrub, [&field](int v) { field.set(v); });
    return scrub;
}

ScrubFieldDouble* doubleField(
    const QString& label, DialogState::Field<double>& field, double lower, double upper, double step, int digits)
{
    auto* scrub = new ScrubFieldDouble(label, std::clamp(field(), lower, upper), lower, upper, step, digits);
    scrub->setObjectName(label);
    QObject::connect(scrub, &ScrubFieldDouble::valueChanged, scrub, [&field](double v) { field.set(v); });
    return scrub;
}

QCheckBox* boolField(const QString& label, DialogState::Field<bool>& field)
{
    auto* box = new QCheckBox(label);
    box->setChecked(field());
    QObject::connect(box, &QCheckBox::toggled, box, [&field](bool on) { field.set(on); });
    return box;
}

QWidget* rowOf(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget* w : widgets) layout->addWidget(w);
    layout->addStretch(1);
    return row;
}

// A 3 x 3 grid of cells 0...8 row by row; each cell toggles whether its code
// is in the set. The centre may stand for nothing.
template <class Read, class Write> QWidget* cellGrid(Read isOn, Write toggle, bool centreActive, QString objectName)
{
    auto* grid = new QWidget;
    grid->setObjectName(objectName);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int code = 0; code < 9; ++code) {
        auto* cell = new QPushButton;
        cell->setObjectName(objectName + QString::number(code));
        cell->setFixedSize(52, 28);
        cell->setCheckable(true);
        cell->setChecked(isOn(code));
        if (code == 4 && !centreActive) {
            cell->setEnabled(false);
            cell->setText(QStringLiteral("\u25a0"));
        }
        QObject::connect(cell, &QPushButton::clicked, cell, [code, toggle](bool) { toggle(code); });
        layout->addWidget(cell, code / 3, code % 3);
    }
    return grid;
}

// ---- Canvas ----

QWidget* canvasSizeBody(EditorSession& session, DialogState& d)
{
    const Artwork& art = CommandFrame(session).artwork();
    QVBoxLayout* column = nullptr;
    QWidget* body = formColumn(10, &column);
    column->addWidget(captionLabel(QStringLiteral("Current: %1 \u00d7 %2 px").arg(art.width).arg(art.height)));
    auto* width = intField(QStringLiteral("Width"), d.canvasSizeNewWidth, 1, 4096);
    auto* height = intField(QStringLiteral("Height"), d.canvasSizeNewHeight, 1, 4096);
    column->addWidget(rowOf({width, height}));
    column->addWidget(boolField(QStringLiteral("Lock aspect ratio"), d.canvasSizeLockAspect));
    // With the lock, one side follows the other at the canvas's ratio.
    const double ratio = art.width > 0 ? double(art.height) / art.width : 1.0;
    auto following = std::make_shared<bool>(false);
    QObject::connect(width, &ScrubField::valueChanged, height, [&d, height, ratio, following](int w) {
        if (!d.canvasSizeLockAspect() || *following) return;
        *following = true;
        height->setValue(int(std::clamp<long>(std::lround(w * ratio), 1, 4096)));
        *following = false;
    });
    QObject::connect(height, &ScrubField::valueChanged, width, [&d, width, ratio, following](int h) {
        if (!d.canvasSizeLockAspect() || *following || ratio <= 0) return;
        *following = true;
        width->setValue(int(std::clamp<long>(std::lround(h / ratio), 1, 4096)));
        *following = false;
    });
    column->addWidget(captionLabel(QStringLiteral("Anchor")));
    auto* anchor = cellGrid([&d](int code) { return int(d.canvasSizeAnchor()) == code; },
        [&d](int code) { d.canvasSizeAnchor.set(AnchorPoint(code)); }, true, QStringLiteral("anchor"));
    // One anchor at a time: the grid shows the field.
    watchWhileAlive(anchor, d.canvasSizeAnchor.changed, [anchor, &d] {
        for (int code = 0; code < 9; ++code)
            if (auto* cell = anchor->findChild<QPushButton*>(QStringLiteral("anchor") + QString::number(code)))
                cell->setChecked(int(d.canvasSizeAnchor()) == code);
    });
    column->addWidget(anchor);
    return body;
}

QWidget* canvasScaleBody(EditorSession& session, DialogState& d)
{
    const Artwork& art = CommandFrame(session).artwork();
    QVBoxLayout* column = nullptr;
    QWidget* body = formColumn(10, &column);
    column->addWidget(captionLabel(QStringLiteral("Current: %1 \u00d7 %2 px").arg(art.width).arg(art.height)));
    column->addWidget(enumToggle<ScaleInputMode>({{ScaleInputMode::pixels, QStringLiteral("Pixels")},
                                                     {ScaleInputMode::percentage, QStringLiteral("Percentage")}},
        d.scaleSizeInputMode));
    auto* width = intField(QStringLiteral("Width"), d.scaleSizeTargetWidth, 1, 4096);
    auto* height = intField(QStringLiteral("Height"), d.scaleSizeTargetHeight, 1, 4096);
    auto* percent = doubleField(QStringLiteral("Percent"), d.scaleSizePercentage, 1, 10000, 1, 1);
    column->addWidget(rowOf({width, height}));
    column->addWidget(percent);
    const int cw = std::max(1, art.width), ch = std::max(1, art.height);
    QObject::connect(percent, &ScrubFieldDouble::valueChanged, body, [width, height, cw, ch](double p) {
        width->setValue(int(std::clamp<long>(std::lround(cw * p / 100.0), 1, 4096)));
        height->setValue(int(std::clamp<long>(std::lround(ch * p / 100.0), 1, 4096)));
    });
    auto following = std::make_shared<bool>(false);
    QObject::connect(width, &ScrubField::valueChanged, height, [&d, height, cw, ch, following](int w) {
        if (!d.scaleSizeLockAspect() || *following) return;
        *following = true;
        height->setValue(int(std::clamp<long>(std::lround(double(w) * ch / cw), 1, 4096)));
        *following = false;
    });
    QObject::connect(height, &ScrubField::valueChanged, width, [&d, width, cw, ch, following](int h) {
        if (!d.scaleSizeLockAspect() || *following) return;
        *following = true;
        width->setValue(int(std::clamp<long>(std::lround(double(h) * cw / ch), 1, 4096)));
        *following = false;
    });
    column->addWidget(boolField(QStringLiteral("Lock aspect ratio"), d.scaleSizeLockAspect));
    column->addWidget(captionLabel(QStringLiteral("Algorithm")));
    column->addWidget(
        enumToggle<ScalingAlgorithm>({{ScalingAlgorithm::nearestNeighbor, QStringLiteral("Nearest Neighbor")},
                                         {ScalingAlgorithm::scale2x, QStringLiteral("Scale2x")}},
            d.scaleSizeAlgorithm));
    return body;
}

// ---- Selection ----

QWidget* modifySelectionBody(EditorSession&, DialogState& d)
{
    QVBoxLayout* column = nullptr;
    QWidget* body = formColumn(10, &column);
    column->addWidget(enumToggle<SelectionModifyMode>({{SelectionModifyMode::expand, QStringLiteral("Expand")},
                                                          {SelectionModifyMode::contract, QStringLiteral("Contract")}},
        d.modifySelectionMode));
    column->addWidget(intField(QStringLiteral("Radius"), d.modifySelectionRadius, 1, 256));
    column->addWidget(boolField(QStringLiteral("Apply at canvas bounds"), d.modifySelectionApplyAtBounds));
    return body;
}

QWidget* sourceFields(EditorSession& session, QVBoxLayout* column, DialogState::Field<FillSource>& source,
    DialogState::Field<PixelColor>& custom)
{
    column->addWidget(captionLabel(QStringLiteral("Source")));
    auto* toggle = enumToggle<FillSource>(
        {{FillSource::foreground, QStringLiteral("Foreground")}, {FillSource::background, QStringLiteral("Background")},
            {FillSource::custom, QStringLiteral("Custom")}},
        source);
    column->addWidget(toggle);
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(captionLabel(QStringLiteral("Custom color")));
    line->addStretch(1);
    InlineColorSwatch::Options options;
    options.paletteManager = &session.palettes().manager();
    options.documentColorMode = session.document().shownArtwork().colorMode;
    auto* swatch = new InlineColorSwatch(*session.services().scheduler,
        PickerColorBinding {[&custom] { return custom(); }, [&custom](PixelColor c) { custom.set(c); }, &custom.changed},
        std::move(options), row);
    swatch->setObjectName(QStringLiteral("Custom color"));
    line->addWidget(swatch);
    column->addWidget(row);
    return toggle;
}

QWidget* fillSelectionBody(EditorSession& session, DialogState& d)
{
    QVBoxLayout* column = nullptr;
    QWidget* body = formColumn(10, &column);
    sourceFields(session, column, d.fillSource, d.fillCustomColor);
    return body;
}

QWidget* strokeSelectionBody(EditorSession& session, DialogState& d, CardHost& host)
{
    QVBoxLayout* column = nullptr;
    QWidget* body = formColumn(10, &column);
    column->addWidget(intField(QStringLiteral("Radius"), d.strokeRadius, 0, 64));
    column->addWidget(captionLabel(QStringLiteral("Edges")));
    column->addWidget(cellGrid([&d](int code) { return d.strokeEnabledEdges().count(code) > 0; },
        [&d](int code) {
            std::set<std::int64_t> edges = d.strokeEnabledEdges();
            if (!edges.erase(code)) edges.insert(code);
            d.strokeEnabledEdges.set(std::move(edges));
        },
        false, QStringLiteral("edge")));
    column->addWidget(
        enumToggle<StrokePixelStyle>({{StrokePixelStyle::staircase, QStringLiteral("Staircase")},
                                         {StrokePixelStyle::pixelPerfect, QStringLiteral("Pixel Perfect")}},
            d.strokePixelStyle));
    column->addWidget(enumToggle<StrokeLocation>(
        {{StrokeLocation::outside, QStringLiteral("Outside")}, {StrokeLocation::inside, QStringLiteral("Inside")}},
        d.strokeLocation));
    sourceFields(session, column, d.strokeSource, d.strokeCustomColor);
    followConfirmRule(body, host, DialogCard::strokeSelection, d.strokeEnabledEdges.changed);
    return body;
}

// ---- Colour ----

QWidget* hueSaturationBody(EditorSession&, DialogState& d)
{
    QVBoxLayout* column = nullptr;
    QWidget* body = formColumn(10, &column);
    column->addWidget(doubleField(QStringLiteral("Hue"), d.hueSatHue, -180, 180, 1, 0));
    column->addWidget(doubleField(QStringLiteral("Saturation"), d.hueSatSaturation, 0, 3, 0.01, 2));
    return body;
}

QWidget* lightnessContrastBody(EditorSession&, DialogState& d)
{
    QVBoxLayout* column = nullptr;
    QWidget* body = formColumn(10, &column);
    column->addWidget(doubleField(QStringLiteral("Lightness"), d.lcLightness, -1, 1, 0.01, 2));
    column->addWidget(doubleField(QStringLiteral("Contrast"), d.lcContrast, -1, 1, 0.01, 2));
    return body;
}

QWidget* pasteWarningBody(EditorSession&, DialogState& d)
{
    QVBoxLayout* column = nullptr;
    QWidget* body = formColumn(8, &column);
    const auto [first, second] = pasteWarningMessage(d.pasteWarningWidth(), d.pasteWarningHeight());
    column->addWidget(captionLabel(toQString(first)));
    column->addWidget(captionLabel(toQString(second)));
    return body;
}

QWidget* replaceColorBody(EditorSession& session, DialogState& d)
{
    return new ReplaceColorDialogContent(session, d);
}

QWidget* quantizeBody(EditorSession&, DialogState& d)
{
    QVBoxLayout* column = nullptr;
    QWidget* body = formColumn(10, &column);
    column->addWidget(intField(QStringLiteral("Max colors"), d.quantizeMaxColors, 2, 256));
    column->addWidget(captionLabel(QStringLiteral("Algorithm")));
    column->addWidget(enumToggle<QuantizeAlgorithm>(
        {{QuantizeAlgorithm::octree, QStringLiteral("Octree")},
            {QuantizeAlgorithm::medianCut, QStringLiteral("Median Cut")}, {QuantizeAlgorithm::wu, QStringLiteral("Wu")},
            {QuantizeAlgorithm::popularity, QStringLiteral("Popularity")}},
        d.quantizeAlgorithm));
    column->addWidget(captionLabel(QStringLiteral("Dither")));
    auto* dither = new QComboBox;
    const std::pair<QuantizeDither, QString> dithers[] {{QuantizeDither::none, QStringLiteral("None")},
        {QuantizeDither::bayer2, QStringLiteral("Bayer 2\u00d72")},
        {QuantizeDither::bayer4, QStringLiteral("Bayer 4\u00d74")},
        {QuantizeDither::bayer8, QStringLiteral("Bayer 8\u00d78")},
        {QuantizeDither::floydSteinberg, QStringLiteral("Floyd\u2013Steinberg")},
        {QuantizeDither::atkinson, QStringLiteral("Atkinson")}, {QuantizeDither::jarvis, QStringLiteral("Jarvis")}};
    for (const auto& [value, name] : dithers) {
        dither->addItem(name, int(value));
        if (value == d.quantizeDither()) dither->setCurrentIndex(dither->count() - 1);
    }
    QObject::connect(dither, &QComboBox::currentIndexChanged, dither,
        [&d, dither](int) { d.quantizeDither.set(QuantizeDither(dither->currentData().toInt())); });
    column->addWidget(dither);
    return body;
}

// ---- Menu effect ----

template <class T> QString valueText(const T& v)
{
    if constexpr (std::is_same_v<T, bool>)
        return v ? QStringLiteral("on") : QStringLiteral("off");
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return QString::number(v);
    else if constexpr (std::is_same_v<T, double>)
        return QString::number(v, 'g', 4);
    else if constexpr (std::is_same_v<T, std::string>)
        return toQString(v);
    else if constexpr (std::is_same_v<T, PixelColor>)
        return QStringLiteral("#") + hexText(v);
    else if constexpr (std::is_same_v<T, BlendMode>)
        return toQString(std::string(displayName(v)));
    else if constexpr (std::is_same_v<T, std::vector<PixelColor>>) {
        QStringList parts;
        for (const PixelColor& c : v) parts << QStringLiteral("#") + hexText(c);
        return parts.join(QStringLiteral(" "));
    } else if constexpr (std::is_same_v<T, std::vector<CurvePoint>>)
        return QStringLiteral("%1 points").arg(v.size());
    else {
        QStringList parts;
        for (const auto& s : v) parts << toQString(s);
        return parts.join(QStringLiteral(", "));
    }
}

QStringList effectValueLines(const LayerEffect& effect)
{
    QStringList lines;
#define FERNO_EFFECT_LINE(type, name)                                                                                  \
    if (effect.name) lines << QStringLiteral(#name ": ") + valueText(*effect.name);
    FERNO_EFFECT_FIELDS(FERNO_EFFECT_LINE)
#undef FERNO_EFFECT_LINE
    return lines;
}

// The active cel with the pending effect baked, as the apply would make it.
QPixmap effectPreview(EditorSession& session, const LayerEffect& effect)
{
    const Artwork& art = CommandFrame(session).artwork();
    const int index = session.toolManager().activeLayerIndex();
    if (index < 0 || std::size_t(index) >= art.layers.size()) return {};
    const std::optional<PixelBuffer> image = art.activeCelImage(index);
    if (!image || image->width() < 1 || image->height() < 1) return {};
    std::optional<std::vector<PixelColor>> palette;
    if (const auto* colors = effectPaletteColors(art)) palette = *colors;
    const Point at = art.activeCelPosition(index);
    const PixelBuffer baked = selection::bakeEffectFilter(effect, palette)(
        *image, KernelSelection(nullptr, std::int64_t(at.x), std::int64_t(at.y)));
    const auto bytes = baked.pixels();
    QImage picture(baked.width(), baked.height(), QImage::Format_RGBA8888);
    for (int y = 0; y < baked.height(); ++y)
        std::memcpy(picture.scanLine(y), bytes.data() + std::size_t(y) * std::size_t(baked.width()) * 4,
            std::size_t(baked.width()) * 4);
    // Checks under the picture so transparency reads.
    QImage shown(picture.size(), QImage::Format_ARGB32);
    shown.fill(Qt::white);
    {
        QPainter painter(&shown);
        const int cell = std::max(1, std::max(picture.width(), picture.height()) / 16);
        for (int y = 0; y < picture.height(); y += cell)
            for (int x = 0; x < picture.width(); x += cell)
                if (((x / cell) + (y / cell)) % 2) painter.fillRect(x, y, cell, cell, QColor(204, 204, 204));
        painter.drawImage(0, 0, picture);
    }
    return QPixmap::fromImage(shown.scaled(QSize(200, 160), Qt::KeepAspectRatio, Qt::FastTransformation));
}

QWidget* menuEffectBody(EditorSession& session, DialogState& d)
{
    QVBoxLayout* column = nullptr;
    QWidget* body = formColumn(8, &column);
    column->setContentsMargins(0, 4, 0, 4);
    auto* raster = boolField(QStringLiteral("Apply as Raster (bake into pixels)"), d.menuEffectApplyAsRaster);
    raster->setObjectName(QStringLiteral("applyAsRaster"));
    raster->setFont(kitFont(kitTheme().captionFont));
    column->addWidget(raster);
    column->addWidget(formDivider());
    const LayerEffect effect = d.menuEffectDraft();
    auto* name = captionLabel(toQString(std::string(displayName(effect.type))), false);
    name->setObjectName(QStringLiteral("effectName"));
    column->addWidget(name);
    auto* preview = new QLabel;
    preview->setObjectName(QStringLiteral("effectPreview"));
    preview->setAlignment(Qt::AlignCenter);
    preview->setPixmap(effectPreview(session, effect));
    column->addWidget(preview);
    auto* values = captionLabel(effectValueLines(effect).join(QStringLiteral("\n")));
    values->setObjectName(QStringLiteral("effectValues"));
    column->addWidget(values);
    return body;
}

} // namespace

void installOperationCards(CardHost& host, EditorSession& session)
{
    const Weak weak = session.weak_from_this();
    host.setBuilder(
        DialogCard::canvasSize, sessionCard(weak, DialogCard::canvasSize, confirmCanvasSize, canvasSizeBody));
    host.setBuilder(
        DialogCard::canvasScale, sessionCard(weak, DialogCard::canvasScale, confirmCanvasScale, canvasScaleBody));
    host.setBuilder(DialogCard::modifySelection,
        sessionCard(weak, DialogCard::modifySelection, confirmModifySelection, modifySelectionBody));
    host.setBuilder(DialogCard::fillSelection,
        sessionCard(weak, DialogCard::fillSelection, confirmFillSelection, fillSelectionBody));
    QPointer<CardHost> guarded(&host);
    host.setBuilder(DialogCard::strokeSelection,
        sessionCard(weak, DialogCard::strokeSelection, confirmStrokeSelection,
            [guarded](EditorSession& s, DialogState& d) -> QWidget* {
                return guarded ? strokeSelectionBody(s, d, *guarded) : new QWidget;
            }));
    host.setBuilder(DialogCard::hueSaturation,
        sessionCard(weak, DialogCard::hueSaturation, confirmHueSaturation, hueSaturationBody));
    host.setBuilder(DialogCard::lightnessContrast,
        sessionCard(weak, DialogCard::lightnessContrast, confirmLightnessContrast, lightnessContrastBody));
    host.setBuilder(DialogCard::pasteWarning,
        sessionCard(
            weak, DialogCard::pasteWarning,
            [](EditorSession& s) { dismissCard(DialogCard::pasteWarning, s.dialogs()); }, pasteWarningBody));
    host.setBuilder(
        DialogCard::replaceColor, sessionCard(weak, DialogCard::replaceColor, confirmReplaceColor, replaceColorBody));
    host.setBuilder(DialogCard::quantize, sessionCard(weak, DialogCard::quantize, confirmQuantize, quantizeBody));
    host.setBuilder(DialogCard::menuEffect, [weak](DialogState& dialogs) {
        CardContent content = sessionCard(weak, DialogCard::menuEffect, applyMenuEffect, menuEffectBody)(dialogs);
        content.options.title = toQString(std::string(displayName(dialogs.menuEffectDraft().type)));
        return content;
    });
    installPaletteAndNoticeCards(host, session);
}

} // namespace ferno
