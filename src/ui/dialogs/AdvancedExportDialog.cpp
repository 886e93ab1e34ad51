/*
 * Builds the export dialog and the card that hosts it. Controls write straight to a shared
 * ExportDialogModel, and its changed signal runs refresh(), which writes the model's state back to
 * the widgets with their signals muted, so data goes round in one direction. The widgets for all
 * modes are built once and then shown or hidden; measureTallest() tries out the modes to find one
 * height that fits them. exportDialogCard() keeps the model between calls of its builder, wraps a
 * new dialog round it on each call, and ties confirm, cancel and close to the export job.
 */
#include "ui/dialogs/AdvancedExportDialog.h"

#include "commands/ExportDialogRun.h"
#include "commands/SliceUpdateCommand.h"
#include "documents/DocumentState.h"
#include "documents/ProgressOperation.h"
#include "editor/CommandFrame.h"
#include "editor/DialogCards.h"
#include "editor/EditorSession.h"
#include "kit/ToastCenter.h"
#include "settings/AppSettings.h"
#include "ui/dialogs/bodies/BodyControls.h"
#include "ui/kit/DialogButton.h"
#include "ui/kit/DialogSection.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/FernoDialog.h"
#include "ui/kit/FernoProgressOverlay.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ModalCard.h"
#include "ui/kit/PanelIconResource.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/RgbaPicture.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/SegmentedToggle.h"
#include "ui/kit/SharedCheckerboardView.h"
#include "ui/kit/StyledDropdown.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ferno {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The width is the same for each caption: the widest of the listed ones, but at least 58. If the
// widest measures 63, the column is 63; if it measures 47, it stays 58. A new row's caption
// belongs in this list too, or a longer one would not fit its column.
QLabel* rowLabel(const QString& text)
{
    auto* label = bodySecondaryText(text, 10);
    // 50 points in the design; the column is as wide as its widest caption
    // in the desktop's face, so that every row's controls line up.
    label->setFixedWidth(std::max(58,
        kitWidestTextWidth(label->font(),
            {QStringLiteral("Loop"), QStringLiteral("Hold last"), QStringLiteral("Range"), QStringLiteral("Number"),
                QStringLiteral("Layout"), QStringLiteral("Cols"), QStringLiteral("Pad"), QStringLiteral("Slices"),
                QStringLiteral("Style")})));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// An empty label leaves the caption column out, so the controls start at the left edge. The
// trailing stretch takes up the spare width and keeps the controls packed to the left. The row's
// layout must stay a QHBoxLayout, since the slices header casts it back to one to add its count
// after the stretch.
QWidget* labelledRow(const QString& label, std::initializer_list<QWidget*> controls)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    if (!label.isEmpty()) layout->addWidget(rowLabel(label));
    for (QWidget* c : controls) layout->addWidget(c);
    layout->addStretch(1);
    return row;
}

QCheckBox* checkBox(const QString& text)
{
    auto* box = new QCheckBox(text);
    box->setFont(kitSystemFont(10));
    return box;
}

// The starting value is clamped into the field's range: a stored 20 in a field of 1 to 12 starts
// at 12. std::clamp needs lower to be no greater than upper, which the caller must see to. The
// caption doubles as the object name, so a field can be looked up by it.
ScrubField* intField(const QString& label, int value, int lower, int upper)
{
    auto* field = new ScrubField(label, std::clamp(value, lower, upper), lower, upper, 8);
    field->setObjectName(label);
    // The caption whole beside the widest value, never less than the design's 60.
    field->fitWidth(QString::number(upper), 60);
    return field;
}

// The setQuietly functions are for refresh(). Without the blocker, showing the model's value would
// emit the control's change signal, and the connected handler would send the value back to the
// model in the middle of the refresh.
void setQuietly(QCheckBox* box, bool on)
{
    const QSignalBlocker quiet(box);
    box->setChecked(on);
}

void setQuietly(ScrubField* field, int value)
{
    const QSignalBlocker quiet(field);
    field->setValue(value);
}

void setQuietly(StyledDropdown* dropdown, int index)
{
    const QSignalBlocker quiet(dropdown);
    dropdown->setSelection(index);
}

// Finds the position of a value in a list of choices, and falls back to 0 when it is not there: in
// {1, 2, 5}, 5 gives 2 and 3 gives 0. Doubles are compared exactly, so a speed matches only if it
// equals a listed value to the last bit.
template <class T, std::size_t N> int indexOf(const std::array<T, N>& list, T value)
{
    for (std::size_t i = 0; i < N; ++i)
        if (list[i] == value) return int(i);
    return 0;
}

// The order is that of the mode toggle's segments: a segment's index is an index into this array,
// both when the user picks and when refresh() selects. The bounds 3 and 4 used with it have to
// follow its length.
constexpr ExportMode modes[]
    = {ExportMode::currentFrame, ExportMode::animation, ExportMode::frameSequence, ExportMode::spriteSheet};
using Layout = SpriteSheetExportConfig::SheetLayout;
// Same rule as for the modes: the position here is the index in the layout dropdown, so 3 stands
// for packed.
constexpr Layout layouts[] = {Layout::horizontal, Layout::vertical, Layout::grid, Layout::packed};

// The preview box: the shown picture over a checkerboard, kept to its own
// proportions, pixels sharp.
class ExportPreviewBox : public QWidget {
public:
    // Keeps a plain reference, so the model must live as long as the box paints. The dialog's
    // shared pointer to the model sees to that.
    explicit ExportPreviewBox(const ExportDialogModel& model, QWidget* parent = nullptr)
        : QWidget(parent)
        , model_(model)
    {
        // The frame drawn inside is at most 200 points a side, which leaves 12 points free on both
        // sides.
        setFixedSize(224, 224);
    }

protected:
    // Reads the model afresh at each paint and stores nothing, so the update() call in refresh()
    // is enough to bring a new frame or a new sheet on screen.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The frame index is capped to the last image, so a counter beyond the end of the list
        // still finds a picture. With no images the pointer stays null, the canvas gives the
        // proportions, and the checkerboard is drawn alone.
        const Artwork& art = model_.artwork();
        const auto& images = model_.previewFrames();
        const ExportPreviewImage* image = images.empty()
            ? nullptr
            : &images[std::size_t(std::min(model_.currentPreviewFrame(), int(images.size()) - 1))];
        // The shown picture's proportions (a sheet's are not the canvas's).
        const int shownWidth = image && image->width > 0 ? image->width : art.width;
        const int shownHeight = image && image->height > 0 ? image->height : art.height;
        // Both sides count as at least 1, which rules out a division by zero for an empty canvas.
        const double ratio = double(std::max(shownWidth, 1)) / double(std::max(shownHeight, 1));
        // The longer side gets 200 points and the other follows the ratio: 64 by 32 has the ratio
        // 2 and gives 200 by 100, while 32 by 64 has the ratio 0.5 and gives 100 by 200.
        QSizeF box(200, 200);
        if (ratio >= 1)
            box.setHeight(200 / ratio);
        else
            box.setWidth(200 * ratio);
        const QRectF frame(QPointF((width() - box.width()) / 2, (height() - box.height()) / 2), box);
        QPainterPath shape;
        shape.addRoundedRect(frame, 6, 6);
        p.fillPath(shape, QColor::fromRgbF(0.08f, 0.08f, 0.08f));
        p.setClipPath(shape);
        const QRectF inner = frame.adjusted(12, 12, -12, -12);
        QSizeF picture = inner.size();
        if (ratio >= 1)
            picture.setHeight(std::min(inner.height(), inner.width() / ratio));
        else
            picture.setWidth(std::min(inner.width(), inner.height() * ratio));
        const QRectF area(
            QPointF(inner.center().x() - picture.width() / 2, inner.center().y() - picture.height() / 2), picture);
        const CheckerboardColors board = checkerboardColors(AppSettings::shared(), kitTheme());
        paintCheckerboard(p, area, 4, kitColor(this, board.light), kitColor(this, board.dark));
        if (image) {
            // Straight alpha, drawn as it is.
            const QImage shown = rgbaPicture(image->rgba, image->width, image->height);
            // Smoothing off makes an enlarged picture repeat its pixels instead of blending
            // neighbours, so the edges stay hard.
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawImage(area, shown);
        }
        p.setClipping(false);
        p.setPen(QPen(kitColor(this, kitTheme().border, 0.5), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }

private:
    const ExportDialogModel& model_;
};

} // namespace

// Creates the rows for all modes at once, whatever the current mode is; refresh() decides which of
// them show. The handlers reach the model through the member pointer, so they hold no reference of
// their own to it.
AdvancedExportDialog::AdvancedExportDialog(std::shared_ptr<ExportDialogModel> model, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
{
    ExportDialogModel& m = *model_;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Holds everything except the progress overlay, so that refresh() can disable and dim the
    // settings as one piece while the overlay's Cancel stays usable.
    content_ = new QWidget;
    outer->addWidget(content_);
    auto* columns = new QHBoxLayout(content_);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(16);
    columns->setAlignment(Qt::AlignTop);

    // ---- Preview column ----
    auto* previewColumn = new QWidget;
    previewColumn->setFixedWidth(240);
    auto* pc = new QVBoxLayout(previewColumn);
    pc->setContentsMargins(0, 0, 0, 0);
    pc->setSpacing(8);
    preview_ = new ExportPreviewBox(m);
    pc->addWidget(preview_, 0, Qt::AlignHCenter);
    playback_ = new QWidget;
    auto* play = new QHBoxLayout(playback_);
    play->setContentsMargins(0, 0, 0, 0);
    play->setSpacing(6);
    auto* toggle = new QToolButton;
    toggle->setAutoRaise(true);
    // refresh() finds the button by this name to change its icon and tooltip, so the two strings
    // must stay equal.
    toggle->setObjectName(QStringLiteral("playPreview"));
    connect(toggle, &QToolButton::clicked, this, [this] { model_->togglePreviewPlayback(); });
    counter_ = bodySecondaryText({}, 10, true);
    speedNote_ = bodySecondaryText({}, 9, true);
    play->addWidget(toggle);
    play->addWidget(counter_);
    play->addStretch(1);
    play->addWidget(speedNote_);
    pc->addWidget(playback_);
    auto* sizeRow = new QHBoxLayout;
    size_ = new QLabel;
    QFont mono(kitMonospacedFamily());
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSizeF(11);
    size_->setFont(mono);
    sizeRow->addWidget(size_);
    sizeRow->addWidget(bodySecondaryText(QStringLiteral("px"), 9));
    sizeRow->addStretch(1);
    estimate_ = bodySecondaryText({}, 11, true);
    sizeRow->addWidget(estimate_);
    pc->addLayout(sizeRow);
    problem_ = new QLabel;
    problem_->setWordWrap(true);
    problem_->setFont(kitSystemFont(10));
    {
        QPalette p = problem_->palette();
        p.setColor(QPalette::WindowText, kitColor(problem_, kitTheme().danger));
        problem_->setPalette(p);
    }
    pc->addWidget(problem_);
    pc->addStretch(1);
    columns->addWidget(previewColumn);
    auto* rule = new QWidget;
    rule->setFixedWidth(1);
    rule->setAutoFillBackground(true);
    {
        QPalette p = rule->palette();
        p.setColor(QPalette::Window, kitColor(rule, kitTheme().primaryText, 0.1));
        rule->setPalette(p);
    }
    columns->addWidget(rule);

    // ---- Settings column ----
    auto* settings = new QWidget;
    settings->setFixedWidth(260);
    auto* sc = new QVBoxLayout(settings);
    sc->setContentsMargins(0, 0, 0, 0);
    sc->setSpacing(8);
    sc->addWidget(new DialogSection(QStringLiteral("Name")));
    name_ = new QLineEdit(qs(m.exportName()));
    name_->setPlaceholderText(QStringLiteral("Filename"));
    name_->setFont(kitFont(kitTheme().valueFont));
    // textEdited comes from the user's typing alone and not from setText(), so refresh() can
    // replace the name without a signal blocker and without an echo to the model.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& t) { model_->setExportName(t.toStdString()); });
    // Return ends the editing; it does not export.
    name_->setProperty(returnSubmitsFieldProperty, true);
    // The focus goes once the key is handled: the Return still travels up
    // to the card, which would confirm unless the field holds the focus.
    connect(name_, &QLineEdit::returnPressed, name_,
        [this] { QTimer::singleShot(0, name_, [this] { name_->clearFocus(); }); });
    sc->addWidget(name_);

    modeRow_ = new QWidget;
    auto* modeColumn = new QVBoxLayout(modeRow_);
    modeColumn->setContentsMargins(0, 0, 0, 0);
    modeColumn->setSpacing(8);
    modeColumn->addWidget(new DialogSection(QStringLiteral("Mode")));
    std::vector<QString> modeLabels;
    for (ExportMode mode : modes) modeLabels.push_back(qs(rawValue(mode)));
    mode_ = new SegmentedToggle(modeLabels, 0);
    // The index is clamped to the four entries of the modes array before it is used, so an index
    // of -1 would choose the first mode.
    connect(
        mode_, &SegmentedToggle::selectedChanged, this, [this](int i) { model_->setMode(modes[std::clamp(i, 0, 3)]); });
    modeColumn->addWidget(mode_);
    sc->addWidget(modeRow_);

    sc->addWidget(new DialogSection(QStringLiteral("Format")));
    formatBox_ = new QVBoxLayout;
    formatBox_->setContentsMargins(0, 0, 0, 0);
    sc->addLayout(formatBox_);
    formatsFor_ = m.mode();
    rebuildFormats();

    sc->addWidget(new DialogSection(QStringLiteral("Scale")));
    auto* scales = new QHBoxLayout;
    scales->setSpacing(3);
    for (int s : exportScales) {
        auto* button = new PillButton(QString::number(s) + QStringLiteral("x"));
        button->setPadding(5, 3);
        button->setCornerRadius(3);
        connect(button, &QAbstractButton::clicked, this, [this, s] { model_->setScale(s); });
        // The pairs of factor and button serve refresh(), which marks the chosen one, and
        // scaleButton().
        scales_.emplace_back(s, button);
        scales->addWidget(button);
    }
    scales->addStretch(1);
    sc->addLayout(scales);

    speedRow_ = new QWidget;
    auto* speedColumn = new QVBoxLayout(speedRow_);
    speedColumn->setContentsMargins(0, 0, 0, 0);
    speedColumn->setSpacing(8);
    speedColumn->addWidget(new DialogSection(QStringLiteral("Speed")));
    std::vector<QString> speeds;
    for (double s : exportSpeedOptions) speeds.push_back(qs(speedLabel(s)));
    speed_ = new StyledDropdown(speeds, indexOf(exportSpeedOptions, m.speed()), *m.scheduler());
    // The upper bound is written out, here and in the loop and hold handlers below. It has to be
    // the last index of the option list: were the list to grow, the entries past the bound would
    // all choose the one at the bound.
    connect(speed_, &StyledDropdown::selectionChosen, this,
        [this](int i) { model_->setSpeed(exportSpeedOptions[std::size_t(std::clamp(i, 0, 8))]); });
    speedColumn->addWidget(speed_, 0, Qt::AlignLeft);
    sc->addWidget(speedRow_);

    // Options.
    options_ = new QWidget;
    auto* oc = new QVBoxLayout(options_);
    oc->setContentsMargins(0, 0, 0, 0);
    oc->setSpacing(6);
    oc->addWidget(new DialogSection(QStringLiteral("Options")));
    std::vector<QString> loops, holds;
    for (int c : exportLoopCounts) loops.push_back(qs(loopLabel(c)));
    for (int h : exportHoldOptions) holds.push_back(qs(holdLabel(h)));
    loop_ = new StyledDropdown(loops, 0, *m.scheduler());
    connect(loop_, &StyledDropdown::selectionChosen, this,
        [this](int i) { model_->setLoopCount(exportLoopCounts[std::size_t(std::clamp(i, 0, 5))]); });
    hold_ = new StyledDropdown(holds, 0, *m.scheduler());
    connect(hold_, &StyledDropdown::selectionChosen, this,
        [this](int i) { model_->setHoldMs(exportHoldOptions[std::size_t(std::clamp(i, 0, 7))]); });
    loopRows_ = new QWidget;
    auto* lr = new QVBoxLayout(loopRows_);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->setSpacing(6);
    // The loop row is kept apart from its enclosing group because it has a visibility of its own:
    // refresh() can hide the loop choice while "Hold last" stays.
    loopRow_ = labelledRow(QStringLiteral("Loop"), {loop_});
    lr->addWidget(loopRow_);
    lr->addWidget(labelledRow(QStringLiteral("Hold last"), {hold_}));
    oc->addWidget(loopRows_);
    lossless_ = checkBox(QStringLiteral("Lossless"));
    connect(lossless_, &QCheckBox::toggled, this, [this](bool on) { model_->setLossless(on); });
    losslessRow_ = labelledRow({}, {lossless_, bodySecondaryText(QStringLiteral("(pixel-perfect)"), 9)});
    oc->addWidget(losslessRow_);
    quality_ = new PixelSlider(m.quality(), kitTheme().accent, std::nullopt, false);
    quality_->setFixedWidth(80);
    connect(quality_, &PixelSlider::valueChanged, this, [this](double v) { model_->setQuality(v); });
    qualityText_ = new QLabel;
    qualityText_->setFixedWidth(30);
    qualityText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    qualityText_->setFont(kitFont(kitTheme().valueFont));
    qualityRow_ = labelledRow({}, {bodySecondaryText(QStringLiteral("Quality"), 10), quality_, qualityText_});
    oc->addWidget(qualityRow_);
    audio_ = checkBox(qs(audioLabel(m.artwork().audioTracks.size())));
    connect(audio_, &QCheckBox::toggled, this, [this](bool on) { model_->setIncludeAudio(on); });
    audioRow_ = labelledRow({}, {audio_});
    oc->addWidget(audioRow_);
    sc->addWidget(options_);

    // Frames.
    frames_ = new QWidget;
    auto* fc = new QVBoxLayout(frames_);
    fc->setContentsMargins(0, 0, 0, 0);
    fc->setSpacing(6);
    fc->addWidget(new DialogSection(QStringLiteral("Frames")));
    // A document without frames counts as one here. The ranges below start at 1, and an upper end
    // of 0 would break the rule of std::clamp in intField(). With 12 frames, From, To and Cols run
    // from 1 to 12. The ranges are set here once; refresh() sets the values, not the limits.
    const int count = std::max(m.frameCount(), 1);
    from_ = intField(QStringLiteral("From"), m.seqFrom(), 1, count);
    to_ = intField(QStringLiteral("To"), m.seqTo(), 1, count);
    start_ = intField(QStringLiteral("Start"), m.seqStart(), 0, 9999);
    pad_ = intField(QStringLiteral("Pad"), m.seqPad(), 0, 4);
    connect(from_, &ScrubField::valueChanged, this, [this](int v) { model_->setSeqFrom(v); });
    connect(to_, &ScrubField::valueChanged, this, [this](int v) { model_->setSeqTo(v); });
    connect(start_, &ScrubField::valueChanged, this, [this](int v) { model_->setSeqStart(v); });
    connect(pad_, &ScrubField::valueChanged, this, [this](int v) { model_->setSeqPad(v); });
    fc->addWidget(labelledRow(QStringLiteral("Range"), {from_, to_}));
    fc->addWidget(labelledRow(QStringLiteral("Number"), {start_, pad_}));
    // A long name ends the example in "…", the whole line in its tooltip.
    example_ = new ElidedLabel;
    styleSecondaryText(example_, 9, true);
    fc->addWidget(example_);
    sc->addWidget(frames_);

    // Sheet.
    sheet_ = new QWidget;
    auto* shc = new QVBoxLayout(sheet_);
    shc->setContentsMargins(0, 0, 0, 0);
    shc->setSpacing(6);
    shc->addWidget(new DialogSection(QStringLiteral("Sheet")));
    std::vector<QString> layoutNames;
    for (Layout l : layouts) layoutNames.push_back(qs(sheetLayoutLabel(l)));
    layout_ = new StyledDropdown(layoutNames, 3, *m.scheduler());
    // Sheet settings are changed by copying the whole configuration, altering one member and
    // handing it back through setSheet(). The copy is taken when the signal arrives, not when the
    // handler is connected, so it carries the choices made in the meantime.
    connect(layout_, &StyledDropdown::selectionChosen, this, [this](int i) {
        SpriteSheetExportConfig c = model_->sheet();
        c.layout = layouts[std::clamp(i, 0, 3)];
        model_->setSheet(c);
    });
    shc->addWidget(labelledRow(QStringLiteral("Layout"), {layout_}));
    cols_ = intField(QStringLiteral("Cols"), m.gridColumns(), 1, count);
    connect(cols_, &ScrubField::valueChanged, this, [this](int v) { model_->setGridColumns(v); });
    colsRow_ = labelledRow(QStringLiteral("Cols"), {cols_});
    shc->addWidget(colsRow_);
    // One handler for the five sheet checkboxes: the member pointer says which flag a box stands
    // for. It is captured by value, since the parameter is gone by the time the box is toggled.
    auto sheetFlag = [this](QCheckBox* box, bool SpriteSheetExportConfig::*flag) {
        connect(box, &QCheckBox::toggled, this, [this, flag](bool on) {
            SpriteSheetExportConfig c = model_->sheet();
            c.*flag = on;
            model_->setSheet(c);
        });
    };
    trim_ = checkBox(QStringLiteral("Trim transparent"));
    pot_ = checkBox(QStringLiteral("Power of two"));
    extrude_ = checkBox(QStringLiteral("Extrude edges"));
    sheetFlag(trim_, &SpriteSheetExportConfig::trimFrames);
    sheetFlag(pot_, &SpriteSheetExportConfig::powerOfTwo);
    sheetFlag(extrude_, &SpriteSheetExportConfig::extrudeEdges);
    for (QCheckBox* box : {trim_, pot_, extrude_}) shc->addWidget(box);
    inner_ = intField(QStringLiteral("Inner"), m.sheet().innerPadding, 0, 16);
    outer_ = intField(QStringLiteral("Outer"), m.sheet().outerPadding, 0, 16);
    // Shared by both padding fields. The connections below hold copies of this lambda, because the
    // local one ends with the constructor.
    auto padding = [this](bool isInner, int v) {
        SpriteSheetExportConfig c = model_->sheet();
        (isInner ? c.innerPadding : c.outerPadding) = v;
        model_->setSheet(c);
    };
    connect(inner_, &ScrubField::valueChanged, this, [padding](int v) { padding(true, v); });
    connect(outer_, &ScrubField::valueChanged, this, [padding](int v) { padding(false, v); });
    shc->addWidget(labelledRow(QStringLiteral("Pad"), {inner_, bodySecondaryText(QStringLiteral("/"), 10), outer_}));

    slicesGroup_ = new QWidget;
    auto* sg = new QVBoxLayout(slicesGroup_);
    sg->setContentsMargins(0, 2, 0, 2);
    sg->setSpacing(4);
    sg->addWidget(kitSeparatorLine(slicesGroup_));
    auto* detect = new QToolButton;
    detect->setText(QStringLiteral("Auto-Detect"));
    detect->setObjectName(QStringLiteral("autoDetect"));
    detect->setToolTip(QStringLiteral("Detect sprite regions on the current frame and create a slice for each"));
    connect(detect, &QToolButton::clicked, this, [this] { model_->autoSliceCurrentFrame(); });
    sliceCount_ = bodySecondaryText({}, 9, true);
    auto* header = labelledRow(QStringLiteral("Slices"), {detect});
    // Added behind the row's stretch, so the count sits at the right edge while the button stays
    // beside the caption.
    static_cast<QHBoxLayout*>(header->layout())->addWidget(sliceCount_);
    sg->addWidget(header);
    sliceList_ = new QVBoxLayout;
    sliceList_->setSpacing(2);
    sg->addLayout(sliceList_);
    shc->addWidget(slicesGroup_);

    shc->addWidget(new DialogSection(QStringLiteral("Metadata")));
    json_ = checkBox(QStringLiteral("JSON"));
    sheetFlag(json_, &SpriteSheetExportConfig::exportJSON);
    shc->addWidget(json_);
    jsonRows_ = new QWidget;
    auto* jr = new QVBoxLayout(jsonRows_);
    jr->setContentsMargins(0, 0, 0, 0);
    jr->setSpacing(6);
    jsonStyle_ = SegmentedToggle::binary(QStringLiteral("Hash"), QStringLiteral("Array"), false);
    // Index 1 is the second label, Array; other indexes mean Hash. refresh() uses the same mapping
    // in reverse.
    connect(jsonStyle_, &SegmentedToggle::selectedChanged, this, [this](int i) {
        SpriteSheetExportConfig c = model_->sheet();
        c.jsonFormat = i == 1 ? SpriteSheetExportConfig::JSONFormat::array : SpriteSheetExportConfig::JSONFormat::hash;
        model_->setSheet(c);
    });
    jr->addWidget(labelledRow(QStringLiteral("Style"), {jsonStyle_}));
    tags_ = checkBox(QStringLiteral("Tags"));
    sheetFlag(tags_, &SpriteSheetExportConfig::includeTags);
    jr->addWidget(tags_);
    shc->addWidget(jsonRows_);
    sc->addWidget(sheet_);

    error_ = new QLabel;
    error_->setWordWrap(true);
    error_->setFont(kitSystemFont(10));
    {
        QPalette p = error_->palette();
        p.setColor(QPalette::WindowText, kitColor(error_, kitTheme().danger));
        error_->setPalette(p);
    }
    error_->hide();
    sc->addWidget(error_);
    sc->addStretch(1);
    columns->addWidget(settings);

    // While an export runs: the content dimmed and out of reach, the overlay
    // with its Cancel over it.
    overlay_ = new FernoProgressOverlay(*m.scheduler(), this);
    overlay_->hide();

    // Connected after the widgets exist, since refresh() touches nearly all of them. The
    // connection is scoped because the model can outlive this dialog: exportDialogCard() reuses it
    // for the next body, and a change signal must not reach a destroyed one.
    modelWatch_ = ScopedConnection(m.changed, m.changed.connect([this] { refresh(); }));
    refresh();
    measureTallest();
}

void AdvancedExportDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown, the rows have their styles and the column its width.
    measureTallest();
}

// The tallest mode sets a floor, so changing modes does not resize the card. If the current rows
// need 480 and the tallest mode 620, the hint is 620; a visible error text can still push it
// higher.
QSize AdvancedExportDialog::sizeHint() const
{
    const QSize hint = QWidget::sizeHint();
    return {hint.width(), std::max(hint.height(), tallest_)};
}

namespace {

// The layouts between the rows and the dialog measure again at once (they
// would only when the event loop next turns).
template <std::size_t N> void forgetMeasures(QWidget* const (&rows)[N])
{
    // Climbs from each row to the dialog and drops the cached sizes on the way. The test for the
    // dialog comes after its own layout is invalidated, so that one is measured anew as well;
    // widgets above the dialog play no part in the measurement.
    for (QWidget* row : rows)
        for (QWidget* w = row; w; w = w->parentWidget()) {
            if (QLayout* layout = w->layout()) layout->invalidate();
            w->updateGeometry();
            if (qobject_cast<AdvancedExportDialog*>(w)) break;
        }
}

} // namespace

// Finds the tallest height by trial: it sets the rows of each mode visible in turn, asks the
// layouts for their height, and then puts the rows back as they were. It runs at construction,
// when the dialog is shown, and when the slice rows change. A row whose visibility depends on the
// mode has to be in the list of optional rows and in rowsOf(), or the result misses its height or
// counts it in the wrong mode.
void AdvancedExportDialog::measureTallest()
{
    const ExportDialogModel& m = *model_;
    // The rows that come and go; each mode shows some of them, the format
    // and the options choose among those.
    QWidget* const optional[] = {playback_, speedRow_, options_, loopRows_, losslessRow_, qualityRow_, audioRow_,
        frames_, sheet_, colsRow_, jsonRows_, tags_, slicesGroup_, error_};
    // Names the fullest set of rows for a mode, not the set the current format shows: "Lossless"
    // and "Quality" are both counted, for example. The error text is in no set, so it is hidden
    // during the measurement and adds no height.
    const auto rowsOf = [&](ExportMode mode) {
        std::vector<QWidget*> rows;
        switch (mode) {
        case ExportMode::animation:
            rows = {options_, loopRows_, losslessRow_, qualityRow_};
            if (m.frameCount() >= 2) rows.insert(rows.end(), {playback_, speedRow_});
            if (!m.artwork().audioTracks.empty()) rows.push_back(audioRow_);
            break;
        case ExportMode::frameSequence:
            rows = {options_, losslessRow_, qualityRow_, frames_};
            break;
        case ExportMode::currentFrame:
            rows = {options_, losslessRow_, qualityRow_};
            break;
        case ExportMode::spriteSheet:
            rows = {sheet_, colsRow_, jsonRows_};
            if (!m.artwork().cycles.empty()) rows.push_back(tags_);
            if (m.canEditSlices()) rows.push_back(slicesGroup_);
            break;
        }
        return rows;
    };
    // Rows never shown yet are measured in their final style and font.
    ensurePolished();
    // isHidden() tells whether a row itself was hidden. isVisible() would be false for each row as
    // long as the dialog is not on screen, and restoring from it would hide them all.
    std::vector<bool> shown;
    for (QWidget* row : optional) shown.push_back(!row->isHidden());
    int tallest = 0;
    for (ExportMode mode : modes) {
        // Without the mode row the user cannot change modes here, so the current mode is the one
        // that needs room.
        if (!m.showsModeRow() && mode != m.mode()) continue;
        const std::vector<QWidget*> rows = rowsOf(mode);
        for (QWidget* row : optional) row->setVisible(std::find(rows.begin(), rows.end(), row) != rows.end());
        forgetMeasures(optional);
        // Asks the base class on purpose. The dialog's own sizeHint() never goes below the stored
        // tallest_, so a measurement through it could grow but not shrink.
        tallest = std::max(tallest, QWidget::sizeHint().height());
    }
    for (std::size_t i = 0; i < std::size(optional); ++i) optional[i]->setVisible(shown[i]);
    // The layouts still hold the sizes of the last mode tried, so they are invalidated again after
    // the rows are restored.
    forgetMeasures(optional);
    // An unchanged result ends here, which spares the parents a new layout pass.
    if (tallest == tallest_) return;
    tallest_ = tallest;
    // A wrapping text shown (a size refusal, a failed write) makes the
    // layouts above measure by width, past the size hint: the least height
    // holds the card there too, so it neither shrinks nor moves its
    // buttons under the pointer.
    setMinimumHeight(tallest_);
    updateGeometry();
}

void AdvancedExportDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Centred across, with a third of the free height above it: in a dialog 600 points tall, an
    // overlay of 150 starts at (600 - 150) / 3 = 150. If the overlay is the taller of the two, it
    // starts at the top edge.
    const QSize hint = overlay_->sizeHint();
    overlay_->setGeometry(
        QRect(QPoint((width() - hint.width()) / 2, std::max(0, (height() - hint.height()) / 3)), hint));
}

AdvancedExportDialog::~AdvancedExportDialog() = default;

// Gives null for a factor that has no button.
PillButton* AdvancedExportDialog::scaleButton(int scale) const
{
    for (const auto& [s, b] : scales_)
        if (s == scale) return b;
    return nullptr;
}

// An empty message hides the label, so refresh() can pass on the model's error without testing it.
void AdvancedExportDialog::showError(const QString& message)
{
    error_->setText(message);
    error_->setVisible(!message.isEmpty());
}

// Replaces the format dropdown, because the list of formats depends on the mode. Runs first from
// the constructor, when there is no dropdown yet, and later from refresh() when the mode differs
// from the one recorded in formatsFor_.
void AdvancedExportDialog::rebuildFormats()
{
    if (format_) {
        // Out of the layout at once: it goes only when the event loop turns.
        formatBox_->removeWidget(format_);
        format_->hide();
        format_->deleteLater();
    }
    // If the model's format is not in the list for this mode, the first entry is shown as
    // selected.
    const auto formats = availableFormats(model_->mode());
    std::vector<QString> labels;
    int selected = 0;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        labels.push_back(qs(rawValue(formats[i])));
        if (formats[i] == model_->format()) selected = int(i);
    }
    format_ = new StyledDropdown(labels, selected, *model_->scheduler());
    // The list is fetched again when a choice is made, so the index is checked against the formats
    // of the mode in force at that moment; an index outside it is ignored.
    connect(format_, &StyledDropdown::selectionChosen, this, [this](int i) {
        const auto list = availableFormats(model_->mode());
        if (i >= 0 && std::size_t(i) < list.size()) model_->setFormat(list[std::size_t(i)]);
    });
    formatBox_->addWidget(format_, 0, Qt::AlignLeft);
    formatsFor_ = model_->mode();
}

// Drops the slice rows and builds new ones from the artwork. takeAt() hands over the layout item,
// which is deleted at once, while its widget waits for the event loop: a click on a row's own
// remove button can lead here through the model, and that button must survive until its signal has
// returned.
void AdvancedExportDialog::rebuildSlices()
{
    const auto& slices = model_->artwork().slices;
    while (QLayoutItem* item = sliceList_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // The handlers keep the slice's id and not this reference, since the list it points into can
    // change before they run.
    for (const Slice& slice : slices) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(4, 2, 4, 2);
        line->setSpacing(6);
        auto* swatch = new QLabel;
        swatch->setFixedSize(10, 10);
        swatch->setStyleSheet(QStringLiteral("background:%1;border-radius:2px;")
                                  .arg(QColor(slice.color.r, slice.color.g, slice.color.b).name()));
        auto* name = new QLineEdit(qs(slice.name));
        name->setPlaceholderText(QStringLiteral("Name"));
        name->setFont(kitSystemFont(10));
        name->setProperty(returnSubmitsFieldProperty, true);
        // One rename a commit (Return or leaving the field), not a keystroke.
        connect(name, &QLineEdit::editingFinished, this,
            [this, name, id = slice.id] { model_->renameSlice(id, name->text().toStdString()); });
        // The extent may be stored as negative, so the absolute value is shown: -12 by 8 reads as
        // 12×8.
        auto* size = bodySecondaryText(QString::number(qlonglong(std::abs(slice.bounds.size.width)))
                + QStringLiteral("\u00D7") + QString::number(qlonglong(std::abs(slice.bounds.size.height))),
            9, true);
        auto* remove = new QToolButton;
        remove->setText(QStringLiteral("\u2715"));
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this, [this, id = slice.id] { model_->deleteSlice(id); });
        line->addWidget(swatch);
        line->addWidget(name, 1);
        line->addWidget(size);
        line->addWidget(remove);
        sliceList_->addWidget(row);
    }
    // Records what the rows now show. refresh() compares the artwork with it, and without this
    // record it would rebuild the rows on each change of the model and take the focus from a name
    // being edited. The zero test below skips the measurement during the constructor's first
    // refresh(), as the constructor measures right after it.
    shownSlices_ = slices;
    // More slices make the sheet's rows taller.
    if (tallest_ > 0) measureTallest();
}

// Brings the whole dialog in line with the model, whatever it was that changed. Values are set for
// hidden rows too, so a row is up to date when it appears.
void AdvancedExportDialog::refresh()
{
    ExportDialogModel& m = *model_;
    preview_->update();
    playback_->setVisible(m.showsPlaybackRow());
    if (auto* toggle = playback_->findChild<QToolButton*>(QStringLiteral("playPreview"))) {
        toggle->setIcon(QIcon(tintedPanelIcon(m.isPreviewPlaying() ? "pause.fill" : "play.fill", 12,
            toggle->devicePixelRatioF(), kitColor(toggle, kitTheme().accent))));
        toggle->setToolTip(m.isPreviewPlaying() ? QStringLiteral("Pause preview") : QStringLiteral("Play preview"));
    }
    counter_->setText(qs(m.previewCounterText()));
    speedNote_->setVisible(m.speed() != 1.0);
    speedNote_->setText(qs(speedLabel(m.speed())));
    size_->setText(qs(m.outputSizeText()));
    estimate_->setVisible(!m.estimatedSize().empty());
    estimate_->setText(QStringLiteral("~") + qs(m.estimatedSize()));
    problem_->setVisible(!m.sizeProblem().empty());
    problem_->setText(qs(m.sizeProblem()));

    // A mode entered again brings its last name; typing never comes back
    // here changed, so the cursor stays.
    if (name_->text() != qs(m.exportName())) name_->setText(qs(m.exportName()));
    modeRow_->setVisible(m.showsModeRow());
    {
        const QSignalBlocker quiet(mode_);
        for (int i = 0; i < 4; ++i)
            if (modes[i] == m.mode()) mode_->setSelected(i);
    }
    if (formatsFor_ != m.mode()) rebuildFormats();
    {
        // Comes after the rebuild above, because the index has to refer to the dropdown of the
        // current mode.
        const auto formats = availableFormats(m.mode());
        for (std::size_t i = 0; i < formats.size(); ++i)
            if (formats[i] == m.format()) setQuietly(format_, int(i));
    }
    // Comparing each button's factor with the model's selects one and clears the others.
    for (const auto& [s, b] : scales_) b->setSelected(m.scale() == s);
    speedRow_->setVisible(m.showsSpeedRow());
    setQuietly(speed_, indexOf(exportSpeedOptions, m.speed()));

    options_->setVisible(m.showsOptions());
    loopRows_->setVisible(m.showsLoopRows());
    loopRow_->setVisible(m.showsLoopChoice());
    setQuietly(loop_, indexOf(exportLoopCounts, m.loopCount()));
    setQuietly(hold_, indexOf(exportHoldOptions, m.holdMs()));
    losslessRow_->setVisible(m.showsLosslessRow());
    setQuietly(lossless_, m.lossless());
    qualityRow_->setVisible(m.showsQualityRow());
    {
        const QSignalBlocker quiet(quality_);
        quality_->setValue(m.quality());
    }
    qualityText_->setText(qs(qualityLabel(m.quality())));
    audioRow_->setVisible(m.showsAudioRow());
    setQuietly(audio_, m.includeAudio());

    frames_->setVisible(m.showsFramesSection());
    setQuietly(from_, m.seqFrom());
    setQuietly(to_, m.seqTo());
    setQuietly(start_, m.seqStart());
    setQuietly(pad_, m.seqPad());
    example_->setFullText(qs(m.sequenceExample()));

    sheet_->setVisible(m.showsSheetSection());
    const SpriteSheetExportConfig& c = m.sheet();
    for (int i = 0; i < 4; ++i)
        if (layouts[i] == c.layout) setQuietly(layout_, i);
    colsRow_->setVisible(c.layout == Layout::grid);
    setQuietly(cols_, m.gridColumns());
    setQuietly(trim_, c.trimFrames);
    setQuietly(pot_, c.powerOfTwo);
    setQuietly(extrude_, c.extrudeEdges);
    // When extruding is not available the box is greyed out but keeps its tick, so the choice is
    // still there once it is available again.
    extrude_->setEnabled(m.extrudeAvailable());
    setQuietly(inner_, c.innerPadding);
    setQuietly(outer_, c.outerPadding);
    slicesGroup_->setVisible(m.canEditSlices());
    sliceCount_->setText(QString::number(qlonglong(m.artwork().slices.size())));
    // The rows are rebuilt when the list changes, not while a name is typed.
    if (shownSlices_ != m.artwork().slices) rebuildSlices();
    setQuietly(json_, c.exportJSON);
    jsonRows_->setVisible(c.exportJSON);
    {
        const QSignalBlocker quiet(jsonStyle_);
        jsonStyle_->setSelected(c.jsonFormat == SpriteSheetExportConfig::JSONFormat::array ? 1 : 0);
    }
    tags_->setVisible(!m.artwork().cycles.empty());
    setQuietly(tags_, c.includeTags);

    showError(qs(m.exportError()));
    const bool exporting = m.isExporting();
    // The overlay is a sibling of the content, so its Cancel still takes clicks while the settings
    // are disabled.
    content_->setEnabled(!exporting);
    // refresh() may run many times during one export, so the effect is installed once and taken
    // off when the export ends. The widget owns it: setting a null effect also deletes the old
    // one.
    if (exporting && !content_->graphicsEffect()) {
        auto* dim = new QGraphicsOpacityEffect(content_);
        dim->setOpacity(0.25);
        content_->setGraphicsEffect(dim);
    } else if (!exporting && content_->graphicsEffect()) {
        content_->setGraphicsEffect(nullptr);
    }
    if (exporting) {
        ProgressOverlayState state;
        state.icon = QStringLiteral("square.and.arrow.up");
        state.title = qs(m.exportingTitle());
        // The Cancel stops the job; nothing is written.
        state.onCancel = [this] {
            if (onCancelExport) onCancelExport();
        };
        overlay_->setState(std::move(state));
        // Called directly because the new title can change the overlay's size hint while the
        // dialog's size stays the same, and then no resize event would arrive to place it again.
        resizeEvent(nullptr);
        overlay_->raise();
    }
    overlay_->setVisible(exporting);

    // The frame's confirm follows the size rule and the exporting state.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* dialog = qobject_cast<FernoDialog*>(w)) {
            // In the constructor the body has no parent, so this loop finds no dialog. That is why
            // exportDialogCard() sets the button's first label and state through the card's
            // options.
            dialog->setConfirmEnabled(m.canConfirm());
            if (dialog->confirmButton())
                dialog->confirmButton()->setText(
                    exporting ? QStringLiteral("Exporting...") : QStringLiteral("Export..."));
            break;
        }
}

// Gives a builder that can be called repeatedly while the card is up. The first call creates the
// model from the session; later calls find it in the shared holder, so the settings made so far
// are kept. Closing empties the holder, and the next opening starts from the document as it is
// then.
CardBuilder exportDialogCard(std::weak_ptr<EditorSession> weak)
{
    // The dialog's state, kept while the card is asked for.
    auto held = std::make_shared<std::shared_ptr<ExportDialogModel>>();
    return [weak, held](DialogState& dialogs) {
        CardContent content;
        content.options.icon = QStringLiteral("square.and.arrow.up");
        content.options.title = QStringLiteral("Export");
        content.options.confirmLabel = QStringLiteral("Export...");
        content.options.maxWidth = 640;
        content.options.maxHeight = DialogCardSize::contentHeight;
        content.options.scrollableBody = true;
        auto session = weak.lock();
        // Once the session is gone, the card has its titles but no body and no handlers.
        if (!session) return content;
        if (!*held) {
            ExportDialogModel::Ports ports;
            ports.scheduler = session->services().scheduler;
            ports.worker = session->services().tasks;
            ports.estimateWorker = session->services().estimates;
            ports.quitting = session->services().quitting;
            // The remembered choices and the initial mode are read when the model is created, so
            // changing them later does not affect a dialog that is already open.
            ports.remembered = dialogs.exportChoices();
            // Held weakly: the model holds this callback.
            std::weak_ptr<std::shared_ptr<ExportDialogModel>> holder = held;
            // A slice edit goes through the document first. The artwork is then read back and
            // given to the model, so the dialog shows what the command really produced. The inner
            // pointer is null once the dialog is closed, hence the double test.
            ports.updateSlices = [weak, holder](SliceList slices, std::string action) {
                auto s = weak.lock();
                auto h = holder.lock();
                if (!s) return;
                updateSlices(*s, std::move(slices), std::move(action));
                if (h && *h) (*h)->setArtwork(CommandFrame::read(*s));
            };
            *held = std::make_shared<ExportDialogModel>(
                CommandFrame::read(*session), dialogs.exportInitialMode(), std::move(ports));
        }
        std::shared_ptr<ExportDialogModel> model = *held;
        content.options.confirmLabel
            = model->isExporting() ? QStringLiteral("Exporting...") : QStringLiteral("Export...");
        content.options.confirmEnabled = model->canConfirm();
        // The close handler keeps this plain address, so the DialogState has to outlive the card.
        DialogState* d = &dialogs;
        // Cancels the document's current operation through its token, and does nothing when none
        // is running. The model's exporting flag is left alone here; it is cleared by the run's
        // ended callback.
        auto cancelJob = [weak] {
            if (auto s = weak.lock())
                if (const auto& operation = s->document().currentOperation()) operation->token().cancel();
        };
        // The order matters: the running export and the preview are stopped through the held model
        // before the holder is emptied, and the card is dismissed last. The holder may already be
        // empty on a second call, hence the test.
        auto close = [held, d, cancelJob] {
            if (*held) {
                // Closing while an export runs stops it.
                if ((*held)->isExporting()) cancelJob();
                (*held)->stopPreview();
            }
            held->reset();
            dismissCard(DialogCard::exportDialog, *d);
        };
        content.options.onCancel = close;
        // Holds the model itself and not the holder, so the run's callbacks can still report to it
        // after close has emptied the holder.
        content.options.onConfirm = [weak, model, close] {
            auto s = weak.lock();
            if (!s) return;
            ExportDialogRunPorts ports;
            ports.panel = s->services().filePanel;
            // An error from an earlier attempt is cleared as the new one starts, so the old
            // message does not stand beside a running export.
            ports.started = [model] {
                model->setExportError({});
                model->setExporting(true);
            };
            // A failure keeps the dialog open with the message, nothing remembered.
            ports.failed = [model](const std::string& message) { model->setExportError(message); };
            // A successful export closes the card by the same path as Cancel.
            ports.succeeded = close;
            ports.ended = [model] { model->setExporting(false); };
            runExportDialog(*s, *model, std::move(ports));
        };
        auto* body = new AdvancedExportDialog(model);
        // The overlay's Cancel stops the job and leaves the dialog open with its settings, whereas
        // the card's own Cancel also closes it.
        body->onCancelExport = cancelJob;
        content.body = body;
        return content;
    };
}

} // namespace ferno
