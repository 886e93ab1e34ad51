/*
 * Builds two settings rows. The transform row's number fields, lock, turns and pickers work
 * through a TransformRowModel, its two checkboxes write to the tool manager directly, and tool
 * manager signals bring all of them up to date through refreshSettings() and refreshFields(). The
 * slice row edits the selected slice through a SliceEditSession, whose ports read the document,
 * write slices to it and record steps. It shows a hint while no slice is selected, and rebuilds
 * after document changes and after a click or key that changed the selection. In both rows,
 * updates made by the code must not come back as user edits.
 */
#include "ui/toolbar/TransformSliceRows.h"

#include "base/NotificationCenter.h"
#include "commands/SliceUpdateCommand.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "editor/ToolWarnings.h"
#include "tools/ToolManager.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PanelIconResource.h"
#include "ui/kit/ScrubNumberField.h"
#include "ui/toolbar/SettingsBarButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStackedLayout>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>
#include <QTransform>

#include <algorithm>

namespace ferno {

namespace {

constexpr int iconSide = 12;

// A bundled icon in one colour, turned by `degrees` about its centre.
QIcon tintedTurnedIcon(std::string_view name, const QColor& color, double degrees)
{
    QPixmap pixmap = QIcon(panelIconResourcePath(name)).pixmap(iconSide * 2, iconSide * 2);
    {
        // The block ends this painter before the pixmap is drawn or replaced below.
        QPainter painter(&pixmap);
        // SourceIn keeps the icon's alpha and takes only the colour from the fill, so the shape
        // stays and its own colours go.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), color);
    }
    if (degrees != 0) {
        QPixmap turned(pixmap.size());
        turned.fill(Qt::transparent);
        QPainter painter(&turned);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The origin moves to the centre before the turn, and the icon is then drawn from minus
        // half its size: a 24-pixel icon starts at (-12, -12), so it turns about its middle.
        painter.translate(turned.width() / 2.0, turned.height() / 2.0);
        painter.rotate(degrees);
        painter.drawPixmap(-pixmap.width() / 2, -pixmap.height() / 2, pixmap);
        painter.end();
        pixmap = turned;
    }
    // At ratio 2 a pixmap of 24 pixels shows as 12 points, the size of iconSide.
    pixmap.setDevicePixelRatio(2);
    return QIcon(pixmap);
}

QToolButton* iconButton(const QString& toolTip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(toolTip);
    button->setFixedSize(18, 18);
    button->setIconSize(QSize(iconSide, iconSide));
    // A click leaves the keyboard focus where it is.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void setButtonFill(QToolButton* button, const QColor& fill)
{
    // HexArgb keeps the alpha; the plain name() would drop it and turn a translucent fill opaque.
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 4px; background: %1; }")
                              .arg(fill.name(QColor::HexArgb)));
}

// A picker that gives up width when the row is short of room: its choice
// then ends in "…", and the list still shows every name whole.
class ElidingPicker : public QComboBox {
public:
    using QComboBox::QComboBox;
    int preferredWidth = 0;
    // The layout gives the picker this width when there is room and can shrink it down to the
    // minimum below, at most 90.
    QSize sizeHint() const override { return {preferredWidth, QComboBox::sizeHint().height()}; }
    QSize minimumSizeHint() const override
    {
        return {std::min(preferredWidth, 90), QComboBox::minimumSizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        // Frame and label are drawn in two steps so that only the painted copy of the text is
        // shortened; the items themselves stay whole.
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        // The style insets the label a pixel or so within the field, and a
        // fractional advance must not round into the last pixel.
        option.currentText = QFontMetricsF(font()).elidedText(option.currentText, Qt::ElideRight, field.width() - 2);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

// Adds the items in table order, so an item's index is also its index in the table. The pickers'
// handlers and indexOf() rely on that.
template <class E, std::size_t N> QComboBox* algorithmPicker(const EnumEntry<E> (&table)[N], QWidget* parent)
{
    auto* picker = new ElidingPicker(parent);
    // The font is set before the measuring below, which uses the picker's own metrics.
    picker->setFont(kitSystemFont(10));
    picker->setFocusPolicy(Qt::NoFocus);
    for (const auto& entry : table) picker->addItem(QString::fromUtf8(entry.text.data(), qsizetype(entry.text.size())));
    // The widest choice whole in the font the box paints with, beside the
    // arrow and the frame.
    int widest = 0;
    for (int i = 0; i < picker->count(); ++i)
        widest = std::max(widest, picker->fontMetrics().horizontalAdvance(picker->itemText(i)));
    // A widest name of 75 gives 115; one of 30 would give 70 and is raised to 90.
    picker->preferredWidth = std::max(90, widest + 40);
    picker->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return picker;
}

// "Rotate:" and its picker, 2 points apart, one tooltip for both.
QWidget* captionedPicker(const QString& caption, QComboBox* picker, const QString& toolTip, QWidget* parent)
{
    auto* group = new QWidget(parent);
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    QLabel* label = kitCaptionLabel(caption, group);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(kitColor(group, kitTheme().secondaryText).name()));
    layout->addWidget(label);
    // The picker was created as a child of the row; the group takes it over, so the two move and
    // hide together.
    picker->setParent(group);
    layout->addWidget(picker);
    group->setToolTip(toolTip);
    picker->setToolTip(toolTip);
    return group;
}

template <class E, std::size_t N> int indexOf(E value, const EnumEntry<E> (&table)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (table[i].value == value) return int(i);
    // A value that is not in the table selects the first entry.
    return 0;
}

} // namespace

// ---- Transform ---------------------------------------------------------------------

TransformSettingsView::TransformSettingsView(ToolManager& tools, QWidget* parent)
    : SettingsRowBase(parent)
    , tools_(tools)
    , model_(tools)
{
    setObjectName(QStringLiteral("transformSettings"));
    // The field callbacks hold a reference to this member, so the fields share one model with the
    // buttons and pickers.
    TransformRowModel& m = model_;
    const ScrubNumberRules position(-10000, 10000, 1);
    x_ = new ScrubNumberField(
        QStringLiteral("X:"), {[&m] { return m.x(); }, [&m](double v) { m.setX(v); }}, position, 24, this);
    y_ = new ScrubNumberField(
        QStringLiteral("Y:"), {[&m] { return m.y(); }, [&m](double v) { m.setY(v); }}, position, 24, this);
    // The step is the model's at this moment; refreshSettings() gives both scale fields new rules
    // when it changes.
    const ScrubNumberRules scale(1, 6400, m.scaleStep(), "%");
    w_ = new ScrubNumberField(QStringLiteral("W:"),
        {[&m] { return m.widthPercent(); }, [&m](double v) { m.setWidthPercent(v); }}, scale, 24, this);
    lock_ = iconButton(QStringLiteral("Constrain proportions"), this);
    h_ = new ScrubNumberField(QStringLiteral("H:"),
        {[&m] { return m.heightPercent(); }, [&m](double v) { m.setHeightPercent(v); }}, scale, 24, this);
    scaleNote_ = kitCaptionLabel(QString(), this);
    scaleNote_->setStyleSheet(QStringLiteral("color: %1;").arg(kitColor(this, kitTheme().secondaryText).name()));
    scaleNote_->setObjectName(QStringLiteral("transformScaleNote"));
    angle_ = new ScrubNumberField(QStringLiteral("\u2220:"),
        {[&m] { return m.degrees(); }, [&m](double v) { m.setDegrees(v); }}, ScrubNumberRules(-360, 360, 1, "\xC2\xB0"),
        24, this);
    // Their tooltips follow the transform (refreshFields).
    left_ = iconButton(QString(), this);
    right_ = iconButton(QString(), this);
    snap_ = settingsRowCheckBox(QStringLiteral("Snap"), this);
    clip_ = settingsRowCheckBox(QStringLiteral("Clip at canvas"), this);
    clip_->setToolTip(QStringLiteral("Clip transformed content at canvas bounds on commit"));
    rotation_ = algorithmPicker(rotationAlgorithmTable, this);
    scaling_ = algorithmPicker(scalingAlgorithmTable, this);

    // The two buttons and their divider share one widget, so refreshFields() shows or hides them
    // in a single call.
    actions_ = new QWidget(this);
    auto* actionRow = settingsRowLayout(actions_);
    actionRow->addWidget(settingsRowDivider(actions_));
    apply_ = new SettingsBarButton(QStringLiteral("Apply"), actions_);
    apply_->setToolTip(QStringLiteral("Confirm Transform (Enter)"));
    cancel_ = new SettingsBarButton(QStringLiteral("Cancel"), actions_);
    cancel_->setToolTip(QStringLiteral("Cancel Transform (Esc)"));
    actionRow->addWidget(apply_);
    actionRow->addWidget(cancel_);

    auto* row = settingsRowLayout(this);
    for (QWidget* w : std::initializer_list<QWidget*> {x_, y_, settingsRowDivider(this), w_, lock_, h_, scaleNote_,
             settingsRowDivider(this), angle_, left_, right_, settingsRowDivider(this), snap_, clip_,
             settingsRowDivider(this),
             captionedPicker(
                 QStringLiteral("Rotate:"), rotation_, QStringLiteral("Rotation interpolation algorithm"), this),
             captionedPicker(
                 QStringLiteral("Scale:"), scaling_, QStringLiteral("Scaling interpolation algorithm"), this),
             actions_})
        row->addWidget(w, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, which keeps the controls together at the left.
    row->addStretch(1);

    connect(lock_, &QToolButton::clicked, this, [this] { model_.toggleProportionalScale(); });
    connect(left_, &QToolButton::clicked, this, [this] { model_.rotateCounterclockwise(); });
    connect(right_, &QToolButton::clicked, this, [this] { model_.rotateClockwise(); });
    // toggled also fires when code changes the check, so refreshSettings() has to block these two
    // boxes while it sets them.
    connect(snap_, &QCheckBox::toggled, this, [this](bool on) { tools_.transformScaleSnap.set(on); });
    connect(clip_, &QCheckBox::toggled, this, [this](bool on) { tools_.transformClipAtCanvasBounds.set(on); });
    // activated fires only for a choice made by the user, not for setCurrentIndex(), so the
    // pickers need no blocking. The index goes straight into the table that filled the picker.
    connect(rotation_, &QComboBox::activated, this,
        [this](int i) { model_.setRotationAlgorithm(rotationAlgorithmTable[std::size_t(i)].value); });
    connect(scaling_, &QComboBox::activated, this,
        [this](int i) { model_.setScalingAlgorithm(scalingAlgorithmTable[std::size_t(i)].value); });
    connect(apply_, &SettingsBarButton::clicked, this, [this] { model_.apply(); });
    connect(cancel_, &SettingsBarButton::clicked, this, [this] { model_.cancel(); });

    // Canvas drags move the transform under the fields: they follow its revision.
    follow({&tools.transformRevision.changed, &tools.isTransformActive.changed, &tools.activeLayerIndex.changed},
        [this] { refreshFields(); });
    // These change the lock, the scale step, the checks and the pickers. refreshSettings() ends
    // with refreshFields(), so the numbers follow as well.
    follow({&tools.transformProportionalScale.changed, &tools.transformScaleSnap.changed,
               &tools.transformClipAtCanvasBounds.changed, &tools.transformRotationAlgorithm.changed,
               &tools.transformScalingAlgorithm.changed},
        [this] { refreshSettings(); });
    refreshSettings();
    refreshFields();
}

void TransformSettingsView::refreshFields()
{
    for (ScrubNumberField* field : {x_, y_, w_, h_, angle_}) field->refresh();
    const bool active = tools_.isTransformActive();
    // The numbers and turns belong to an open transform; without one they
    // take nothing, and where the layer refuses a transform the turns say why.
    for (QWidget* input : std::initializer_list<QWidget*> {x_, y_, w_, h_, angle_, left_, right_})
        input->setEnabled(active);
    // Stays empty, which leaves the usual tips, unless no transform is open, the provider yields
    // an artwork and its active layer is a tilemap.
    QString refusal;
    if (!active && tools_.artworkProvider)
        if (const std::optional<Artwork> art = tools_.artworkProvider()) {
            const int index = tools_.activeLayerIndex();
            // Only an index inside the layer list is looked up: with three layers, -1 and 3 both
            // leave the usual tips.
            if (index >= 0 && std::size_t(index) < art->layers.size() && art->layers[std::size_t(index)].isTilemap)
                refusal = QString::fromUtf8(
                    toolWarning::tilemapTransform.data(), qsizetype(toolWarning::tilemapTransform.size()));
        }
    left_->setToolTip(refusal.isEmpty() ? QStringLiteral("Rotate 90\u00B0 Counterclockwise") : refusal);
    right_->setToolTip(refusal.isEmpty() ? QStringLiteral("Rotate 90\u00B0 Clockwise") : refusal);
    // A note belongs to the transform it was typed into.
    if (!active) model_.clearScaleNote();
    // Read after the clearing above, so closing a transform empties and hides the label in the
    // same pass.
    const std::string note = model_.scaleNote();
    scaleNote_->setText(QString::fromStdString(note));
    scaleNote_->setVisible(!note.empty());
    actions_->setVisible(active);
}

void TransformSettingsView::paintLock()
{
    const bool on = tools_.transformProportionalScale();
    const AppTheme theme = kitTheme();
    setButtonFill(lock_, kitColor(this, on ? theme.accent : theme.controlFill));
    // The colour is baked into the pixmap, so a change of state needs a newly made icon and not
    // just a repaint.
    lock_->setIcon(tintedTurnedIcon("link", kitColor(this, on ? theme.onAccent : theme.secondaryText), 45));
    const QColor secondary = kitColor(this, theme.secondaryText);
    left_->setIcon(tintedTurnedIcon("rotate.left", secondary, 0));
    right_->setIcon(tintedTurnedIcon("rotate.right", secondary, 0));
}

void TransformSettingsView::refreshSettings()
{
    paintLock();
    const ScrubNumberRules scale(1, 6400, model_.scaleStep(), "%");
    // Both scale fields are given the same rules, so testing one is enough. Unchanged rules are
    // not set again, because setting them gives up text being typed.
    if (w_->rules().step != scale.step) {
        w_->setRules(scale);
        h_->setRules(scale);
    }
    // Without the blockers setChecked() would emit toggled, and its handler would write the value
    // back to the tool manager in the middle of a refresh. They last until the function returns.
    const QSignalBlocker quietSnap(snap_);
    const QSignalBlocker quietClip(clip_);
    snap_->setChecked(tools_.transformScaleSnap());
    clip_->setChecked(tools_.transformClipAtCanvasBounds());
    rotation_->setCurrentIndex(indexOf(tools_.transformRotationAlgorithm(), rotationAlgorithmTable));
    scaling_->setCurrentIndex(indexOf(tools_.transformScalingAlgorithm(), scalingAlgorithmTable));
    // Comes last so that the fields show their values under the rules set above.
    refreshFields();
}

// ---- Slice -------------------------------------------------------------------------

SliceSettingsView::SliceSettingsView(EditorSession& session, ToolManager& tools, Scheduler& scheduler, QWidget* parent)
    : SettingsRowBase(parent)
    , tools_(tools)
{
    setObjectName(QStringLiteral("sliceSettings"));
    // The ports keep this raw pointer and can still run from the destructor, when the edit session
    // is reset, so the editor session has to outlive the view.
    EditorSession* s = &session;
    // The three ports read the shown artwork, put a slice list into the document, and record a
    // pair of lists, before and after, as one step named "Edit Slice".
    edits_ = std::make_unique<SliceEditSession>(tools, scheduler,
        SliceDocumentPorts {[s]() -> const Artwork& { return s->document().shownArtwork(); },
            [s](SliceList slices) { putSlices(*s, slices); },
            [s](SliceList before, SliceList after) {
                recordSlicesStep(*s, std::move(before), std::move(after), "Edit Slice");
            }});

    // Holds the hint and the editor in one place; rebuild() picks the one to show.
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    hint_
        = new QLabel(QString::fromUtf8(SliceEditSession::hint.data(), qsizetype(SliceEditSession::hint.size())), this);
    hint_->setFont(kitSystemFont(11));
    hint_->setStyleSheet(QStringLiteral("color: %1;").arg(kitColor(this, kitTheme().secondaryText).name()));
    stack_->addWidget(hint_);

    editor_ = new QWidget(this);
    name_ = new QLineEdit(editor_);
    name_->setPlaceholderText(QStringLiteral("Name"));
    name_->setFixedWidth(90);
    name_->setFont(kitSystemFont(11));
    const AppTheme theme = kitTheme();
    name_->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 4px; background: %2; padding: 2px 4px; }")
            .arg(kitColor(this, theme.border).name(), kitColor(this, theme.controlFill).name()));
    x_ = boundsField(QStringLiteral("X"), SliceEditSession::Component::x);
    y_ = boundsField(QStringLiteral("Y"), SliceEditSession::Component::y);
    w_ = boundsField(QStringLiteral("W"), SliceEditSession::Component::width);
    h_ = boundsField(QStringLiteral("H"), SliceEditSession::Component::height);
    nineSlice_ = new SettingsBarButton(QStringLiteral("9-Slice"), editor_);
    nineSlice_->setToolTip(QStringLiteral("Toggle 9-slice center rect (exported as slice.center)"));
    pivot_ = new SettingsBarButton(QStringLiteral("Pivot"), editor_);
    pivot_->setToolTip(QStringLiteral("Toggle pivot anchor (exported as slice.pivot)"));
    auto* row = settingsRowLayout(editor_);
    for (QWidget* w : std::initializer_list<QWidget*> {
             name_, settingsRowDivider(editor_), x_, y_, w_, h_, settingsRowDivider(editor_), nineSlice_, pivot_})
        row->addWidget(w, 0, Qt::AlignVCenter);
    row->addStretch(1);
    stack_->addWidget(editor_);

    // textEdited fires for typing but not for setText(), so the name that rebuild() fills in is
    // not taken for a rename. The selected index is asked for at each edit and never kept, since
    // the selection can change in between.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const auto i = edits_->selectedSliceIndex()) edits_->renameSlice(*i, text.toStdString());
    });
    connect(nineSlice_, &SettingsBarButton::clicked, this, [this] {
        if (const auto i = edits_->selectedSliceIndex()) edits_->toggleNineSliceCenter(*i);
    });
    connect(pivot_, &SettingsBarButton::clicked, this, [this] {
        if (const auto i = edits_->selectedSliceIndex()) edits_->togglePivot(*i);
    });

    DocumentState& state = session.document();
    // Other properties of the document state are ignored here; changes made inside the document
    // arrive through the notification below.
    documentWatches_.emplace_back(state.changed, state.changed.connect([this](DocumentState::Property p) {
        if (p == DocumentState::Property::document) rebuild();
    }));
    documentWatches_.push_back(session.notifications().observe(
        std::string(documentMutatedNotification), [this](const Notification&) { rebuild(); }));
    // The slice tool selects on a click without telling anyone: look again
    // after each click or key in the program.
    qApp->installEventFilter(this);
    rebuild();
}

SliceSettingsView::~SliceSettingsView()
{
    // Removed by hand because Qt would do it only in the QObject destructor, when edits_ is
    // already gone and a filtered event could no longer be handled.
    qApp->removeEventFilter(this);
    // Cut before the edit session goes: recording the held step can change the document, and a
    // rebuild() would then use edits_ while it is being reset.
    documentWatches_.clear();
    edits_.reset(); // records a held step while the document is still there
}

ScrubNumberField* SliceSettingsView::boundsField(const QString& label, SliceEditSession::Component component)
{
    using C = SliceEditSession::Component;
    // Looks the slice up on each read, so one field serves whichever slice is selected; without a
    // selection it reads 0.
    const auto read = [this, component]() -> double {
        const Slice* s = selected();
        if (!s) return 0;
        const Rect& b = s->bounds;
        switch (component) {
        case C::x:
            return b.minX();
        case C::y:
            return b.minY();
        case C::width:
            // The size is shown without its sign: a stored width of -8 reads as 8.
            return std::fabs(b.size.width);
        case C::height:
            return std::fabs(b.size.height);
        }
        return 0;
    };
    // The index is looked up at the time of writing, so the value goes to the slice selected then.
    const auto write
        = [this, component](double v) { edits_->setBoundsValue(edits_->selectedSliceIndex(), component, v); };
    // The range 0 to 1 is only a start; rebuild() sets the real one from the canvas size once a
    // slice is selected.
    return new ScrubNumberField(label, {read, write}, ScrubNumberRules(0, 1, 1), 52, editor_);
}

const Slice* SliceSettingsView::selected() const
{
    const auto i = edits_->selectedSliceIndex();
    // The pointer leads into the artwork's slice list, so use it at once and do not keep it across
    // an edit. What has to last is kept as an id in shownSlice_.
    return i ? &edits_->artwork().slices[*i] : nullptr;
}

void SliceSettingsView::rebuild()
{
    // The row is current after this, so the next click may queue a new check. A timer still
    // pending does no harm: it compares ids and finds them equal.
    refreshQueued_ = false;
    const Slice* s = selected();
    stack_->setCurrentWidget(s ? editor_ : hint_);
    // An id and not an index: after a slice is deleted, another one can sit at the same index, and
    // the row would go on showing the old one.
    shownSlice_ = s ? std::optional<Uuid>(s->id) : std::nullopt;
    if (!s) return;
    const Artwork& art = edits_->artwork();
    const double W = art.width;
    const double H = art.height;
    // New rules give up typed text: only when the canvas size changed.
    if (rulesFor_ != std::pair<double, double>(W, H)) {
        rulesFor_ = {W, H};
        setBoundsRules(W, H);
    }
    // Follows the rules above, so the values are shown within the new ranges.
    for (ScrubNumberField* field : {x_, y_, w_, h_}) field->refresh();
    // The field holds what a person may type there, never a whole long name.
    const QString name = QString::fromStdString(SliceEditSession::limitedName(s->name));
    // setText() moves the cursor to the end and clears the field's undo history. Each typed letter
    // can lead back here through the document change, so text that already matches is left alone.
    if (name_->text() != name) name_->setText(name);
    // The buttons are lit by the presence of the optional values, not by a state of their own.
    nineSlice_->setOn(s->center.has_value());
    pivot_->setOn(s->pivot.has_value());
}

void SliceSettingsView::setBoundsRules(double W, double H)
{
    // On a 64 by 32 canvas X takes 0 to 63, Y 0 to 31, W 1 to 64 and H 1 to 32. The max() calls
    // keep each upper end from falling below its lower one: a zero width gives X 0 to 0 and W 1 to
    // 1.
    x_->setRules(ScrubNumberRules(0, std::max(W - 1, 0.0), 1));
    y_->setRules(ScrubNumberRules(0, std::max(H - 1, 0.0), 1));
    w_->setRules(ScrubNumberRules(1, std::max(W, 1.0), 1));
    h_->setRules(ScrubNumberRules(1, std::max(H, 1.0), 1));
}

bool SliceSettingsView::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    // The filter sits on the application, so it sees one release once for each object that is
    // offered it. The flag turns such a burst into a single check.
    if ((type == QEvent::MouseButtonRelease || type == QEvent::KeyRelease) && !refreshQueued_) {
        refreshQueued_ = true;
        // The filter runs before the event reaches its target, when the tool has not yet selected
        // anything. A zero timer waits until control is back in the event loop. With this view as
        // its context, the timer is dropped if the view is deleted first.
        QTimer::singleShot(0, this, [this] {
            refreshQueued_ = false;
            const Slice* s = selected();
            const std::optional<Uuid> now = s ? std::optional<Uuid>(s->id) : std::nullopt;
            // Clicks that leave the selection as it was cost one comparison and do not disturb
            // text being typed.
            if (now != shownSlice_) rebuild();
        });
    }
    // The code above only watches; whether the event goes on is left to the base class.
    return SettingsRowBase::eventFilter(watched, event);
}

} // namespace ferno
