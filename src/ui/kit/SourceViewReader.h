#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace ferno {

class Scheduler;

// An invisible child that covers its owner and reports itself to the owner
// as the widget a pane opens under. Reports run on a later turn of the
// event loop (never inside the owner's own update): once after creation and
// once after every refresh, always with the same widget.
class SourceViewReader : public QWidget {
    Q_OBJECT
public:
    SourceViewReader(QWidget* owner, Scheduler& scheduler, std::function<void(QWidget*)> onReady);

    // The owner was updated: report again.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Scheduler& scheduler_;
    std::function<void(QWidget*)> onReady_;
};

// The owner's side: keeps the reported widget, and tells whether the
// report changed anything (storing the widget it already holds starts no
// further update).
class SourceViewAnchor {
public:
    bool store(QWidget* view)
    {
        if (view_ == view) return false;
        view_ = view;
        return true;
    }
    QWidget* view() const { return view_.data(); }

private:
    QPointer<QWidget> view_;
};

} // namespace ferno
