/*
 * Shows the pointer's position, cell, colour and layers, the selection's size and the zoom of the
 * focused document. Cursor reports lead to refreshPointer(), document changes to refreshFacts()
 * and canvas zoom changes to refreshZoom(); follow() moves the bar to another session when the
 * focus changes. The member readingOf_ holds the id of the session the last pointer reading came
 * from, so that a position is not shown against another document. While the bar sends a report of
 * its own, rereading_ keeps that id as it is.
 */
#include "ui/toolbar/StatusBar.h"

#include "canvas/CanvasViewModel.h"
#include "canvas/input/HoverProbe.h"
#include "documents/DocumentState.h"
#include "editor/CursorState.h"
#include "editor/EditorSession.h"
#include "editor/FocusedDocumentWatch.h"
#include "shell/ZoomSteps.h"
#include "ui/kit/KitStyle.h"
#include "ui/toolbar/BarControls.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

StatusBar::StatusBar(CursorState& cursor, FocusHolder& focus, QWidget* parent)
    : QWidget(parent)
    , cursor_(cursor)
{
    setObjectName(QStringLiteral("statusBar"));
    setFixedHeight(barHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 12, 0);
    row->setSpacing(0);

    const QFont mono = barMonospacedFont();
    // Each call also appends to the row, so the order of the calls is the order on screen.
    auto readout = [&](const char* name, QFont font, int left, int right) {
        auto* text = new ReadoutText(std::move(font), &AppTheme::secondaryText, left, right, this);
        text->setObjectName(QString::fromLatin1(name));
        row->addWidget(text);
        return text;
    };
    position_ = readout("statusPosition", mono, 8, 8);
    cell_ = readout("statusCell", mono, 0, 8);
    row->addWidget(barSeparator(this));
    rgb_ = readout("statusRGB", mono, 8, 8);
    hex_ = readout("statusHex", mono, 0, 8);
    // Kept in a member, unlike the other separators, because it is hidden and shown with the
    // selection readout.
    selectionSeparator_ = barSeparator(this);
    row->addWidget(selectionSeparator_);
    selection_ = readout("statusSelection", mono, 8, 8);
    row->addWidget(barSeparator(this));
    // The names take the free room (they are the flexible part of the row)
    // and are cut when it is too small.
    layers_ = readout("statusLayers", barCaptionFont(), 8, 8);
    layers_->setEliding(true);
    row->setStretchFactor(layers_, 1);

    zoomOut_ = new BarIconButton("minus.magnifyingglass", 11, this);
    zoomOut_->setObjectName(QStringLiteral("zoomOut"));
    zoomOut_->setHelp(QStringLiteral("Zoom Out"));
    zoomOut_->onClick = [this] { zoom(false); };
    row->addWidget(zoomOut_);
    zoom_ = new ReadoutText(mono, &AppTheme::secondaryText, 0, 0, this);
    zoom_->setObjectName(QStringLiteral("statusZoom"));
    // The fixed width keeps the zoom buttons in place when the number of digits changes.
    zoom_->setFixedWidth(45);
    zoom_->setAlignment(Qt::AlignHCenter);
    row->addWidget(zoom_);
    zoomIn_ = new BarIconButton("plus.magnifyingglass", 11, this);
    zoomIn_->setObjectName(QStringLiteral("zoomIn"));
    zoomIn_->setHelp(QStringLiteral("Zoom In"));
    zoomIn_->onClick = [this] { zoom(true); };
    row->addWidget(zoomIn_);

    const auto pointer = [this] {
        // A report from elsewhere is credited to the focused session. The bar's own reports must
        // not be, or a switch of tabs would claim the old position for the new document. An id is
        // stored instead of a pointer, so a session that has since closed is only compared.
        if (!rereading_) {
            EditorSession* session = watch_->session();
            readingOf_ = session ? std::optional<Uuid>(session->id()) : std::nullopt;
        }
        refreshPointer();
    };
    pointerWatches_.emplace_back(cursor_.position.changed, cursor_.position.changed.connect(pointer));
    pointerWatches_.emplace_back(cursor_.color.changed, cursor_.color.changed.connect(pointer));
    pointerWatches_.emplace_back(cursor_.layerNames.changed, cursor_.layerNames.changed.connect(pointer));

    // The pointer handlers connected above use watch_, so it has to be set before a cursor report
    // arrives.
    watch_ = std::make_unique<FocusedDocumentWatch>(focus);
    pointerWatches_.emplace_back(watch_->sessionChanged, watch_->sessionChanged.connect([this] { follow(); }));
    pointerWatches_.emplace_back(watch_->documentChanged, watch_->documentChanged.connect([this] { refreshFacts(); }));
    follow();
}

StatusBar::~StatusBar()
{
    // The connections go first, because some of them are to signals that belong to watch_.
    sessionWatches_.clear();
    pointerWatches_.clear();
    watch_.reset();
}

void StatusBar::follow()
{
    // The former canvas is let go even when no session follows, so zoom changes come from one
    // canvas at most.
    sessionWatches_.clear();
    if (EditorSession* session = watch_->session()) {
        CanvasViewModel& canvas = session->canvasViewModel();
        sessionWatches_.emplace_back(canvas.changed, canvas.changed.connect([this](CanvasViewModel::Property p) {
            if (p == CanvasViewModel::Property::displayZoomLevel) refreshZoom();
        }));
    }
    refreshFacts();
    refreshZoom();
}

void StatusBar::refreshFacts()
{
    EditorSession* session = watch_->session();
    // The colour and layers under the pointer are read again from the
    // document now shown: after an edit under a resting pointer (a fill) or
    // a switch to another tab, the last reading belongs to what was there.
    const Point where = cursor_.position.get();
    rereading_ = true;
    if (session && readingOf_ == session->id()) {
        // Rounds down, so -0.5 lies in pixel -1 and 12.7 in pixel 12. The clamp keeps the value
        // within int, since converting a double outside its range is undefined; NaN and the
        // infinities become 0.
        const auto pixel = [](double v) { return std::isfinite(v) ? int(std::clamp(std::floor(v), -1e9, 1e9)) : 0; };
        const HoveredPixel probe = probeHoveredPixel(session->document().shownArtwork(), pixel(where.x), pixel(where.y),
            &session->canvasViewModel().effectBufferCache());
        cursor_.report(where, probe.color, probe.layerNames);
    } else {
        // With no session, or a reading from another one, the place is kept but the colour becomes
        // transparent black and the layer names are emptied.
        cursor_.report(where, PixelColor {0, 0, 0, 0}, {});
    }
    rereading_ = false;
    const StatusFacts facts = session ? StatusFacts::of(session->document().shownArtwork()) : StatusFacts {};
    // On the first run the facts can equal the default ones, as they do with no session. The
    // position is still empty then, which lets the run go on and set what is visible.
    const bool first = position_->text().isEmpty();
    if (facts == facts_ && !first) return;
    facts_ = facts;
    // What the readouts show changes only here, with the document.
    cell_->setVisible(facts_.tileSize.has_value());
    selectionSeparator_->setVisible(facts_.selectionSize.has_value());
    selection_->setVisible(facts_.selectionSize.has_value());
    selection_->setText(q(statusText::selection(facts_).value_or(std::string())));
    refreshPointer();
}

void StatusBar::refreshPointer()
{
    const Point where = cursor_.position.get();
    EditorSession* session = watch_->session();
    const bool ours = session && readingOf_ == session->id();
    position_->setText(ours ? q(statusText::position(where, facts_.width, facts_.height)) : QString());
    // Without tiles the cell readout is hidden, so its text is left alone.
    if (facts_.tileSize) cell_->setText(ours ? q(statusText::cell(where, facts_).value_or(std::string())) : QString());
    const PixelColor color = cursor_.color.get();
    rgb_->setText(q(statusText::rgb(color)));
    hex_->setText(q(statusText::hex(color)));
    layers_->setText(q(statusText::layerNames(cursor_.layerNames.get())));
}

void StatusBar::refreshZoom()
{
    EditorSession* session = watch_->session();
    if (!session) {
        // With no document there is nothing to step, so both buttons are off beside a neutral
        // 100%.
        zoom_->setText(QStringLiteral("100%"));
        zoomOut_->setEnabled(false);
        zoomIn_->setEnabled(false);
        return;
    }
    CanvasViewModel& canvas = session->canvasViewModel();
    const double shown = canvas.displayZoomLevel();
    zoom_->setText(q(statusText::zoomPercent(shown)));
    // Tested from the zoom on show against this canvas's own levels, so a button turns off when no
    // step is left in its direction.
    zoomOut_->setEnabled(ZoomSteps::canStep(canvas.snapLevels(), shown, false));
    zoomIn_->setEnabled(ZoomSteps::canStep(canvas.snapLevels(), shown, true));
}

void StatusBar::zoom(bool zoomIn)
{
    // The readout is not touched here; it follows when the canvas reports a new displayZoomLevel.
    if (EditorSession* session = watch_->session()) ZoomSteps::step(session->canvasViewModel(), zoomIn);
}

void StatusBar::paintEvent(QPaintEvent*)
{
    // The colour is looked up at each paint, so a repaint is enough to pick up another theme.
    QPainter(this).fillRect(rect(), kitColor(this, kitTheme().panelBackground));
}

} // namespace ferno
