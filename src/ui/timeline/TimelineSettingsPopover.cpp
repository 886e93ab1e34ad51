/*
 * Provides the framed panel that popup contents sit in, and the timeline's settings form. Each
 * control of the form writes straight to the view model or the clock, and their change signals
 * lead back to the controls, so a change made elsewhere shows up here too. Signal blockers on the
 * checkbox and the slider keep that way back from being taken for user input. The panel also has
 * to rework its popup window after it is shown, because the form contains a field for typing.
 */
#include "ui/timeline/TimelineSettingsPopover.h"

#include "canvas/CanvasViewModel.h"
#include "editor/EditorSession.h"
#include "timeline/TimelinePlayback.h"
#include "ui/kit/BrowserChrome.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/SegmentedToggle.h"
#include "ui/kit/StyledDropdown.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace ferno {

namespace {

// The order is that of the entries in the Loop Mode dropdown below; the index translates between
// the two, so both lists must change together.
const LoopMode loopModes[] = {LoopMode::forward, LoopMode::reverse, LoopMode::pingPong, LoopMode::once};

// Gives the dropdown index of a mode, for example 2 for pingPong. A mode that is not in the table
// shows as the first entry.
int loopIndex(LoopMode mode)
{
    for (int i = 0; i < 4; ++i)
        if (loopModes[i] == mode) return i;
    return 0;
}

QString sizeText(double size)
{
    // Rounded to whole pixels for display only: 47.6 reads as 48px while the stored size keeps its
    // fraction.
    return QString::number(int(std::lround(size))) + QStringLiteral("px");
}

} // namespace

// ---- The frame ------------------------------------------------------------------

TimelineFloatingSettingsPanel::TimelineFloatingSettingsPanel(
    const QString& title, int width, std::function<void()> onClose, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , title_(title)
    , content_(content)
{
    setObjectName(QStringLiteral("timelineFloatingSettingsPanel"));
    setFixedWidth(width);
    const AppTheme theme = kitTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("titleBar"));
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, kitColor(bar, theme.windowBackground, 0.6));
    bar->setPalette(barPalette);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(6);
    auto* heading = new QLabel(title, bar);
    heading->setFont(kitFont(theme.headingFont));
    QPalette headingPalette = heading->palette();
    headingPalette.setColor(QPalette::WindowText, kitColor(heading, theme.primaryText));
    heading->setPalette(headingPalette);
    row->addWidget(heading);
    row->addStretch(1);
    auto* close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setToolTip(QStringLiteral("Close"));
    close->setAutoRaise(true);
    close->setFixedSize(18, 18);
    close->setText(QStringLiteral("\u2715"));
    QFont closeFont = kitSystemFont(theme.minorIconSize, QFont::Bold);
    close->setFont(closeFont);
    QPalette closePalette = close->palette();
    closePalette.setColor(QPalette::ButtonText, kitColor(close, theme.secondaryText));
    close->setPalette(closePalette);
    connect(close, &QToolButton::clicked, this, [onClose = std::move(onClose)] {
        // An empty callback is allowed; the button then does nothing.
        if (onClose) onClose();
    });
    close_ = close;
    row->addWidget(close);
    column->addWidget(bar);
    column->addWidget(kitSeparatorLine(this));

    auto* body = new QWidget(this);
    auto* inset = new QVBoxLayout(body);
    inset->setContentsMargins(12, 12, 12, 12);
    inset->setSpacing(0);
    if (content) {
        // The body becomes the parent, so the contents are deleted together with the panel. Null
        // contents leave an empty body under the title bar.
        content->setParent(body);
        inset->addWidget(content);
    }
    inset->addStretch(1);
    column->addWidget(body, 1);
}

void TimelineFloatingSettingsPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const AppTheme theme = kitTheme();
    // Half a point inwards, so that the 1-point border stays whole within the widget's edge.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(outline, 4, 4);
    painter.fillPath(path, kitColor(this, theme.panelBackground));
    painter.setPen(QPen(kitColor(this, theme.border), 1));
    painter.drawPath(path);
}

void TimelineFloatingSettingsPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Once the popup window stands, after its host has shown it.
    QMetaObject::invokeMethod(this, [this] { acceptKeyboard(); }, Qt::QueuedConnection);
}

void TimelineFloatingSettingsPanel::acceptKeyboard()
{
    // The search and number fields take typing: a popup window that refuses
    // the keyboard focus is shown again as one that takes it on a click.
    QWidget* popup = window();
    // Leaves when the panel is its own window, when the popup is already hidden or has no native
    // window yet, and when it accepts the focus anyway. The last case also ends the repetition:
    // the show() below can bring another showEvent here, and by then the flag is clear.
    if (popup == this || !popup->isVisible() || !popup->testAttribute(Qt::WA_WState_Created)
        || !(popup->windowFlags() & Qt::WindowDoesNotAcceptFocus))
        return;
    // Changing a window flag hides the window and may recreate it, so place and opacity are saved
    // first and put back around the new show().
    const QRect geometry = popup->geometry();
    const qreal opacity = popup->windowOpacity();
    popup->setWindowFlag(Qt::WindowDoesNotAcceptFocus, false);
    popup->setGeometry(geometry);
    popup->show();
    popup->setWindowOpacity(opacity);
}

// ---- The settings ----------------------------------------------------------------

TimelineSettingsPopover::TimelineSettingsPopover(EditorSession& session, TimelinePlayback& playback, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , playback_(playback)
{
    setObjectName(QStringLiteral("timelineSettingsPopover"));
    CanvasViewModel& view = session.canvasViewModel();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Stacks the given widgets in a box under an optional caption and takes them over as their
    // parent, which is why the callers create most of them without one. A separator goes in front
    // of every section but the first, judged by whether the column already holds something.
    const auto section = [&](const QString& title, std::initializer_list<QWidget*> items) {
        auto* box = new QWidget(this);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(4);
        if (!title.isEmpty()) v->addWidget(kitCaptionLabel(title, box));
        for (QWidget* item : items) {
            item->setParent(box);
            v->addWidget(item);
        }
        if (column->count() > 0) column->addWidget(kitSeparatorLine(this));
        column->addWidget(box);
        return box;
    };

    modes_ = new SegmentedToggle({QStringLiteral("Label"), QStringLiteral("Frame"), QStringLiteral("Layer")}, 0);
    search_ = new BrowserSearchField(QStringLiteral("Search\u2026"), false);
    section(QStringLiteral("Find"), {modes_, search_});
    connect(modes_, &SegmentedToggle::selectedChanged, this,
        [this](int index) { searchMode_ = TimelineSearchMode(std::clamp(index, 0, 2)); });
    connect(search_, &BrowserSearchField::searchTextChanged, this, [this](const QString& text) { performSearch(text); });

    loop_ = new StyledDropdown({QStringLiteral("Forward"), QStringLiteral("Reverse"), QStringLiteral("Ping-Pong"),
                                   QStringLiteral("Once")},
        loopIndex(playback.loopMode()), *session.services().scheduler);
    section(QStringLiteral("Loop Mode"), {loop_});
    connect(loop_, &StyledDropdown::selectionChosen, this, [this](int index) {
        // An index outside the table is ignored. The dropdown is then set from the clock, so it
        // shows the mode actually in force and not merely the one that was clicked.
        if (index >= 0 && index < 4) playback_.setLoopMode(loopModes[index]);
        loop_->setSelection(loopIndex(playback_.loopMode()));
    });

    compact_ = new QCheckBox(QStringLiteral("Compact Layer Rows"));
    compact_->setFont(kitFont(kitTheme().captionFont));
    // The change returns through the view's changed signal to refresh, which also updates the
    // thumbnail row.
    connect(compact_, &QCheckBox::toggled, this, [this](bool on) { session_.canvasViewModel().setCompactTimeline(on); });
    thumbnailRow_ = new QWidget;
    auto* thumbRow = new QHBoxLayout(thumbnailRow_);
    thumbRow->setContentsMargins(0, 0, 0, 0);
    thumbRow->setSpacing(6);
    thumbnail_ = new PixelSlider(
        thumbnailSliderFraction(view.layerThumbnailSize()), ThemeColor::rgb(0.5, 0.5, 0.5), std::nullopt, false,
        thumbnailRow_);
    thumbnail_->setFixedHeight(16);
    thumbnailText_ = new QLabel(thumbnailRow_);
    QFont mono = kitSystemFont(9);
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(kitMonospacedFamily());
    thumbnailText_->setFont(mono);
    thumbnailText_->setFixedWidth(32);
    thumbnailText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette textPalette = thumbnailText_->palette();
    textPalette.setColor(QPalette::WindowText, kitColor(thumbnailText_, kitTheme().secondaryText));
    thumbnailText_->setPalette(textPalette);
    thumbRow->addWidget(thumbnail_, 1);
    thumbRow->addWidget(thumbnailText_);
    connect(thumbnail_, &PixelSlider::valueChanged, this, [this](double f) {
        CanvasViewModel& v = session_.canvasViewModel();
        // The slider works in fractions and the view model in sizes; the same pair of conversions
        // is used here and in refresh. A movement that maps to the current size writes nothing.
        const double size = thumbnailSizeForFraction(f);
        if (size != v.layerThumbnailSize()) v.setLayerThumbnailSize(size);
    });
    auto* sizeLabel = kitCaptionLabel(QStringLiteral("Layer Thumbnail Size"), nullptr);
    section({}, {compact_, sizeLabel, thumbnailRow_});

    duration_ = SegmentedToggle::binary(QStringLiteral("Number"), QStringLiteral("Hidden"), false);
    section(QStringLiteral("Frame Duration Display"), {duration_});
    connect(duration_, &SegmentedToggle::selectedChanged, this, [this](int index) {
        session_.canvasViewModel().setDurationDisplayMode(index == 0 ? "number" : "hidden");
    });
    visualization_ = SegmentedToggle::binary(QStringLiteral("Continuous"), QStringLiteral("Discrete"), false);
    section(QStringLiteral("Playback Visualization"), {visualization_});
    connect(visualization_, &SegmentedToggle::selectedChanged, this,
        [this](int index) { session_.canvasViewModel().setContinuousPlayback(index == 0); });
    column->addStretch(1);

    // Only the properties shown in this form cause a refresh; other changes of the view are
    // ignored. The loop mode lives in the clock, not in the view, and so needs the second watch.
    watches_.emplace_back(view.changed, view.changed.connect([this](CanvasViewModel::Property p) {
        using P = CanvasViewModel::Property;
        if (p == P::compactTimeline || p == P::layerThumbnailSize || p == P::durationDisplayMode
            || p == P::continuousPlayback)
            refresh();
    }));
    watches_.emplace_back(playback.settingsChanged, playback.settingsChanged.connect([this] {
        loop_->setSelection(loopIndex(playback_.loopMode()));
    }));
    // The checkbox and the two toggles were created with placeholder states; this fills in the
    // real ones.
    refresh();
}

TimelineSettingsPopover::~TimelineSettingsPopover()
{
    // Both callbacks reach into the child widgets, so they are disconnected before the widgets go.
    watches_.clear();
}

void TimelineSettingsPopover::setSearchMode(TimelineSearchMode mode)
{
    // Stored directly, so the mode is right whether or not the toggle reports a selection made
    // from code.
    searchMode_ = mode;
    modes_->setSelected(int(mode));
}

void TimelineSettingsPopover::performSearch(const QString& text)
{
    performTimelineSearch(session_, searchMode_, text.toStdString());
}

void TimelineSettingsPopover::refresh()
{
    const CanvasViewModel& v = session_.canvasViewModel();
    // Without the blocker, setChecked would emit toggled and write the value back into the view
    // model that is just being read. Both blockers last until the end of the method.
    const QSignalBlocker block(compact_);
    compact_->setChecked(v.compactTimeline());
    // Converting a size to a fraction and back could give a slightly different number; blocking
    // the slider keeps such a difference from being stored as a new size.
    const QSignalBlocker blockSlider(thumbnail_);
    thumbnail_->setValue(thumbnailSliderFraction(v.layerThumbnailSize()));
    thumbnailText_->setText(sizeText(v.layerThumbnailSize()));
    // The size does not apply to compact rows: shown greyed, kept as is.
    thumbnailRow_->setEnabled(!v.compactTimeline());
    // The effect is created on the first refresh and reused later; the row owns it once it is set.
    // At 0.5 it dims the whole row, label and slider alike.
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(thumbnailRow_->graphicsEffect());
    if (!fade) {
        fade = new QGraphicsOpacityEffect(thumbnailRow_);
        thumbnailRow_->setGraphicsEffect(fade);
    }
    fade->setOpacity(v.compactTimeline() ? 0.5 : 1.0);
    // Segment 0 stands for number and for continuous, as in the handlers above, so a value written
    // there reads back as the same segment. Any duration mode other than number shows as Hidden.
    duration_->setSelected(v.durationDisplayMode() == "number" ? 0 : 1);
    visualization_->setSelected(v.continuousPlayback() ? 0 : 1);
}

} // namespace ferno
