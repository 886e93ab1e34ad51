/*
 * Lets the user preview and set up a timelapse export, and shows its progress. The controls write
 * to a shared TimelapseDialogModel and tell it what kind of change was made; the model's signals
 * then lead back to refresh(), which writes the model's state into the controls with their signals
 * blocked, or to renderPreview(), which makes a new picture for the preview box. The recorder's
 * export signal also ends in refresh(), which swaps the controls for a progress overlay. The card
 * builder at the end owns the model across rebuilds of the card and drops it on close.
 */
#include "ui/dialogs/TimelapseExportDialog.h"

#include "commands/TimelapseDialogRun.h"
#include "editor/DialogCards.h"
#include "editor/EditorSession.h"
#include "export/TimelapseRecorder.h"
#include "export/TimelapseRender.h"
#include "settings/AppSettings.h"
#include "ui/dialogs/bodies/BodyControls.h"
#include "ui/kit/FernoDialog.h"
#include "ui/kit/FernoProgressOverlay.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PanelIconResource.h"
#include "ui/kit/RgbaPicture.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/SegmentedToggle.h"
#include "ui/kit/SharedCheckerboardView.h"
#include "ui/kit/StyledDropdown.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ferno {

using namespace timelapseDialog;

namespace {

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// A dropdown's index is a position in its list. The labels for backgrounds, positions and modes
// are typed out in the constructor in this same order, and the handlers clamp to the last index as
// a literal, so a change here needs the labels and the clamp changed with it.
constexpr TimelapseFormat formats[] = {TimelapseFormat::gif, TimelapseFormat::video, TimelapseFormat::pngSequence};
constexpr TimelapseVideoCodec codecs[]
    = {TimelapseVideoCodec::h264, TimelapseVideoCodec::hevc, TimelapseVideoCodec::proRes422};
constexpr TimelapseBackground backgrounds[]
    = {TimelapseBackground::black, TimelapseBackground::white, TimelapseBackground::transparent};
// `none` is never offered.
constexpr TimelapseOverlayPosition positions[] = {TimelapseOverlayPosition::above, TimelapseOverlayPosition::below,
    TimelapseOverlayPosition::left, TimelapseOverlayPosition::right};
constexpr TimelapseOverlayMode modes[]
    = {TimelapseOverlayMode::perFrame, TimelapseOverlayMode::animatedList, TimelapseOverlayMode::fade};

// Returns -1 for a value that isn't in the list. In formats, pngSequence gives 2.
template <class T, std::size_t N> int indexIn(const T (&list)[N], T value)
{
    for (std::size_t i = 0; i < N; ++i)
        if (list[i] == value) return int(i);
    return -1;
}

// Used when the model's value is written into a control: the blocked signal keeps a display update
// from being taken for a choice by the user.
void setQuietly(StyledDropdown* dropdown, int index)
{
    const QSignalBlocker quiet(dropdown);
    dropdown->setSelection(index);
}

// QCheckBox emits toggled from setChecked as well as from a click, so without the blocker
// refresh() would write to the model and announce a change while it is answering one.
void setQuietly(QCheckBox* box, bool on)
{
    const QSignalBlocker quiet(box);
    box->setChecked(on);
}

// Callers cast the widget's layout() to QVBoxLayout to go on filling it, so the layout type here
// must stay as it is.
QWidget* column(QWidget* parent, int width)
{
    auto* w = new QWidget(parent);
    w->setFixedWidth(width);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->setAlignment(Qt::AlignTop);
    return w;
}

QLabel* caption(const QString& text, bool mono = false)
{
    return bodySecondaryText(text, 10, mono);
}

// The row starts without a parent; adding it to a layout that belongs to a widget gives it one,
// and the control is taken over by the row in the same way. A new caption must join the width list
// below, or it may be cut off.
QWidget* labelled(const QString& label, QWidget* control)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* name = caption(label);
    // One column for the overlay rows' captions, as wide as the widest.
    name->setFixedWidth(std::max(55,
        kitWidestTextWidth(
            name->font(), {QStringLiteral("Position"), QStringLiteral("Mode"), QStringLiteral("Theme")})));
    name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(name);
    layout->addWidget(control);
    layout->addStretch(1);
    return row;
}

// Spin boxes are tested separately because they hold a line edit rather than being one. A null
// widget gives false, so the caller can pass focusWidget() without a test.
bool isTextEditor(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w)
        || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

// The preview's frame in a box of `box` and the picture's place in it, for
// a picture of the given proportions.
struct PreviewPlaces {
    // The dark rounded stage, which has the picture's proportions.
    QRectF frame;
    // Where the picture is drawn, inside the stage's margin.
    QRectF area;
};

// Fits the ratio twice: first the stage into the whole box, then the picture into the stage less
// 10 on each side. For 210 by 180 and ratio 2, the stage is 210 by 105 at y 37.5, the inside is
// 190 by 85, and since 190 / 85 is more than 2 the picture becomes 170 by 85, centred. The second
// fit is needed because equal margins change the proportions.
PreviewPlaces previewPlaces(QSizeF whole, double ratio)
{
    QSizeF box = whole;
    if (box.width() / box.height() > ratio)
        box.setWidth(box.height() * ratio);
    else
        box.setHeight(box.width() / ratio);
    const QRectF frame(QPointF((whole.width() - box.width()) / 2, (whole.height() - box.height()) / 2), box);
    const QRectF inner = frame.adjusted(10, 10, -10, -10);
    QSizeF fit = inner.size();
    if (fit.width() / std::max(fit.height(), 1.0) > ratio)
        fit.setWidth(fit.height() * ratio);
    else
        fit.setHeight(fit.width() / ratio);
    return {frame, QRectF(QPointF(inner.center().x() - fit.width() / 2, inner.center().y() - fit.height() / 2), fit)};
}

// The current capture rendered with the options, over the checkerboard,
// pixels sharp, kept to its proportions.
class PreviewBox : public QWidget {
public:
    PreviewBox(const TimelapseExportDialog& dialog, QWidget* parent)
        : QWidget(parent)
        , dialog_(dialog)
    {
        // Fixed, so the size used to render a picture is also the size it is painted at, and the
        // height that previewPlaces divides by isn't zero.
        setFixedSize(210, 180);
    }

    // The const_cast is there to reach model() through the const reference; the box just reads
    // from it.
    double ratio() const
    {
        const auto& m = const_cast<TimelapseExportDialog&>(dialog_).model();
        return m.previewAspectRatio(dialog_.previewFullSize());
    }
    // Where the picture goes, in device pixels: what a preview picture needs at most.
    QSize pictureSize(double ratio) const
    {
        const QSizeF area = previewPlaces(QSizeF(width(), height()), ratio).area.size() * devicePixelRatioF();
        return QSize(int(std::ceil(area.width())), int(std::ceil(area.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QImage& image = dialog_.previewImage();
        const auto& m = const_cast<TimelapseExportDialog&>(dialog_).model();
        const PreviewPlaces places = previewPlaces(QSizeF(width(), height()), ratio());
        const QRectF& frame = places.frame;
        QPainterPath shape;
        shape.addRoundedRect(frame, 6, 6);
        const QColor stage = QColor::fromRgbF(0.08f, 0.08f, 0.08f);
        p.fillPath(shape, stage);
        // Clips to the rounded stage, so the checkerboard and picture can't paint over its
        // corners.
        p.setClipPath(shape);
        if (!image.isNull()) {
            const QRectF& area = places.area;
            const CheckerboardColors board = checkerboardColors(AppSettings::shared(), kitTheme());
            paintCheckerboard(p, area, 4, kitColor(this, board.light), kitColor(this, board.dark));
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            // A null image with frames present means that rendering gave nothing, and then the
            // bare stage is shown; the text is kept for a history with no frames.
            p.drawImage(area, image);
        } else if (m.frameCount() == 0) {
            p.setPen(kitReadableColor(kitColor(this, kitTheme().secondaryText), stage));
            p.setFont(kitSystemFont(10));
            p.drawText(frame, Qt::AlignCenter, QStringLiteral("No history to capture"));
        }
        // The clip must go before the border is drawn, or it would cut into the line at the
        // corners. The inset of 0.5 puts the 1-wide line on pixel centres.
        p.setClipping(false);
        p.setPen(QPen(kitColor(this, kitTheme().border, 0.5), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }

private:
    const TimelapseExportDialog& dialog_;
};

// Without a focus policy, a click on a player button leaves the focus where it was. The tips go
// through fromUtf8 because they contain arrow characters.
QToolButton* playerButton(const char* tip)
{
    auto* b = new QToolButton;
    b->setAutoRaise(true);
    b->setFixedSize(18, 16);
    b->setIconSize(QSize(9, 9));
    b->setToolTip(QString::fromUtf8(tip));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The icon is tinted and rendered for the button's current device pixel ratio, so a change of
// symbol means making the icon again.
void setPlayerIcon(QToolButton* button, const char* icon)
{
    button->setIcon(
        QIcon(tintedPanelIcon(icon, 9, button->devicePixelRatioF(), kitColor(button, kitTheme().secondaryText))));
}

} // namespace

// Builds the controls first, then connects the model's signals, then calls renderPreview() and
// refresh() once by hand, because the signals report later changes only. The check boxes get no
// state where they are made: the final refresh() sets them from the model with signals blocked.
TimelapseExportDialog::TimelapseExportDialog(
    std::shared_ptr<TimelapseDialogModel> model, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
    , scheduler_(scheduler)
{
    setObjectName(QStringLiteral("timelapseExportDialog"));
    // The dialog takes the focus when it shows, not its name field: the
    // player's keys work at once, and a click or Tab reaches the fields.
    setFocusPolicy(Qt::StrongFocus);
    TimelapseDialogModel& m = *model_;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Holds both columns, so refresh() can disable the controls in one call during an export. The
    // progress overlay is a sibling and not a child, which keeps its cancel button usable.
    row_ = new QWidget(this);
    outer->addWidget(row_);
    auto* columns = new QHBoxLayout(row_);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(14);
    columns->setAlignment(Qt::AlignTop);

    // ---- Preview column ----
    QWidget* left = column(row_, 210);
    // The cast relies on column() having made a QVBoxLayout.
    auto* lc = static_cast<QVBoxLayout*>(left->layout());
    previewBox_ = new PreviewBox(*this, left);
    lc->addWidget(previewBox_, 0, Qt::AlignHCenter);
    auto* player = new QWidget;
    auto* pl = new QHBoxLayout(player);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(8);
    auto* back = playerButton("Step back (←)");
    back->setObjectName(QStringLiteral("stepBack"));
    setPlayerIcon(back, "arrowtriangle.backward.fill");
    playButton_ = playerButton("Pause (Space)");
    playButton_->setObjectName(QStringLiteral("playPause"));
    auto* forward = playerButton("Step forward (→)");
    forward->setObjectName(QStringLiteral("stepForward"));
    setPlayerIcon(forward, "arrowtriangle.forward.fill");
    playerButtons_ = {back, playButton_, forward};
    connect(back, &QToolButton::clicked, this, [this] { model_->stepBack(); });
    connect(playButton_, &QToolButton::clicked, this, [this] { model_->togglePlayback(); });
    connect(forward, &QToolButton::clicked, this, [this] { model_->stepForward(); });
    position_ = caption({}, true);
    position_->setObjectName(QStringLiteral("timelapsePosition"));
    pl->addStretch(1);
    pl->addWidget(back);
    pl->addWidget(playButton_);
    pl->addWidget(forward);
    pl->addStretch(1);
    pl->addWidget(position_);
    lc->addWidget(player);
    auto* counterRow = new QHBoxLayout;
    counter_ = new QLabel;
    counter_->setFont(kitSystemFont(11));
    duration_ = caption({});
    counterRow->addWidget(counter_);
    counterRow->addStretch(1);
    counterRow->addWidget(duration_);
    lc->addLayout(counterRow);
    columns->addWidget(left);

    auto* divider = new QWidget;
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, kitColor(this, kitTheme().primaryText, 0.1));
    divider->setPalette(dividerPalette);
    columns->addWidget(divider);

    // ---- Options column ----
    QWidget* right = column(row_, 210);
    auto* rc = static_cast<QVBoxLayout*>(right->layout());
    rc->addWidget(bodySection(QStringLiteral("Name")));
    name_ = new QLineEdit(qs(m.exportName));
    name_->setPlaceholderText(QStringLiteral("Filename"));
    // textEdited isn't emitted for setText, so the name that refresh() writes doesn't come back as
    // an edit.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_->exportName = text.toStdString();
        model_->changed();
    });
    // Giving up the focus on Return lets the player's keys work again, since eventFilter leaves
    // the keys alone while a text field has it.
    connect(name_, &QLineEdit::returnPressed, name_, [this] { name_->clearFocus(); });
    rc->addWidget(name_);

    rc->addWidget(bodySection(QStringLiteral("Format")));
    std::vector<QString> formatLabels;
    for (TimelapseFormat f : formats) formatLabels.push_back(QString::fromUtf8(formatLabel(f)));
    format_ = new StyledDropdown(formatLabels, indexIn(formats, m.format), scheduler);
    // The clamp keeps the array access in bounds for whatever index arrives: -1 would pick gif,
    // and 7 would pick pngSequence.
    connect(format_, &StyledDropdown::selectionChosen, this, [this](int i) {
        model_->format = formats[std::size_t(std::clamp(i, 0, 2))];
        model_->changed();
    });
    rc->addWidget(format_);
    summary_ = caption({});
    summary_->setWordWrap(true);
    rc->addWidget(summary_);
    codecSection_ = new QWidget;
    auto* cl = new QVBoxLayout(codecSection_);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(8);
    cl->addWidget(bodySection(QStringLiteral("Codec")));
    std::vector<QString> codecLabels;
    for (TimelapseVideoCodec c : codecs) codecLabels.push_back(QString::fromUtf8(codecLabel(c)));
    codec_ = new StyledDropdown(codecLabels, indexIn(codecs, m.codec), scheduler);
    connect(codec_, &StyledDropdown::selectionChosen, this, [this](int i) {
        model_->codec = codecs[std::size_t(std::clamp(i, 0, 2))];
        model_->changed();
    });
    cl->addWidget(codec_);
    rc->addWidget(codecSection_);

    rc->addWidget(bodySection(QStringLiteral("Frame rate")));
    // The field holds whole numbers, so the model's rate is rounded for display: 29.97 shows as
    // 30. The model gets a whole number when the user changes the field.
    rate_ = new ScrubField(QStringLiteral("fps"), int(std::lround(m.frameRate)), 1, 120, 8);
    rate_->setFixedWidth(58);
    connect(rate_, &ScrubField::valueChanged, this, [this](int value) {
        model_->frameRate = value;
        model_->timingChanged();
    });
    rc->addWidget(rate_);
    durationLine_ = caption({});
    rc->addWidget(durationLine_);

    rc->addWidget(bodySection(QStringLiteral("Hold last frame")));
    std::vector<QString> holdLabels;
    for (double h : holdOptions) holdLabels.push_back(qs(holdLabel(h)));
    // The 3 is a placeholder; the refresh() at the end of the constructor selects the entry that
    // matches the model's holdLast.
    hold_ = new StyledDropdown(holdLabels, 3, scheduler);
    connect(hold_, &StyledDropdown::selectionChosen, this, [this](int i) {
        model_->holdLast = holdOptions[std::size_t(std::clamp(i, 0, 5))];
        model_->timingChanged();
    });
    rc->addWidget(hold_);

    rc->addWidget(bodySection(QStringLiteral("Scale")));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(3);
    // The factor is captured by value, so a chip keeps its own number after the loop moves on.
    // scales_ pairs it with the chip for refresh() to mark the one in use.
    for (int s : scalePresets) {
        auto* chip = new PillButton(QString::number(s) + QStringLiteral("x"));
        chip->setPadding(6, 3);
        chip->setCornerRadius(3);
        chip->setFontSize(10);
        connect(chip, &QAbstractButton::clicked, this, [this, s] { model_->choosePresetScale(s); });
        scales_.emplace_back(s, chip);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    rc->addLayout(chips);
    auto* customRow = new QHBoxLayout;
    customRow->setSpacing(4);
    customRow->addWidget(caption(QStringLiteral("Custom")));
    custom_ = new QLineEdit;
    custom_->setObjectName(QStringLiteral("customScale"));
    custom_->setPlaceholderText(QStringLiteral("e.g. 5"));
    custom_->setFont(kitSystemFont(10));
    // Wide enough for the whole placeholder with the field's margins.
    custom_->setFixedWidth(std::max(38, custom_->fontMetrics().horizontalAdvance(custom_->placeholderText()) + 16));
    // Typing hands the raw text to the model at each edit, and the commit waits for
    // editingFinished. That signal comes on Return and also when the focus leaves, so a scale left
    // by Tab or a click elsewhere is committed too.
    connect(custom_, &QLineEdit::textEdited, this,
        [this](const QString& text) { model_->setCustomScaleText(text.toStdString()); });
    connect(custom_, &QLineEdit::returnPressed, custom_, [this] { custom_->clearFocus(); });
    connect(custom_, &QLineEdit::editingFinished, this, [this] { model_->commitCustomScaleText(); });
    customRow->addWidget(custom_);
    customRow->addWidget(caption(QStringLiteral("x")));
    // What a typed scale was held to, or that it was refused.
    customNote_ = caption({});
    customNote_->setObjectName(QStringLiteral("customScaleNote"));
    customRow->addWidget(customNote_);
    customRow->addStretch(1);
    rc->addLayout(customRow);
    outputSize_ = caption({}, true);
    rc->addWidget(outputSize_);

    rc->addWidget(bodySection(QStringLiteral("Background")));
    background_ = new StyledDropdown({QStringLiteral("Black"), QStringLiteral("White"), QStringLiteral("Transparent")},
        indexIn(backgrounds, m.backgroundColor), scheduler);
    connect(background_, &StyledDropdown::selectionChosen, this, [this](int i) {
        model_->backgroundColor = backgrounds[std::size_t(std::clamp(i, 0, 2))];
        model_->optionsChanged();
    });
    rc->addWidget(background_);

    // The overlay's options stand under the preview they change, so the two
    // columns share the height and every option fits a window of 800
    // points without scrolling.
    lc->addSpacing(6);
    lc->addWidget(bodySection(QStringLiteral("Overlay")));
    overlay_ = new QCheckBox(QStringLiteral("Show history overlay"));
    overlay_->setFont(kitSystemFont(10));
    connect(overlay_, &QCheckBox::toggled, this, [this](bool on) {
        model_->overlayEnabled = on;
        model_->optionsChanged();
    });
    lc->addWidget(overlay_);
    overlayRows_ = new QWidget;
    auto* ol = new QVBoxLayout(overlayRows_);
    ol->setContentsMargins(0, 0, 0, 0);
    ol->setSpacing(6);
    // An overlay position of none isn't in the list and gives -1; the max turns that into 0, so
    // the dropdown shows Above while the model keeps its value.
    position2_ = new StyledDropdown(
        {QStringLiteral("Above"), QStringLiteral("Below"), QStringLiteral("Left"), QStringLiteral("Right")},
        std::max(0, indexIn(positions, m.overlayPosition)), scheduler);
    connect(position2_, &StyledDropdown::selectionChosen, this, [this](int i) {
        model_->overlayPosition = positions[std::size_t(std::clamp(i, 0, 3))];
        model_->optionsChanged();
    });
    ol->addWidget(labelled(QStringLiteral("Position"), position2_));
    mode_ = new StyledDropdown(
        {QStringLiteral("Per-Frame"), QStringLiteral("Animated List"), QStringLiteral("Fade In/Out")},
        indexIn(modes, m.overlayMode), scheduler);
    connect(mode_, &StyledDropdown::selectionChosen, this, [this](int i) {
        model_->overlayMode = modes[std::size_t(std::clamp(i, 0, 2))];
        model_->optionsChanged();
    });
    ol->addWidget(labelled(QStringLiteral("Mode"), mode_));
    // Index 1 is Light, here and in refresh(), so the handler maps 1 to light and anything else to
    // dark.
    theme_ = SegmentedToggle::binary(
        QStringLiteral("Dark"), QStringLiteral("Light"), m.overlayTheme == TimelapseOverlayTheme::light);
    connect(theme_, &SegmentedToggle::selectedChanged, this, [this](int i) {
        model_->overlayTheme = i == 1 ? TimelapseOverlayTheme::light : TimelapseOverlayTheme::dark;
        model_->optionsChanged();
    });
    ol->addWidget(labelled(QStringLiteral("Theme"), theme_));
    paletteAware_ = new QCheckBox(QStringLiteral("Palette-aware colors"));
    paletteAware_->setFont(kitSystemFont(10));
    connect(paletteAware_, &QCheckBox::toggled, this, [this](bool on) {
        model_->paletteAware = on;
        model_->optionsChanged();
    });
    ol->addWidget(paletteAware_);
    lc->addWidget(overlayRows_);
    message_ = caption({});
    message_->setObjectName(QStringLiteral("timelapseMessage"));
    message_->setWordWrap(true);
    rc->addWidget(message_);
    columns->addWidget(right);

    // Made last and kept out of the layout, so that it can cover the columns. Its geometry has to
    // be set by hand, in resizeEvent() and when refresh() shows it.
    progress_ = new FernoProgressOverlay(scheduler, this);
    progress_->hide();

    watches_.emplace_back(m.changed, m.changed.connect([this] { refresh(); }));
    watches_.emplace_back(m.previewChanged, m.previewChanged.connect([this] { renderPreview(); }));
    // The model may have no recorder, and then there is no export progress to follow. The
    // const_cast is there to connect to the signal.
    if (const TimelapseRecorder* recorder = m.recorder()) {
        auto& signal = const_cast<TimelapseRecorder*>(recorder)->exportChanged;
        watches_.emplace_back(signal, signal.connect([this] { refresh(); }));
    }
    // Renders before refresh() so that the preview box has its picture and its proportions by the
    // first paint.
    renderPreview();
    refresh();
}

// The filter is still installed if the dialog is destroyed without a hide event. disappear() also
// runs from hideEvent() and from the card's close, so it has to bear being called more than once
// for one model.
TimelapseExportDialog::~TimelapseExportDialog()
{
    if (filtering_) qApp->removeEventFilter(this);
    model_->disappear();
}

// The filter goes on the application, because the player's keys must work whichever control of the
// dialog has the focus. filtering_ pairs one install with one removal however many show events
// arrive.
void TimelapseExportDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!filtering_) {
        qApp->installEventFilter(this);
        filtering_ = true;
    }
    setFocus(Qt::OtherFocusReason);
    model_->appear();
}

// Takes the filter off while hidden; otherwise the dialog would go on catching arrows and Space
// meant for the rest of the application.
void TimelapseExportDialog::hideEvent(QHideEvent* event)
{
    if (filtering_) {
        qApp->removeEventFilter(this);
        filtering_ = false;
    }
    model_->disappear();
    QWidget::hideEvent(event);
}

void TimelapseExportDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    progress_->setGeometry(rect());
}

// Sees the events of the whole application, so the type test comes first, which also makes the
// cast to QKeyEvent valid. Returning true uses the key up before the focused widget gets it.
// During an export the keys pass through untouched.
bool TimelapseExportDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || model_->isExporting) return QWidget::eventFilter(watched, event);
    // Typing in a text field keeps its keys.
    if (isTextEditor(QApplication::focusWidget())) return QWidget::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Right:
        model_->stepForward();
        return true;
    case Qt::Key_Left:
        model_->stepBack();
        return true;
    case Qt::Key_Space:
        model_->togglePlayback();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// Drops the old picture and size before trying for new ones, so a missing recorder, a missing
// frame or a failed render leaves an empty preview and not a stale one. The frame size is worked
// out first, since its proportions decide how many pixels the box can show.
void TimelapseExportDialog::renderPreview()
{
    TimelapseDialogModel& m = *model_;
    preview_ = QImage();
    previewFullSize_.reset();
    const TimelapseRecorder* recorder = m.recorder();
    const auto index = m.shownFrameIndex();
    if (recorder && index) {
        // At most 4x whatever the export's scale, and no larger than it shows:
        // a large export's picture is never made whole for the preview.
        const TimelapseExportSettings s = m.settings();
        // An export scale of 10 is previewed at 4, and one of 2 stays at 2.
        const int scale = std::min(s.scale, 4);
        if (const auto size = timelapseFrameSize(*recorder, *index, scale, s.overlay)) {
            previewFullSize_ = *size;
            // The ratio comes from the same size that was just stored, so paintEvent arrives at
            // the same place for the picture and it is drawn at the size asked for here.
            const QSize fit = static_cast<PreviewBox*>(previewBox_)->pictureSize(m.previewAspectRatio(*size));
            if (auto picture
                = renderTimelapsePreview(*recorder, *index, scale, s.background, s.overlay, fit.width(), fit.height()))
                preview_ = rgbaPicture(picture->pixels, picture->width, picture->height);
        }
    }
    previewBox_->update();
}

// Writes the model's whole state into the controls, whatever the change was. Values go in with
// signals blocked, or through setters whose signals nothing here listens to, so the update doesn't
// loop back into the model. It must not change the model itself, as it runs in answer to the
// model's own signal.
void TimelapseExportDialog::refresh()
{
    TimelapseDialogModel& m = *model_;
    position_->setText(qs(m.positionText()));
    counter_->setText(qs(m.counterText()));
    duration_->setText(qs(formatDuration(m.estimatedDuration())));
    setPlayerIcon(playButton_, m.isPlaying() ? "pause.fill" : "play.fill");
    playButton_->setToolTip(m.isPlaying() ? QStringLiteral("Pause (Space)") : QStringLiteral("Play (Space)"));
    // A field being typed in is left alone: setText would move the cursor to the end. The custom
    // scale below follows the same rule.
    if (name_->text() != qs(m.exportName) && !name_->hasFocus()) name_->setText(qs(m.exportName));
    setQuietly(format_, indexIn(formats, m.format));
    summary_->setText(qs(m.formatSummary()));
    QPalette summaryPalette = summary_->palette();
    summaryPalette.setColor(QPalette::WindowText,
        m.showsGifSizeWarning() ? QColor::fromRgbF(0.95f, 0.6f, 0.2f) : kitColor(this, kitTheme().secondaryText));
    summary_->setPalette(summaryPalette);
    codecSection_->setVisible(m.format == TimelapseFormat::video);
    setQuietly(codec_, indexIn(codecs, m.codec));
    {
        // Without the blocker, a rate of 29.97 shown as 30 could come back through valueChanged
        // and replace the exact value in the model.
        const QSignalBlocker quiet(rate_);
        rate_->setValue(int(std::lround(m.frameRate)));
    }
    durationLine_->setText(qs(m.durationLine()));
    setQuietly(hold_, indexIn(holdOptions, m.holdLast));
    // A custom scale that equals no preset leaves the chips all unselected.
    for (auto& [factor, chip] : scales_) chip->setSelected(m.scale == factor);
    if (custom_->text().toStdString() != m.customScaleText() && !custom_->hasFocus())
        custom_->setText(qs(m.customScaleText()));
    customNote_->setText(qs(m.customScaleNote()));
    // A size problem takes the place of the size line, and word wrap is switched on with it so
    // that the longer text fits the column.
    if (const auto problem = m.sizeProblem())
        outputSize_->setText(qs(*problem));
    else
        outputSize_->setText(qs(m.outputSizeLine()));
    outputSize_->setWordWrap(bool(m.sizeProblem()));
    setQuietly(background_, indexIn(backgrounds, m.backgroundColor));
    setQuietly(overlay_, m.overlayEnabled);
    overlayRows_->setVisible(m.overlayEnabled);
    setQuietly(position2_, std::max(0, indexIn(positions, m.overlayPosition)));
    setQuietly(mode_, indexIn(modes, m.overlayMode));
    {
        const QSignalBlocker quiet(theme_);
        theme_->setSelected(m.overlayTheme == TimelapseOverlayTheme::light ? 1 : 0);
    }
    setQuietly(paletteAware_, m.paletteAware);
    message_->setText(qs(m.message));
    message_->setVisible(!m.message.empty());

    // The progress card while the recorder exports for this dialog.
    const TimelapseRecorder* recorder = m.recorder();
    // Both tests are needed: the recorder may be exporting for someone else, and the dialog may
    // have begun its export before the recorder has started.
    const bool exporting = m.isExporting && recorder && recorder->isExporting();
    if (exporting) {
        ProgressOverlayState state;
        state.icon = QStringLiteral("clock.arrow.circlepath");
        state.title = qs(m.progressTitle());
        state.progress = recorder->exportProgress();
        state.detailLeft = QString::number(recorder->exportFramesDone()) + QStringLiteral(" / ")
            + QString::number(recorder->exportTotalFrames()) + QStringLiteral(" frames");
        state.detailRight = qs(remainingTimeText(recorder->exportFramesDone(), recorder->exportTotalFrames(),
            recorder->estimatedSecondsRemaining(scheduler_.clock().now())));
        state.cancelLabel = qs(m.cancelLabel());
        state.cancelDisabled = m.didRequestCancel;
        // The overlay holds the model weakly, so a stored cancel callback neither keeps it alive
        // nor touches it after its end.
        state.onCancel = [weak = std::weak_ptr<TimelapseDialogModel>(model_)] {
            if (auto shown = weak.lock()) shown->requestCancel();
        };
        progress_->setState(std::move(state));
        progress_->setGeometry(rect());
        // Put on top of the columns again, since it covers them by stacking order and not by
        // layout.
        progress_->raise();
    }
    progress_->setVisible(exporting);
    auto* rowEffect = row_;
    // The columns stay visible but take no input, so the options can't be changed from here in the
    // middle of an export.
    rowEffect->setEnabled(!exporting);

    // Finds the nearest dialog above and stops there. During construction from the card builder
    // there is no parent, so this does nothing and the button's first state comes from the
    // builder's confirmEnabled.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* dialog = qobject_cast<FernoDialog*>(w)) {
            dialog->setConfirmEnabled(m.canConfirm());
            break;
        }
}

// The returned builder may run more than once while the card is open, and a rebuilt body must find
// the same model with its settings and running export. The double pointer allows that: copies of
// the builder share one slot, which close empties so that the next opening starts with a new
// model.
CardBuilder timelapseExportCard(std::weak_ptr<EditorSession> weak)
{
    // The dialog's state, kept while the card is shown (also across the
    // frame that a confirm replaces).
    auto held = std::make_shared<std::shared_ptr<TimelapseDialogModel>>();
    return [weak, held](DialogState& dialogs) {
        CardContent content;
        content.options.icon = QStringLiteral("clock.arrow.circlepath");
        content.options.title = QStringLiteral("Export Timelapse");
        content.options.maxWidth = 560;
        content.options.maxHeight = DialogCardSize::contentHeight;
        content.options.scrollableBody = true;
        auto session = weak.lock();
        // Without a session or a scheduler the card keeps its title and size but has no body.
        if (!session || !session->services().scheduler) return content;
        if (!*held)
            *held = std::make_shared<TimelapseDialogModel>(
                session->timelapse(), std::weak_ptr<const void>(session), *session->services().scheduler);
        std::shared_ptr<TimelapseDialogModel> model = *held;
        content.options.confirmLabel = qs(model->confirmLabel());
        content.options.confirmEnabled = model->canConfirm();
        DialogState* d = &dialogs;
        // Serves cancel and the end of an export alike. The slot is tested because it may already
        // be empty, and it is emptied before the card is dismissed, so a builder run after that
        // can't pick up the old model.
        auto close = [held, d] {
            if (*held) (*held)->disappear();
            // The model's end stops a running export.
            held->reset();
            dismissCard(DialogCard::timelapseExport, *d);
        };
        content.options.onCancel = close;
        // Captures the model itself and not the slot, so the export runs on the settings shown in
        // this card even if the slot is emptied meanwhile. The session is locked for the call, and
        // if it is gone the confirm does nothing.
        content.options.onConfirm = [weak, model, close] {
            auto s = weak.lock();
            if (!s) return;
            TimelapseDialogRunPorts ports;
            ports.panel = s->services().filePanel;
            // The card is closed by the run when it reports that it has finished, not by this
            // handler, which leaves the dialog there to show the progress.
            ports.finished = close;
            runTimelapseDialogExport(*s, *model, std::move(ports));
        };
        content.body = new TimelapseExportDialog(model, *session->services().scheduler);
        return content;
    };
}

} // namespace ferno
