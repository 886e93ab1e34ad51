/*
 * Supplies the common pieces of settings pages: themed text, check boxes, caption-and-control
 * rows, section headers and the page column. Text and lines register a callback with ThemeService
 * that looks up their font or colour in the current theme, while check boxes read theme and value
 * each time they paint. Rows start with a fixed caption width so that their controls line up.
 * fitRowCaptions() can then widen those captions together, and it has to run after the rows are in
 * the page.
 */
#include "ui/settings/SettingsControls.h"

#include "base/Signal.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PanelIconResource.h"
#include "ui/kit/ThemeService.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QVBoxLayout>

namespace ferno {

namespace {

// Holds a connection for as long as its parent widget lives.
class SettingsWatch : public QObject {
public:
    SettingsWatch(QWidget* owner, AppSettings& settings, std::function<void(AppSettings::Property)> refresh)
        : QObject(owner)
    {
        connection_ = ScopedConnection(settings.changed, settings.changed.connect(std::move(refresh)));
    }

private:
    ScopedConnection connection_;
};

} // namespace

void followSettings(QWidget* owner, AppSettings& settings, std::function<void(AppSettings::Property)> refresh)
{
    // The watch is a child of the owner and is deleted with it, which ends the connection. A null
    // owner or an empty callback is ignored.
    if (owner && refresh) new SettingsWatch(owner, settings, std::move(refresh));
}

// Font and colour are passed as members of AppTheme, not as values, so the callback can look them
// up again in whichever theme is current.
QLabel* settingsText(const QString& text, ThemeFont AppTheme::*font, ThemeColor AppTheme::*color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Keeps characters such as < and & literal, where QLabel might otherwise take the text for
    // markup.
    label->setTextFormat(Qt::PlainText);
    ThemeService::follow(label, [label, font, color] {
        const AppTheme theme = kitTheme();
        label->setFont(kitFont(theme.*font));
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, kitColor(label, theme.*color));
        label->setPalette(pal);
    });
    return label;
}

SettingsCheckBox::SettingsCheckBox(const QString& label, SettingsBool binding, Form form, QWidget* parent)
    : QAbstractButton(parent), binding_(std::move(binding)), form_(form)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The button's own checked state is not used; the binding holds the value. A click writes the
    // opposite of what the binding reads now and repaints, so a value changed elsewhere shows at
    // the next paint.
    connect(this, &QAbstractButton::clicked, this, [this] {
        binding_.set(!binding_.get());
        update();
    });
}

QSize SettingsCheckBox::sizeHint() const
{
    const QFontMetrics metrics(kitFont(kitTheme().labelFont));
    // The row is at least as high as the 14-pixel box. With a font height of 16, the page form is
    // 16 high and the tools form max(20, 16) + 4 = 24.
    const int row = std::max(14, metrics.height());
    const int height = form_ == Form::tools ? std::max(20, row) + 4 : row;
    // Box, gap, text and 2 spare pixels: a text of 100 gives 124. The spare covers the half pixel
    // by which boxRect() shifts the box.
    return {14 + 8 + metrics.horizontalAdvance(text()) + 2, height};
}

QRectF SettingsCheckBox::boxRect() const
{
    return {0.5, (height() - 14) / 2.0, 14, 14};
}

void SettingsCheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme theme = kitTheme();
    const bool on = binding_.get();
    const QRectF box = boxRect();
    const double radius = form_ == Form::tools ? theme.controlCornerRadius : 3;
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    // A disabled box is drawn faint whole; an enabled empty one keeps an
    // edge that stands out from the page, so it reads as one to tick.
    painter.setOpacity(isEnabled() ? 1.0 : 0.4);
    painter.fillPath(shape, kitColor(this, on ? theme.accent : theme.controlFill));
    paintBevelStroke(painter, this, box, radius, on);
    // At a height of 24 the box is 14 by 14 at (0.5, 5). Its aligned rectangle is 15 by 14 at (0,
    // 5), and the half-pixel inset then puts the pen on pixel centres.
    if (!on && isEnabled()) {
        // On whole pixels, so the line is not smeared thin over two.
        const QRectF edge = QRectF(box.toAlignedRect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(kitColor(this, theme.secondaryText), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(edge, radius, radius);
    }
    if (on) paintTintedIcon(painter, "checkmark", box.adjusted(2.5, 2.5, -2.5, -2.5), kitColor(this, theme.onAccent));
    // The faint opacity is for the box alone; a disabled caption is shown by the secondary text
    // colour instead.
    painter.setOpacity(1.0);
    painter.setFont(kitFont(theme.labelFont));
    painter.setPen(kitColor(this, isEnabled() ? theme.primaryText : theme.secondaryText));
    painter.drawText(QRectF(box.right() + 8, 0, width() - box.right() - 8, height()), Qt::AlignVCenter | Qt::AlignLeft,
        text());
}

SettingsCheckBox* settingsToggle(const QString& label, SettingsBool binding, QWidget* parent)
{
    return new SettingsCheckBox(label, std::move(binding), SettingsCheckBox::Form::page, parent);
}

SettingsCheckBox* toolSettingsToggle(const QString& label, SettingsBool binding, QWidget* parent)
{
    return new SettingsCheckBox(label, std::move(binding), SettingsCheckBox::Form::tools, parent);
}

SettingsRow::SettingsRow(const QString& label, QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(static_cast<int>(kitTheme().controlSpacing));
    label_ = settingsText(label, &AppTheme::labelFont, &AppTheme::primaryText, this);
    // The fixed width makes the controls of stacked rows start at the same x. alignedNote() on the
    // panels page counts on this width plus the row spacing.
    label_->setFixedWidth(labelWidth);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    // Content may be null, which leaves a row with only its caption.
    if (content) row->addWidget(content, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

ToolSettingRow::ToolSettingRow(const QString& label, QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 3, 0, 3);
    row->setSpacing(spacing);
    label_ = settingsText(label, &AppTheme::labelFont, &AppTheme::primaryText, this);
    label_->setFixedWidth(labelWidth);
    label_->setWordWrap(true);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    column_ = new QWidget(this);
    // The control sits at the left of a column of fixed width, so a wide and a narrow control take
    // the same room in their rows.
    column_->setFixedWidth(contentWidth);
    auto* inner = new QHBoxLayout(column_);
    inner->setContentsMargins(0, 0, 0, 0);
    if (content) inner->addWidget(content, 0, Qt::AlignLeft | Qt::AlignVCenter);
    inner->addStretch(1);
    row->addWidget(column_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // 30 for the content plus the 3-pixel margins above and below.
    setMinimumHeight(30 + 6);
}

namespace {

// Fits the captions now and again after any of them changes its font.
class CaptionFitter : public QObject {
public:
    explicit CaptionFitter(QWidget* page)
        : QObject(page)
        , page_(page)
    {
        // Only rows already in the page are watched for font changes. One added later is still
        // measured when another caption sets off a fit, since fitColumn() searches anew.
        for (auto* row : page->findChildren<SettingsRow*>()) row->label()->installEventFilter(this);
        for (auto* row : page->findChildren<ToolSettingRow*>()) row->label()->installEventFilter(this);
        fit();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A theme change alters the captions one after another. The first event queues a single
        // fit, which runs after the current event is handled, and pending_ holds back further
        // requests until then. With this object as context, the queued call is dropped if the page
        // goes first.
        if (event->type() == QEvent::FontChange && !pending_) {
            pending_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    pending_ = false;
                    fit();
                },
                Qt::QueuedConnection);
        }
        // The event is only observed; the label must still receive it.
        return false;
    }

private:
    template <class Row> void fitColumn(int least)
    {
        // A row whose page chose its own caption width keeps it.
        auto rows = page_->findChildren<Row*>();
        // A maximum width other than the default marks a width set by the page, as
        // PalettePanelSettings does. Captions widened by an earlier fit differ from the default as
        // well, so fitted_ remembers them; otherwise a second fit would skip them.
        rows.removeIf([least, this](Row* row) {
            return row->label()->maximumWidth() != least && !fitted_.contains(row->label());
        });
        int width = least;
        for (Row* row : rows) {
            QLabel* label = row->label();
            const QMargins m = label->contentsMargins();
            // One pixel over the advance: a caption measured to the pixel
            // still wraps its last word.
            width = std::max(width, label->fontMetrics().horizontalAdvance(label->text()) + m.left() + m.right() + 1);
        }
        // Long captions stop at the cap and wrap, yet the result never falls below the default.
        // With a default of 120 and a cap of 200, a caption needing 260 gives 200.
        width = std::min(width, std::max(least, maxCaptionWidth));
        for (Row* row : rows) {
            row->label()->setFixedWidth(width);
            fitted_.insert(row->label());
        }
    }
    void fit()
    {
        // The two row types are fitted apart because each has its own default width.
        fitColumn<SettingsRow>(SettingsRow::labelWidth);
        fitColumn<ToolSettingRow>(ToolSettingRow::labelWidth);
    }

    QWidget* page_;
    QSet<const QLabel*> fitted_;
    bool pending_ = false;
};

} // namespace

void fitRowCaptions(QWidget* page)
{
    // Call this once per page. A second fitter would start with an empty fitted_ and take the
    // widths widened by the first for the page's own choice.
    if (page) new CaptionFitter(page);
}

SettingsSectionHeader::SettingsSectionHeader(const QString& title, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 8);
    column->setSpacing(6);
    title_ = new QLabel(title.toUpper(), this);
    title_->setTextFormat(Qt::PlainText);
    ThemeService::follow(title_, [label = title_] {
        label->setFont(kitSystemFont(11, QFont::Bold));
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, kitColor(label, kitTheme().secondaryText));
        label->setPalette(pal);
    });
    column->addWidget(title_);
    QWidget* line = kitSeparatorLine(this);
    ThemeService::follow(line, [line] {
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, kitColor(line, kitTheme().separator));
        line->setPalette(pal);
    });
    column->addWidget(line);
}

// Returns the text as shown, in capitals, not as it was passed to the constructor.
QString SettingsSectionHeader::title() const
{
    return title_->text();
}

QVBoxLayout* settingsPageColumn(QWidget* page, const QString& title, const QString& subtitle)
{
    // Installs the layout on the page, so the page must not have one yet. The caller adds its rows
    // to the returned column.
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* heading = settingsText(title, &AppTheme::headingFont, &AppTheme::primaryText, page);
    heading->setObjectName(QStringLiteral("settingsPageTitle"));
    column->addWidget(heading);
    column->addSpacing(4);
    // Without a subtitle no caption is made, but both spacings stay, leaving 20 pixels under the
    // title.
    if (!subtitle.isEmpty()) {
        auto* caption = settingsText(subtitle, &AppTheme::captionFont, &AppTheme::secondaryText, page);
        caption->setWordWrap(true);
        column->addWidget(caption);
    }
    column->addSpacing(16);
    return column;
}

QWidget* settingsSpaced(QWidget* control, int above, int below)
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, above, 0, below);
    // The layout makes the control a child of the holder. The holder itself has no parent until
    // the caller places it.
    layout->addWidget(control);
    return holder;
}

} // namespace ferno
