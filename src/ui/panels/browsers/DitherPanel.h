#pragma once

#ifndef Q_MOC_RUN
#include "base/Signal.h"
#include "ui/panels/browsers/DitherBrowserView.h"
#endif

#include <QPointer>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace ferno {


class EditorSession;
class FocusHolder;
class QtNamePrompt;

// The docked Dither panel: the dither browser of the focused document, bound
// to the gradient's "Other" dither levels, filling the panel.
class DitherPanel : public QWidget {
    Q_OBJECT
public:
    explicit DitherPanel(FocusHolder& focus, QWidget* parent = nullptr);
    ~DitherPanel() override;

    DitherBrowserView* browser() const { return view_.data(); }

private:
    void follow(const std::shared_ptr<EditorSession>& session);

    FocusHolder& focus_;
    QVBoxLayout* column_;
    QPointer<DitherBrowserView> view_;
    std::unique_ptr<QtNamePrompt> prompt_;
    EditorSession* shown_ = nullptr;
    std::shared_ptr<EditorSession> session_;
    ScopedConnection focusWatch_;
};

} // namespace ferno
