/*
 * Keeps a dither browser in step with the focused editor session, replacing the view whenever
 * another session takes the focus.
 */
#include "ui/panels/browsers/DitherPanel.h"

#include "editor/EditorSession.h"
#include "editor/FocusHolder.h"
#include "settings/AppSettings.h"
#include "tools/ToolManager.h"
#include "ui/panels/browsers/DitherBrowserView.h"
#include "ui/panels/browsers/QtNamePrompt.h"

#include <QVBoxLayout>

namespace ferno {

DitherPanel::DitherPanel(FocusHolder& focus, QWidget* parent)
    : QWidget(parent)
    , focus_(focus)
    , column_(new QVBoxLayout(this))
    , prompt_(std::make_unique<QtNamePrompt>(this))
{
    setObjectName(QStringLiteral("ditherPanel"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    focusWatch_ = ScopedConnection(focus_.changed, focus_.changed.connect([this] { follow(focus_.state()); }));
    follow(focus_.state());
}

DitherPanel::~DitherPanel()
{
    // Cut the watch first, so no focus change builds a view during teardown. The view is deleted
    // by hand because prompt_ and session_, which it relies on, would otherwise go before the
    // child widgets.
    focusWatch_.reset();
    delete view_.data();
}

void DitherPanel::follow(const std::shared_ptr<EditorSession>& session)
{
    // The same session keeps its view; no session needs none.
    if (session.get() == shown_ && (view_ || !session)) return;
    // Delete the old view while session_ still holds the old session: its callbacks reach that
    // session's tools by reference.
    delete view_.data();
    shown_ = session.get();
    session_ = session;
    if (!session) return;
    ToolManager& tools = session->toolManager();
    DitherBrowserView::Binding binding;
    binding.get = [&tools] { return tools.gradientOtherIndices(); };
    binding.set = [&tools](const std::set<int>& levels) { tools.gradientOtherIndices.set(levels); };
    binding.changed = &tools.gradientOtherIndices.changed;
    DitherBrowserView::Options options;
    options.isPanel = true;
    options.defaults = session->services().settings ? &session->services().settings->store() : nullptr;
    options.prompt = prompt_.get();
    options.revealFolder = session->services().revealPaletteFolder;
    view_ = new DitherBrowserView(tools.ditherManager, std::move(binding), std::move(options), this);
    column_->addWidget(view_);
}

} // namespace ferno
