/*
 * Shows a document's labels and cycles as a list beside an editor for the selected one, and wraps
 * both in a card. Controls write into the model's draft fields, and applyCycleEdits then puts the
 * draft into the document. In return the model's changed signal runs refreshEditor, which refills
 * the controls and the list, while a document notification about cycles rebuilds the list alone.
 * Frame numbers are 0-based in the model and 1-based in the fields, so commitFields and
 * refreshEditor must keep converting in opposite directions. The card's Done commits the fields
 * and its Cancel asks the model to take the edits back, each before dismissing the card.
 */
#include "ui/dialogs/EditCyclesDialogView.h"

#include "documents/DialogState.h"
#include "documents/DocumentNotifications.h"
#include "editor/DialogCards.h"
#include "editor/EditorSession.h"
#include "ui/dialogs/bodies/BodyControls.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ModalCard.h"
#include "ui/kit/SegmentedToggle.h"
#include "ui/kit/StyledDropdown.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <charconv>
#include <cstdint>

namespace ferno {

namespace {

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// Index i here, in loopNames and in the dropdown means the same mode, so the two arrays must keep
// the same order and length.
constexpr LoopMode loopModes[] = {LoopMode::forward, LoopMode::reverse, LoopMode::pingPong, LoopMode::once};
const QString loopNames[]
    = {QStringLiteral("Forward"), QStringLiteral("Reverse"), QStringLiteral("Ping-Pong"), QStringLiteral("Once")};

// Turns a mode into its dropdown index: pingPong gives 2. A mode that is not in the table falls
// back to 0, Forward.
int loopIndex(LoopMode mode)
{
    for (int i = 0; i < 4; ++i)
        if (loopModes[i] == mode) return i;
    return 0;
}

QColor rgb(double r, double g, double b)
{
    return QColor::fromRgbF(float(r), float(g), float(b));
}

// One entry of the list: its colour, name and 0-based range.
class CycleRow : public QAbstractButton {
public:
    CycleRow(const Cycle& cycle, bool selected, QWidget* parent)
        : QAbstractButton(parent)
        , selected_(selected)
    {
        setText(qs(cycle.name));
        range_ = qs(cycleRangeText(cycle));
        color_ = rgb(cycle.color.red, cycle.color.green, cycle.color.blue);
        setFixedHeight(22);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (selected_) {
            p.setPen(Qt::NoPen);
            p.setBrush(kitColor(this, kitTheme().accent, 0.2));
            p.drawRoundedRect(QRectF(rect()), 3, 3);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        // The dot is centred in the row: at the fixed height of 22 its top lies at (22 - 8) / 2 =
        // 7.
        p.drawEllipse(QRectF(6, (height() - 8) / 2.0, 8, 8));
        p.setFont(kitSystemFont(10));
        p.setPen(kitColor(this, kitTheme().primaryText));
        // The name starts after the dot and leaves 50 on the right for the range. In a row 200
        // wide it gets 130, from 20 to 150, and a longer name is elided.
        const QRectF text(20, 0, width() - 70, height());
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetrics(p.font()).elidedText(this->text(), Qt::ElideRight, int(text.width())));
        QFont mono(kitMonospacedFamily());
        mono.setStyleHint(QFont::Monospace);
        mono.setPointSizeF(9);
        p.setFont(mono);
        p.setPen(kitColor(this, kitTheme().secondaryText));
        p.drawText(QRectF(0, 0, width() - 6, height()), Qt::AlignVCenter | Qt::AlignRight, range_);
    }

private:
    QString range_;
    QColor color_;
    bool selected_;
};

// The colour well: the colour on a small rounded swatch.
class ColorWell : public QAbstractButton {
public:
    explicit ColorWell(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFixedSize(30, 18);
        setCursor(Qt::PointingHandCursor);
    }
    void setColor(QColor c)
    {
        color_ = c;
        update();
    }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(color_);
        p.setPen(QPen(kitColor(this, kitTheme().border), 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }

private:
    QColor color_;
};

QLabel* propertyLabel(const QString& text)
{
    auto* label = bodySecondaryText(text, 10);
    label->setFixedWidth(40);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLabel* header(const QString& text)
{
    auto* label = bodySecondaryText(text, 10);
    QFont f = label->font();
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    return label;
}

// An integer field's text; none for text that is no integer.
std::optional<std::int64_t> readInteger(const QString& text)
{
    // from_chars takes a minus sign but no plus sign, so a leading plus is stepped over first. The
    // whole trimmed text must be used up: " +12 " gives 12, while "12a", an empty text, a lone "+"
    // and a number beyond 64 bits give none.
    const std::string s = text.trimmed().toStdString();
    std::int64_t v = 0;
    const char* begin = s.data();
    if (!s.empty() && s.front() == '+') ++begin;
    const auto [end, error] = std::from_chars(begin, s.data() + s.size(), v);
    if (error != std::errc() || end != s.data() + s.size() || begin == s.data() + s.size()) return std::nullopt;
    return v;
}

QString integerText(std::int64_t v)
{
    // The longest 64-bit value takes 20 characters with its sign, so 24 is enough. to_chars writes
    // no terminator, so the length comes from the end pointer it returns.
    char buffer[24];
    return QString::fromLatin1(buffer, int(std::to_chars(buffer, buffer + sizeof buffer, v).ptr - buffer));
}

} // namespace

// The model gets a weak pointer to the session, so the session has to be owned by a shared_ptr
// already when the view is built. The widgets are all created before the signals are connected and
// the first refresh runs, because refreshEditor uses them without null checks.
EditCyclesDialogView::EditCyclesDialogView(EditorSession& session, QWidget* parent)
    : QWidget(parent)
    , model_(session.weak_from_this())
{
    setMinimumSize(460, 240);
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(12);
    columns->setAlignment(Qt::AlignTop);

    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    left->addWidget(header(QStringLiteral("Labels & Cycles")));
    auto* scroll = new QScrollArea;
    scroll->setFixedSize(200, 180);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* listWidget = new QWidget;
    list_ = new QVBoxLayout(listWidget);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(2);
    // This stretch stays the last item and pushes the rows to the top. rebuildList relies on it
    // when it clears the layout down to one item.
    list_->addStretch(1);
    // The list lies on a plain surface of its own, not see-through.
    for (QWidget* surface : {static_cast<QWidget*>(listWidget), scroll->viewport()}) {
        surface->setAutoFillBackground(true);
        QPalette p = surface->palette();
        p.setColor(QPalette::Window, kitColor(surface, kitTheme().contentBackground));
        surface->setPalette(p);
    }
    scroll->setWidget(listWidget);
    left->addWidget(scroll);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    auto* add = new QToolButton;
    add->setText(QStringLiteral("+"));
    add->setToolTip(QStringLiteral("Add Label"));
    add->setAutoRaise(true);
    auto* remove = new QToolButton;
    remove->setText(QStringLiteral("\u2212"));
    remove->setToolTip(QStringLiteral("Delete Selected"));
    remove->setAutoRaise(true);
    add_ = add;
    delete_ = remove;
    connect(add, &QToolButton::clicked, this, [this] { model_.addLabel(); });
    connect(remove, &QToolButton::clicked, this, [this] { model_.deleteSelectedCycle(); });
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    left->addLayout(buttons);
    left->addStretch(1);
    columns->addLayout(left);

    auto* right = new QWidget;
    right->setFixedWidth(220);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    placeholder_ = bodySecondaryText(QStringLiteral("Select a label or cycle to edit"), 10);
    placeholder_->setAlignment(Qt::AlignCenter);
    placeholder_->setWordWrap(true);
    rightLayout->addWidget(placeholder_, 1);
    editor_ = new QWidget;
    auto* editor = new QVBoxLayout(editor_);
    editor->setContentsMargins(0, 0, 0, 0);
    editor->setSpacing(8);
    editor->addWidget(header(QStringLiteral("Properties")));
    // The returned line has no parent yet, so each caller must add it to a layout or set it on a
    // widget.
    auto property = [&](const QString& label, QWidget* control) {
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        line->addWidget(propertyLabel(label));
        line->addWidget(control);
        line->addStretch(1);
        return line;
    };
    name_ = new QLineEdit;
    name_->setFont(kitSystemFont(10));
    // Return submits the field, not the card.
    name_->setProperty(returnSubmitsFieldProperty, true);
    // Typing changes only the draft name; the document follows when editing finishes. textEdited
    // does not fire for setText, so a refresh does not write back into the draft.
    connect(name_, &QLineEdit::textEdited, this,
        [this](const QString& text) { model_.editFields().name = text.toStdString(); });
    // Return, Tab or a click elsewhere applies what the field shows.
    connect(name_, &QLineEdit::editingFinished, this, [this] { commitFields(); });
    editor->addLayout(property(QStringLiteral("Name"), name_));
    type_ = new SegmentedToggle({QStringLiteral("Tag"), QStringLiteral("Cycle")}, 0);
    // Only a click applies; the editor's own updates are made quietly.
    connect(type_, &SegmentedToggle::selectedChanged, this, [this](int index) {
        const CycleKind kind = index == 1 ? CycleKind::cycle : CycleKind::tag;
        // Choosing the type already in the draft applies nothing.
        if (kind == model_.fields().kind) return;
        model_.editFields().kind = kind;
        model_.applyCycleEdits();
    });
    editor->addLayout(property(QStringLiteral("Type"), type_));
    QFont mono(kitMonospacedFamily());
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSizeF(10);
    from_ = new QLineEdit;
    to_ = new QLineEdit;
    for (QLineEdit* field : {from_, to_}) {
        field->setFont(mono);
        field->setFixedWidth(40);
        field->setProperty(returnSubmitsFieldProperty, true);
        connect(field, &QLineEdit::editingFinished, this, [this] { commitFields(); });
    }
    auto* range = new QHBoxLayout;
    range->setSpacing(4);
    range->addLayout(property(QStringLiteral("From"), from_));
    range->addLayout(property(QStringLiteral("To"), to_));
    editor->addLayout(range);
    loopRow_ = new QWidget;
    std::vector<QString> loops(std::begin(loopNames), std::end(loopNames));
    loop_ = new StyledDropdown(loops, 0, *session.services().scheduler);
    connect(loop_, &StyledDropdown::selectionChosen, this, [this](int index) {
        // The clamp keeps the index inside loopModes whatever the dropdown reports.
        const LoopMode mode = loopModes[std::clamp(index, 0, 3)];
        if (mode == model_.fields().loopMode) return;
        model_.editFields().loopMode = mode;
        model_.applyCycleEdits();
    });
    auto* loopLine = property(QStringLiteral("Loop"), loop_);
    loopLine->setContentsMargins(0, 0, 0, 0);
    loopRow_->setLayout(loopLine);
    editor->addWidget(loopRow_);
    auto* well = new ColorWell(nullptr);
    color_ = well;
    connect(well, &QAbstractButton::clicked, this, [this, well] {
        // getColor blocks until the colour dialog closes and returns an invalid colour when it is
        // cancelled, in which case nothing is applied.
        const QColor picked = QColorDialog::getColor(well->color(), this, QStringLiteral("Label Color"));
        if (picked.isValid()) pickColor(picked.redF(), picked.greenF(), picked.blueF());
    });
    editor->addLayout(property(QStringLiteral("Color"), well));
    editor->addStretch(1);
    rightLayout->addWidget(editor_, 1);
    columns->addWidget(right);

    // No connection is kept here: the signal belongs to model_, a member, so it cannot outlive
    // this view.
    model_.changed.connect([this] { refreshEditor(); });
    // The list follows every change of the labels, undo and redo included.
    mutated_ = session.notifications().observe(std::string(documentMutatedNotification), [this](const Notification& n) {
        // Other kinds of document change are ignored, which spares the list a rebuild. The
        // observer is held in mutated_, so it ends with the view although the session may live on.
        if (mutatedAspect(n) == "cycles") rebuildList();
    });
    rebuildList();
    refreshEditor();
}

EditCyclesDialogView::~EditCyclesDialogView() = default;

// Reads the rows back from the layout. The trailing stretch has no widget, so the cast yields null
// and it is left out.
std::vector<QAbstractButton*> EditCyclesDialogView::rows() const
{
    std::vector<QAbstractButton*> out;
    for (int i = 0; i < list_->count(); ++i)
        if (auto* row = qobject_cast<QAbstractButton*>(list_->itemAt(i)->widget())) out.push_back(row);
    return out;
}

// Puts the three components, each from 0 to 1, into the draft and applies them at once. The
// refresh afterwards brings the colour well up to date.
void EditCyclesDialogView::pickColor(double red, double green, double blue)
{
    auto& f = model_.editFields();
    f.red = red;
    f.green = green;
    f.blue = blue;
    model_.applyCycleEdits();
    refreshEditor();
}

void EditCyclesDialogView::commitFields()
{
    // With nothing selected the fields belong to no label, so Done or a field losing focus then
    // changes nothing.
    if (!model_.selectedID()) return;
    auto& f = model_.editFields();
    f.name = name_->text().toStdString();
    // The fields show frame numbers as the timeline does, from 1.
    if (const auto v = readInteger(from_->text()); v && *v > INT64_MIN) f.from = *v - 1;
    // The lowest 64-bit value is refused because subtracting one from it would overflow. A shown 5
    // is stored as 4; text that is no integer leaves the draft's value alone.
    if (const auto v = readInteger(to_->text()); v && *v > INT64_MIN) f.to = *v - 1;
    // Clamping has to come before applying, or an out-of-range frame would reach the document.
    model_.clampFrameRange();
    model_.applyCycleEdits();
}

void EditCyclesDialogView::rebuildList()
{
    // Takes items from the front until just the trailing stretch is left. Rows go through
    // deleteLater because a row's own click can lead here through the model, while that row is
    // still handling its event.
    while (list_->count() > 1) {
        QLayoutItem* item = list_->takeAt(0);
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    const std::vector<Cycle> cycles = model_.cycles();
    int at = 0;
    for (const Cycle& cycle : cycles) {
        auto* row = new CycleRow(cycle, model_.selectedID() == cycle.id, nullptr);
        // The id is captured by value, since the list of cycles ends with this function while the
        // row lives on.
        connect(row, &QAbstractButton::clicked, this, [this, id = cycle.id] { model_.selectCycle(id); });
        // Inserting at a growing index keeps the document's order and leaves the stretch last.
        list_->insertWidget(at++, row);
    }
}

void EditCyclesDialogView::refreshEditor()
{
    const bool selected = model_.selectedID().has_value();
    editor_->setVisible(selected);
    placeholder_->setVisible(!selected);
    delete_->setEnabled(selected);
    const auto& f = model_.fields();
    // The text is set only when it differs, because setText moves the cursor to the end and would
    // disturb someone typing in the middle of the name.
    if (name_->text().toStdString() != f.name) name_->setText(qs(f.name));
    // The inverse of the conversion in commitFields: frame 0 shows as 1.
    from_->setText(integerText(f.from + 1));
    to_->setText(integerText(f.to + 1));
    {
        // Without the blocker, a selection set here could run the toggle's handler and apply edits
        // in the middle of a refresh. The dropdown below is guarded for the same reason.
        const QSignalBlocker quiet(type_);
        type_->setSelected(f.kind == CycleKind::cycle ? 1 : 0);
    }
    loopRow_->setVisible(f.kind == CycleKind::cycle);
    {
        const QSignalBlocker quiet(loop_);
        loop_->setSelection(loopIndex(f.loopMode));
    }
    // The cast holds because the constructor stores nothing but a ColorWell in color_.
    static_cast<ColorWell*>(color_)->setColor(rgb(f.red, f.green, f.blue));
    // The rows take their highlight when they are built, so a changed selection needs new rows.
    rebuildList();
}

CardBuilder editCyclesCard(std::weak_ptr<EditorSession> weak)
{
    // The builder holds the session weakly, so a card description that is kept around does not
    // keep the session alive.
    return [weak](DialogState& dialogs) {
        CardContent content;
        content.options.icon = QStringLiteral("tag");
        content.options.title = QStringLiteral("Edit Labels & Cycles");
        content.options.confirmLabel = QStringLiteral("Done");
        content.options.maxWidth = 480;
        content.options.scrollableBody = true;
        DialogState* d = &dialogs;
        // If the session is gone the card gets no body and view stays null; Done and Cancel then
        // just dismiss the card.
        EditCyclesDialogView* view = nullptr;
        if (auto session = weak.lock()) content.body = view = new EditCyclesDialogView(*session);
        // Done keeps what the fields show, applied or not.
        content.options.onConfirm = [d, guarded = QPointer<EditCyclesDialogView>(view)] {
            // Committing comes before dismissing, since closing the card may destroy the view. The
            // QPointer turns null if the view went earlier.
            if (guarded) guarded->commitFields();
            dismissCard(DialogCard::editCycles, *d);
        };
        // Cancel takes back what the dialog changed; Done keeps it.
        content.options.onCancel = [d, guarded = QPointer<EditCyclesDialogView>(view)] {
            // The edits are taken back while the view, which owns the model, still exists.
            if (guarded) guarded->model().cancelEdits();
            dismissCard(DialogCard::editCycles, *d);
        };
        return content;
    };
}

} // namespace ferno
