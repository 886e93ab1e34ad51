/*
 * Builds three rows of controls that write to the tool manager's observable values or call
 * viewTools functions on the canvas. Changes come back through the changed signals, whose handlers
 * refresh the controls from the stored state, so a row also follows changes made elsewhere. The
 * zoom row sets a flag while it shows a zoom, so that showing it is not taken for an edit. Those
 * two rows drop their connections in their destructors, because the handlers capture the row
 * itself.
 */
#include "ui/toolbar/ViewToolRows.h"

#include "canvas/CanvasViewModel.h"
#include "canvas/ViewToolActions.h"
#include "tools/ToolManager.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/toolbar/BarControls.h"
#include "ui/toolbar/SettingsBarButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

constexpr int dividerHeight = 16;
// The drag of the percent field: one percent per two points.
constexpr double percentSensitivity = 2;

// The layout constructor installs the layout on the owner, so callers only have to add widgets.
QHBoxLayout* rowLayout(QWidget* owner, int spacing)
{
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

// The text is both the label and the object name, so changing a label also changes the name the
// button is found by. It is read as Latin-1. The owner is the connection's context, which ends the
// connection before an action could use a deleted row.
SettingsBarButton* addButton(QHBoxLayout* row, QWidget* owner, const char* text, std::function<void()> action)
{
    auto* button = new SettingsBarButton(QString::fromLatin1(text), owner);
    button->setObjectName(QString::fromLatin1(text));
    QObject::connect(button, &QAbstractButton::clicked, owner, std::move(action));
    row->addWidget(button, 0, Qt::AlignVCenter);
    return button;
}

} // namespace

ZoomSettingsView::ZoomSettingsView(ToolManager& tools, CanvasViewModel* canvas, QWidget* parent)
    : QWidget(parent)
    , tools_(tools)
    , canvas_(canvas)
{
    setObjectName(QStringLiteral("zoomSettings"));
    QHBoxLayout* row = rowLayout(this, 4);
    in_ = addButton(row, this, "In", [this] { tools_.zoomMode.set("In"); });
    out_ = addButton(row, this, "Out", [this] { tools_.zoomMode.set("Out"); });
    row->addWidget(barSeparator(this, dividerHeight), 0, Qt::AlignVCenter);
    // The field works in whole percent and the cast drops the fraction, so a zoom of 66.7 starts
    // as 66.
    percent_ = new ScrubField(QStringLiteral("%"), int(viewTools::zoomPercent(canvas_)), int(viewTools::minimumPercent),
        int(viewTools::maximumPercent), percentSensitivity, this);
    percent_->setObjectName(QStringLiteral("zoomPercent"));
    // Room for the five digits of the largest zoom.
    percent_->lineEdit()->setMinimumWidth(QFontMetrics(percent_->lineEdit()->font()).horizontalAdvance("12800") + 8);
    // Without the flag, a valueChanged raised while the zoom is being shown would set the canvas
    // to the truncated percent and disturb a running gesture or animation.
    connect(percent_, &ScrubField::valueChanged, this, [this](int value) {
        if (!showingZoom_) viewTools::setZoomPercent(canvas_, value);
    });
    row->addWidget(percent_, 0, Qt::AlignVCenter);
    row->addWidget(barSeparator(this, dividerHeight), 0, Qt::AlignVCenter);
    addButton(row, this, "Actual", [this] { viewTools::actualSize(canvas_); });
    addButton(row, this, "Fit", [this] { viewTools::fit(canvas_); });
    addButton(row, this, "Fill", [this] { viewTools::fill(canvas_); });

    // The lit button depends on both the stored mode and the modifier keys held, so either change
    // leads to the same refresh.
    watches_.emplace_back(tools_.zoomMode.changed, tools_.zoomMode.changed.connect([this] { refreshMode(); }));
    watches_.emplace_back(
        tools_.currentModifierFlags.changed, tools_.currentModifierFlags.changed.connect([this] { refreshMode(); }));
    // Pan changes arrive through the same signal and are ignored here.
    if (canvas_)
        watches_.emplace_back(canvas_->changed, canvas_->changed.connect([this](CanvasViewModel::Property p) {
            if (p == CanvasViewModel::Property::displayZoomLevel) refreshPercent();
        }));
    // The signals report only later changes, so the first state is set by hand. The percent field
    // got its own in its constructor.
    refreshMode();
}

ZoomSettingsView::~ZoomSettingsView()
{
    watches_.clear();
}

// A mode that is neither In nor Out leaves both buttons off. Nothing is written back to zoomMode.
void ZoomSettingsView::refreshMode()
{
    const std::string mode = viewTools::effectiveZoomMode(tools_.zoomMode.get(), tools_.currentModifierFlags.get());
    in_->setOn(mode == "In");
    out_->setOn(mode == "Out");
}

void ZoomSettingsView::refreshPercent()
{
    // The shown zoom follows gestures and animations: it is not written back.
    showingZoom_ = true;
    percent_->setValue(int(viewTools::zoomPercent(canvas_)));
    showingZoom_ = false;
}

HandSettingsView::HandSettingsView(CanvasViewModel* canvas, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("handSettings"));
    QHBoxLayout* row = rowLayout(this, 4);
    // The action keeps the bare canvas pointer, so the canvas must outlive any click on this
    // button.
    SettingsBarButton* recenter = addButton(row, this, "Re-center", [canvas] { viewTools::recenter(canvas); });
    recenter->setToolTip(QStringLiteral("Reset pan and zoom to 100%"));
    row->addStretch(1);
}

EyedropperSettingsView::EyedropperSettingsView(ToolManager& tools, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , tools_(tools)
{
    setObjectName(QStringLiteral("eyedropperSettings"));
    QHBoxLayout* row = rowLayout(this, 6);
    auto* caption = new QLabel(QStringLiteral("Sample:"), this);
    ThemeFont font = kitTheme().captionFont;
    caption->setFont(kitSystemFont(font.size, QFont::Medium));
    QPalette pal = caption->palette();
    pal.setColor(QPalette::WindowText, kitColor(caption, kitTheme().secondaryText));
    caption->setPalette(pal);
    row->addWidget(caption, 0, Qt::AlignVCenter);

    std::vector<QString> options;
    // A string_view need not end in a null character, so its length is passed along.
    for (std::string_view mode : viewTools::eyedropperSampleModes) options.push_back(QString::fromUtf8(mode.data(), qsizetype(mode.size())));
    // The options were filled in the order of this table, so a position in it is also the dropdown
    // index. The second mode gives 1 and an unknown one gives -1.
    const auto indexOf = [](const std::string& mode) {
        const auto& modes = viewTools::eyedropperSampleModes;
        const auto it = std::find(modes.begin(), modes.end(), mode);
        return it == modes.end() ? -1 : int(it - modes.begin());
    };
    dropdown_ = new StyledDropdown(std::move(options), indexOf(tools_.eyedropperSampleMode.get()), scheduler, {}, this);
    dropdown_->setObjectName(QStringLiteral("eyedropperSample"));
    // The sign is tested first, because -1 cast to size_t would become a huge number. Setting the
    // mode then fires the watch below, which selects the same entry again.
    connect(dropdown_, &StyledDropdown::selectionChosen, this, [this](int index) {
        if (index >= 0 && std::size_t(index) < viewTools::eyedropperSampleModes.size())
            tools_.eyedropperSampleMode.set(std::string(viewTools::eyedropperSampleModes[std::size_t(index)]));
    });
    row->addWidget(dropdown_, 0, Qt::AlignVCenter);
    // The helper is captured by value because the handler runs long after the constructor's locals
    // are gone.
    watch_ = ScopedConnection(tools_.eyedropperSampleMode.changed,
        tools_.eyedropperSampleMode.changed.connect(
            [this, indexOf] { dropdown_->setSelection(indexOf(tools_.eyedropperSampleMode.get())); }));
}

EyedropperSettingsView::~EyedropperSettingsView()
{
    watch_.reset();
}

} // namespace ferno
