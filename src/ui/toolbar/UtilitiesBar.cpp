/*
 * Builds the bar and keeps it in step with the focused document. Facts and switches flow
 * separately: a document change rereads size and colour mode, while a canvas property change
 * rereads the switches. Clicks, menus and the popover write only to the model, and the widgets are
 * updated when the resulting signal comes back. The model belongs to one session, so follow()
 * replaces it on each session change, and callbacks test model_ when they run instead of keeping a
 * pointer. The grid popover mirrors a flag in the model, so opening and closing both go through
 * that flag.
 */
#include "ui/toolbar/UtilitiesBar.h"

#include "ui/kit/InstructionsPopup.h"

#include "canvas/CanvasViewModel.h"
#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "editor/FocusedDocumentWatch.h"
#include "ui/kit/AnchoredPopupHost.h"
#include "ui/kit/DialogButton.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/toolbar/BarControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace ferno {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Outer size handed to showPopup. The content's 12 pixel margins leave 150 - 24 = 126 pixels
// across, which the two buttons and the 8 pixel gap between them must fit.
constexpr int popoverWidth = 150;
constexpr int popoverHeight = 104;

} // namespace

UtilitiesBar::UtilitiesBar(FocusHolder& focus, AppSettings& settings, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , scheduler_(scheduler)
    , popups_(new AnchoredPopupHost(scheduler, this))
{
    setObjectName(QStringLiteral("utilitiesBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);

    const QFont mono = barMonospacedFont();
    size_ = new ReadoutText(mono, &AppTheme::secondaryText, 0, 0, this);
    size_->setObjectName(QStringLiteral("utilitiesSize"));
    row->addWidget(size_);
    divider_ = new ReadoutText(mono, &AppTheme::secondaryText, 0, 0, this);
    divider_->setOpacity(0.5);
    divider_->setText(q(std::string(utilityText::separator)));
    row->addWidget(divider_);
    colorMode_ = new ReadoutText(mono, &AppTheme::secondaryText, 0, 0, this);
    colorMode_->setObjectName(QStringLiteral("utilitiesColorMode"));
    row->addWidget(colorMode_);
    row->addStretch(1);

    // Appends to the row as it creates, so the order of the calls below is the left-to-right order
    // on screen.
    auto button = [&](const char* name, const char* icon, double side) {
        auto* b = new BarIconButton(icon, side, this);
        b->setObjectName(QString::fromLatin1(name));
        row->addWidget(b);
        return b;
    };
    const double caption = kitTheme().captionFont.size + 2;
    rulers_ = button("rulersSwitch", "ruler", caption);
    rulers_->setHelp(q(std::string(utilityText::rulersHelp)));
    rulers_->onClick = [this] {
        if (model_) model_->toggleRulers();
    };
    tile_ = button("tileSwitch", "tiling", 13);
    tile_->onClick = [this] {
        if (model_) model_->toggleTileMode();
    };
    mirror_ = button("mirrorSymbol", "arrow.left.and.right.righttriangle.left.righttriangle.right", 10);
    mirror_->setFixedTint(QColor(255, 149, 0));
    mirror_->setHelp(q(std::string(utilityText::mirrorHelp)));
    mirror_->hide();
    // Explains this bar's controls; it draws nothing while panel instructions are off.
    instructions_ = new PanelInstructionsButton(QStringLiteral("Canvas View Controls"), PopoverEdge::bottom, scheduler, this);
    instructions_->setObjectName(QStringLiteral("utilitiesInstructions"));
    instructions_->setVisible(settings_.showPanelInstructions());
    row->addWidget(instructions_);
    snap_ = button("snapSwitch", "stairs", caption);
    snap_->onClick = [this] {
        if (model_) model_->toggleCursorSnap();
    };
    grid_ = button("gridSwitch", "grid", caption);
    grid_->onClick = [this] {
        if (model_) model_->toggleGrid();
    };

    // Takes a pointer to the model method that lists the rows and calls it only when the menu is
    // being filled, so a menu installed once shows the current document's state. The inner lambda
    // copies rows because it outlives this constructor.
    const auto menu = [this](std::vector<StyledMenuRow> (UtilitiesBarModel::*rows)()) {
        return [this, rows](StyledMenuFrame& frame) {
            if (model_) addStyledMenuRows(frame, ((*model_).*rows)());
        };
    };
    installStyledContextMenu(rulers_, scheduler_, menu(&UtilitiesBarModel::rulersMenu));
    installStyledContextMenu(tile_, scheduler_, menu(&UtilitiesBarModel::tileMenu));
    installStyledContextMenu(grid_, scheduler_, menu(&UtilitiesBarModel::gridMenu));

    watches_.emplace_back(settings_.changed, settings_.changed.connect([this](AppSettings::Property property) {
        if (property == AppSettings::Property::showPanelInstructions)
            instructions_->setVisible(settings_.showPanelInstructions());
    }));
    // The watch has to exist before follow(), which asks it for the session. The explicit follow()
    // below does the first fill, as the signals only report later changes.
    watch_ = std::make_unique<FocusedDocumentWatch>(focus);
    watches_.emplace_back(watch_->sessionChanged, watch_->sessionChanged.connect([this] { follow(); }));
    watches_.emplace_back(watch_->documentChanged, watch_->documentChanged.connect([this] { refreshFacts(); }));
    follow();
}

// Connections go before the objects whose signals they listen to. The popover is closed while
// model_ is still alive because its close callback reads model_; popups_ itself is a child widget,
// destroyed only after this class's members are gone.
UtilitiesBar::~UtilitiesBar()
{
    modelWatches_.clear();
    watches_.clear();
    popups_->closePopup(gridPopupID);
    model_.reset();
    watch_.reset();
}

// Runs on every session change and once at construction. The old connections are dropped first, so
// that closing the popover cannot call back into syncGridPopover() while the model is being
// replaced. Without a session model_ stays null and the switches are disabled.
void UtilitiesBar::follow()
{
    modelWatches_.clear();
    popups_->closePopup(gridPopupID);
    model_.reset();
    if (EditorSession* session = watch_->session()) {
        model_ = std::make_unique<UtilitiesBarModel>(session->canvasViewModel(), settings_, &session->history());
        CanvasViewModel& canvas = session->canvasViewModel();
        modelWatches_.emplace_back(canvas.changed, canvas.changed.connect([this](CanvasViewModel::Property p) {
            using P = CanvasViewModel::Property;
            // These are exactly the six properties refreshSwitches() reads; a new one shown there
            // must be added here too. gridSize counts because the grid button's help text quotes
            // it.
            if (p == P::showRulers || p == P::tileMode || p == P::mirrorView || p == P::cursorSnapToGrid
                || p == P::showGrid || p == P::gridSize)
                refreshSwitches();
        }));
        modelWatches_.emplace_back(model_->showCustomGridSheet.changed,
            model_->showCustomGridSheet.changed.connect([this] { syncGridPopover(); }));
    }
    refreshFacts();
    refreshSwitches();
}

// With no session, default-constructed facts go through the same formatting, so the labels need no
// separate empty case.
void UtilitiesBar::refreshFacts()
{
    EditorSession* session = watch_->session();
    const UtilityFacts facts = session ? UtilityFacts::of(session->document().shownArtwork()) : UtilityFacts {};
    size_->setText(q(utilityText::size(facts)));
    colorMode_->setText(q(utilityText::colorMode(facts.colorMode)));
}

void UtilitiesBar::refreshSwitches()
{
    // The mirror symbol is left out because it is an indicator with no click handler.
    for (BarIconButton* b : {rulers_, tile_, snap_, grid_}) b->setEnabled(model_ != nullptr);
    if (!model_) return;
    const CanvasViewModel& canvas = model_->canvas();
    rulers_->setOn(canvas.showRulers());
    // Every tile mode other than off lights the button; the help text tells the modes apart.
    tile_->setOn(canvas.tileMode() != TileMode::off);
    tile_->setHelp(q(utilityText::tileHelp(canvas.tileMode())));
    mirror_->setVisible(canvas.mirrorView());
    snap_->setOn(canvas.cursorSnapToGrid());
    snap_->setHelp(q(utilityText::snapHelp(canvas.cursorSnapToGrid())));
    grid_->setOn(canvas.showGrid());
    grid_->setHelp(q(utilityText::gridHelp(canvas.gridSize())));
}

void UtilitiesBar::syncGridPopover()
{
    const bool open = model_ && model_->showCustomGridSheet.get();
    // Acts only when flag and popover disagree. This also ends the echo: when the flag is set to
    // false after the popover has gone, both sides are false and the call returns here.
    if (open == popups_->isPopupOpen(gridPopupID)) return;
    if (!open) {
        popups_->closePopup(gridPopupID);
        return;
    }
    // Closed by a press elsewhere or Escape: the flag follows, nothing changes.
    QWidget* content = makeGridPopover();
    popups_->showPopup(gridPopupID, grid_, content, [this] {
        if (model_) model_->showCustomGridSheet.set(false);
    }, popoverWidth, popoverHeight);
    // The popup is looked up by ID to learn whether it was really shown; if not, the flag is taken
    // back so that it doesn't claim an open popover.
    QWidget* panel = popups_->popup(gridPopupID);
    if (!panel) {
        // A bar without a shown window has nowhere to put the popover.
        model_->showCustomGridSheet.set(false);
        return;
    }
    // The popover has a text field: its window takes the keyboard.
    popups_->takeKeyboard(gridPopupID);
    // Found by the object name given in makeGridPopover(), so the two strings must match.
    // Selecting the text lets the first key typed replace the old size.
    if (auto* field = content->findChild<QLineEdit*>(QStringLiteral("gridSizeField"))) {
        field->setFocus();
        field->selectAll();
    }
}

// Needs a non-null model_, which its caller has checked through the flag. The widget is created
// without a parent and handed to showPopup.
QWidget* UtilitiesBar::makeGridPopover()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("gridSizePopover"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Grid Size"), content);
    QFont titleFont = kitSystemFont(11, QFont::Medium);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);

    auto* field = new QLineEdit(content);
    field->setObjectName(QStringLiteral("gridSizeField"));
    // A copy, so switching to the monospaced design leaves the shared theme font alone.
    ThemeFont fieldFont = kitTheme().labelFont;
    fieldFont.design = ThemeFontDesign::monospaced;
    field->setFont(kitFont(fieldFont));
    field->setFixedWidth(60);
    field->setAlignment(Qt::AlignHCenter);
    field->setText(q(model_->customGridText.get()));
    // textEdited fires for typing but not for setText, so the initial fill is not written back.
    // Using content as the context object ends the connection together with the popover.
    connect(field, &QLineEdit::textEdited, content, [this](const QString& text) {
        if (model_) model_->customGridText.set(text.toStdString());
    });
    column->addWidget(field, 0, Qt::AlignHCenter);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* cancel = new DialogButton(QStringLiteral("Cancel"), DialogButtonStyle::secondary, scheduler_, content);
    cancel->setObjectName(QStringLiteral("gridSizeCancel"));
    auto* ok = new DialogButton(QStringLiteral("OK"), DialogButtonStyle::primary, scheduler_, content);
    ok->setObjectName(QStringLiteral("gridSizeOK"));
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(cancel, &DialogButton::activated, content, [this] {
        if (model_) model_->cancelCustomGridSize();
    });
    const auto apply = [this] {
        if (model_) model_->applyCustomGridSize();
    };
    connect(ok, &DialogButton::activated, content, apply);
    // OK is the default button: Return in the field applies.
    connect(field, &QLineEdit::returnPressed, content, apply);
    return content;
}

void UtilitiesBar::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), kitColor(this, kitTheme().panelBackground));
}

} // namespace ferno
