/*
 * Shows the floating effect panel and keeps it in place over a window's content. The overlay
 * listens to the manager: a new presentation makes it drop the old panel and build another around
 * the editor that bodyFor_ supplies, while a moved anchor or frame only places the panel again.
 * Placing first limits the panel's height, then measures it, then moves and clips it, since the
 * position depends on the final size. The panel never closes itself; its buttons and keys call
 * back into the manager, whose changed presentation removes it.
 */
#include "ui/panels/effects/EffectSettingsPanel.h"

#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "panels/effects/EffectEditSession.h"
#include "panels/effects/EffectPanelPlacement.h"
#include "ui/kit/InstructionsPopup.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ModalCard.h"
#include "ui/kit/ThemeService.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace ferno {

namespace {

// The header's ✕: an 18-point square, all of it clickable.
class PanelCloseButton : public QAbstractButton {
public:
    explicit PanelCloseButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(18, 18);
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double side = kitTheme().minorIconSize;
        // Centres the glyph in the button: a side of 10 in the 18-point square leaves (18 - 10) /
        // 2 = 4 on each edge.
        const QRectF glyph(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
        paintCloseGlyph(p, glyph, kitColor(this, kitTheme().secondaryText));
    }
};

QPushButton* footerButton(const QString& text, bool accent, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    const AppTheme t = kitTheme();
    button->setFlat(true);
    button->setFont(kitSystemFont(t.captionFont.size, accent ? QFont::DemiBold : QFont::Medium));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QColor fill = kitColor(button, accent ? t.accent : t.controlFill);
    const QColor text_ = kitColor(button, accent ? t.onAccent : t.primaryText);
    // The accent button gets a border in its own fill colour instead of none, so both footer
    // buttons have the same outer size.
    const QColor border = accent ? fill : kitColor(button, t.border);
    // The colours are written into the style sheet as they are when the button is made. HexArgb
    // keeps their alpha, which a plain hex name would lose.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; "
                                         "border-radius: 4px; padding: 5px 12px; }")
                              .arg(fill.name(QColor::HexArgb), text_.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    return button;
}

QWidget* divider(QWidget* parent)
{
    auto* line = kitSeparatorLine(parent);
    return line;
}

} // namespace

EffectSettingsPanelView::EffectSettingsPanelView(const EffectPanelManager::Presentation& presentation,
    QWidget* content, Scheduler& scheduler, std::function<void()> onCancel, std::function<void()> onDone,
    QWidget* parent)
    : QFrame(parent)
    , content_(content)
{
    setObjectName(QStringLiteral("effectSettingsPanel"));
    setFixedWidth(int(presentation.preferredWidth));
    const AppTheme t = kitTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("effectPanelHeader"));
    header->setAutoFillBackground(true);
    QPalette pal = header->palette();
    pal.setColor(QPalette::Window, kitColor(header, t.windowBackground, 0.6));
    header->setPalette(pal);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(12, 8, 12, 8);
    headerColumn->setSpacing(2);
    auto* headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(6);
    headerColumn->addLayout(headerRow);
    title_ = new QLabel(QString::fromStdString(presentation.displayName), header);
    title_->setObjectName(QStringLiteral("effectPanelTitle"));
    title_->setFont(kitFont(t.headingFont));
    headerRow->addWidget(title_);
    headerRow->addStretch(1);
    close_ = new PanelCloseButton(header);
    close_->setObjectName(QStringLiteral("effectPanelClose"));
    close_->setToolTip(QStringLiteral("Cancel \u2014 discard changes"));
    headerRow->addWidget(close_);
    frameCaption_ = new QLabel(header);
    frameCaption_->setObjectName(QStringLiteral("effectPanelFrame"));
    frameCaption_->setFont(kitFont(t.captionFont));
    frameCaption_->setWordWrap(true);
    followTextColor(frameCaption_, &AppTheme::secondaryText);
    headerColumn->addWidget(frameCaption_);
    // The values are the active frame's cel's own: the line follows the
    // frame the document shows.
    const auto edit = std::dynamic_pointer_cast<EffectEditSession>(presentation.edit);
    // The edit is held weakly, so this callback does not prolong it. An ended edit gives an empty
    // text, and an empty text hides the label so that the header closes up.
    const auto showFrame = [this, weak = std::weak_ptr<EffectEditSession>(edit)] {
        const auto live = weak.lock();
        const QString text = live ? QString::fromStdString(live->frameCaption()) : QString();
        frameCaption_->setText(text);
        frameCaption_->setVisible(!text.isEmpty());
    };
    showFrame();
    if (const std::shared_ptr<EditorSession> session = edit ? edit->editor() : nullptr) {
        DocumentState& state = session->document();
        // The callback uses this panel's label, so the connection is kept in a member and ends
        // with the panel.
        frameWatch_ = ScopedConnection(state.changed, state.changed.connect([showFrame](DocumentState::Property p) {
            if (p == DocumentState::Property::document) showFrame();
        }));
    }
    column->addWidget(header);
    column->addWidget(divider(this));

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("effectPanelScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* padded = new QWidget(scroll_);
    auto* paddedColumn = new QVBoxLayout(padded);
    paddedColumn->setContentsMargins(12, 10, 12, 10);
    // The layout reparents the editor to the padded widget, so from here on it is deleted with the
    // panel. Without an editor the panel still has its header and footer.
    if (content) paddedColumn->addWidget(content);
    paddedColumn->addStretch(1);
    scroll_->setWidget(padded);
    padded_ = padded;
    // A first height without a window limit; fitContent() corrects it once the overlay has called
    // setHeightLimit().
    scroll_->setFixedHeight(std::min(padded->sizeHint().height(), maxContentHeight));
    // An editor wider than the kind's width (the curves' 220-point square)
    // widens the panel rather than being cut.
    const int needed = padded->minimumSizeHint().width() + 2 + scroll_->verticalScrollBar()->sizeHint().width();
    // The hint already holds the 12-point insets on both sides; the 2 are the column's one-point
    // margins. With a preferred width of 240, a 220-point editor and a scroll bar of 14, needed is
    // 220 + 24 + 2 + 14 = 260, and the panel becomes 260 wide.
    setFixedWidth(std::max(int(presentation.preferredWidth), needed));
    column->addWidget(scroll_);
    column->addWidget(divider(this));

    auto* footer = new QWidget(this);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(12, 8, 12, 8);
    footerRow->setSpacing(8);
    auto* help = new PanelInstructionsButton(
        QString::fromStdString(presentation.displayName), PopoverEdge::bottom, scheduler, footer);
    help->setObjectName(QStringLiteral("effectPanelInstructions"));
    footerRow->addWidget(help);
    cancel_ = footerButton(QStringLiteral("Cancel"), false, footer);
    cancel_->setObjectName(QStringLiteral("effectPanelCancel"));
    done_ = footerButton(QStringLiteral("Done"), true, footer);
    done_->setObjectName(QStringLiteral("effectPanelDone"));
    footerRow->addWidget(cancel_, 1);
    footerRow->addWidget(done_, 1);
    column->addWidget(footer);

    connect(close_, &QAbstractButton::clicked, this, [onCancel] { onCancel(); });
    connect(cancel_, &QPushButton::clicked, this, [onCancel] { onCancel(); });
    connect(done_, &QPushButton::clicked, this, [onDone] { onDone(); });
    // Return and the keypad's Enter are different keys to Qt, so each needs its own shortcut. The
    // shortcut context limits them to times when the focus is in the panel or one of its children.
    for (QKeySequence key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, onDone] { keyAction(onDone, true); });
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this, onCancel] { keyAction(onCancel, false); });
    adjustSize();
    // An editor that grows or shrinks (another colour tab) is measured again.
    padded->installEventFilter(this);
}

void EffectSettingsPanelView::setHeightLimit(std::optional<int> limit)
{
    if (limit == heightLimit_) return;
    // Stored before fitting: the fit can resize the panel, which makes the overlay place it again
    // and pass the same limit, and the test above then ends that inner call.
    heightLimit_ = limit;
    fitContent();
}

void EffectSettingsPanelView::fitContent()
{
    // Below this the editor would show too little to be used: the panel then
    // hangs over its room's edge, where the overlay clips it.
    constexpr int leastContentHeight = 80;
    int room = maxContentHeight;
    if (heightLimit_) {
        // What the panel needs besides the editor. The scroll area's height is fixed, so the
        // layout's hint contains it in full and subtracting it leaves the header, footer,
        // separators and margins.
        const int chrome = layout()->sizeHint().height() - scroll_->height();
        // With a hint of 600 and a scroll area of 480, the chrome is 120: a limit of 400 leaves
        // the editor 280, and a limit of 150 would leave 30, which is raised to 80.
        room = std::min(room, std::max(leastContentHeight, *heightLimit_ - chrome));
    }
    const int height = std::min(padded_->sizeHint().height(), room);
    // Resizing causes new layout requests, which lead back here through eventFilter(); stopping at
    // an unchanged height ends that cycle. The minimum is compared too, so that a height which
    // merely happens to match is still fixed.
    if (height == scroll_->height() && height == scroll_->minimumHeight()) return;
    scroll_->setFixedHeight(height);
    adjustSize();
}

bool EffectSettingsPanelView::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends the padded widget a LayoutRequest when the size hints of its contents change. The
    // event is only observed and still goes on to the widget.
    if (watched == padded_ && event->type() == QEvent::LayoutRequest) fitContent();
    return QFrame::eventFilter(watched, event);
}

void EffectSettingsPanelView::keyAction(const std::function<void()>& action, bool isReturn)
{
    // A value being typed takes the key: Return reaches its field (a hex
    // colour is applied only then), and it commits as it gives up the focus.
    if (auto* field = qobject_cast<QLineEdit*>(focusWidget()); field && isAncestorOf(field)) {
        // Committing can run handlers that delete the field, so it is reached through a guarded
        // pointer afterwards.
        const QPointer<QLineEdit> guard(field);
        if (isReturn) commitFocusedLineEdit(this);
        // Taking the focus away means that the next Return or Escape finds no field and runs the
        // action. Escape gets here without the explicit commit.
        if (guard && guard->hasFocus()) guard->clearFocus();
        return;
    }
    action();
}

void EffectSettingsPanelView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme t = kitTheme();
    QPainterPath path;
    // The half-point inset puts the middle of the one-point pen inside the widget's edge; on the
    // edge itself, half of the line would be cut off.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.fillPath(path, kitColor(this, t.panelBackground));
    p.setPen(QPen(kitColor(this, t.border), 1));
    p.drawPath(path);
}

EffectSettingsPanelOverlay::EffectSettingsPanelOverlay(
    QWidget* root, EffectPanelManager& manager, EffectPanelWindow window, Scheduler& scheduler, BodyFor bodyFor)
    : QObject(root)
    , root_(root)
    , manager_(manager)
    , window_(window)
    , scheduler_(scheduler)
    , bodyFor_(std::move(bodyFor))
{
    // The root's size is the container the panel is placed in, and only its events tell of a
    // resize.
    root->installEventFilter(this);
    watches_.emplace_back(manager_.presentation.changed, manager_.presentation.changed.connect([this] { rebuild(); }));
    watches_.emplace_back(manager_.anchorFrame.changed, manager_.anchorFrame.changed.connect([this] { place(); }));
    EffectPanelManager::WindowFrames& frames = manager_.frames(window_);
    watches_.emplace_back(frames.layersPanelFrame.changed, frames.layersPanelFrame.changed.connect([this] { place(); }));
    watches_.emplace_back(frames.layersPanelSide.changed, frames.layersPanelSide.changed.connect([this] { place(); }));
    watches_.emplace_back(frames.safeContentFrame.changed, frames.safeContentFrame.changed.connect([this] { place(); }));
    // The manager may already be presenting an effect when the overlay is made, and no change
    // would announce that one.
    rebuild();
}

EffectSettingsPanelOverlay::~EffectSettingsPanelOverlay()
{
    // The connections go first, so no signal can start a rebuild or a placement while the panel is
    // being deleted.
    watches_.clear();
    // If the root has already deleted the panel as its child, the destroyed handler has set panel_
    // to null and this does nothing.
    delete panel_;
}

void EffectSettingsPanelOverlay::dropPanel()
{
    if (!panel_) return;
    // panel_ is cleared before anything else happens to the old panel, so panel() never hands out
    // one that is on its way out.
    EffectSettingsPanelView* going = std::exchange(panel_, nullptr);
    going->removeEventFilter(this);
    going->hide();
    // Its own Cancel or Done may be what closed it: it goes once that returns.
    going->deleteLater();
}

void EffectSettingsPanelOverlay::rebuild()
{
    const auto& presentation = manager_.presentation.get();
    const std::optional<Uuid> id = presentation ? std::optional(presentation->id) : std::nullopt;
    // The same effect with its panel up, or still no effect, needs no work. The same id without a
    // panel does go on, so an editor that could not be made before is tried again.
    if (id == shownID_ && (panel_ || !id)) return;
    shownID_ = id;
    dropPanel();
    if (!presentation || !root_) return;
    QWidget* body = bodyFor_ ? bodyFor_(*presentation) : nullptr;
    if (!body) return; // another window's document
    // The callbacks capture the manager rather than the overlay, so a panel waiting for its
    // deferred deletion does not depend on the overlay. The manager has to outlive the panel.
    EffectPanelManager& manager = manager_;
    panel_ = new EffectSettingsPanelView(
        *presentation, body, scheduler_, [&manager] { manager.cancel(); }, [&manager] { manager.close(); }, root_);
    // The root owns the panel and can delete it on its own. The handler compares addresses because
    // an old panel dies later than dropPanel(), when panel_ may already point to its successor;
    // that one must not be cleared. The QObject pointer is taken now, as only the QObject part is
    // left when destroyed is sent.
    connect(panel_, &QObject::destroyed, this, [this, shown = static_cast<QObject*>(panel_)](QObject*) {
        if (static_cast<QObject*>(panel_) == shown) panel_ = nullptr;
    });
    panel_->installEventFilter(this);
    panel_->show();
    panel_->raise();
    place();
}

void EffectSettingsPanelOverlay::place()
{
    if (!panel_ || !root_) return;
    // A window may have no frames recorded yet; the three inputs then keep their defaults and the
    // placement goes by the container and anchor.
    const EffectPanelManager::WindowFrames* frames = manager_.framesIfAny(window_);
    EffectPanelPlacementInput in;
    in.containerWidth = root_->width();
    in.containerHeight = root_->height();
    in.anchorFrame = manager_.anchorFrame.get();
    if (frames) {
        in.layersPanelFrame = frames->layersPanelFrame.get();
        in.layersPanelSide = frames->layersPanelSide.get();
        in.safeContentFrame = frames->safeContentFrame.get();
    }
    // The panel is made to fit the height it can be clamped into, so its
    // header and buttons show and its editor scrolls.
    panel_->setHeightLimit(int(std::floor(panelRoomHeight(in))));
    // Read after the height limit has been applied. eventFilter() compares later resizes with this
    // size, so only one that has not been placed for yet causes another placement.
    measured_ = panel_->size();
    in.panelWidth = measured_.width();
    in.panelHeight = measured_.height();
    const Point at = panelOrigin(in);
    panel_->move(int(std::lround(at.x)), int(std::lround(at.y)));
    // Clipped to the safe frame; with none, to the window's content.
    QRect safe = root_->rect();
    // A frame without width or height counts as none; clipping to it would hide the whole panel.
    if (in.safeContentFrame && in.safeContentFrame->size.width > 0 && in.safeContentFrame->size.height > 0) {
        const Rect& s = *in.safeContentFrame;
        safe = QRect(int(s.minX()), int(s.minY()), int(s.size.width), int(s.size.height));
    }
    // A mask is in the panel's own coordinates, hence the shift by its position. A panel at y 300
    // and 400 high, in a safe frame that ends at 600, shows its rows 0 to 299.
    const QRect visible = safe.intersected(panel_->geometry()).translated(-panel_->pos());
    // Qt takes an empty region as no mask at all, which would show the panel in full. When nothing
    // should be visible, a single pixel is left instead.
    panel_->setMask(visible.isEmpty() ? QRegion(0, 0, 1, 1) : QRegion(visible));
    panel_->raise();
}

bool EffectSettingsPanelOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // Two resizes matter: the root's, which changes the container, and the panel's own when its
    // editor grew or shrank. A resize to the measured size is one that place() has already dealt
    // with.
    if ((watched == root_.data() && event->type() == QEvent::Resize)
        || (panel_ && watched == static_cast<QObject*>(panel_) && event->type() == QEvent::Resize
            && panel_->size() != measured_))
        place();
    return QObject::eventFilter(watched, event);
}

} // namespace ferno
