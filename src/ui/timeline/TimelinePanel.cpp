#include "ui/timeline/TimelinePanel.h"

#include "editor/EditorSession.h"
#include "editor/FocusHolder.h"
#include "ui/timeline/TimelineWidget.h"

#include <QVBoxLayout>

namespace ferno {

TimelinePanel::TimelinePanel(FocusHolder& focus, QWidget* parent)
    : QWidget(parent)
    , focus_(focus)
    , column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("timelinePanel"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    focusWatch_ = ScopedConnection(focus_.changed, focus_.changed.connect([this] { follow(focus_.state()); }));
    follow(focus_.state());
}

TimelinePanel::~TimelinePanel()
{
    focusWatch_.reset();
}

TimelineWidget* TimelinePanel::timeline() const
{
    return timeline_.data();
}

void TimelinePanel::setToolbar(QWidget* toolbar)
{
    if (toolbar_ == toolbar) return;
    delete toolbar_.data();
    toolbar_ = toolbar;
    if (toolbar) column_->insertWidget(0, toolbar);
}

void TimelinePanel::follow(const std::shared_ptr<EditorSession>& session)
{
    if (session.get() == shown_ && (timeline_ || !session)) return;
    // Each document has its own timeline state; the view of the one that
    // lost the focus goes with it.
    delete timeline_.data();
    shown_ = session.get();
    if (!session) return;
    timeline_ = new TimelineWidget(session, this);
    column_->addWidget(timeline_, 1);
}

} // namespace ferno
