/*
 * Builds the card that holds the sprite sheet import form and turns its confirm into one import on
 * the session. The session is held weakly and locked again at confirm, so Import does nothing once
 * the document is gone.
 */
#include "ui/dialogs/SpriteSheetImportCard.h"

#include "commands/SpriteSheetImport.h"
#include "editor/EditorSession.h"
#include "ui/dialogs/ImportSpriteSheetDialogContent.h"

namespace ferno {

CardBuilder importSpriteSheetCard(std::weak_ptr<EditorSession> weak, SpriteSheetImportEngine engine)
{
    return [weak, engine](DialogState& dialogs) {
        CardContent content;
        SpriteSheetImportModel::Services services;
        if (auto s = weak.lock()) {
            services.scheduler = s->services().scheduler;
            services.worker = s->services().tasks;
        }
        services.detect = engine.detect;
        auto* body = new ImportSpriteSheetDialogContent(SpriteSheetImportBindings::of(dialogs), services);
        // The body has no parent yet when this is set, so the dialog is looked up at the time of a
        // change by walking up from the body. The button's first state comes from confirmEnabled
        // below, worked out by the same rule.
        body->onChanged = [body, &dialogs] {
            for (QWidget* w = body; w; w = w->parentWidget())
                if (auto* dialog = qobject_cast<FernoDialog*>(w)) return dialog->setConfirmEnabled(spriteSheetImportEnabled(dialogs));
        };
        content.body = body;
        content.options.icon = QStringLiteral("square.grid.3x3");
        content.options.confirmLabel = QStringLiteral("Import");
        content.options.confirmEnabled = spriteSheetImportEnabled(dialogs);
        content.options.maxWidth = 1040;
        content.options.idealWidth = 1040;
        content.options.idealHeight = 880;
        content.options.maxHeight = 880;
        content.options.scrollableBody = false;
        content.options.onConfirm = [weak, engine] {
            if (auto s = weak.lock()) applySpriteSheetImport(*s, engine);
        };
        return content;
    };
}

} // namespace ferno
