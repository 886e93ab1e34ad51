/*
 * Fills the card host with a builder for each operation card, so that opening a card makes its
 * dialog frame, its body and its confirm action from the session and the DialogState as they are
 * then. Most builders come from sessionCard, which joins frame options, a body function and one
 * apply function; the menu effect wraps that result, and a few cards bring builders of their own.
 * Bodies edit fields of the shared DialogState, and the confirm action hands the apply function
 * the session alone. Builders hold the session weakly, so it must be locked again at each build
 * and each confirm.
 */
#include "ui/dialogs/OperationCards.h"

#include "ui/dialogs/ReplaceColorDialog.h"
#include "ui/kit/RgbaPicture.h"

#include "commands/OperationCards.h"
#include "commands/QuantizeCommands.h"
#include "commands/ReplaceColor.h"
#include "documents/DialogState.h"
#include "documents/dialogs/ColorBodies.h"
#include "documents/DocumentState.h"
#include "editor/CardFrames.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "render/LayerStack.h"
#include "shell/PaletteLibrary.h"
#include "tools/ToolManager.h"
#include "ui/dialogs/AdvancedExportDialog.h"
#include "ui/dialogs/CardForms.h"
#include "ui/dialogs/EditCyclesDialogView.h"
#include "ui/dialogs/PaletteNoticeCards.h"
#include "ui/dialogs/SessionCard.h"
#include "ui/dialogs/TimelapseExportDialog.h"
#include "ui/dialogs/bodies/OperationBodyViews.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/SegmentedToggle.h"
#include "ui/panels/color/InlineColorSwatch.h"
#include "ui/panels/effects/EffectSettingsBody.h"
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

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace ferno {

namespace {

using Weak = std::weak_ptr<EditorSession>;

// Turns the card's frame into dialog options. The confirm state is worked out once, here, so a
// card whose rule depends on a field edited while it is open also needs followConfirmRule. The
// title is not set here; the menu effect's builder adds its own.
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
    // The returned builder runs anew for each build, so options and body reflect the dialog state
    // at that moment. `apply` is a plain function pointer and can carry no state of its own: what
    // it needs must be reachable from the session.
    return [weak, card, apply, body = std::move(body)](DialogState& dialogs) {
        CardContent content;
        content.options = frameOptions(card, dialogs);
        // The options are filled before the session is locked, so with the session gone the card
        // still has its frame, but no body and no confirm action.
        auto session = weak.lock();
        if (!session) return content;
        content.body = body(*session, dialogs);
        // Captures the weak pointer, not the locked `session`; a shared pointer held here would
        // keep the session alive for as long as the card's content exists. Confirming after the
        // session has gone does nothing.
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
        // The field can change while another card is up or none is, so the shown card is compared
        // first; otherwise this card's rule would switch another card's confirm button. The state
        // comes from cardConfirmEnabled, as in frameOptions, so the first and later answers agree.
        if (guarded && guarded->shownCard() == card && guarded->dialog())
            guarded->dialog()->setConfirmEnabled(cardConfirmEnabled(card, guarded->dialogs()));
    });
}

namespace {

// A check box that writes its field on each toggle. The initial state is set before the connection
// is made, so building the box doesn't write the field back. The link runs one way: a later change
// to the field from elsewhere doesn't move the box. The field is held by reference and must
// outlive the box.
QCheckBox* boolField(const QString& label, DialogState::Field<bool>& field)
{
    auto* box = new QCheckBox(label);
    box->setChecked(field());
    QObject::connect(box, &QCheckBox::toggled, box, [&field](bool on) { field.set(on); });
    return box;
}

// The session's values the bodies show.
BodyContext bodyContext(EditorSession& session)
{
    // Read once for each body built: colours, mode, canvas size and active palette are those at
    // opening. The scheduler and palette manager are pointers to objects reached through the
    // session, not copies.
    BodyContext c;
    c.scheduler = session.services().scheduler;
    c.palettes = &session.palettes().manager();
    const Artwork& art = CommandFrame::read(session);
    c.colorMode = art.colorMode;
    c.canvasWidth = art.width;
    c.canvasHeight = art.height;
    c.foreground = session.toolManager().foregroundColor();
    c.background = session.toolManager().backgroundColor();
    c.activePalette = session.palettes().activePalette();
    return c;
}

QWidget* canvasSizeBody(EditorSession& session, DialogState& d)
{
    return new CanvasSizeBody(d, bodyContext(session));
}
QWidget* canvasScaleBody(EditorSession& session, DialogState& d)
{
    return new CanvasScaleBody(d, bodyContext(session));
}
QWidget* modifySelectionBody(EditorSession&, DialogState& d)
{
    return new ModifySelectionBody(d);
}
QWidget* fillSelectionBody(EditorSession& session, DialogState& d)
{
    return new FillSelectionBody(d, bodyContext(session));
}
// Takes the host as a third argument, which SessionCardBody has no place for, because the confirm
// button has to follow the enabled edges while the card is open.
QWidget* strokeSelectionBody(EditorSession& session, DialogState& d, CardHost& host)
{
    auto* body = new StrokeSelectionBody(d, bodyContext(session));
    followConfirmRule(body, host, DialogCard::strokeSelection, d.strokeEnabledEdges.changed);
    return body;
}
QWidget* hueSaturationBody(EditorSession&, DialogState& d)
{
    return new AdjustmentBody(AdjustmentBody::Kind::hueSaturation, d);
}
QWidget* lightnessContrastBody(EditorSession&, DialogState& d)
{
    return new AdjustmentBody(AdjustmentBody::Kind::lightnessContrast, d);
}

QWidget* pasteWarningBody(EditorSession&, DialogState& d)
{
    QVBoxLayout* column = nullptr;
    QWidget* body = formColumn(8, &column);
    const auto [first, second] = pasteWarningMessage(d);
    column->addWidget(captionLabel(toQString(first)));
    column->addWidget(captionLabel(toQString(second)));
    return body;
}

QWidget* replaceColorBody(EditorSession& session, DialogState& d)
{
    return new ReplaceColorDialogContent(session, d);
}

// A card's picture of the active cel as it will look once the card applies.
QPixmap previewPixmap(const std::optional<PixelBuffer>& baked)
{
    // No baked picture gives a null pixmap, which leaves the label empty.
    if (!baked) return {};
    const auto bytes = baked->pixels();
    const QImage picture = rgbaPicture(bytes, baked->width(), baked->height());
    // Checks under the picture so transparency reads.
    QImage shown(picture.size(), QImage::Format_ARGB32);
    // A QImage made from a size starts with undefined pixels, so it needs a full fill; the loop
    // below paints only every other cell.
    shown.fill(Qt::white);
    {
        // The inner block ends the painter before `shown` is scaled and converted.
        QPainter painter(&shown);
        // About 16 cells along the longer side: a 64 by 32 picture gets 4-pixel cells, 16 across
        // and 8 down. Below 16 pixels the division gives 0, and the floor of 1 keeps the loops
        // advancing and the divisions by `cell` valid.
        const int cell = std::max(1, std::max(picture.width(), picture.height()) / 16);
        for (int y = 0; y < picture.height(); y += cell)
            for (int x = 0; x < picture.width(); x += cell)
                if (((x / cell) + (y / cell)) % 2) painter.fillRect(x, y, cell, cell, QColor(204, 204, 204));
        painter.drawImage(0, 0, picture);
    }
    // Fits the picture inside 200 by 160 without distortion: 64 by 32 grows 3.125 times to 200 by
    // 100. The fast transformation doesn't blend neighbours, so enlarged pixels keep hard edges.
    return QPixmap::fromImage(shown.scaled(QSize(200, 160), Qt::KeepAspectRatio, Qt::FastTransformation));
}

QWidget* quantizeBody(EditorSession& session, DialogState& d)
{
    Weak weak = session.weak_from_this();
    // The body calls this for its picture, and it reads the quantize fields afresh on each call.
    // `d` is captured by reference, so the dialog state must outlive the body.
    return new QuantizeBody(d, bodyContext(session), [weak, &d] {
        const auto live = weak.lock();
        if (!live) return QPixmap();
        // The colour count is clamped as a 64-bit value and only then narrowed to int, so a huge
        // entry ends at the limit instead of wrapping.
        return previewPixmap(quantizePreview(CommandFrame::read(*live), live->toolManager().activeLayerIndex(),
            int(std::clamp<std::int64_t>(d.quantizeMaxColors(), quantizeMinColors, quantizeMaxColorsLimit)),
            d.quantizeAlgorithm(), d.quantizeDither()));
    });
}

// ---- Menu effect ----

// The active cel as the canvas will show it once the card applies.
QPixmap effectPreview(EditorSession& session, const LayerEffect& effect, bool asRaster)
{
    return previewPixmap(menuEffectPreview(
        CommandFrame::read(session), session.toolManager().activeLayerIndex(), effect, asRaster));
}

QWidget* menuEffectBody(EditorSession& session, DialogState& d)
{
    QVBoxLayout* column = nullptr;
    QWidget* body = formColumn(8, &column);
    column->setContentsMargins(0, 4, 0, 4);
    // boolField connects the toggle to its field here, before the preview is connected to the same
    // signal below. Qt runs slots in connection order, so the preview already reads the new value;
    // swapping the two would show the previous choice.
    auto* raster = boolField(QStringLiteral("Apply as Raster (bake into pixels)"), d.menuEffectApplyAsRaster);
    raster->setObjectName(QStringLiteral("applyAsRaster"));
    raster->setFont(kitFont(kitTheme().captionFont));
    column->addWidget(raster);
    column->addWidget(formDivider());
    // A copy for the name and the first picture only. Later pictures read the draft again.
    const LayerEffect effect = d.menuEffectDraft();
    auto* name = captionLabel(toQString(std::string(displayName(effect.type))), false);
    name->setObjectName(QStringLiteral("effectName"));
    column->addWidget(name);
    auto* preview = new QLabel;
    preview->setObjectName(QStringLiteral("effectPreview"));
    preview->setAlignment(Qt::AlignCenter);
    preview->setPixmap(effectPreview(session, effect, d.menuEffectApplyAsRaster()));
    column->addWidget(preview);
    // The draft's editor: its edits change the draft only; Apply uses it.
    EffectBodyInputs inputs;
    inputs.effect.read = [&d] { return d.menuEffectDraft(); };
    inputs.effect.write = [&d](const LayerEffect& edited) { d.menuEffectDraft.set(edited); };
    inputs.scheduler = session.services().scheduler;
    inputs.toolManager = &session.toolManager();
    inputs.paletteManager = &session.palettes().manager();
    // Looked up on each call, whereas the colour mode and canvas size below are fixed when the
    // body is built.
    inputs.effectPalette = [&session] { return activeEffectPalette(CommandFrame::read(session)); };
    const Artwork& art = session.document().document().artwork;
    inputs.documentColorMode = art.colorMode;
    inputs.canvasWidth = art.width;
    inputs.canvasHeight = art.height;
    inputs.onBeforeEyedropper = [] {};
    inputs.contentWidth = 220;
    Weak weak = session.weak_from_this();
    inputs.endColorPick = [weak] {
        if (const auto live = weak.lock()) live->toolManager().endPanelColorPick();
    };
    // The callbacks below can outlast the label; the QPointer turns null when it is deleted, and
    // the redraw is then skipped.
    QPointer<QLabel> shownPreview(preview);
    const auto showPreview = [&d, weak, shownPreview] {
        if (const auto live = weak.lock(); live && shownPreview)
            shownPreview->setPixmap(effectPreview(*live, d.menuEffectDraft(), d.menuEffectApplyAsRaster()));
    };
    // Baked, the layer's effects draw over the new one: the order changes.
    QObject::connect(raster, &QCheckBox::toggled, preview, showPreview);
    inputs.watchEffect = [&d, showPreview](std::function<void()> changed) {
        // The editor's own callback runs first, then the picture is redrawn from the same draft.
        // The connection is returned, so its lifetime is up to the holder.
        return ScopedConnection(d.menuEffectDraft.changed, d.menuEffectDraft.changed.connect([=] {
            changed();
            showPreview();
        }));
    };
    auto* editor = new EffectSettingsBody(std::move(inputs));
    editor->setObjectName(QStringLiteral("menuEffectEditor"));
    column->addWidget(editor);
    return body;
}

} // namespace

void installOperationCards(CardHost& host, EditorSession& session)
{
    // weak_from_this needs a session already owned by a shared_ptr; otherwise the pointer is empty
    // and the sessionCard cards would come up without bodies.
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
                // Binds the host to fit the two-argument body signature. If the host is gone, an
                // empty widget stands in, so the body is never null.
                return guarded ? strokeSelectionBody(s, d, *guarded) : new QWidget;
            }));
    host.setBuilder(DialogCard::hueSaturation,
        sessionCard(weak, DialogCard::hueSaturation, confirmHueSaturation, hueSaturationBody));
    host.setBuilder(DialogCard::lightnessContrast,
        sessionCard(weak, DialogCard::lightnessContrast, confirmLightnessContrast, lightnessContrastBody));
    // There is nothing to apply: confirming only dismisses the warning. The lambda captures
    // nothing, which lets it convert to the function pointer sessionCard takes.
    host.setBuilder(DialogCard::pasteWarning,
        sessionCard(
            weak, DialogCard::pasteWarning,
            [](EditorSession& s) { dismissCard(DialogCard::pasteWarning, s.dialogs()); }, pasteWarningBody));
    host.setBuilder(
        DialogCard::replaceColor, sessionCard(weak, DialogCard::replaceColor, confirmReplaceColor, replaceColorBody));
    host.setBuilder(DialogCard::quantize, sessionCard(weak, DialogCard::quantize, confirmQuantize, quantizeBody));
    host.setBuilder(DialogCard::menuEffect, [weak](DialogState& dialogs) {
        // sessionCard is called inside the builder so its result can be adjusted on each build:
        // the title names the drafted effect, and with a live session menuEffectApplies replaces
        // the confirm state set by frameOptions.
        CardContent content = sessionCard(weak, DialogCard::menuEffect, applyMenuEffect, menuEffectBody)(dialogs);
        content.options.title = toQString(std::string(displayName(dialogs.menuEffectDraft().type)));
        if (auto session = weak.lock()) content.options.confirmEnabled = menuEffectApplies(*session);
        return content;
    });
    host.setBuilder(DialogCard::editCycles, editCyclesCard(weak));
    host.setBuilder(DialogCard::exportDialog, exportDialogCard(weak));
    host.setBuilder(DialogCard::timelapseExport, timelapseExportCard(weak));
    installPaletteAndNoticeCards(host, session);
}

} // namespace ferno
