#include "ui/dialogs/SpriteSheetImportCard.h"

#include "commands/SpriteSheetImport.h"
#include "editor/EditorSession.h"
#include "ui/dialogs/ImportSpriteSheetDialogContent.h"

namespace ferno {

QWidget* makeSpriteSheetImportBody(
    DialogState& dialogs, SpriteSheetImportModel::Services services, std::function<void(bool)> confirmEnabled)
{
    auto* body = new ImportSpriteSheetDialogContent(SpriteSheetImportBindings::of(dialogs), std::move(services));
    body->onChanged = [&dialogs, confirmEnabled = std::move(confirmEnabled)] {
        if (confirmEnabled) confirmEnabled(spriteSheetImportEnabled(dialogs));
    };
    return body;
}

FernoDialogOptions spriteSheetImportDialogOptions(const DialogState& dialogs)
{
    FernoDialogOptions options;
    options.icon = QStringLiteral("square.grid.3x3");
    options.confirmLabel = QStringLiteral("Import");
    options.confirmEnabled = spriteSheetImportEnabled(dialogs);
    options.maxWidth = 1040;
    options.idealWidth = 1040;
    options.idealHeight = 880;
    options.maxHeight = 880;
    options.scrollableBody = false;
    return options;
}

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
        auto* body = new ImportSpriteSheetDialogContent(SpriteSheetImportBindings::of(dialogs), std::move(services));
        body->onChanged = [body, &dialogs] {
            for (QWidget* w = body; w; w = w->parentWidget())
                if (auto* dialog = qobject_cast<FernoDialog*>(w))
                    return dialog->setConfirmEnabled(spriteSheetImportEnabled(dialogs));
        };
        content.body = body;
        content.options = spriteSheetImportDialogOptions(dialogs);
        content.options.onConfirm = [weak, engine] {
            if (auto s = weak.lock()) applySpriteSheetImport(*s, engine);
        };
        return content;
    };
}

} // namespace ferno
