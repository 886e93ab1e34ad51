/*
 * Makes the timeline's buttons once and lays them out in one row or two, moving the same buttons
 * into new rows whenever the docking side changes. A click calls the actions object, the canvas
 * view model or a popup or menu, and leaves the buttons' looks alone. Those follow from signals of
 * the clock, the document and the view model, which lead to refresh(), where the state is read
 * anew. build() also ends in refresh(), because the separator it has just made must be shown or
 * hidden to match the selection.
 */
#include "ui/timeline/TimelineToolbar.h"

#include "canvas/CanvasViewModel.h"
#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "timeline/TimelinePlayback.h"
#include "timeline/TimelineToolbarActions.h"
#include "ui/kit/AnchoredPopupHost.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/timeline/HintButton.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ferno {

namespace {

// A vertical line 1 pt wide and 16 high, 2 pt clear on each side.
class ToolbarSeparator : public QWidget {
public:
    explicit ToolbarSeparator(QWidget* parent) : QWidget(parent) { setFixedSize(5, 16); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The colour is looked up at each paint, so a repaint is enough to follow a change of
        // theme.
        painter.fillRect(QRect(2, 0, 1, height()), kitColor(this, kitTheme().separator));
    }
};

// The layout comes back without a parent: the caller must pass it to a row's addLayout(), which
// takes ownership and moves the buttons into that row. Its margins widen the row but add no
// height.
QHBoxLayout* group(int spacing)
{
    auto* box = new QHBoxLayout;
    box->setContentsMargins(4, 0, 4, 0);
    box->setSpacing(spacing);
    return box;
}

} // namespace

// Every button pointer must be set before build() runs, since build() places them and its closing
// refresh() calls into them.
TimelineToolbar::TimelineToolbar(
    TimelineToolbarActions& actions, CanvasViewModel& canvas, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , actions_(actions)
    , playback_(actions.playback())
    , canvas_(canvas)
    , scheduler_(scheduler)
    , menuPresenter_(new DropdownPresenter(scheduler, this))
{
    // A copy of the pointer for the lambdas below: it leads to the actions object itself, so it
    // stays good after the constructor's parameters are gone.
    TimelineToolbarActions* a = &actions_;
    const auto make = [this](const char* icon, const char* hint, double size, std::function<void()> action) {
        return new HintButton(QString::fromUtf8(icon), QString::fromUtf8(hint), size, std::move(action), this);
    };
    first_ = make("backward.end.fill", "First frame", 12, [a] { a->goToFirstFrame(); });
    previous_ = make("backward.fill", "Previous frame", 12, [a] { a->goToPreviousFrame(); });
    playPause_ = make("play.fill", "Play", 12, [a] { a->playPause(); });
    next_ = make("forward.fill", "Next frame", 12, [a] { a->goToNextFrame(); });
    last_ = make("forward.end.fill", "Last frame", 12, [a] { a->goToLastFrame(); });
    addFrame_ = make("plus.circle", "Add frame \u00b7 right-click for options", 14, [a] { a->addFrameAfterActive(); });
    // The right-click callback brings no position, so the menu opens where the cursor is when it
    // runs.
    addFrame_->setRightClickAction([this] { showAddFrameMenu(QCursor::pos()); });
    duplicateFrame_ = make("duplicate.frame", "Duplicate frame", 12, [a] { a->duplicateActiveFrame(); });
    deleteFrame_ = make("trash", "Delete frame", 12, [a] { a->deleteFrames(); });
    addLabel_ = make("tag", "Add Label", 12, [a] { a->addLabel(); });
    addAudio_ = make("waveform", "Add Audio Track", 12, [a] { a->requestAudioTrack(); });
    link_ = make("link.frames", "Link selected traces (share buffer)", 18, [a] { a->linkSelectedTraces(); });
    link_->setAssetIcon(true);
    unlink_ = make("scissors", "Unlink selected traces (make independent)", 12, [a] { a->unlinkSelectedTraces(); });

    const QColor secondary = kitColor(this, kitTheme().secondaryText);
    // gear_ and the content function are read through `this` at the click, not when the lambda is
    // made. The button is therefore already assigned, and the content may be set after
    // construction.
    gear_ = make("gearshape", "Onion Skinning Settings", 15, [this] {
        togglePopup(onionSettingsId, gear_, onionSettingsContent, onionSettingsWidth, onionSettingsHeight);
    });
    gear_->setBaseColor(secondary);
    // Writes the view model and nothing else; the button's accent and the gear's visibility follow
    // through the onionSkinning watch below.
    onionSwitch_ = make("onion.skin", "Toggle onion skinning", 18, [this] {
        canvas_.setOnionSkinning(!canvas_.onionSkinning());
    });
    onionSwitch_->setAssetIcon(true);
    onionSwitch_->setBaseColor(secondary);
    onionSwitch_->setFixedSize(26, 22);
    settings_ = make("slider.horizontal.3", "Timeline Settings", 15, [this] {
        togglePopup(timelineSettingsId, settings_, timelineSettingsContent, timelineSettingsWidth,
            timelineSettingsHeight);
    });

    // The connections capture `this`, so they are kept in watches_ and end with the toolbar.
    watches_.emplace_back(playback_.playingChanged, playback_.playingChanged.connect([this] { refresh(); }));
    DocumentState& document = actions_.session().document();
    watches_.emplace_back(document.changed, document.changed.connect([this](DocumentState::Property p) {
        if (p == DocumentState::Property::document) refresh();
    }));
    watches_.emplace_back(canvas_.changed, canvas_.changed.connect([this](CanvasViewModel::Property p) {
        if (p == CanvasViewModel::Property::onionSkinning) refresh();
    }));
    build();
}

TimelineToolbar::~TimelineToolbar() = default;

void TimelineToolbar::setDockedLeftOrRight(bool sideways)
{
    // Without this test each repeated report of the same docking side would rebuild the rows.
    if (sideways == vertical_) return;
    vertical_ = sideways;
    build();
}

QWidget* TimelineToolbar::separator() { return new ToolbarSeparator(this); }

// Adding a button to a row's layout makes it a child of that row, and this is how the buttons move
// from old rows to new ones. A group has no widget of its own yet, so its buttons move when
// addLayout() joins it to the row.
void TimelineToolbar::build()
{
    // The buttons stay; rows, groups and separators are made anew.
    std::vector<QWidget*> oldRows = std::move(rows_);
    // A moved-from vector is valid but its content is unspecified, so it is emptied before
    // newRow() appends.
    rows_.clear();
    // A widget holds one layout at a time, so the old column must go before the new one is made.
    // Deleting a layout leaves its widgets alive.
    if (QLayout* old = layout()) delete old;

    const auto newRow = [this](int height) {
        auto* row = new QWidget(this);
        row->setFixedHeight(height);
        auto* box = new QHBoxLayout(row);
        box->setContentsMargins(6, 0, 6, 0);
        box->setSpacing(4);
        rows_.push_back(row);
        return box;
    };
    const auto transport = [this] {
        QHBoxLayout* box = group(3);
        for (HintButton* b : {first_, previous_, playPause_, next_, last_}) box->addWidget(b);
        return box;
    };
    const auto frames = [this] {
        QHBoxLayout* box = group(4);
        for (HintButton* b : {addFrame_, duplicateFrame_, deleteFrame_}) box->addWidget(b);
        return box;
    };
    const auto links = [this] {
        QHBoxLayout* box = group(4);
        box->addWidget(link_);
        box->addWidget(unlink_);
        return box;
    };
    const auto onion = [this] {
        QHBoxLayout* box = group(4);
        for (HintButton* b : {gear_, onionSwitch_, settings_}) box->addWidget(b);
        return box;
    };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const double labelSize = vertical_ ? 11 : 12;
    addLabel_->setIconPointSize(labelSize);
    addAudio_->setIconPointSize(labelSize);
    if (!vertical_) {
        QHBoxLayout* row = newRow(28);
        row->addLayout(transport());
        row->addWidget(separator());
        row->addLayout(frames());
        row->addWidget(separator());
        row->addWidget(addLabel_);
        row->addWidget(addAudio_);
        row->addWidget(separator());
        row->addLayout(links());
        // The former separator is a child of an old row and dies with it below, so both branches
        // must set this member again before refresh() uses it.
        linkSeparator_ = separator();
        row->addWidget(linkSeparator_);
        // The stretch takes up the spare width and so pushes the onion-skin group to the far end.
        row->addStretch(1);
        row->addLayout(onion());
    } else {
        QHBoxLayout* top = newRow(24);
        top->addLayout(transport());
        top->addWidget(separator());
        top->addLayout(frames());
        top->addStretch(1);
        QHBoxLayout* bottom = newRow(24);
        bottom->addWidget(addLabel_);
        bottom->addWidget(addAudio_);
        linkSeparator_ = separator();
        bottom->addWidget(linkSeparator_);
        bottom->addLayout(links());
        bottom->addStretch(1);
        bottom->addLayout(onion());
    }
    for (QWidget* row : rows_) column->addWidget(row);
    // Must come after the buttons have moved: a row deleted earlier would take the buttons down
    // with it as its children. On the first build there are none.
    for (QWidget* row : oldRows) delete row;
    setFixedHeight(vertical_ ? 48 : 28);
    refresh();
}

void TimelineToolbar::refresh()
{
    // One snapshot serves the whole update, so icon, hint and disabled states agree with each
    // other.
    const TimelineToolbarState s = actions_.state();
    previous_->setHintDisabled(s.previousDisabled);
    next_->setHintDisabled(s.nextDisabled);
    deleteFrame_->setHintDisabled(s.deleteDisabled);
    playPause_->setIconName(s.isPlaying ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    playPause_->setHint(s.isPlaying ? QStringLiteral("Pause") : QStringLiteral("Play"));
    link_->setVisible(s.showsLinkGroup);
    unlink_->setVisible(s.showsLinkGroup);
    if (linkSeparator_) linkSeparator_->setVisible(s.showsLinkGroup);

    const bool onionOn = canvas_.onionSkinning();
    gear_->setVisible(onionOn);
    onionSwitch_->setAccentWhen(onionOn);
    // The onion popup belongs to the gear: it goes with it.
    if (!onionOn && popups_ && popups_->isPopupOpen(onionSettingsId)) popups_->closePopup(onionSettingsId);
}

// The play button answers to "Pause" while playing and to "Play" otherwise, as refresh() rewrites
// its hint. isHidden() is asked rather than isVisible(), so a button that nothing has hidden still
// counts while the toolbar itself is off screen.
HintButton* TimelineToolbar::button(const QString& hint) const
{
    for (HintButton* b : buttons())
        if (b->hint() == hint && !b->isHidden()) return b;
    return nullptr;
}

std::vector<HintButton*> TimelineToolbar::buttons() const
{
    return {first_, previous_, playPause_, next_, last_, addFrame_, duplicateFrame_, deleteFrame_, addLabel_, addAudio_,
        link_, unlink_, gear_, onionSwitch_, settings_};
}

void TimelineToolbar::showAddFrameMenu(QPoint globalPointer)
{
    // Taken before the rows are made, so the rows work from this capture rather than from the
    // state at the later click.
    const AddFrameMenuCapture capture = actions_.captureAddFrameMenu();
    auto* frame = new StyledMenuFrame(menuPresenter_->thenDismiss({}));
    frame->setMinimumWidth(220);
    for (const StyledMenuRow& row : actions_.addFrameMenuRows(capture)) {
        // Dividers get a widget of their own; a row of another kind becomes a clickable item.
        if (row.kind == StyledMenuRow::Kind::divider) {
            frame->addRow(new StyledMenuDivider);
            continue;
        }
        StyledMenuItem::Options options;
        options.icon = QString::fromStdString(row.icon.value_or(""));
        options.iconSize = row.iconSize;
        frame->addRow(new StyledMenuItem(QString::fromStdString(row.title), row.action, options));
    }
    menuPresenter_->showAtPointer(globalPointer, frame, window());
}

// The second click on the same button closes its popup. The body is built anew on each opening,
// and a content function that returns null opens nothing.
void TimelineToolbar::togglePopup(
    const char* id, QWidget* anchor, const std::function<QWidget*()>& content, int width, int height)
{
    if (!popups_ || !content) return;
    if (popups_->isPopupOpen(id)) {
        popups_->closePopup(id);
        return;
    }
    if (QWidget* body = content()) popups_->showPopup(id, anchor, body, {}, width, height);
}

void TimelineToolbar::paintEvent(QPaintEvent*)
{
    // Half of the window colour's opacity lets what lies beneath the strip show through.
    QPainter painter(this);
    QColor background = palette().color(QPalette::Window);
    background.setAlphaF(0.5f);
    painter.fillRect(rect(), background);
}

} // namespace ferno
