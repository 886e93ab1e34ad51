/*
 * Provides the bodies of the feedback and sign-up forms, both of them views on one shared
 * HomeFeedback object. What the user enters is written to that object at once, followed by a call
 * to edited(). In the other direction its changed signal runs refresh, which copies values back
 * into the widgets. Each refresh skips a text that already matches, so typing is not disturbed,
 * and programmatic updates are kept from being taken for user edits.
 */
#include "ui/home/FeedbackForms.h"

#include "ui/kit/DialogSection.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PlainLabel.h"
#include "ui/kit/RoundedBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferno {

namespace {

// A type chip: accent when chosen, controlFill otherwise, with the bevel.
class TypeChip : public QPushButton {
public:
    TypeChip(const QString& text, QWidget* parent)
        : QPushButton(text, parent)
    {
        setFont(kitSystemFont(10));
        setCursor(Qt::PointingHandCursor);
        setCheckable(true);
        // Measured after the font is set, since the size is fixed from it. Text 40 wide and 12
        // high gives a chip of 58 by 22.
        const QFontMetrics metrics(font());
        setFixedSize(metrics.horizontalAdvance(text) + 18, metrics.height() + 10);
    }

protected:
    // Draws the whole button without the platform style. The theme is read at each paint, so a
    // repaint is enough to pick up new colours.
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = kitTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(kitColor(this, isChecked() ? theme.accent : theme.controlFill));
        p.drawRoundedRect(QRectF(rect()), 5, 5);
        paintBevelStroke(p, this, QRectF(rect()), 5, isChecked());
        p.setPen(kitColor(this, isChecked() ? theme.onAccent : theme.secondaryText));
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The colour is resolved through the parent, as the label does not exist yet, and is fixed when
// the label is made.
QLabel* formLabel(const QString& text, double size, QFont::Weight weight, QWidget* parent)
{
    return plainTextLabel(text, kitSystemFont(size, weight), kitColor(parent, kitTheme().secondaryText), parent);
}

} // namespace

FeedbackFormBody::FeedbackFormBody(HomeFeedback& forms, QWidget* parent)
    : QWidget(parent)
    , forms_(forms)
{
    setObjectName(QStringLiteral("feedbackForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new DialogSection(QStringLiteral("Type"), this));
    auto* chipRow = new QHBoxLayout;
    chipRow->setSpacing(4);
    for (const auto type : feedbackTypes) {
        auto* chip = new TypeChip(QString::fromUtf8(type.data(), qsizetype(type.size())), this);
        // Uses clicked, which setChecked does not emit, so refresh can update the chips without
        // writing the type back. The chips form no button group: it is refresh that leaves checked
        // just the one matching feedbackType.
        connect(chip, &QPushButton::clicked, this, [this, type] {
            forms_.feedbackType = std::string(type);
            forms_.edited();
        });
        chipRow->addWidget(chip);
        chips_.push_back(chip);
    }
    chipRow->addStretch(1);
    column->addLayout(chipRow);
    column->addWidget(new DialogSection(QStringLiteral("Message"), this));

    // The editor lies on a faint tint of the text colour, with a faint border.
    RoundedBox::Look look;
    look.fill = &AppTheme::primaryText;
    look.fillOpacity = 0.06;
    look.stroke = &AppTheme::primaryText;
    look.strokeOpacity = 0.12;
    look.cornerRadius = 4;
    auto* frame = new RoundedBox(look, this);
    auto* inside = new QVBoxLayout(frame);
    inside->setContentsMargins(6, 6, 6, 6);
    editor_ = new QPlainTextEdit(frame);
    editor_->setObjectName(QStringLiteral("feedbackMessage"));
    editor_->setFrameShape(QFrame::NoFrame);
    // The viewport and the style sheet both have to give up their background for the frame's tint
    // to show through the editor.
    editor_->viewport()->setAutoFillBackground(false);
    editor_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    ThemeFont mono = kitTheme().captionFont;
    mono.design = ThemeFontDesign::monospaced;
    editor_->setFont(kitFont(mono));
    // Filled before textChanged is connected, so that loading the stored message does not count as
    // an edit.
    editor_->setPlainText(QString::fromStdString(forms_.feedbackText));
    inside->addWidget(editor_);
    frame->setMinimumHeight(80);
    frame->setMaximumHeight(120);
    column->addWidget(frame);
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        forms_.feedbackText = editor_->toPlainText().toStdString();
        forms_.edited();
    });
    // Connected once the chips and the editor exist, because refresh uses them. The direct call
    // then checks the chip for the stored type, which nothing before it has done.
    watch_ = ScopedConnection(forms_.changed, forms_.changed.connect([this] { refresh(); }));
    refresh();
}

void FeedbackFormBody::refresh()
{
    // If the stored type matches no chip, all of them end up unchecked.
    for (auto* chip : chips_) chip->setChecked(chip->text().toStdString() == forms_.feedbackType);
    // A reset after a sent message empties the editor.
    const QString text = QString::fromStdString(forms_.feedbackText);
    // Setting the text again would send the cursor to the start and clear the undo history, so it
    // happens only on a real difference. The blocker is needed because textChanged also fires for
    // changes made by code.
    if (editor_->toPlainText() != text) {
        const QSignalBlocker quiet(editor_);
        editor_->setPlainText(text);
    }
}

SignUpFormBody::SignUpFormBody(HomeFeedback& forms, QWidget* parent)
    : QWidget(parent)
    , forms_(forms)
{
    setObjectName(QStringLiteral("signUpForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* intro = formLabel(QStringLiteral("Get notified about new features, updates, and releases."), 12, QFont::Normal, this);
    intro->setWordWrap(true);
    column->addWidget(intro);
    // Adds a label with its line edit below it to the column and returns the edit. The stored
    // value is passed in at construction, so the form needs no first refresh.
    const auto field = [&](const QString& label, const QString& placeholder, const std::string& value, const char* name) {
        auto* group = new QVBoxLayout;
        group->setSpacing(4);
        group->addWidget(formLabel(label, 11, QFont::Medium, this));
        auto* edit = new QLineEdit(QString::fromStdString(value), this);
        edit->setObjectName(QString::fromUtf8(name));
        edit->setPlaceholderText(placeholder);
        edit->setFont(kitSystemFont(12));
        group->addWidget(edit);
        column->addLayout(group);
        return edit;
    };
    email_ = field(QStringLiteral("Email"), QStringLiteral("you@example.com"), forms_.signUpEmail, "signUpEmail");
    name_ = field(QStringLiteral("Name (optional)"), QStringLiteral("Name or username"), forms_.signUpName, "signUpName");
    // textEdited reports changes by the user and not those made with setText, which is why refresh
    // needs no signal blocker here.
    connect(email_, &QLineEdit::textEdited, this, [this](const QString& text) {
        forms_.signUpEmail = text.toStdString();
        forms_.edited();
    });
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        forms_.signUpName = text.toStdString();
        forms_.edited();
    });
    watch_ = ScopedConnection(forms_.changed, forms_.changed.connect([this] { refresh(); }));
}

// Setting a text moves the cursor to its end, so a field that already matches is left alone and
// typing in the middle of it can go on.
void SignUpFormBody::refresh()
{
    if (email_->text().toStdString() != forms_.signUpEmail) email_->setText(QString::fromStdString(forms_.signUpEmail));
    if (name_->text().toStdString() != forms_.signUpName) name_->setText(QString::fromStdString(forms_.signUpName));
}

} // namespace ferno
