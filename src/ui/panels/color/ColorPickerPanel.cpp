/*
 * Keeps one compact picker in step with the focused editor session. A focus change runs follow(),
 * which drops the watches and pickers of the last session, takes hold of the new one and connects
 * to its tool manager and document. Those signals then rebuild the picker when the edited colour
 * switches, or pass a new colour mode to the one in place. A replaced picker is deleted later, but
 * on a change of session the pickers go at once, because their callbacks point into the session's
 * tool manager.
 */
#include "ui/panels/color/ColorPickerPanel.h"

#include "docking/DockablePanel.h"
#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "editor/FocusHolder.h"
#include "kit/ColorPickerModel.h"
#include "shell/AppCommand.h"
#include "shell/PaletteLibrary.h"
#include "shell/ShortcutManager.h"
#include "shell/ToolShortcuts.h"
#include "tools/ToolManager.h"
#include "ui/panels/color/CompactColorPicker.h"
#include "ui/panels/color/CompactColorSwatches.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace ferno {

namespace {

constexpr int padding = 10;

// Bundles the getter, setter and change signal of one of the two colours. The choice is fixed when
// the binding is made, so editing the other colour needs a new binding. All three parts point into
// the tool manager and must not be used after it is gone.
PickerColorBinding toolColor(ToolManager& tools, bool background)
{
    ToolManager* tm = &tools;
    if (background)
        return {[tm] { return tm->backgroundColor(); }, [tm](PixelColor c) { tm->setBackgroundColor(c); },
            &tm->backgroundColorChanged()};
    return {[tm] { return tm->foregroundColor(); }, [tm](PixelColor c) { tm->setForegroundColor(c); },
        &tm->foregroundColorChanged()};
}

} // namespace

ColorPickerPanel::ColorPickerPanel(FocusHolder& focus, QWidget* parent)
    : QWidget(parent)
    , focus_(focus)
    , column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("colorPickerPanel"));
    column_->setContentsMargins(padding, padding, padding, padding);
    column_->setSpacing(6);
    column_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // The picker's width follows the panel's, not the other way round.
    column_->setSizeConstraint(QLayout::SetNoConstraint);
    setMinimumHeight(int(colorPanelMinimumHeight(sidebarWidth())));
    // The direct call below shows the session that already has the focus, without waiting for a
    // change.
    focusWatch_ = ScopedConnection(focus_.changed, focus_.changed.connect([this] { follow(focus_.state()); }));
    follow(focus_.state());
}

ColorPickerPanel::~ColorPickerPanel()
{
    // The order matters. With the watches gone, no signal reaches a panel that is being taken
    // down, and the pickers are deleted while shown_ still holds the session they use. Left to the
    // QWidget destructor, they would go after the members, shown_ among them.
    focusWatch_.reset();
    sessionWatches_.clear();
    dropPickers();
}

void ColorPickerPanel::dropPickers()
{
    // Also those waiting for deletion: they watch the session's tool hub.
    qDeleteAll(findChildren<CompactColorPicker*>(Qt::FindDirectChildrenOnly));
    // The pair is a child inside the picker, so it has gone with it.
    picker_ = nullptr;
    pair_ = nullptr;
}

double ColorPickerPanel::sidebarWidth() const
{
    // Until a size has been set, a widget reports a default width that says nothing about the
    // column, so the docking default stands in.
    return width() > 0 && testAttribute(Qt::WA_Resized) ? double(width()) : DockingEnvironment::defaultSidebarWidth;
}

void ColorPickerPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the width matters here. Raising the minimum height can itself cause a resize in height,
    // which this test lets pass without doing the work again.
    if (event->size().width() == event->oldSize().width()) return;
    setMinimumHeight(int(colorPanelMinimumHeight(sidebarWidth())));
    if (picker_) picker_->setSidebarWidth(sidebarWidth());
}

void ColorPickerPanel::follow(const std::shared_ptr<EditorSession>& session)
{
    // A repeat of the session already shown does nothing, and neither does a null session when
    // none is shown. The same session without a picker goes on and gets one.
    if (session == shown_ && (picker_ || !session)) return;
    // Watches and pickers go before shown_ is assigned, since that may release the last reference
    // to the old session.
    sessionWatches_.clear();
    dropPickers();
    shown_ = session;
    if (!session) return;
    ToolManager& tools = session->toolManager();
    // The picker carries the edited colour as its identity: a switch gets a
    // fresh one.
    sessionWatches_.emplace_back(tools.isEditingBackground.changed, tools.isEditingBackground.changed.connect([this] {
        // Compared with the colour the picker was built for, so a signal without a real switch
        // does not replace it.
        if (shown_ && shown_->toolManager().isEditingBackground() != builtForBackground_) rebuildPicker();
    }));
    DocumentState& state = session->document();
    sessionWatches_.emplace_back(state.changed, state.changed.connect([this](DocumentState::Property p) {
        if (p == DocumentState::Property::document && picker_ && shown_)
            picker_->setColorMode(shown_->document().document().artwork.colorMode);
    }));
    rebuildPicker();
}

void ColorPickerPanel::rebuildPicker()
{
    // The old picker goes after the event that switched (a click on the
    // pair inside it) has returned.
    if (CompactColorPicker* old = picker_.data()) {
        // Leaves the layout and hides at once, so the new picker can take its place. It stays a
        // child of the panel, which is how dropPickers() finds it if the session goes first.
        column_->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    picker_ = nullptr;
    pair_ = nullptr;
    if (!shown_) return;
    EditorSession& session = *shown_;
    ToolManager& tools = session.toolManager();
    ToolManager* tm = &tools;
    // Recorded before the picker is made, because its colour binding below is chosen by this flag.
    builtForBackground_ = tools.isEditingBackground();

    CompactColorPickerOptions options;
    options.colorMode = session.document().document().artwork.colorMode;
    options.toolManager = tm;
    options.showValueFields = true;
    options.showsSnapToPaletteToggle = true;
    // The snap switch lives in the panel, so it keeps its state when the picker is replaced.
    options.snapToPalette = [this] { return snapToPalette_; };
    options.setSnapToPalette = [this](bool on) { snapToPalette_ = on; };
    options.sidebarWidth = sidebarWidth();
    const ShortcutManager* shortcuts = session.services().shortcuts;
    options.makeColorPair = [this, tm, shortcuts](QWidget* parent) {
        CompactColorSwatches::Actions actions;
        actions.isEditingBackground = [tm] { return tm->isEditingBackground(); };
        actions.setEditingBackground = [tm](bool background) {
            if (tm->isEditingBackground() != background) tm->isEditingBackground.set(background);
        };
        // One step each, as the keys make.
        actions.onSwap = [tm] { tm->swapForegroundBackground(); };
        actions.onReset = [tm] { tm->resetColors({0, 0, 0, 255}, {255, 255, 255, 255}); };
        actions.swapTip = QString::fromStdString(titleWithShortcut("Swap Colors", shortcuts, AppCommand::swapColors));
        actions.resetTip = QString::fromStdString(titleWithShortcut("Reset Colors", shortcuts, AppCommand::resetColors));
        auto* pair = new CompactColorSwatches(toolColor(*tm, false), toolColor(*tm, true), std::move(actions), true, parent);
        // This runs inside the picker's constructor, so pair_ is set before picker_ is.
        pair_ = pair;
        return pair;
    };
    auto* picker = new CompactColorPicker(*session.services().scheduler, toolColor(tools, builtForBackground_),
        session.palettes().manager(), std::move(options), this);
    // Without one from the session, the picker keeps the shared centre it starts with.
    if (session.services().notifications) picker->setNotificationCenter(*session.services().notifications);
    picker_ = picker;
    column_->addWidget(picker, 0, Qt::AlignTop | Qt::AlignHCenter);
    picker->show();
}

} // namespace ferno
