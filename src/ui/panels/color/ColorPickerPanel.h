#pragma once

#include "base/Signal.h"
#include "ui/panels/color/CompactColorPicker.h"
#include "ui/panels/color/CompactColorSwatches.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QVBoxLayout;

namespace ferno {

class EditorSession;
class FocusHolder;

// The Color panel: one compact picker over the focused document's
// foreground colour, or its background colour while the tool hub edits the
// background, with the foreground/background pair, the snap switch and the
// eyedropper. Switching which colour is edited builds a fresh picker.
class ColorPickerPanel : public QWidget {
    Q_OBJECT
public:
    explicit ColorPickerPanel(FocusHolder& focus, QWidget* parent = nullptr);
    ~ColorPickerPanel() override;

    CompactColorPicker* picker() const { return picker_.data(); }
    CompactColorSwatches* colorPair() const { return pair_.data(); }
    EditorSession* shownSession() const { return shown_.get(); }
    bool snapToPalette() const { return snapToPalette_; }
    // The width of the column that shows the panel (its own width once laid out).
    double sidebarWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow(const std::shared_ptr<EditorSession>& session);
    void rebuildPicker();
    void dropPickers();

    FocusHolder& focus_;
    QVBoxLayout* column_;
    std::shared_ptr<EditorSession> shown_;
    QPointer<CompactColorPicker> picker_;
    QPointer<CompactColorSwatches> pair_;
    bool builtForBackground_ = false;
    // Not stored: a new panel starts with snapping on.
    bool snapToPalette_ = true;
    ScopedConnection focusWatch_;
    std::vector<ScopedConnection> sessionWatches_;
};

} // namespace ferno
