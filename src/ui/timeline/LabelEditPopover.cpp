/*
 * Builds the form for one band and turns its typed frame numbers into values. The constructor
 * fills the fields once from the controller's edit state; after that each accepted edit goes
 * straight back into that state, and later changes to the state don't reach the fields. Apply has
 * the controller act on the state and then runs the close callback, while the close button runs
 * the callback alone. The controller is held by reference, so it must outlive the form.
 */
#include "ui/timeline/LabelEditPopover.h"

#include "timeline/LabelBands.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/StyledDropdown.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>

namespace ferno {

namespace {

// The order here is the order of the dropdown's rows, and a chosen row is turned back into a mode
// by its index. The constructor's loop and range check both repeat the count 4, so a mode added
// here must be counted there too.
constexpr LoopMode loopModes[] = {LoopMode::forward, LoopMode::reverse, LoopMode::pingPong, LoopMode::once};

// A width of 0 means natural size and default alignment, as "To" uses between the two number
// fields; the other captions share a width of 40 so that their fields line up. The label has no
// parent until a layout takes it in.
QLabel* caption(const QString& text, int width)
{
    auto* label = new QLabel(text);
    label->setFont(kitSystemFont(10));
    label->setForegroundRole(QPalette::PlaceholderText);
    if (width > 0) {
        label->setFixedWidth(width);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return label;
}

QLineEdit* numberField(std::int64_t value)
{
    auto* field = new QLineEdit(QString::number(value));
    auto* validator = new QIntValidator(field);
    // Digits as typed, never a locale's grouping.
    validator->setLocale(QLocale::c());
    // The validator lets through unfinished text such as an empty field or a lone "-", so the edit
    // handlers still have to parse what they get.
    field->setValidator(validator);
    QFont mono = kitSystemFont(10);
    mono.setFamily(kitMonospacedFamily());
    mono.setStyleHint(QFont::Monospace);
    field->setFont(mono);
    field->setFixedWidth(40);
    return field;
}

} // namespace

std::optional<std::int64_t> parseFrameNumber(const QString& text)
{
    const std::string s = text.trimmed().toStdString();
    if (s.empty()) return std::nullopt;
    // std::from_chars accepts a minus sign but no leading plus, so a plus is stepped over first: "
    // +12 " is trimmed to "+12" and read from the "1", giving 12.
    const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(begin, s.data() + s.size(), value);
    // The parse must use up the whole text: "12a" stops at the "a" and "1,000" at the comma, so
    // both give none, as does a number too large for 64 bits.
    if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

LabelEditPopover::LabelEditPopover(LabelBandsController& bands, bool isCycle, Scheduler& scheduler,
    std::function<void()> close, QWidget* parent)
    : QWidget(parent)
    , bands_(bands)
    , close_(std::move(close))
{
    setObjectName(QStringLiteral("labelEditPopover"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 10);
    column->setSpacing(8);

    auto* titleRow = new QHBoxLayout;
    title_ = new QLabel(isCycle ? QStringLiteral("Edit Cycle") : QStringLiteral("Edit Label"));
    title_->setFont(kitSystemFont(11, QFont::DemiBold));
    auto* closeButton = new QPushButton(QStringLiteral("\u2715"));
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setFlat(true);
    closeButton->setFixedSize(18, 18);
    connect(closeButton, &QPushButton::clicked, this, [this] {
        if (close_) close_();
    });
    titleRow->addWidget(title_);
    titleRow->addStretch(1);
    titleRow->addWidget(closeButton);
    column->addLayout(titleRow);

    auto* heading = new QLabel(QStringLiteral("Edit Label"));
    heading->setFont(kitSystemFont(11, QFont::DemiBold));
    column->addWidget(heading);

    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(4);
    name_ = new QLineEdit(QString::fromStdString(bands.editName));
    name_->setFont(kitSystemFont(10));
    nameRow->addWidget(caption(QStringLiteral("Name"), 40));
    nameRow->addWidget(name_, 1);
    column->addLayout(nameRow);
    // textEdited fires for the user's edits but not for setText, so filling this field from code
    // leaves editName as it was.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& t) { bands_.editName = t.toStdString(); });

    auto* frameRow = new QHBoxLayout;
    frameRow->setSpacing(4);
    from_ = numberField(bands.editFrom);
    to_ = numberField(bands.editTo);
    frameRow->addWidget(caption(QStringLiteral("From"), 40));
    frameRow->addWidget(from_);
    frameRow->addWidget(caption(QStringLiteral("To"), 0));
    frameRow->addWidget(to_);
    frameRow->addStretch(1);
    column->addLayout(frameRow);
    // Text that is not a whole number leaves the last good value.
    connect(from_, &QLineEdit::textEdited, this, [this](const QString& t) {
        // Replacing 12 by 34 key by key stores 1, keeps 1 while the field is empty, then stores 3
        // and 34.
        if (auto v = parseFrameNumber(t)) bands_.editFrom = *v;
    });
    connect(to_, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (auto v = parseFrameNumber(t)) bands_.editTo = *v;
    });

    auto* loopRow = new QHBoxLayout;
    loopRow->setSpacing(4);
    std::vector<QString> options;
    // Row 0, forward, stays selected if the edit state holds a mode missing from the table.
    int selected = 0;
    for (int i = 0; i < 4; ++i) {
        options.push_back(QString::fromStdString(loopModeLabel(loopModes[i])));
        if (loopModes[i] == bands.editLoopMode) selected = i;
    }
    loop_ = new StyledDropdown(options, selected, scheduler);
    connect(loop_, &StyledDropdown::selectionChosen, this, [this](int i) {
        if (i >= 0 && i < 4) {
            bands_.editLoopMode = loopModes[i];
            loop_->setSelection(i);
        }
    });
    loopRow->addWidget(caption(QStringLiteral("Loop"), 40));
    loopRow->addWidget(loop_);
    loopRow->addStretch(1);
    column->addLayout(loopRow);

    auto* buttonRow = new QHBoxLayout;
    apply_ = new QPushButton(QStringLiteral("Apply"));
    apply_->setFont(kitSystemFont(10));
    connect(apply_, &QPushButton::clicked, this, &LabelEditPopover::apply);
    buttonRow->addStretch(1);
    buttonRow->addWidget(apply_);
    column->addLayout(buttonRow);
    column->addStretch(1);
}

QString LabelEditPopover::title() const
{
    return title_->text();
}

void LabelEditPopover::apply()
{
    // The edit is applied before the callback runs, because the callback may dismiss the form and
    // nothing here should need it afterwards.
    bands_.applyCycleEdit();
    if (close_) close_();
}

void LabelEditPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the card's edge on pixel centres: a widget 200 wide gets a card
    // from 0.5 to 199.5, so a one-pixel outline there isn't cut off at the border.
    paintModalCard(painter, this, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace ferno
