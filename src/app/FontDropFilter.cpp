/*
 * Turns font files dragged onto a window into imports. The event filter claims a drag or drop only
 * when fontFiles finds at least one usable path in it; other events go on to QObject's default
 * handling. The import is posted to the scheduler rather than run inside the drop event.
 */
#include "app/FontDropFilter.h"

#include "base/Scheduler.h"
#include "kit/ToastCenter.h"
#include "text/FontManager.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <filesystem>
#include <vector>

namespace ferno {

namespace {

// A mixed drop keeps just its usable files: a.bdf, notes.txt and a web link yield one path. An
// empty result, also given for null mime data, means the drag is not a font drag.
std::vector<std::filesystem::path> fontFiles(const QMimeData* mime)
{
    std::vector<std::filesystem::path> files;
    if (!mime || !mime->hasUrls()) return files;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile()) continue;
        const std::filesystem::path file = url.toLocalFile().toStdString();
        const std::string ext = lowerCaseExtension(file);
        if (ext == "bdf" || ext == "fnt" || ext == "png") files.push_back(file);
    }
    return files;
}

} // namespace

void FontDropFilter::install(QWidget& window, FontManager& fonts, ToastCenter& toasts, Scheduler& scheduler)
{
    window.setAcceptDrops(true);
    // No delete is needed: the constructor makes the window the filter's QObject parent, which
    // destroys it.
    window.installEventFilter(new FontDropFilter(window, fonts, toasts, scheduler));
}

FontDropFilter::FontDropFilter(QWidget& window, FontManager& fonts, ToastCenter& toasts, Scheduler& scheduler)
    : QObject(&window), fonts_(fonts), toasts_(toasts), scheduler_(scheduler)
{
}

bool FontDropFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (fontFiles(drag->mimeData()).empty()) return QObject::eventFilter(watched, event);
        drag->acceptProposedAction();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        // Not const, so the list can be moved into the posted task.
        auto files = fontFiles(drop->mimeData());
        if (files.empty()) return QObject::eventFilter(watched, event);
        drop->acceptProposedAction();
        // Imports run after the drop has returned, one toast each (the last one stays).
        // The library and the toasts outlive every window; this filter may not.
        scheduler_.post([&fonts = fonts_, &toasts = toasts_, files = std::move(files)] {
            for (const auto& file : files) importDroppedFontFile(fonts, toasts, file);
        });
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ferno

