/*
 * Lets the user set the blend mode, opacity and locks of the layers through the controller, and
 * shows the controller's values back. The opacity scrubber turns a caption drag or typed digits
 * into opacityChanged, framed by gestureStarted and gestureEnded, and the bar passes all three on
 * to the controller. In the other direction refresh() reads barValues() and sets each control; the
 * scrubber ignores this while it is dragged or typed in. The padlocks hold no decision of their
 * own: a click goes to the controller, and the drawn state changes with a later refresh(). On a
 * resize the bar also moves the scrubber between two lines.
 */
#include "ui/panels/layers/LayerPropertiesBar.h"

#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "model/BlendMode.h"
#include "panels/layers/LayersController.h"
#include "tools/ToolManager.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/LayerGlyphs.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/kit/ThemeService.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ferno {

// ---- Opacity scrubber -------------------------------------------------------------

OpacityScrubber::OpacityScrubber(double opacity, QWidget* parent)
    : QWidget(parent)
    , model_(IntegerScrubRules(0, 255, 2), displayValue(opacity))
    , caption_(new ScrubCaption(QStringLiteral("Opacity"), this))
    , field_(new QLineEdit(this))
{
    setObjectName(QStringLiteral("opacityScrubber"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    caption_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(caption_, 0, Qt::AlignVCenter);
    QFont mono = kitSystemFont(9);
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(kitMonospacedFamily());
    field_->setObjectName(QStringLiteral("opacityField"));
    // Taken by a click only: the window's first focus (and the tool keys) stay with the canvas.
    field_->setFocusPolicy(Qt::ClickFocus);
    field_->setFont(mono);
    field_->setFrame(false);
    field_->setTextMargins(1, 0, 1, 0);
    // "255" whole: the text margins, the box's own 2 a side and the cursor.
    field_->setFixedWidth(std::max(26, kitWidestRunWidth(field_->fontMetrics(), u"0123456789", 3) + 2 + 4 + 2));
    field_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    followFieldText(field_, &AppTheme::controlFill);
    // The filter sees the box's events before the box does; Escape and the start and end of a
    // typing gesture both hang on it.
    field_->installEventFilter(this);
    row->addWidget(field_, 0, Qt::AlignVCenter);
    showValue();

    // isDragging() is asked before drag(), so gestureStarted goes out ahead of the first
    // opacityChanged and that first write already falls inside the gesture. A movement too small
    // to change the whole number emits nothing more.
    connect(caption_, &ScrubCaption::dragChanged, this, [this](double translation) {
        if (!model_.isDragging()) emit gestureStarted();
        const bool changed = model_.drag(translation);
        showValue();
        if (changed) emit opacityChanged(model_.value() / 255.0);
    });
    connect(caption_, &ScrubCaption::dragEnded, this, [this] {
        if (model_.endDrag()) emit gestureEnded();
    });
    // textEdited fires for the user's typing and not for setText(), so the texts written by
    // showValue() and edited() do not come back in here.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { edited(text); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { commit(); });
}

// Scales and rounds for the 0...255 box: 0.5 gives 127.5 and so 128, 1.7 is clamped to 255 and
// -0.2 to 0.
int OpacityScrubber::displayValue(double opacity)
{
    // NaN and the infinities have no useful place on the scale and would upset the rounding, so
    // they show as fully opaque.
    if (!std::isfinite(opacity)) return 255;
    return int(std::lround(std::clamp(opacity, 0.0, 1.0) * 255));
}

void OpacityScrubber::setOpacity(double opacity)
{
    // The bar's refresh() ends up here on outside changes; taking the value now would replace the
    // digits under the user's cursor or pull the number away from a running drag.
    if (typing_ || model_.isDragging()) return;
    model_.setValue(displayValue(opacity));
    showValue();
}

void OpacityScrubber::showValue()
{
    field_->setText(QString::fromStdString(model_.editText()));
}

// Cleans the box first and then applies what is left, so a paste with letters in it still sets a
// value. Each keystroke that changes the number is written at once, without waiting for Return.
void OpacityScrubber::edited(const QString& text)
{
    // Only numerals stay in the box; the rest of what was typed is dropped.
    QString kept;
    for (const QChar c : text)
        if (c.isNumber()) kept += c;
    if (kept != text) {
        // Worked out before setText(), which moves the cursor to the end. Typing x after 25 gives
        // a text of 3 with 2 kept and the cursor at 3, so it goes back to 3 - 1 = 2.
        const int cursor = field_->cursorPosition() - int(text.size() - kept.size());
        field_->setText(kept);
        field_->setCursorPosition(std::max(0, cursor));
    }
    // An emptied box is a step on the way to a new number, not a zero: the opacity stays as it
    // was.
    if (kept.isEmpty()) return;
    // Plain ASCII digits only: other numerals and numbers past any integer
    // leave the value alone.
    const bool ascii = std::all_of(kept.begin(), kept.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!ascii) return;
    // Comparing before and after keeps an edit that leaves the number alone, such as a leading
    // zero, from sending another write.
    const int before = model_.value();
    model_.edit(kept.toStdString());
    if (model_.value() != before) emit opacityChanged(model_.value() / 255.0);
}

void OpacityScrubber::commit()
{
    // Typed values are already applied; the box shows the value again.
    model_.commit();
    showValue();
    // Giving up the focus sends FocusOut to the box, and that branch of eventFilter() is what
    // clears typing_ and emits gestureEnded.
    field_->clearFocus();
}

bool OpacityScrubber::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_) {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                commit();
                // The key stops here, so Escape ends the typing without also acting on the box or
                // the widgets around it.
                return true;
            }
            break;
        case QEvent::FocusIn:
            // typing_ pairs the signals: a second FocusIn without a FocusOut between them opens no
            // second gesture.
            if (!typing_) {
                typing_ = true;
                emit gestureStarted();
            }
            break;
        case QEvent::FocusOut:
            if (typing_) {
                // Cleared before gestureEnded is emitted, so a refresh set off by the end of the
                // gesture gets through setOpacity() again.
                typing_ = false;
                model_.commit();
                showValue();
                emit gestureEnded();
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Lock buttons -----------------------------------------------------------------

LockGlyphButton::LockGlyphButton(bool transparency, QWidget* parent)
    : QAbstractButton(parent)
    , transparency_(transparency)
{
    setCursor(Qt::ArrowCursor);
    // A click on a padlock leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    // Goes through the setter so that the button has its first tooltip from the start.
    setLocked(false);
}

// Shows a state and does not toggle one. The tooltip names what a click would do, so it is the
// opposite of the state drawn.
void LockGlyphButton::setLocked(bool locked)
{
    locked_ = locked;
    if (transparency_)
        setToolTip(locked ? QStringLiteral("Unlock Transparency") : QStringLiteral("Lock Transparency"));
    else
        setToolTip(locked ? QStringLiteral("Unlock Layer") : QStringLiteral("Lock Layer"));
    update();
}

void LockGlyphButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppTheme theme = kitTheme();
    const QColor ink = kitColor(this, locked_ ? theme.primaryText : theme.secondaryText);
    const QPointF centre = QRectF(rect()).center();
    if (transparency_) {
        // A 2 x 2 checker behind the padlock stands for the alpha channel.
        const QRectF board(centre.x() + 1, centre.y() + 1, 6, 6);
        painter.fillRect(board, kitColor(this, theme.secondaryText, 0.25));
        // Two opposite 3 x 3 squares over the faint 6 x 6 board make the checker; board.center()
        // is the top left corner of the lower right square.
        painter.fillRect(QRectF(board.topLeft(), QSizeF(3, 3)), ink);
        painter.fillRect(QRectF(board.center(), QSizeF(3, 3)), ink);
        // Moved 2 left and 1 up, so that the board still shows at the padlock's lower right.
        paintLockGlyph(painter, centre - QPointF(2, 1), locked_, ink);
    } else {
        paintLockGlyph(painter, centre, locked_, ink);
    }
}

// ---- The bar ----------------------------------------------------------------------

namespace {

// The labels keep the order of allBlendModes, so a position in the dropdown is also an index into
// that table. blendPosition() and the selectionChosen handler both rely on this.
std::vector<QString> blendLabels()
{
    std::vector<QString> out;
    for (const BlendMode m : allBlendModes)
        out.push_back(QString::fromUtf8(displayName(m).data(), qsizetype(displayName(m).size())));
    return out;
}

// Gives the dropdown position of a mode; one that is not in the table gives the table's size, one
// past the last label.
int blendPosition(BlendMode mode)
{
    const auto it = std::find(allBlendModes.begin(), allBlendModes.end(), mode);
    return int(it - allBlendModes.begin());
}

} // namespace

// The controls are constructed with stand-by values (position 0, opacity 1) and get the real ones
// from the refresh() at the end.
LayerPropertiesBar::LayerPropertiesBar(
    std::shared_ptr<EditorSession> session, LayersController& controller, QWidget* parent)
    : QWidget(parent)
    , session_(std::move(session))
    , controller_(controller)
    , blend_(new StyledDropdown(blendLabels(), 0, *session_->services().scheduler, {}, this))
    , opacity_(new OpacityScrubber(1, this))
    , lock_(new LockGlyphButton(false, this))
    , alphaLock_(new LockGlyphButton(true, this))
{
    setObjectName(QStringLiteral("layerPropertiesBar"));
    blend_->setObjectName(QStringLiteral("blendModeDropdown"));
    lock_->setObjectName(QStringLiteral("layerLockButton"));
    alphaLock_->setObjectName(QStringLiteral("transparencyLockButton"));
    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(6, 4, 6, 4);
    lines->setSpacing(4);
    firstLine_ = new QWidget(this);
    opacityLine_ = new QWidget(this);
    lines->addWidget(firstLine_);
    lines->addWidget(opacityLine_);
    auto* row = new QHBoxLayout(firstLine_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* group = new QHBoxLayout;
    group->setSpacing(6);
    // Every mode's name shows whole, and the box keeps one width whichever
    // is chosen.
    blend_->fitWidestChoice();
    blend_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    opacity_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    group->addWidget(blend_, 0, Qt::AlignVCenter);
    separator_ = new QFrame(firstLine_);
    separator_->setFixedSize(1, 16);
    separator_->setAutoFillBackground(true);
    QPalette palette = separator_->palette();
    palette.setColor(QPalette::Window, kitColor(this, kitTheme().separator));
    separator_->setPalette(palette);
    group->addWidget(separator_, 0, Qt::AlignVCenter);
    group->addWidget(opacity_, 0, Qt::AlignVCenter);
    // placeOpacity() reaches this group as item 0 of the first line's layout, so it has to stay
    // the first thing added to the row.
    row->addLayout(group);
    row->addStretch(1);
    row->addWidget(lock_, 0, Qt::AlignVCenter);
    row->addWidget(alphaLock_, 0, Qt::AlignVCenter);
    auto* second = new QHBoxLayout(opacityLine_);
    second->setContentsMargins(0, 0, 0, 0);
    // placeOpacity() inserts the scrubber in front of this stretch, which keeps it at the left
    // edge.
    second->addStretch(1);
    opacityLine_->hide();

    // Each pick writes every target, also the mode already shown.
    connect(blend_, &StyledDropdown::selectionChosen, this, [this](int position) {
        if (position >= 0 && position < int(allBlendModes.size()))
            controller_.setBlendModeOfTargets(allBlendModes[std::size_t(position)]);
        // Reads the mode back from the controller, so the dropdown ends on the stored value
        // whatever became of the pick.
        refresh();
    });
    connect(opacity_, &OpacityScrubber::gestureStarted, this, [this] { controller_.beginOpacityGesture(); });
    connect(opacity_, &OpacityScrubber::gestureEnded, this, [this] { controller_.endOpacityGesture(); });
    connect(opacity_, &OpacityScrubber::opacityChanged, this,
        [this](double value) { controller_.setOpacityOfTargets(value); });
    connect(lock_, &QAbstractButton::clicked, this, [this] { controller_.toggleLockOfTargets(); });
    connect(alphaLock_, &QAbstractButton::clicked, this, [this] { controller_.toggleTransparencyLockOfTargets(); });

    controller_.watchActiveLayer(connections_, [this] { refresh(); });
    refresh();
}

void LayerPropertiesBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOpacity();
}

// In a panel too narrow for one line the opacity moves under the mode
// rather than squeezing its caption or the mode's name.
void LayerPropertiesBar::placeOpacity()
{
    const int spacing = 6;
    // The numbers repeat the constructor's layout and have to change with it: 12 is the side
    // margins of 6 and 6, 1 the separator, and each 4 a gap of the row. With the padlocks at 16
    // each the fixed part is 65; a dropdown of 90 and a scrubber of 80 then need 235, and at a
    // width of 234 the opacity moves down.
    const int oneLine = 12 + blend_->sizeHint().width() + spacing + 1 + spacing + opacity_->sizeHint().width() + 4
        + lock_->sizeHint().width() + 4 + alphaLock_->sizeHint().width();
    const bool ownLine = width() < oneLine;
    // Most resizes change nothing here, and leaving early spares them the reparenting and a new
    // layout pass.
    if (ownLine == opacityOnItsOwnLine()) return;
    auto* first = static_cast<QHBoxLayout*>(static_cast<QHBoxLayout*>(firstLine_->layout())->itemAt(0)->layout());
    auto* second = static_cast<QHBoxLayout*>(opacityLine_->layout());
    if (ownLine) {
        first->removeWidget(opacity_);
        // The parent is also the record of the current arrangement, since opacityOnItsOwnLine()
        // compares it with opacityLine_.
        opacity_->setParent(opacityLine_);
        second->insertWidget(0, opacity_, 0, Qt::AlignVCenter);
    } else {
        second->removeWidget(opacity_);
        opacity_->setParent(firstLine_);
        // Appended after the dropdown and the separator, which are still in the group, so the
        // first order comes back.
        first->addWidget(opacity_, 0, Qt::AlignVCenter);
    }
    // setParent() hides a widget, so it has to be shown again after either move.
    opacity_->show();
    separator_->setVisible(!ownLine);
    opacityLine_->setVisible(ownLine);
}

LayerPropertiesBar::~LayerPropertiesBar()
{
    // The watches are cut before the members go, so that no change can call refresh() on a bar
    // that is half destroyed.
    connections_.clear();
}

// Copies the controller's values into the controls. Without values the bar hides and the controls
// keep what they last showed.
void LayerPropertiesBar::refresh()
{
    const std::optional<LayerBarValues> values = controller_.barValues();
    setVisible(values.has_value());
    if (!values) return;
    // The compositor never applies a group's own blend mode or opacity, so
    // the controls show the stored values without offering them.
    const QString groupNote = values->isGroup
        ? QStringLiteral("A group\u2019s own blend mode and opacity are not applied to its layers.")
        : QString();
    blend_->setEnabled(!values->isGroup);
    opacity_->setEnabled(!values->isGroup);
    // For a layer that is no group the note is empty, which takes away a tooltip left by a group.
    blend_->setToolTip(groupNote);
    opacity_->setToolTip(groupNote);
    blend_->setSelection(blendPosition(values->blendMode));
    opacity_->setOpacity(values->opacity);
    lock_->setLocked(values->isLocked);
    alphaLock_->setLocked(values->isTransparencyLocked);
}

} // namespace ferno
