/*
 * Builds the effect panel's editor when the presentation's edit session belongs to one of the
 * given editor sessions and the document ids match; otherwise it answers null. The editor gets its
 * data through callbacks that hold the edit and the session weakly, so after either has gone they
 * fall back or do nothing. Only inputs.edit shares ownership of the edit session. Control runs
 * from a widget through write and gesture into the edit, and back through watchEffect when the
 * document changes.
 */
#include "ui/panels/effects/EffectSettingsHost.h"

#include "documents/DocumentState.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "panels/effects/EffectEditSession.h"
#include "render/LayerStack.h"
#include "shell/PaletteLibrary.h"
#include "tools/ToolManager.h"
#include "ui/panels/effects/EffectSettingsBody.h"

namespace ferno {

QWidget* makeEffectSettingsBody(
    const std::vector<std::shared_ptr<EditorSession>>& sessions, const EffectPanelManager::Presentation& presentation)
{
    const auto edit = std::dynamic_pointer_cast<EffectEditSession>(presentation.edit);
    if (!edit) return nullptr;
    for (const std::shared_ptr<EditorSession>& session : sessions) {
        if (!session || session != edit->editor()) continue;
        const Artwork& art = session->document().document().artwork;
        // The edit has one editor, so a different document id here ends the search instead of
        // trying the next session.
        if (art.id != presentation.documentID) return nullptr;
        std::weak_ptr<EffectEditSession> weakEdit = edit;
        std::weak_ptr<EditorSession> weakSession = session;
        EffectBodyInputs inputs;
        // The snapshot is copied into the callback, so a read after the edit has ended still
        // yields an effect to show.
        inputs.effect.read = [weakEdit, snapshot = presentation.snapshot] {
            const auto live = weakEdit.lock();
            return live ? live->effect() : snapshot;
        };
        inputs.effect.write = [weakEdit](const LayerEffect& effect) {
            if (const auto live = weakEdit.lock()) live->write(effect);
        };
        inputs.effect.gesture = [weakEdit](bool editing) {
            if (const auto live = weakEdit.lock()) editing ? live->beginGesture() : live->endGesture();
        };
        inputs.edit = edit;
        inputs.scheduler = session->services().scheduler;
        inputs.toolManager = &session->toolManager();
        inputs.paletteManager = &session->palettes().manager();
        inputs.effectPalette = [weakSession]() -> std::optional<std::vector<PixelColor>> {
            const auto live = weakSession.lock();
            return live ? activeEffectPalette(CommandFrame::read(*live)) : std::nullopt;
        };
        inputs.documentColorMode = art.colorMode;
        inputs.canvasWidth = art.width;
        inputs.canvasHeight = art.height;
        inputs.onBeforeEyedropper = [] {};
        // The panel's insets, its border and room for the scroll bar.
        inputs.contentWidth = presentation.preferredWidth - 24 - 2 - 12;
        inputs.endColorPick = [weakSession] {
            if (const auto live = weakSession.lock()) live->toolManager().endPanelColorPick();
        };
        inputs.watchEffect = [weakSession](std::function<void()> changed) {
            const auto live = weakSession.lock();
            if (!live) return ScopedConnection();
            DocumentState& state = live->document();
            return ScopedConnection(state.changed, state.changed.connect([changed](DocumentState::Property p) {
                // Other properties of the document state fire the same signal; only a change of
                // the document itself reaches the editor.
                if (p == DocumentState::Property::document) changed();
            }));
        };
        // Made without a parent: EffectSettingsPanelView adopts it by adding it to its layout.
        return new EffectSettingsBody(std::move(inputs));
    }
    return nullptr;
}

} // namespace ferno
