/*
 * Shows a document's picture at its own zoom, in one of two ways. With a canvas view model, the
 * panel borrows the canvas's composite image: arrivals are throttled, then converted into
 * picture_. Without one, changes only mark the picture stale, and the next paint flattens the
 * active frame. setSource() rebuilds the connections and the panel model for each new source, so
 * model_ exists exactly when canvas_ does. Showing the panel refreshes the picture, asks for
 * readback and fits the zoom; hiding it gives the readback demand up.
 */
#include "ui/panels/preview/PreviewPanel.h"

#include "canvas/CanvasViewModel.h"
#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "editor/FocusHolder.h"
#include "kit/Checkerboard.h"
#include "render/FlattenFrame.h"
#include "render/PictureMemory.h"
#include "settings/AppSettings.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/RgbaPicture.h"
#include "ui/kit/SharedCheckerboardView.h"
#include "ui/kit/ThemeService.h"
#include "ui/panels/PanelIconButton.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ferno {

// The picture over its checkerboard at the preview's zoom, the viewport
// indicator, and the drags.
class PreviewImageArea : public QWidget {
public:
    // Keeps only the state of a mouse drag. Picture, zoom and warning are read from the panel at
    // each paint, so a change there needs no more than an update() here.
    explicit PreviewImageArea(PreviewPanel& panel)
        : QWidget(&panel)
        , panel_(panel)
    {
        setObjectName(QStringLiteral("previewImageArea"));
        setMinimumSize(40, 40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setCursor(Qt::OpenHandCursor);
    }

protected:
    // Draws from back to front: background, checkerboard, picture, then either the warning or the
    // viewport indicator. Without a model the picture is drawn at zoom 1 with no offset.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const AppTheme theme = ThemeService::instance().theme();
        p.fillRect(rect(), kitColor(this, theme.contentBackground));
        p.setClipRect(rect());
        const int w = panel_.canvasWidth(), h = panel_.canvasHeight();
        PreviewPanelModel* model = panel_.model_.get();
        const double zoom = model ? model->zoom() : 1;
        const QSizeF size(w * zoom, h * zoom);
        const Size offset = model ? model->freeDragOffset() : Size {};
        // Centres the scaled canvas and then adds the drag offset. A 64 by 32 canvas at zoom 2 is
        // 128 by 64, so in an area of 200 by 100 it starts at (36, 18) before any offset.
        const QPointF topLeft((width() - size.width()) / 2 + offset.width, (height() - size.height()) / 2 + offset.height);
        p.translate(topLeft);
        if (panel_.canvas_ && panel_.canvas_->mirrorView()) {
            // Moving by the full width before flipping keeps the picture in the same box: with a
            // width of 128, x = 0 lands at 128 and x = 128 at 0. Everything drawn later, the
            // viewport indicator included, is flipped with it.
            p.translate(size.width(), 0);
            p.scale(-1, 1);
        }
        const QRectF image(QPointF(0, 0), size);
        const CheckerboardColors colors = checkerboardColors(AppSettings::shared(), theme);
        paintCheckerboard(p, image, 6, kitColor(this, colors.light), kitColor(this, colors.dark));
        // Without a canvas this call may compose the picture right here and may set or clear the
        // warning, so warning_ must be tested after it.
        const QImage& shown = panel_.picture();
        if (!shown.isNull()) {
            // Without smoothing, enlarged pixels keep their hard edges.
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawImage(image, shown);
        }
        if (panel_.warning_) {
            // Told over the panel itself, whatever the zoom and drag.
            p.resetTransform();
            p.fillRect(rect(), kitColor(this, theme.contentBackground));
            p.setPen(kitColor(this, theme.secondaryText));
            // The canvas size stays on one line when the text wraps.
            QString text = QString::fromStdString(*panel_.warning_);
            text.replace(QStringLiteral(" \u00D7 "), QStringLiteral("\u00A0\u00D7\u00A0"));
            p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, text);
            return;
        }
        if (!model || !model->showViewport || !panel_.canvas_) return;
        const auto view = model->viewport(w, h);
        if (!view) return;
        p.setRenderHint(QPainter::Antialiasing);
        // The view's dx and dy are measured from the centre of the picture. For a picture 128
        // wide, a view 64 wide with dx 10 starts at (128 - 64) / 2 + 10 = 42.
        const QRectF visible((size.width() - view->width) / 2 + view->dx, (size.height() - view->height) / 2 + view->dy,
            view->width, view->height);
        QPainterPath dim;
        // With the odd-even rule, the part of the picture inside the visible rectangle is enclosed
        // twice and stays clear, while the rest of the picture is dimmed.
        dim.setFillRule(Qt::OddEvenFill);
        dim.addRect(image);
        dim.addRect(visible);
        p.fillPath(dim, QColor(0, 0, 0, int(255 * 0.35)));
        p.setPen(QPen(QColor(255, 255, 255, int(255 * 0.8)), 1));
        p.drawRect(visible);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) return;
        // The press only notes where it began; mouseMoveEvent() decides whether it becomes a drag.
        pressedAt_ = event->position();
        dragging_ = false;
        setCursor(Qt::ClosedHandCursor);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!pressedAt_ || !panel_.model_) return;
        const QPointF moved = event->position() - *pressedAt_;
        // Movement of less than one point is still a click. Once a drag has begun the test no
        // longer applies, so the pointer can be brought back to where it started.
        if (!dragging_ && std::hypot(moved.x(), moved.y()) < 1) return;
        dragging_ = true;
        // The model gets the whole distance from the press, not the step since the last event.
        panel_.model_->dragChanged({moved.x(), moved.y()});
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) return;
        pressedAt_.reset();
        setCursor(Qt::OpenHandCursor);
        // A click without movement never called dragChanged(), so it must not end a drag either.
        if (dragging_ && panel_.model_) panel_.model_->dragEnded();
        dragging_ = false;
        update();
    }
    void resizeEvent(QResizeEvent*) override
    {
        // Completes a first fit that areaShown() had to put off because the area had no size yet.
        // Once fitted_ is set, resizing leaves the zoom alone.
        if (!panel_.fitted_ && width() > 0 && height() > 0 && isVisible()) panel_.areaShown();
    }

private:
    PreviewPanel& panel_;
    std::optional<QPointF> pressedAt_;
    bool dragging_ = false;
};

// Follows the focused session. build() has to run before setSource(), which already updates the
// image area and the toolbar.
PreviewPanel::PreviewPanel(FocusHolder& focus, QWidget* parent)
    : QWidget(parent)
    , focus_(&focus)
{
    build();
    focusWatch_ = ScopedConnection(focus.changed, focus.changed.connect([this] {
        // A notification for the same session is ignored; running setSource() again would throw
        // away the picture and the zoom.
        if (focus_->state() == session_) return;
        session_ = focus_->state();
        setSource(session_ ? session_->documentState() : nullptr, session_ ? &session_->canvasViewModel() : nullptr);
    }));
    // The connection reports later changes only, so the session focused now is taken here.
    session_ = focus.state();
    setSource(session_ ? session_->documentState() : nullptr, session_ ? &session_->canvasViewModel() : nullptr);
}

// Shows one given document. With a null canvas view model the panel composes the picture itself.
PreviewPanel::PreviewPanel(std::shared_ptr<DocumentState> document, CanvasViewModel* canvasViewModel, QWidget* parent)
    : QWidget(parent)
{
    build();
    setSource(std::move(document), canvasViewModel);
}

PreviewPanel::~PreviewPanel()
{
    // The focus watch goes first, so no focus change can set a new source during destruction.
    // Clearing the source then cancels a pending throttle and drops the model, while the child
    // widgets still exist.
    focusWatch_ = {};
    setSource(nullptr, nullptr);
}

QAbstractButton* PreviewPanel::refreshButton() const { return refresh_; }
QAbstractButton* PreviewPanel::viewportButton() const { return viewport_; }
QAbstractButton* PreviewPanel::linkButton() const { return link_; }
QAbstractButton* PreviewPanel::zoomInButton() const { return zoomIn_; }
QAbstractButton* PreviewPanel::zoomOutButton() const { return zoomOut_; }
QAbstractButton* PreviewPanel::fitButton() const { return fit_; }

void PreviewPanel::build()
{
    setObjectName(QStringLiteral("previewPanel"));
    setMinimumSize(60, 60);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // One row of 24 when the panel is wide enough for all of it; a narrow
    // panel puts the zoom controls on a second row rather than draw one
    // control over another.
    auto* bar = new QWidget(this);
    bar_ = bar;
    bar->setFixedHeight(24);
    auto* rows = new QVBoxLayout(bar);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(4);
    rows->addLayout(row);
    topRow_ = row;
    zoomRow_ = new QHBoxLayout;
    zoomRow_->setContentsMargins(6, 0, 6, 0);
    zoomRow_->setSpacing(4);
    rows->addLayout(zoomRow_);
    const QFont mono = kitFont(ThemeFont {10, ThemeFontWeight::regular, ThemeFontDesign::monospaced});
    size_ = new ElidedLabel(bar);
    size_->setObjectName(QStringLiteral("previewSize"));
    size_->setFont(mono);
    row->addWidget(size_);
    row->addStretch(1);
    refresh_ = new PanelIconButton("arrow.clockwise", QString(), bar);
    viewport_ = new PanelIconButton("viewfinder", QStringLiteral("Toggle viewport indicator"), bar);
    viewport_->setToggleLook(true);
    // Checked before the toggled handler is connected further down, so no handler runs for it. It
    // agrees with the indicator being on for a first model in setSource().
    viewport_->setChecked(true);
    link_ = new PanelIconButton(
        "arrow.up.and.down.and.arrow.left.and.right", QStringLiteral("Link panning to canvas"), bar);
    link_->setToggleLook(true);
    speed_ = new QToolButton(bar);
    speed_->setObjectName(QStringLiteral("previewSpeed"));
    speed_->setToolTip(QStringLiteral("Animation playback speed"));
    speed_->setAutoRaise(true);
    speed_->setPopupMode(QToolButton::InstantPopup);
    speed_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    speed_->setFont(mono);
    auto* menu = new QMenu(speed_);
    speed_->setMenu(menu);
    // The menu is refilled each time it opens, so the check mark follows a speed that was changed
    // elsewhere. clear() also deletes the old actions, which the menu owns.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        const double current = model_ ? model_->playbackSpeed() : 1;
        for (double choice : previewPanel::speedChoices) {
            QAction* action = menu->addAction(QString::fromStdString(PreviewPanelModel::speedLabel(choice)));
            action->setCheckable(true);
            action->setChecked(current == choice);
            // The model is looked up when the action fires, not captured, because setSource() may
            // have replaced it by then.
            connect(action, &QAction::triggered, this, [this, choice] {
                if (model_) model_->setPlaybackSpeed(choice);
            });
        }
    });
    zoomGroup_ = new QWidget(bar);
    zoomGroup_->setObjectName(QStringLiteral("previewZoomControls"));
    auto* zoomControls = new QHBoxLayout(zoomGroup_);
    zoomControls->setContentsMargins(0, 0, 0, 0);
    zoomControls->setSpacing(4);
    zoomSeparator_ = kitSeparatorLine(zoomGroup_);
    zoomSeparator_->setFixedSize(1, 12);
    zoomOut_ = new PanelIconButton("minus", QStringLiteral("Zoom out"), zoomGroup_);
    zoom_ = new QLabel(zoomGroup_);
    zoom_->setObjectName(QStringLiteral("previewZoom"));
    zoom_->setFont(mono);
    // 38 wide, or as wide as the longest reading ("1600%") needs in the face
    // the machine has.
    int widestZoom = 0;
    for (double step : previewPanel::zoomSteps)
        widestZoom = std::max(widestZoom,
            QFontMetrics(mono).horizontalAdvance(QString::fromStdString(PreviewPanelModel::zoomLabel(step))));
    zoom_->setFixedWidth(std::max(38, widestZoom + 2));
    zoom_->setAlignment(Qt::AlignCenter);
    zoomIn_ = new PanelIconButton("plus", QStringLiteral("Zoom in"), zoomGroup_);
    fit_ = new PanelIconButton("arrow.up.left.and.arrow.down.right", QStringLiteral("Fit to panel"), zoomGroup_);
    for (QWidget* w : std::initializer_list<QWidget*> {refresh_, viewport_, link_, speed_})
        row->addWidget(w);
    for (QWidget* w : std::initializer_list<QWidget*> {zoomSeparator_, zoomOut_, zoom_, zoomIn_, fit_})
        zoomControls->addWidget(w);
    // The zoom controls start out in the first row; arrangeToolbar() finds out where they are by
    // asking that row.
    row->addWidget(zoomGroup_);
    column->addWidget(bar);
    column->addWidget(kitSeparatorLine(this));
    area_ = new PreviewImageArea(*this);
    column->addWidget(area_, 1);

    // The speed button's colour depends on the theme and on the speed, so it is left to
    // syncToolbar().
    ThemeService::follow(bar, [this] {
        const AppTheme theme = ThemeService::instance().theme();
        for (QLabel* label : {static_cast<QLabel*>(size_), zoom_}) {
            QPalette pal = label->palette();
            pal.setColor(QPalette::WindowText, kitColor(label, theme.secondaryText));
            label->setPalette(pal);
        }
        syncToolbar();
    });

    connect(refresh_, &QAbstractButton::clicked, this, [this] { refreshComposite(); });
    connect(viewport_, &QAbstractButton::toggled, this, [this](bool on) {
        if (model_) model_->showViewport = on;
        area_->update();
    });
    connect(link_, &QAbstractButton::toggled, this, [this](bool on) {
        if (model_) model_->panLink = on;
    });
    connect(zoomIn_, &QAbstractButton::clicked, this, [this] {
        if (!model_) return;
        model_->zoomIn();
        syncToolbar();
        area_->update();
    });
    connect(zoomOut_, &QAbstractButton::clicked, this, [this] {
        if (!model_) return;
        model_->zoomOut();
        syncToolbar();
        area_->update();
    });
    connect(fit_, &QAbstractButton::clicked, this, [this] { fitToPanel(); });
    settingsWatch_ = ScopedConnection(AppSettings::shared().changed,
        AppSettings::shared().changed.connect([this](AppSettings::Property p) {
            if (p == AppSettings::Property::livePreviewPanelUpdates) liveConditionChanged();
        }));
}

// Swaps the source in a fixed order: cut the old connections, cancel the timer, drop the old
// model, then install the new source and connect to it. Either argument may be null, and a canvas
// without a document is ignored.
void PreviewPanel::setSource(std::shared_ptr<DocumentState> document, CanvasViewModel* model)
{
    watches_.clear();
    // The pending callback belongs to the old canvas's scheduler, so it has to be cancelled before
    // canvas_ is replaced.
    if (throttle_ && canvas_) canvas_->scheduler().cancel(*throttle_);
    throttle_.reset();
    // The old model's demand goes with it.
    const bool showViewport = model_ ? model_->showViewport : true;
    const bool panLink = model_ ? model_->panLink : false;
    model_.reset();
    document_ = std::move(document);
    canvas_ = document_ ? model : nullptr;
    picture_ = QImage();
    warning_.reset();
    stale_ = true;
    fitted_ = false;
    // -1 means that no area has been recorded yet. Until then, the change handler below does not
    // take a difference in size for a resize of the canvas.
    shownArea_ = -1;
    if (canvas_) {
        model_ = std::make_unique<PreviewPanelModel>(*canvas_, AppSettings::shared());
        model_->showViewport = showViewport;
        model_->panLink = panLink;
        // The image passed along is not used: compositeArrived() fetches the canvas's current one
        // when its interval ends.
        watches_.emplace_back(canvas_->compositeImageChanged,
            canvas_->compositeImageChanged.connect([this](const std::shared_ptr<const RgbaImage>&) { compositeArrived(); }));
        watches_.emplace_back(canvas_->changed, canvas_->changed.connect([this](CanvasViewModel::Property p) {
            using P = CanvasViewModel::Property;
            // These properties change how the picture is drawn, not the picture itself, so a
            // repaint is enough.
            if (p == P::displayZoomLevel || p == P::displayPanOffset || p == P::mirrorView) area_->update();
            if (p == P::playbackSpeed) syncToolbar();
        }));
    }
    if (document_) {
        DocumentState& state = *document_;
        const auto changed = [this] {
            // The cast comes before the multiplication to keep the product in 64 bits: 65536 by
            // 65536 is 4294967296, too large for a 32-bit int.
            const long long area = (long long)canvasWidth() * canvasHeight();
            if (area != shownArea_ && shownArea_ >= 0) {
                // A new area can change whether live updates apply, so the picture and the
                // readback demand are both looked at again.
                liveConditionChanged();
            } else if (!canvas_) {
                // The own composite follows every change.
                stale_ = true;
                area_->update();
            }
            syncToolbar();
        };
        for (RevisionSlice* slice : {&state.canvas(), &state.layers(), &state.frames(), &state.meta()})
            watches_.emplace_back(slice->changed, slice->changed.connect(changed));
        watches_.emplace_back(state.changed, state.changed.connect([changed](DocumentState::Property p) {
            if (p == DocumentState::Property::document || p == DocumentState::Property::hasDocument) changed();
        }));
    }
    // A hidden panel does no work for its new source here; showEvent() catches up.
    if (isVisible()) areaShown();
    syncToolbar();
    area_->update();
}

int PreviewPanel::canvasWidth() const { return document_ ? document_->shownArtwork().width : 0; }
int PreviewPanel::canvasHeight() const { return document_ ? document_->shownArtwork().height : 0; }

// Composes the picture on demand, and only for a panel without a canvas. With a canvas, picture_
// is filled by takeImage() and is returned as it stands.
const QImage& PreviewPanel::picture()
{
    if (canvas_ || !stale_ || !document_) return picture_;
    // Cleared before the attempt, so a failure is not repeated at each paint. The next document
    // change or refresh sets it again.
    stale_ = false;
    const Artwork& artwork = document_->shownArtwork();
    // The picture of before is let go first: the new one may need its memory.
    picture_ = QImage();
    warning_.reset();
    const bool made = withinPictureMemory([&] {
        const std::vector<std::uint8_t> rgba = flattenFrame(artwork.activeFrameIndex, artwork);
        // With nothing to show, picture_ stays null and the area paints the bare checkerboard.
        if (rgba.empty() || artwork.width <= 0 || artwork.height <= 0) return;
        picture_ = rgbaPicture(rgba, artwork.width, artwork.height);
    });
    if (!made) showWithoutMemory();
    return picture_;
}

// Converts the canvas's image into the panel's own picture. The old picture and warning are
// dropped first, so a null image leaves the area empty unless the canvas reports that it lacked
// memory, in which case the warning appears.
void PreviewPanel::takeImage(const std::shared_ptr<const RgbaImage>& image)
{
    picture_ = QImage();
    warning_.reset();
    if (!image && canvas_ && canvas_->compositeImageLacksMemory()) {
        showWithoutMemory();
        return;
    }
    if (image && !withinPictureMemory([&] { picture_ = rgbaPicture(*image); })) {
        showWithoutMemory();
        return;
    }
    area_->update();
}

void PreviewPanel::showWithoutMemory()
{
    // The document stays as it is; only its picture here is left out.
    picture_ = QImage();
    // The warning takes the place of the picture until takeImage(), picture() or setSource()
    // resets it.
    warning_ = pictureWithoutMemoryMessage(canvasWidth(), canvasHeight());
    area_->update();
}

// Brings the picture up to date at once, without the throttle. Without a canvas it only marks the
// picture stale for the next paint. With one, it takes the existing composite if live updates
// apply and there is one, and otherwise has a new one made.
void PreviewPanel::refreshComposite()
{
    if (!document_) return;
    if (!canvas_) {
        stale_ = true;
        area_->update();
        return;
    }
    if (model_->usesLiveUpdates(canvasWidth(), canvasHeight()) && canvas_->compositeImage()) {
        takeImage(canvas_->compositeImage());
        return;
    }
    // A transform's floating piece is in the canvas's picture only.
    const bool made = withinPictureMemory([&] {
        // The canvas's own hook is tried first. If it is not set or returns false, the composite
        // is made from the document's artwork.
        if (!canvas_->compositeFromCanvas || !canvas_->compositeFromCanvas())
            canvas_->updateCompositeImage(document_->shownArtwork());
    });
    if (!made) {
        showWithoutMemory();
        return;
    }
    takeImage(canvas_->compositeImage());
}

// Starts an interval on the first arrival and ignores further ones while throttle_ is set. Three
// arrivals within one interval thus cost one conversion, of the image that is current when it
// ends.
void PreviewPanel::compositeArrived()
{
    if (!model_ || !model_->usesLiveUpdates(canvasWidth(), canvasHeight()) || throttle_) return;
    // At most one picture per interval: the latest when it is over.
    throttle_ = canvas_->scheduler().after(previewPanel::imageThrottleSeconds, [this] {
        // Reset first, so that the next arrival can start a new interval.
        throttle_.reset();
        // Asked again because the setting or the canvas size may have changed while the timer ran.
        if (model_ && canvas_ && model_->usesLiveUpdates(canvasWidth(), canvasHeight()))
            takeImage(canvas_->compositeImage());
    });
}

// Runs when the live update setting or the canvas area changes. Unlike areaShown() it keeps the
// zoom. While the panel is hidden no readback is demanded; areaShown() sees to that later.
void PreviewPanel::liveConditionChanged()
{
    shownArea_ = (long long)canvasWidth() * canvasHeight();
    refreshComposite();
    if (model_ && isVisible()) model_->syncReadbackDemand(model_->usesLiveUpdates(canvasWidth(), canvasHeight()));
    syncToolbar();
}

void PreviewPanel::areaShown()
{
    shownArea_ = (long long)canvasWidth() * canvasHeight();
    refreshComposite();
    if (model_) {
        model_->syncReadbackDemand(model_->usesLiveUpdates(canvasWidth(), canvasHeight()));
        // Fitting needs a real size. If the area has none yet, fitted_ stays false and the area's
        // resizeEvent() calls this method again.
        if (area_->width() > 0 && area_->height() > 0) {
            model_->setZoom(PreviewPanelModel::fitZoom(
                {double(area_->width()), double(area_->height())}, canvasWidth(), canvasHeight()));
            fitted_ = true;
        }
    }
    syncToolbar();
    area_->update();
}

void PreviewPanel::areaHidden()
{
    // A hidden panel should not keep the canvas reading pictures back for it.
    if (model_) model_->releaseReadbackDemand();
    fitted_ = false;
}

void PreviewPanel::fitToPanel()
{
    if (!model_) return;
    model_->setZoom(
        PreviewPanelModel::fitZoom({double(area_->width()), double(area_->height())}, canvasWidth(), canvasHeight()));
    syncToolbar();
    area_->update();
}

// Chooses between one and two toolbar rows by comparing the panel's width with what the controls
// need. The zoom group is left out of the first sum wherever it sits, so the limit is the same in
// both directions and the rows do not flip back and forth.
void PreviewPanel::arrangeToolbar()
{
    if (!bar_) return;
    const bool together = topRow_->indexOf(zoomGroup_) >= 0;
    // The first row's own needs, and the zoom controls' beside it.
    int first = topRow_->contentsMargins().left() + topRow_->contentsMargins().right();
    int items = 0;
    for (int i = 0; i < topRow_->count(); ++i) {
        QLayoutItem* item = topRow_->itemAt(i);
        // Stretches and hidden widgets count as empty, so a hidden refresh button takes up no room
        // in the sum.
        if (item->widget() == zoomGroup_ || item->isEmpty()) continue;
        // The size text whole: what it reads, not what it may shrink to.
        first += item->widget() == size_ ? size_->fontMetrics().horizontalAdvance(size_->fullText())
                                         : item->sizeHint().width();
        ++items;
    }
    // There is one gap fewer than there are items: five items at a spacing of 4 need 16.
    first += topRow_->spacing() * std::max(0, items - 1);
    // Four controls with three gaps of 4 between them. The separator and its gap are added below,
    // since they are needed only in a single row.
    const int zoomWidth = zoomOut_->width() + zoom_->width() + zoomIn_->width() + fit_->width() + 3 * 4;
    // A few points to spare: the layout's own rounding.
    const bool fits = width() >= 4 + first + topRow_->spacing() + zoomSeparator_->width() + 4 + zoomWidth;
    // Stopping here when nothing changes also keeps a second stretch from being added to the zoom
    // row.
    if (fits == together) return;
    if (fits) {
        zoomRow_->removeWidget(zoomGroup_);
        topRow_->addWidget(zoomGroup_);
    } else {
        topRow_->removeWidget(zoomGroup_);
        // The stretch pushes the zoom controls to the right end of the second row.
        zoomRow_->addStretch(1);
        zoomRow_->addWidget(zoomGroup_);
    }
    // Only the stretch is left in the zoom row by now. takeAt() hands over ownership, so it is
    // deleted here; otherwise each change to two rows would add another.
    if (fits)
        while (QLayoutItem* item = zoomRow_->takeAt(0)) delete item;
    zoomSeparator_->setVisible(fits);
    bar_->setFixedHeight(fits ? 24 : 48);
}

void PreviewPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangeToolbar();
}

void PreviewPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    areaShown();
}

void PreviewPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    areaHidden();
}

// Brings the whole toolbar in line with the document and model, and can be called at any time
// after build(). Without a model it shows zoom and speed as 1.
void PreviewPanel::syncToolbar()
{
    if (!size_) return;
    const AppTheme theme = ThemeService::instance().theme();
    size_->setFullText(document_ ? QString::number(canvasWidth()) + QChar(0x00D7) + QString::number(canvasHeight())
                             : QString());
    const auto tip = model_ ? model_->refreshTooltip(canvasWidth(), canvasHeight()) : std::nullopt;
    // The model decides through its tooltip whether a manual refresh makes sense; without a text
    // the button is hidden.
    refresh_->setVisible(tip.has_value());
    refresh_->setToolTip(tip ? QString::fromStdString(*tip) : QString());
    zoom_->setText(QString::fromStdString(PreviewPanelModel::zoomLabel(model_ ? model_->zoom() : 1)));
    const double speed = model_ ? model_->playbackSpeed() : 1;
    speed_->setText(QString::fromStdString(PreviewPanelModel::speedLabel(speed)));
    QPalette pal = speed_->palette();
    // Any speed other than 1 stands out in the accent colour.
    pal.setColor(QPalette::ButtonText, kitColor(speed_, speed == 1.0 ? theme.secondaryText : theme.accent));
    speed_->setPalette(pal);
    for (QWidget* w : std::initializer_list<QWidget*> {viewport_, link_, speed_, zoomIn_, zoomOut_, fit_})
        w->setEnabled(model_ != nullptr);
    // Comes last, because the size text and the refresh button's visibility set above change the
    // width the first row needs.
    arrangeToolbar();
}

} // namespace ferno
