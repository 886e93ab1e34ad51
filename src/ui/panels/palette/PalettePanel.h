#pragma once

#include "base/Signal.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace ferno {

class EditorSession;
class FocusHolder;
class PaletteGridView;

// The docked Palette panel: the grid of the window's focused document, with
// the document's palette library and the tool manager's drawing colours.
class PalettePanel : public QWidget {
    Q_OBJECT
public:
    explicit PalettePanel(FocusHolder& focus, QWidget* parent = nullptr);
    ~PalettePanel() override;

    PaletteGridView* gridView() const;

    // The grid of a session's document, bound as the window binds it.
    static PaletteGridView* makeGridView(FocusHolder& focus, const std::shared_ptr<EditorSession>& session);

private:
    void follow(const std::shared_ptr<EditorSession>& session);

    FocusHolder& focus_;
    QVBoxLayout* column_;
    QPointer<PaletteGridView> view_;
    EditorSession* shown_ = nullptr;
    ScopedConnection focusWatch_;
};

} // namespace ferno
