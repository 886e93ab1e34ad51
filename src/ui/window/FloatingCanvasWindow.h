#pragma once

// The moc cannot parse the id type's headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "base/Signal.h"
#include "base/Uuid.h"
#include "shell/MenuModel.h"
#endif

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

namespace ferno {

class CanvasViewModel;
class DocumentState;
class NotificationCenter;
class PreviewPanel;

// A document's detached preview: a titled window over the document's own
// window with a slim header (its "Re-attach" button closes the preview) above
// the preview panel. Its title names the document and follows its name and
// unsaved changes.
class FloatingCanvasWindow : public QWidget {
public:
    FloatingCanvasWindow(std::shared_ptr<DocumentState> state, CanvasViewModel* canvasViewModel,
        std::function<void()> onClose, QWidget* parent);
    ~FloatingCanvasWindow() override;

    QWidget* reattachButton() const { return reattach_; }
    PreviewPanel* preview() const { return preview_; }

    // The user closed it with the window's own close button.
    std::function<void()> onClosedByUser;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void retitle();

    std::shared_ptr<DocumentState> state_;
    QWidget* reattach_ = nullptr;
    PreviewPanel* preview_ = nullptr;
    ScopedConnection titleWatch_;
};

// The detached preview windows of every open document, one at most per
// document, each over the window that shows its document. The View menu's
// "Detach as Preview" opens and closes them.
class FloatingCanvasManager final : public PreviewWindows {
public:
    struct Ports {
        NotificationCenter* notifications = nullptr;
        // The open document of that id.
        std::function<std::shared_ptr<DocumentState>(const Uuid& stateID)> stateFor;
        // The window that shows it (none: the preview has no parent).
        std::function<QWidget*(const Uuid& stateID)> windowFor;
        // A preview opened or closed (the menus say which).
        std::function<void()> changed;
    };
    explicit FloatingCanvasManager(Ports ports);
    ~FloatingCanvasManager() override;
    FloatingCanvasManager(const FloatingCanvasManager&) = delete;
    FloatingCanvasManager& operator=(const FloatingCanvasManager&) = delete;

    bool hasPreview(const Uuid& stateID) const override;
    void openPreview(ShellDocument& document) override;
    void closePreview(const Uuid& stateID) override { closeWindow(stateID); }

    // Shows the document's preview, fronting the one it has.
    void openWindow(std::shared_ptr<DocumentState> state, CanvasViewModel* canvasViewModel);
    void closeWindow(const Uuid& stateID);
    void closeAllWindows();
    // Closes the preview, then asks for the document to get a window of its
    // own, whether or not it had a preview.
    void reattach(const Uuid& stateID);

    FloatingCanvasWindow* window(const Uuid& stateID) const;

private:
    void changed();

    Ports ports_;
    std::map<Uuid, QPointer<FloatingCanvasWindow>> windows_;
};

} // namespace ferno
