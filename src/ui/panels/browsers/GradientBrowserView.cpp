/*
 * Shows the gradient library as a searchable list of painted rows with a footer for saving,
 * reloading and closing, and opens it as a popup from a small button. The browser model turns the
 * search text, the tab and the current tool colours into sections, which rebuild() turns into row
 * widgets. The rows' callbacks lead back to the model or the tool manager, and the watched change
 * signals start the next rebuild. Saving first asks the model for a route, which leads to the name
 * dialog or to a prompt layer over the list. The view may be gone when a modal dialog returns, so
 * those paths hold it by QPointer.
 */
#include "ui/panels/browsers/GradientBrowserView.h"

#include "libraries/GradientManager.h"
#include "libraries/PaletteManager.h"
#include "libraries/browse/BrowserSearch.h"
#include "libraries/browse/NamePrompt.h"
#include "settings/AppSettings.h"
#include "tools/ToolManager.h"
#include "ui/kit/AnchoredPopupHost.h"
#include "ui/kit/BrowserChrome.h"
#include "ui/kit/KitStyle.h"
#include "ui/panels/browsers/PresetBrowserFrame.h"
#include "ui/panels/browsers/QtNamePrompt.h"
#include "ui/toolbar/SettingsRowParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferno {

namespace {

// These measures are shared by the row's height, its icon rects and its painting, so that clicks
// land on what is drawn.
constexpr double padX = 8;
constexpr double padY = 6;
constexpr double headerHeight = 16;
constexpr double stripHeight = 14;
constexpr double iconSide = 10;

} // namespace

// ---- Row ------------------------------------------------------------------------

GradientRowView::GradientRowView(GradientBrowserRow row, QWidget* parent)
    : QWidget(parent)
    , row_(std::move(row))
{
    setObjectName(QStringLiteral("gradientRow"));
    // 6 + 16 + 4 + 14 + 6 makes a row 46 high: padding, header, a gap, the strip, padding.
    // paintEvent lays out the same sums, so change both together.
    setFixedHeight(int(padY + headerHeight + 4 + stripHeight + padY));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(120);
}

// From the right: the count, the lock or trash, the star.
QRectF GradientRowView::lockRect() const
{
    // Measured in the font that paintEvent draws the count with, so the icons move left as the
    // number gets wider. In a row 300 wide with a count 12 wide, the badge starts at 300 - 8 - 12
    // - 6 - 10 = 264; the 3 added to the top centres an icon of 10 in the header of 16.
    const double countWidth = QFontMetricsF(browserRowDetailFont()).horizontalAdvance(QString::number(row_.colors.size()));
    return {width() - padX - countWidth - 6 - iconSide, padY + 3, iconSide, iconSide};
}

std::optional<QRectF> GradientRowView::trashRect() const
{
    // The trash takes the very place of the lock, so a row has one or the other. An empty result
    // tells both the painting and the click handling that this gradient can't be deleted.
    if (row_.preset.isLocked) return std::nullopt;
    return lockRect();
}

// One icon and one gap to the left of the badge: 264 becomes 248 in a row 300 wide with a count 12
// wide.
QRectF GradientRowView::starRect() const { return lockRect().translated(-(iconSide + 6), 0); }

void GradientRowView::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBrowserRowCard(p, this, row_.isSelected);

    const QRectF header(padX, padY, width() - 2 * padX, headerHeight);
    p.setFont(browserRowNameFont(row_.isSelected));
    // The name gets what is left before the star, less a gap of 6, and is elided to fit: 248 - 6 -
    // 8 = 234 in a row 300 wide with a count 12 wide. The floor of 20 keeps the width positive
    // when there is hardly any space.
    const double room = std::max(20.0, starRect().left() - 6 - header.left());
    const QString name = QFontMetricsF(p.font()).elidedText(toQString(row_.preset.name), Qt::ElideRight, room);
    p.setPen(kitColor(this, theme.primaryText));
    p.drawText(QRectF(header.left(), header.top(), room, header.height()), Qt::AlignLeft | Qt::AlignVCenter, name);

    paintTintedIcon(p, row_.isFavorite ? "star.fill" : "star", starRect(),
        row_.isFavorite ? kitColor(this, theme.warning) : kitColor(this, theme.secondaryText));
    if (const auto trash = trashRect())
        paintTintedIcon(p, "trash", *trash, kitColor(this, theme.secondaryText));
    else
        paintTintedIcon(p, "locked", lockRect(), kitColor(this, theme.secondaryText, 0.6));
    p.setFont(browserRowDetailFont());
    p.setPen(kitColor(this, theme.secondaryText));
    p.drawText(QRectF(lockRect().right() + 6, header.top(), width() - padX - lockRect().right() - 6, header.height()),
        Qt::AlignRight | Qt::AlignVCenter, QString::number(row_.colors.size()));

    // The strip: the colours evenly spaced, the last at the right edge.
    const QRectF strip(padX, header.bottom() + 4, width() - 2 * padX, stripHeight);
    // One rounded path serves as both the fill and the outline, so the colours can't spill past
    // the corners. With no colours only the outline is drawn.
    QPainterPath clip;
    clip.addRoundedRect(strip, 2, 2);
    const std::size_t n = row_.colors.size();
    if (n > 0) {
        QLinearGradient gradient(strip.topLeft(), strip.topRight());
        for (std::size_t i = 0; i < n; ++i) {
            const PixelColor c = row_.colors[i];
            // Five colours land at 0, 0.25, 0.5, 0.75 and 1. A single colour sits at 0, which
            // avoids dividing by zero, and the gradient's padding spreads it over the whole strip.
            gradient.setColorAt(n > 1 ? double(i) / double(n - 1) : 0, QColor(c.r, c.g, c.b, c.a));
        }
        p.fillPath(clip, gradient);
    }
    p.setPen(QPen(kitColor(this, theme.separator), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(clip);
}

void GradientRowView::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that took the press, even when the pointer has left it,
    // so a press dragged off the row does nothing.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    const QPointF at = event->position();
    // Each icon of 10 is given a target of 16. With 6 between the icons, the grown areas of the
    // star and the badge just meet; a larger margin would make them overlap, and the star, tested
    // first, would take clicks meant for the trash.
    if (starRect().adjusted(-3, -3, 3, 3).contains(at)) {
        if (onStar) onStar();
        return;
    }
    if (const auto trash = trashRect(); trash && trash->adjusted(-3, -3, 3, 3).contains(at)) {
        if (onDelete) onDelete();
        return;
    }
    if (lockRect().adjusted(-3, -3, 3, 3).contains(at)) return; // the lock badge is no button, nor the row's
    if (onApply) onApply();
}

// ---- Prompt ---------------------------------------------------------------------

namespace {

// The card itself: elevated surface, outline, shadow, 280 wide.
class PromptCard : public QWidget {
public:
    explicit PromptCard(QWidget* parent) : QWidget(parent) { setFixedWidth(280); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = kitTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 10 on each side is room for the shadow, which can't be painted outside the widget: a
        // card widget 300 wide shows a box of 280.
        const QRectF box = QRectF(rect()).adjusted(10, 10, -10, -10);
        paintSoftShadow(p, box, 12, 10, 0.33);
        QPainterPath shape;
        // Half a pixel inwards, so that the outline of width 1, centred on the path, stays inside
        // the box.
        shape.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.fillPath(shape, kitColor(this, theme.elevatedSurface));
        p.strokePath(shape, QPen(kitColor(this, theme.border), 1));
    }
};

// A prompt's symbol in its own colour.
class PromptSymbol : public QWidget {
public:
    PromptSymbol(QString icon, QColor color, QWidget* parent) : QWidget(parent), icon_(std::move(icon)), color_(color)
    {
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintTintedIcon(p, icon_.toStdString(), QRectF(rect()), color_);
    }

private:
    QString icon_;
    QColor color_;
};

} // namespace

GradientPromptLayer::GradientPromptLayer(
    Kind kind, std::function<void()> onCancel, std::function<void()> onConfirm, QWidget* parent)
    : QWidget(parent)
    , kind_(kind)
{
    setObjectName(kind == Kind::lockedPalette ? QStringLiteral("gradientLockedPrompt")
                                              : QStringLiteral("gradientPredefinedPrompt"));
    // The kind picks only the symbol, texts and button label; what confirming does is up to the
    // callback.
    const bool locked = kind == Kind::lockedPalette;
    card_ = new PromptCard(this);
    // The card's own margin leaves room for its shadow.
    card_->setFixedWidth(280 + 20);
    auto* column = new QVBoxLayout(card_);
    // On each side 10 for the shadow and 20 of padding inside the box, which leaves 300 - 60 = 240
    // for the message.
    column->setContentsMargins(10 + 20, 10 + 20, 10 + 20, 10 + 20);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addStretch(1);
    header->addWidget(new PromptSymbol(locked ? QStringLiteral("lock.shield.fill") : QStringLiteral("exclamationmark.triangle.fill"),
        locked ? QColor(255, 149, 0) : QColor(255, 204, 0), card_));
    auto* title = new QLabel(locked ? QStringLiteral("Palette Locked") : QStringLiteral("Predefined Palette"), card_);
    title->setObjectName(QStringLiteral("gradientPromptTitle"));
    title->setFont(kitSystemFont(13, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch(1);
    column->addLayout(header);

    auto* message = new QLabel(locked ? QStringLiteral("This palette is currently locked. To save this gradient to the "
                                                       "palette, you must unlock it first.")
                                      : QStringLiteral("To add a new gradient, you will have to create a custom "
                                                       "editable copy of this palette."),
        card_);
    message->setObjectName(QStringLiteral("gradientPromptMessage"));
    // The wrapped text decides the card's height, which resizeEvent reads from the size hints.
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignHCenter);
    message->setFont(kitSystemFont(11));
    column->addWidget(message);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), card_);
    cancel->setObjectName(QStringLiteral("gradientPromptCancel"));
    auto* confirm = new QPushButton(locked ? QStringLiteral("Unlock") : QStringLiteral("Create Custom"), card_);
    confirm->setObjectName(QStringLiteral("gradientPromptConfirm"));
    confirm->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    buttons->addStretch(1);
    column->addLayout(buttons);
    cancel_ = cancel;
    confirm_ = confirm;
    // Run after the button's own click has finished: the actions close this
    // layer, and the confirming one opens a modal dialog.
    connect(cancel, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] { if (onCancel) onCancel(); },
        Qt::QueuedConnection);
    // With this as the context object, a click still queued when the layer is destroyed is dropped
    // instead of running its callback.
    connect(confirm, &QPushButton::clicked, this, [onConfirm = std::move(onConfirm)] { if (onConfirm) onConfirm(); },
        Qt::QueuedConnection);
    // Covers the parent from the start; the resize event that follows places the card.
    if (parent) setGeometry(parent->rect());
}

void GradientPromptLayer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Black at 102 of 255, so 40 percent: the browser stays visible behind the card.
    p.fillRect(rect(), QColor(0, 0, 0, 102));
}

void GradientPromptLayer::resizeEvent(QResizeEvent*)
{
    // The width is fixed by the constructor, so only the height comes from the content, and never
    // less than the minimum hint. The card is then centred: in a layer 400 wide, a card of 300
    // starts at x = 50.
    card_->adjustSize();
    const QSize size = card_->sizeHint().expandedTo(card_->minimumSizeHint());
    card_->setGeometry((width() - card_->width()) / 2, (height() - size.height()) / 2, card_->width(), size.height());
}

// The dimming takes every click: only the card's buttons close a prompt.
void GradientPromptLayer::mousePressEvent(QMouseEvent* event) { event->accept(); }

// ---- The browser ----------------------------------------------------------------

GradientBrowserView::GradientBrowserView(ToolManager& tools, Options options, QWidget* parent)
    : QWidget(parent)
    , tools_(tools)
    , options_(std::move(options))
    , browser_(tools.gradientManager, options_.palettes)
{
    setObjectName(QStringLiteral("gradientBrowser"));
    // Without a scheduler flash_ stays null, and the save paths test for that before showing the
    // success face.
    if (options_.scheduler) {
        flash_ = std::make_unique<SavedFlash>(*options_.scheduler);
        flash_->onChanged = [this] { refreshSaveButton(); };
    }
    PresetBrowserFrame::Options frameOptions;
    frameOptions.placeholder = QStringLiteral("Search gradients...");
    frameOptions.tabKey = BrowserTabState::gradientKey;
    frameOptions.defaults = options_.defaults;
    frameOptions.listOnTabFill = true;
    frame_ = new PresetBrowserFrame(frameOptions, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(frame_);
    // The prompt layer relies on this fixed size: it is fitted to the view when shown and doesn't
    // follow later changes.
    setFixedSize(popoverWidth, popoverHeight);

    auto* save = new BrowserFooterButton(QStringLiteral("plus"), QStringLiteral("Save Current"), QString(), frame_);
    save->setObjectName(QStringLiteral("gradientSaveCurrent"));
    save_ = save;
    auto* reload = new BrowserFooterButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Reload"),
        QStringLiteral("Reload gradients"), frame_);
    reload->setObjectName(QStringLiteral("gradientReload"));
    reload_ = reload;
    frame_->footerRow()->addWidget(save);
    frame_->footerRow()->addStretch(1);
    frame_->footerRow()->addWidget(reload);
    // The save may open a modal dialog: it runs once the click is over.
    connect(save, &BrowserFooterButton::clicked, this, [this] { saveCurrent(); }, Qt::QueuedConnection);
    connect(reload, &BrowserFooterButton::clicked, this, [this] { tools_.gradientManager.loadGradients(); });
    // Cancel makes sense only for a caller that both takes colours and has given the ones to go
    // back to, since a click on a row applies at once. Otherwise the footer has just save, reload
    // and Done.
    if (options_.onApplyColors && options_.initialColors) {
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), frame_);
        cancel->setObjectName(QStringLiteral("gradientBrowserCancel"));
        // The small control size: the footer has room for four items only so.
        cancel->setFont(kitSystemFont(10));
        cancel->setFixedSize(QFontMetrics(cancel->font()).horizontalAdvance(cancel->text()) + 18, 22);
        cancel_ = cancel;
        frame_->footerRow()->addWidget(cancel);
        // Four items fit the footer only a little closer together.
        frame_->footerRow()->setSpacing(8);
        connect(cancel, &QPushButton::clicked, this, [this] {
            // Copies, because handing the colours back or dismissing may destroy the view, and
            // options_ with it. Past this point the handler touches no member.
            const auto handBack = options_.onApplyColors;
            const auto initial = *options_.initialColors;
            const auto dismiss = options_.onDismiss;
            handBack(initial);
            if (dismiss) dismiss();
        }, Qt::QueuedConnection);
    }
    done_ = new BrowserDoneButton([this] {
        if (options_.onDismiss) options_.onDismiss();
    }, frame_);
    done_->setObjectName(QStringLiteral("gradientBrowserDone"));
    frame_->footerRow()->addWidget(done_);

    // rebuild() reads the search text and the tab from the frame itself, so the frame need only
    // say that something changed.
    frame_->onChanged = [this] { rebuild(); };
    GradientManager& library = tools_.gradientManager;
    // These feed the sections: the library's lists, and the three colour sources that rebuild()
    // puts into the context. A new input to the sections needs its signal here, or the list goes
    // stale.
    std::vector<Signal<>*> watched {&library.gradients.changed, &library.recentGradients.changed,
        &library.favoriteIds.changed, &tools_.gradientTool.gradientColors.changed, &tools_.foregroundColorChanged(),
        &tools_.backgroundColorChanged()};
    // The palette manager is optional. With one, its four signals join the six above; without one,
    // the list follows the library and the tools alone.
    if (PaletteManager* palettes = options_.palettes)
        for (Signal<>* s : {&palettes->palettes.changed, &palettes->activePaletteIndex.changed,
                 &palettes->documentPalette.changed, &palettes->indexPaintingEnabled.changed})
            watched.push_back(s);
    // The handlers hold a bare this, so the connections must not outlive the view; watches_ owns
    // them and the destructor clears it first.
    for (Signal<>* s : watched) watches_.emplace_back(*s, s->connect([this] { rebuild(); }));
    // No signal has fired yet, so the first list is built by hand.
    rebuild();
}

GradientBrowserView::~GradientBrowserView()
{
    // Cut before the members are destroyed, so that no late change can call rebuild() on a
    // half-destroyed view.
    watches_.clear();
    // Its pending reset goes with it.
    flash_.reset();
}

std::vector<GradientRowView*> GradientBrowserView::rows() const { return frame_->shownInList<GradientRowView>(); }

std::vector<QString> GradientBrowserView::sectionTitles() const { return frame_->sectionTitles(); }

QLabel* GradientBrowserView::emptyMessage() const
{
    // rebuild() gives each section's message this object name, so there may be several; the first
    // is returned, or null when no section has one.
    const auto shown = frame_->shownInList<QLabel>(QStringLiteral("gradientEmptyMessage"));
    return shown.empty() ? nullptr : shown.front();
}

GradientPromptLayer* GradientBrowserView::promptLayer() const { return prompt_; }

void GradientBrowserView::rebuild()
{
    // The colours are read afresh on each rebuild, so the sections reflect the tools as they are
    // now.
    GradientColorContext context;
    context.foreground = tools_.foregroundColor();
    context.background = tools_.backgroundColor();
    context.toolStops = tools_.gradientTool.gradientColors();
    // The row callbacks take this guarded pointer instead of this, and do nothing once the view is
    // gone.
    QPointer<GradientBrowserView> self(this);
    std::vector<QWidget*> widgets;
    for (const GradientBrowserSection& section :
        browser_.sections(frame_->searchText().toStdString(), frame_->tab(), context)) {
        // The widgets are made without a parent and in the order they are to appear: header, then
        // message if there is one, then rows. The frame gets the whole list at the end.
        widgets.push_back(browserSectionHeader(toQString(section.title)));
        if (!section.emptyMessage.empty()) {
            auto* message = kitCaptionLabel(toQString(section.emptyMessage), nullptr);
            message->setObjectName(QStringLiteral("gradientEmptyMessage"));
            message->setContentsMargins(12, 0, 12, 0);
            widgets.push_back(message);
        }
        for (const GradientBrowserRow& row : section.rows) {
            auto* view = new GradientRowView(row);
            // The sections live only as long as this loop while the callbacks live on in the row
            // widget, so they capture the row or its id by value.
            view->onApply = [self, row] {
                if (self) self->apply(row);
            };
            view->onStar = [self, id = row.preset.id] {
                // Nothing is redrawn here: the star changes when favoriteIds reports the change
                // and the list is rebuilt.
                if (self) self->tools_.gradientManager.toggleFavorite(id);
            };
            view->onDelete = [self, row] {
                if (self) self->browser_.deleteGradient(row.preset, row.isPaletteGradient);
            };
            widgets.push_back(view);
        }
    }
    frame_->setListWidgets(widgets);
}

void GradientBrowserView::apply(const GradientBrowserRow& row)
{
    ToolManager* tools = &tools_;
    // The model gets both ways to apply: the caller's callback, which may be empty, and the tool
    // manager's. The lambda holds the tool manager, not the view.
    browser_.applyGradient(row.preset, row.colors, options_.onApplyColors,
        [tools](const std::vector<PixelColor>& colors) { tools->applyGradientPreset(colors); });
}

void GradientBrowserView::saveCurrent()
{
    // For a predefined or locked palette nothing is saved yet: the prompt's confirm button carries
    // on with its own save and doesn't come back through here.
    switch (browser_.saveRoute()) {
    case GradientSaveRoute::predefinedPrompt:
        showPrompt(GradientPromptLayer::Kind::predefinedPalette);
        return;
    case GradientSaveRoute::lockedPrompt:
        showPrompt(GradientPromptLayer::Kind::lockedPalette);
        return;
    case GradientSaveRoute::nameDialog:
        promptAndSave();
        return;
    }
}

void GradientBrowserView::promptAndSave()
{
    // Without a prompt there is no way to ask for a name, so nothing is saved.
    if (!options_.prompt) return;
    // The dialog runs modally and the browser may be gone when it returns:
    // the save holds only the libraries and the tool manager.
    const GradientBrowser saving = browser_;
    // A shared hold keeps the prompt alive through its own dialog, even if the view and its
    // options go meanwhile.
    const std::shared_ptr<NamePrompt> prompt = options_.prompt;
    ToolManager* tools = &tools_;
    QPointer<GradientBrowserView> self(this);
    const bool saved = saving.promptAndSaveGradient(*prompt, [tools] { return tools->gradientTool.gradientColors(); });
    // The view is tested before flash_, as the dialog may have outlived it; flash_ is null when no
    // scheduler was given.
    if (saved && self && self->flash_) self->flash_->show();
}

void GradientBrowserView::showPrompt(GradientPromptLayer::Kind kind)
{
    // At most one prompt is up at a time; a second request replaces the first.
    closePrompt();
    QPointer<GradientBrowserView> self(this);
    const bool locked = kind == GradientPromptLayer::Kind::lockedPalette;
    prompt_ = new GradientPromptLayer(
        kind, [self] { if (self) self->closePrompt(); },
        [self, locked] {
            if (!self) return;
            // The layer closes before the name dialog opens, and stays closed whatever the
            // dialog's outcome.
            self->closePrompt();
            if (!self->options_.prompt) return;
            // From here the save works on copies, as in promptAndSave(), because the dialog may
            // outlive the view. Only self is used afterwards, and tested first.
            const GradientBrowser saving = self->browser_;
            const std::shared_ptr<NamePrompt> prompt = self->options_.prompt;
            ToolManager* tools = &self->tools_;
            const auto stops = [tools] { return tools->gradientTool.gradientColors(); };
            const bool saved =
                locked ? saving.unlockPaletteAndSave(*prompt, stops) : saving.createCustomPaletteAndSave(*prompt, stops);
            if (saved && self && self->flash_) self->flash_->show();
        },
        this);
    prompt_->setGeometry(rect());
    prompt_->show();
    // The layer must lie above the frame, its sibling, to dim it and take its clicks.
    prompt_->raise();
}

void GradientBrowserView::closePrompt()
{
    if (!prompt_) return;
    prompt_->hide();
    // Not deleted at once: this is called from the layer's own button handlers, whose lambdas
    // would be destroyed while running. Hiding it removes it from view straight away.
    prompt_->deleteLater();
    // Cleared now, so promptLayer() reports none and a new prompt can open while the old layer
    // awaits deletion.
    prompt_ = nullptr;
}

void GradientBrowserView::refreshSaveButton()
{
    // The cast holds because the constructor stores a BrowserFooterButton in save_; keep the two
    // in step.
    auto* save = static_cast<BrowserFooterButton*>(save_);
    if (showsSaveSuccess())
        save->setFace(QStringLiteral("checkmark"), QStringLiteral("Saved!"), kitColor(this, kitTheme().success));
    else
        save->setFace(QStringLiteral("plus"), QStringLiteral("Save Current"));
}

// ---- Presenters -----------------------------------------------------------------

void toggleGradientBrowserPopup(
    AnchoredPopupHost& popups, QWidget* anchor, ToolManager& tools, GradientBrowserView::Options options)
{
    // The second click on the anchor closes the popup, and the options passed with it are dropped.
    if (popups.isPopupOpen(gradientBrowserPopupID)) {
        popups.closePopup(gradientBrowserPopupID);
        return;
    }
    QPointer<AnchoredPopupHost> host(&popups);
    // Replaces any onDismiss the caller has set: in a popup, Done and Cancel close it through the
    // host. The guarded pointer covers a host that is destroyed first.
    options.onDismiss = [host] {
        if (host) host->closePopup(gradientBrowserPopupID);
    };
    auto* browser = new GradientBrowserView(tools, std::move(options));
    popups.showPopup(gradientBrowserPopupID, anchor, browser, {}, GradientBrowserView::popoverWidth,
        GradientBrowserView::popoverHeight);
    // Its search field takes typing.
    popups.takeKeyboard(gradientBrowserPopupID);
}

GradientPresetsButton::GradientPresetsButton(ToolManager& tools, PaletteManager* palettes, Scheduler& scheduler,
    std::function<std::vector<PixelColor>()> current, std::function<void(const std::vector<PixelColor>&)> apply,
    QWidget* parent)
    : QWidget(parent)
    , tools_(tools)
    , palettes_(palettes)
    , scheduler_(scheduler)
    , current_(std::move(current))
    , apply_(std::move(apply))
    , popups_(new AnchoredPopupHost(scheduler, this))
    , prompt_(std::make_shared<QtNamePrompt>(this))
{
    setObjectName(QStringLiteral("gradientPresetsButton"));
    setToolTip(QStringLiteral("Presets"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(14, 14);
}

void GradientPresetsButton::toggleBrowser()
{
    // The options are put together on each click, even one that only closes the popup.
    GradientBrowserView::Options options;
    options.palettes = palettes_;
    options.onApplyColors = apply_;
    // Taken at each opening, so Cancel goes back to the colours as they were when the popup
    // opened, however many rows were tried since.
    options.initialColors = current_ ? current_() : std::vector<PixelColor> {};
    // Settings may be absent; the browser then gets a null store.
    options.defaults = tools_.settings() ? &tools_.settings()->store() : nullptr;
    options.scheduler = &scheduler_;
    options.prompt = prompt_;
    toggleGradientBrowserPopup(*popups_, this, tools_, std::move(options));
}

void GradientPresetsButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintChevronSegment(p, *this, QRectF(rect()));
}

void GradientPresetsButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The same rule as for the rows: only a left release inside the button counts, so dragging off
    // it calls the click off.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) toggleBrowser();
}

} // namespace ferno
