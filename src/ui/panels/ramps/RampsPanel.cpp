/*
 * Shows the active palette's ramps for the focused editor session, with controls for ramp painting
 * and for creating ramps. Controls and rows hand each edit to the rules in ramps::, which work on
 * the session's palette and tool managers. The managers' change signals then schedule a refresh
 * that updates the header and creation controls and builds the rows anew. Rows are therefore
 * short-lived snapshots: what must outlast them, such as the ramp being renamed, is held by the
 * panel as an id. When the focus moves to another session, follow() rewires the signals and
 * refreshes at once.
 */
#include "ui/panels/ramps/RampsPanel.h"

#include "base/Scheduler.h"
#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "editor/FocusHolder.h"
#include "panels/ramps/RampsPanelRules.h"
#include "shell/PaletteLibrary.h"
#include "tools/ToolManager.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/kit/ThemeService.h"
#include "ui/panels/PanelIconButton.h"
#include "ui/panels/ramps/RampStripView.h"
#include "ui/toolbar/SettingsBarButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ferno {

namespace {

// A filled circle: `on` in `onColor`, else the secondary text at `offOpacity`.
class StatusDot : public QWidget {
public:
    StatusDot(int side, QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(side, side);
    }
    void setColor(QColor color)
    {
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(QRectF(rect()));
    }

private:
    // Until setColor is called the dot paints nothing visible but still takes up its space.
    QColor color_ = Qt::transparent;
};

// The tool hub's shade ramp: one 6 × 10 cell a colour, on a framed strip.
class ShadePreview : public QWidget {
public:
    explicit ShadePreview(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("rampHeaderPreview"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    void setCells(std::vector<PixelColor> cells)
    {
        cells_ = std::move(cells);
        // An empty list is sized like one cell, so the strip never gets a width below 8.
        const int n = std::max(int(cells_.size()), 1);
        // One point of margin at each side, 6 a cell and 1 between cells: three cells make 2 + 18
        // + 2 = 22. The painter's step of 7 puts them at 1, 8 and 15, so the last ends at 21,
        // inside the right margin. Both formulas must change together.
        setFixedSize(2 + n * 6 + (n - 1), 12);
        update();
    }
    const std::vector<PixelColor>& cells() const { return cells_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = kitTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath frame;
        frame.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 2, 2);
        p.fillPath(frame, kitColor(this, theme.controlFill));
        for (std::size_t k = 0; k < cells_.size(); ++k) {
            const QRectF cell(1 + double(k) * 7, 1, 6, 10);
            p.fillRect(cell, QColor(cells_[k].r, cells_[k].g, cells_[k].b));
            p.setPen(QPen(kitColor(this, theme.separator), 0.5));
            // The painter's brush is still the default empty one, so this and the frame below are
            // outlines that leave the fills visible.
            p.drawRect(cell.adjusted(0.25, 0.25, -0.25, -0.25));
        }
        p.setPen(QPen(kitColor(this, theme.separator), 0.5));
        p.drawPath(frame);
    }

private:
    std::vector<PixelColor> cells_;
};

// Return and Escape only end editing; Escape can also cancel.
class EndingLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Optional: while a callback is unset, its key just gives up the focus.
    std::function<void()> onReturn;
    std::function<void()> onEscape;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // These keys never reach QLineEdit, so its returnPressed signal does not fire for them;
        // use onReturn instead. Key_Enter is the one on the keypad.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (onReturn)
                onReturn();
            else
                clearFocus();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            if (onEscape)
                onEscape();
            else
                clearFocus();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

QLabel* smallLabel(const QString& text, QWidget* parent, double size = 9, bool medium = false)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(size);
    if (medium) font.setWeight(QFont::Medium);
    label->setFont(font);
    return label;
}

// Labels draw with WindowText and buttons with ButtonText, so setting both roles lets either kind
// of widget be passed.
void setTextColor(QWidget* widget, QColor color)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::ButtonText, color);
    widget->setPalette(pal);
}

SettingsBarButton* createButton(const QString& title, const QString& tooltip, QWidget* parent)
{
    auto* button = new SettingsBarButton(title, parent);
    button->setToolTip(tooltip);
    button->setOn(false);
    return button;
}

} // namespace

// ---- RampRow ----------------------------------------------------------------------

RampRow::RampRow(RampsPanel& panel, ColorRamp ramp, bool isActive, bool isRenaming, QWidget* parent)
    : QWidget(parent)
    , panel_(panel)
    , ramp_(std::move(ramp))
    , isActive_(isActive)
{
    setObjectName(QStringLiteral("rampRow"));
    setAttribute(Qt::WA_Hover);
    const AppTheme theme = kitTheme();
    // Both dereferences need a session. rebuildRows guarantees it, since it creates rows only
    // after reading an active palette through the session's manager.
    PaletteManager& palettes = *panel_.paletteManager();
    ToolManager& tools = *panel_.toolManager();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(4);
    auto* dot = new StatusDot(5, header);
    // An inactive row keeps a transparent dot rather than none, so the names of all rows start at
    // the same x.
    dot->setColor(isActive_ ? kitColor(this, theme.accent) : QColor(Qt::transparent));
    row->addWidget(dot);
    if (isRenaming) {
        auto* field = new EndingLineEdit(header);
        field->setObjectName(QStringLiteral("rampRenameField"));
        field->setPlaceholderText(QStringLiteral("Name"));
        field->setFrame(false);
        QFont font = field->font();
        font.setPointSizeF(10);
        field->setFont(font);
        field->setText(QString::fromStdString(ramp_.name));
        // The handler runs inside the field's own key event. That is sound because rebuildRows
        // disposes of rows with deleteLater, so the field outlives the event even though the
        // rename leads to a rebuild.
        field->onReturn = [this, field] { panel_.commitRename(ramp_, field->text()); };
        field->onEscape = [this] { panel_.cancelRename(); };
        field_ = field;
        row->addWidget(field_, 1);
    } else {
        name_ = smallLabel(QString::fromStdString(ramp_.name), header, 10);
        name_->setObjectName(QStringLiteral("rampName"));
        QFont font = name_->font();
        font.setWeight(isActive_ ? QFont::DemiBold : QFont::Normal);
        name_->setFont(font);
        followTextColor(name_, isActive_ ? &AppTheme::primaryText : &AppTheme::secondaryText);
        // Clicks pass through the label to the header and on to the row, where they choose the
        // ramp or start a rename.
        name_->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(name_);
    }
    auto* count = smallLabel(QString::number(ramp_.indices.size()), header);
    count->setFont(QFont(kitMonospacedFamily(), 9));
    followTextColor(count, &AppTheme::secondaryText);
    count->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(count);
    row->addStretch(1);

    buttons_ = new QWidget(header);
    auto* group = new QHBoxLayout(buttons_);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(6);
    // Read once, while the row is built. It stays current because follow() watches
    // selectedIndices, and a change there brings a rebuild.
    const bool hasSelection = !palettes.selectedIndices().empty();
    auto* add = new PanelIconButton("plus", QStringLiteral("Add selected palette colors"), buttons_, 18, 18);
    add->setTint(hasSelection ? &AppTheme::accent : &AppTheme::secondaryText);
    add->setEnabled(hasSelection);
    auto* reverse = new PanelIconButton("arrow.left.arrow.right", QStringLiteral("Reverse"), buttons_, 18, 18);
    auto* shade = new PanelIconButton("paintbrush", QStringLiteral("Use for shading"), buttons_, 18, 18);
    // Accented only when this ramp is active and ramp painting is on; an active ramp alone is not
    // enough.
    shade->setTint(isActive_ && ramps::rampPaintingOn(tools) ? &AppTheme::accent : &AppTheme::secondaryText);
    auto* remove = new PanelIconButton("xmark", QStringLiteral("Delete"), buttons_, 18, 18);
    add_ = add;
    reverse_ = reverse;
    shade_ = shade;
    delete_ = remove;
    for (QAbstractButton* b : {add_, reverse_, shade_, delete_}) group->addWidget(b);
    // The handlers below capture the managers and a copy of the ramp instead of the row, since the
    // edit they make can lead to the row being replaced. The ramp is as it was when the row was
    // built, and so is the active flag.
    PaletteManager* p = &palettes;
    ToolManager* t = &tools;
    const ColorRamp r = ramp_;
    const bool active = isActive_;
    connect(add_, &QAbstractButton::clicked, this, [p, t, r, active] { ramps::addSelectedColors(*p, *t, r, active); });
    connect(reverse_, &QAbstractButton::clicked, this, [p, t, r, active] { ramps::reverseRamp(*p, *t, r, active); });
    connect(shade_, &QAbstractButton::clicked, this, [p, r] { ramps::useForShading(*p, r); });
    connect(delete_, &QAbstractButton::clicked, this, [p, r] { ramps::deleteRamp(*p, r); });
    QSizePolicy keep = buttons_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    buttons_->setSizePolicy(keep);
    row->addWidget(buttons_);
    column->addWidget(header);
    showButtons(isActive_);

    // Without an active palette the row has no strip, as there would be no colours to resolve the
    // indices with.
    if (const auto palette = palettes.activePalette()) {
        RampStripView::Callbacks callbacks;
        // Each colour callback keeps its own copy of this palette, so a clicked index is looked up
        // in the same colours the strip paints.
        const Palette shown = *palette;
        callbacks.onClickColor = [t, shown](int index) { ramps::setColorFromRamp(*t, shown, index, false); };
        // A plain click and the menu's foreground entry do the same thing; the background differs
        // only in the last argument.
        callbacks.onSetFG = callbacks.onClickColor;
        callbacks.onSetBG = [t, shown](int index) { ramps::setColorFromRamp(*t, shown, index, true); };
        callbacks.onReorder = [p, t, r](std::vector<int> list) { ramps::reorderColors(*p, *t, r, std::move(list)); };
        callbacks.onRemoveIndex = [p, t, r](int offset) { ramps::removeColor(*p, *t, r, offset); };
        callbacks.onInsertAt
            = [p, t, r](int position, std::vector<int> list) { ramps::insertColors(*p, *t, r, position, list); };
        auto* holder = new QWidget(this);
        auto* line = new QHBoxLayout(holder);
        line->setContentsMargins(6, 0, 6, 4);
        strip_ = new RampStripView(ramp_, shown, isActive_, std::move(callbacks), *panel_.scheduler(), holder);
        line->addWidget(strip_);
        // The strip has a fixed size; the stretch takes up the rest of the line and holds it at
        // the left.
        line->addStretch(1);
        column->addWidget(holder);
    }
    // The rows are put together when the menu is filled, not here, so menuRows reads the managers'
    // state at that time.
    installStyledContextMenu(
        this, *panel_.scheduler(), [this](StyledMenuFrame& frame) { addStyledMenuRows(frame, menuRows()); });
}

std::vector<StyledMenuRow> RampRow::menuRows()
{
    // The rename action holds the panel and a copy of the ramp, not this row, which a refresh may
    // replace while the menu is open.
    RampsPanel* panel = &panel_;
    const ColorRamp r = ramp_;
    return ramps::rowMenu(
        *panel_.paletteManager(), *panel_.toolManager(), ramp_, isActive_, [panel, r] { panel->beginRename(r); });
}

void RampRow::showButtons(bool shown)
{
    // Hidden buttons keep their place, so the name never jumps.
    buttons_->setVisible(shown);
}

void RampRow::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 4, 4);
    // The active tint wins over the hover tint, so hovering the active row changes nothing in its
    // background.
    if (isActive_)
        p.fillPath(shape, kitColor(this, theme.accent, 0.1));
    else if (hovered_)
        p.fillPath(shape, kitColor(this, theme.rowHoverFill));
}

void RampRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must still lie within the row, so a press can be called off by dragging away
    // before letting go.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    ramps::useForShading(*panel_.paletteManager(), ramp_);
}

void RampRow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) panel_.beginRename(ramp_);
}

void RampRow::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    panel_.setHovered(ramp_, true);
    showButtons(true);
    update();
    QWidget::enterEvent(event);
}

void RampRow::leaveEvent(QEvent* event)
{
    hovered_ = false;
    panel_.setHovered(ramp_, false);
    // The active row's buttons stay visible without the mouse; in other rows they show on hover
    // alone.
    showButtons(isActive_);
    update();
    QWidget::leaveEvent(event);
}

// ---- RampsPanel ---------------------------------------------------------------------

RampsPanel::RampsPanel(FocusHolder& focus, QWidget* parent)
    : QWidget(parent)
    , focus_(focus)
{
    setObjectName(QStringLiteral("rampsPanel"));
    const AppTheme theme = kitTheme();
    // Shorter than its rows, the panel scrolls as a whole rather than
    // squeezing them.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new QScrollArea(this);
    page->setObjectName(QStringLiteral("rampsPage"));
    page->setFrameShape(QFrame::NoFrame);
    page->setWidgetResizable(true);
    // The content is resized to the page's width, so the page is meant to scroll vertically only.
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(page);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The index-painting note.
    note_ = new QWidget(this);
    note_->setObjectName(QStringLiteral("rampIndexNote"));
    note_->setAutoFillBackground(true);
    {
        // The colour is set through the theme service rather than once, so that the note's
        // background can follow a change of theme.
        ThemeService::follow(note_, [this] {
            QPalette pal = note_->palette();
            pal.setColor(QPalette::Window, kitColor(note_, kitTheme().controlFill, 0.55));
            note_->setPalette(pal);
        });
        auto* row = new QHBoxLayout(note_);
        row->setContentsMargins(10, 4, 10, 4);
        row->setSpacing(6);
        row->addStretch(1);
        auto* icon = new PanelIconButton("info.circle", QString(), note_, 11, 11);
        // The button class serves here as a plain picture; ignoring the mouse keeps it from
        // hovering or being pressed.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon);
        auto* text = smallLabel(QStringLiteral("Ramp paint affects colors that match the active palette."), note_);
        text->setWordWrap(true);
        followTextColor(text, &AppTheme::primaryText, kitDimmedTextOpacity);
        row->addWidget(text);
        row->addStretch(1);
    }
    column->addWidget(note_);

    // The ramp-paint header: the state and the shade ramp, then (while on)
    // the tolerance and "Disable" beneath, so a narrow panel keeps them whole.
    auto* header = new QWidget(this);
    auto* headColumn = new QVBoxLayout(header);
    headColumn->setContentsMargins(10, 8, 10, 8);
    headColumn->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addStretch(1);
    // refreshHeader casts this and preview_ back to their concrete classes with static_cast, so
    // whatever is assigned here must stay a StatusDot and a ShadePreview.
    dot_ = new StatusDot(6, header);
    head->addWidget(dot_);
    status_ = smallLabel(QStringLiteral("Off"), header, 10, true);
    status_->setObjectName(QStringLiteral("rampPaintStatus"));
    head->addWidget(status_);
    preview_ = new ShadePreview(header);
    head->addWidget(preview_);
    head->addStretch(1);
    headColumn->addLayout(head);
    toleranceBox_ = new QWidget(header);
    auto* tol = new QHBoxLayout(toleranceBox_);
    tol->setContentsMargins(0, 0, 0, 0);
    tol->setSpacing(4);
    tol->addStretch(1);
    auto* tolLabel = smallLabel(QStringLiteral("Tol"), toleranceBox_);
    followTextColor(tolLabel, &AppTheme::secondaryText);
    tol->addWidget(tolLabel);
    tolerance_ = new PixelSlider(0, theme.secondaryText, QString(), true, toleranceBox_);
    tolerance_->setObjectName(QStringLiteral("rampTolerance"));
    tolerance_->setFixedWidth(90);
    // The slider's number is not shown as it is: toleranceText turns it into the label, and
    // refreshHeader sets the slider through toleranceSliderValue rather than from the raw
    // tolerance.
    tolerance_->setValueFormatter([](double v) { return QString::fromStdString(ramps::toleranceText(v)); });
    tol->addWidget(tolerance_);
    tol->addSpacing(8);
    auto* disable = new QPushButton(QStringLiteral("Disable"), toleranceBox_);
    disable->setObjectName(QStringLiteral("rampDisable"));
    disable->setFlat(true);
    disable->setCursor(Qt::PointingHandCursor);
    {
        QFont font = disable->font();
        font.setPointSizeF(9);
        disable->setFont(font);
        followTextColor(disable, &AppTheme::secondaryText);
    }
    disable_ = disable;
    tol->addWidget(disable_);
    tol->addStretch(1);
    headColumn->addWidget(toleranceBox_);
    column->addWidget(header);
    column->addWidget(kitSeparatorLine(this));

    // The creation section.
    auto* creation = new QWidget(this);
    auto* make = new QVBoxLayout(creation);
    make->setContentsMargins(10, 6, 10, 6);
    make->setSpacing(6);
    {
        auto* nameRow = new QHBoxLayout;
        nameRow->setSpacing(4);
        nameRow->addStretch(1);
        auto* glass = new PanelIconButton("magnifyingglass", QString(), creation, 12, 12);
        glass->setAttribute(Qt::WA_TransparentForMouseEvents);
        nameRow->addWidget(glass);
        // Neither callback is set, so Return and Escape only leave the field. A ramp is created by
        // the buttons, which read the name from here.
        auto* field = new EndingLineEdit(creation);
        field->setObjectName(QStringLiteral("rampNameField"));
        field->setPlaceholderText(QStringLiteral("Ramp name"));
        field->setMaximumWidth(200);
        QFont font = field->font();
        font.setPointSizeF(10);
        field->setFont(font);
        field->setMinimumWidth(110);
        nameField_ = field;
        nameRow->addWidget(nameField_, 1);
        nameRow->addStretch(1);
        make->addLayout(nameRow);
    }
    {
        auto* createRow = new QHBoxLayout;
        createRow->setSpacing(6);
        createRow->addStretch(1);
        fromPalette_ = createButton(QStringLiteral("Palette"),
            QStringLiteral("Create ramp from selected palette range (Shift+click)"), creation);
        fromCanvas_ = createButton(
            QStringLiteral("Canvas"), QStringLiteral("Create ramp from colors in canvas selection"), creation);
        fromSwatches_ = createButton(
            QStringLiteral("Swatches"), QStringLiteral("Create ramp from swatch tool samples"), creation);
        for (auto* b : {fromPalette_, fromCanvas_, fromSwatches_}) createRow->addWidget(b);
        createRow->addStretch(1);
        make->addLayout(createRow);
    }
    // Kept in a widget of its own so that refreshCreation can hide the button, label and step
    // count together.
    interpolation_ = new QWidget(creation);
    interpolation_->setObjectName(QStringLiteral("rampInterpolation"));
    {
        auto* row = new QHBoxLayout(interpolation_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        generate_ = createButton(QStringLiteral("Generate"), QString(), interpolation_);
        row->addWidget(generate_);
        auto* label = smallLabel(QStringLiteral("Steps:"), interpolation_);
        followTextColor(label, &AppTheme::secondaryText);
        row->addWidget(label);
        steps_ = new QSpinBox(interpolation_);
        steps_->setObjectName(QStringLiteral("rampSteps"));
        // The range has to come before the value: a spin box clamps to its current range, which
        // starts as 0 to 99.
        steps_->setRange(ramps::minGenerateSteps, ramps::maxGenerateSteps);
        steps_->setValue(ramps::defaultGenerateSteps);
        row->addWidget(steps_);
        row->addStretch(1);
    }
    make->addWidget(interpolation_);
    column->addWidget(creation);
    column->addWidget(kitSeparatorLine(this));

    // The list, or the empty state.
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    list_ = new QWidget(scroll_);
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(6, 4, 6, 4);
    listColumn_->setSpacing(2);
    // This stretch stays the last item. Rows are inserted before it, so a short list sits at the
    // top instead of spreading out.
    listColumn_->addStretch(1);
    scroll_->setWidget(list_);
    column->addWidget(scroll_, 1);
    empty_ = new QWidget(this);
    empty_->setObjectName(QStringLiteral("rampsEmpty"));
    {
        auto* col = new QVBoxLayout(empty_);
        col->setContentsMargins(8, 8, 8, 8);
        col->setSpacing(6);
        col->addStretch(1);
        auto* icon = new PanelIconButton("paintpalette", QString(), empty_, 18, 18);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        col->addWidget(icon, 0, Qt::AlignHCenter);
        auto* title = new QLabel(QStringLiteral("No shade ramps"), empty_);
        title->setFont(kitFont(theme.captionFont));
        followTextColor(title, &AppTheme::secondaryText);
        col->addWidget(title, 0, Qt::AlignHCenter);
        auto* hint = smallLabel(QStringLiteral("Select 2+ palette colors, then create a ramp."), empty_);
        hint->setWordWrap(true);
        hint->setAlignment(Qt::AlignHCenter);
        followTextColor(hint, &AppTheme::secondaryText);
        col->addWidget(hint);
        col->addStretch(1);
    }
    column->addWidget(empty_, 1);
    page->setWidget(content);
    outer->addWidget(page);

    // The handlers ask for the manager at the time of the event instead of capturing it, because
    // the session can change during the panel's life and may be absent.
    connect(tolerance_, &PixelSlider::valueChanged, this, [this](double v) {
        if (ToolManager* tools = toolManager()) ramps::setToleranceFromSlider(*tools, v);
    });
    connect(disable_, &QAbstractButton::clicked, this, [this] {
        if (ToolManager* tools = toolManager()) ramps::disableRampPainting(*tools);
    });
    connect(fromPalette_, &QAbstractButton::clicked, this, [this] {
        if (PaletteManager* p = paletteManager())
            afterCreate(ramps::createFromPaletteSelection(*p, nameField_->text().toStdString()));
    });
    connect(fromCanvas_, &QAbstractButton::clicked, this, [this] {
        if (PaletteManager* p = paletteManager())
            afterCreate(ramps::createFromCanvasSelection(*p, artwork(), nameField_->text().toStdString()));
    });
    connect(fromSwatches_, &QAbstractButton::clicked, this, [this] {
        // Checking the palette manager covers the tool manager too: both are null exactly when
        // there is no session.
        if (PaletteManager* p = paletteManager())
            afterCreate(ramps::createFromSwatchSamples(*p, *toolManager(), nameField_->text().toStdString()));
    });
    connect(generate_, &QAbstractButton::clicked, this, [this] {
        if (PaletteManager* p = paletteManager())
            afterCreate(ramps::generateInterpolatedRamp(*p, steps_->value(), nameField_->text().toStdString()));
    });
    connect(steps_, &QSpinBox::valueChanged, this,
        [this](int steps) { generate_->setToolTip(QString::fromStdString(ramps::generateTooltip(steps))); });
    // The signal reports later changes only, and the default was set before the connection, so the
    // first tooltip is filled in by hand.
    generate_->setToolTip(QString::fromStdString(ramps::generateTooltip(steps_->value())));

    focusWatch_ = ScopedConnection(focus_.changed, focus_.changed.connect([this] { follow(focus_.state()); }));
    // The connection covers later focus changes; the session focused already is taken up here.
    follow(focus_.state());
    // The header's state colours are chosen as it refreshes.
    connect(&ThemeService::instance(), &ThemeService::themeChanged, this, [this] { refreshHeader(); });
}

RampsPanel::~RampsPanel()
{
    // Disconnecting comes first, while session_ still keeps the watched signals alive and the
    // panel's members still exist for the callbacks.
    watches_.clear();
    focusWatch_.reset();
}

// Null without a session, like the three accessors below. The result belongs to the session, so
// fetch it again after follow() rather than storing it in the panel.
PaletteManager* RampsPanel::paletteManager() const
{
    return session_ ? &session_->palettes().manager() : nullptr;
}

ToolManager* RampsPanel::toolManager() const
{
    return session_ ? &session_->toolManager() : nullptr;
}

Scheduler* RampsPanel::scheduler() const
{
    return session_ ? session_->services().scheduler : nullptr;
}

const Artwork* RampsPanel::artwork() const
{
    return session_ ? &session_->document().document().artwork : nullptr;
}

std::vector<RampRow*> RampsPanel::rows() const
{
    std::vector<RampRow*> out;
    // The trailing stretch has no widget, so the cast yields null and it is left out.
    for (int i = 0; i < listColumn_->count(); ++i)
        if (auto* row = qobject_cast<RampRow*>(listColumn_->itemAt(i)->widget())) out.push_back(row);
    return out;
}

void RampsPanel::follow(const std::shared_ptr<EditorSession>& session)
{
    // Without a session there are no watches, so this test lets a null session through. That is
    // how the first call with nothing focused still sets up the disabled, empty panel.
    if (session == session_ && !watches_.empty()) return;
    // The old connections go before session_ is replaced, because that assignment may release the
    // last hold on the session whose signals they refer to.
    watches_.clear();
    session_ = session;
    // Both ids name ramps of the previous session and would mean nothing in the new one.
    renamingID_.reset();
    hoveredRampID_.reset();
    if (session_) {
        PaletteManager& p = session_->palettes().manager();
        ToolManager& t = session_->toolManager();
        const auto watch = [this](Signal<>& signal) {
            // The refresh is scheduled rather than run in the signal, since the change may come
            // from a row's own handler and a rebuild replaces that row.
            watches_.emplace_back(signal, signal.connect([this] { scheduleRefresh(); }));
        };
        watch(p.palettes.changed);
        watch(p.activePaletteIndex.changed);
        watch(p.activeRampID.changed);
        watch(p.selectedIndices.changed);
        watch(p.indexPaintingEnabled.changed);
        watch(p.documentPalette.changed);
        watch(t.paintLogic.changed);
        watch(t.rampIndices.changed);
        watch(t.rampShadingTolerance.changed);
        watch(t.swatchColors.changed);
        DocumentState& state = session_->document();
        // Document changes touch this one button directly; a full refresh would rebuild the rows
        // after each of them for nothing.
        watches_.emplace_back(state.changed, state.changed.connect([this](DocumentState::Property) {
            // Only the canvas button follows the document (its selection).
            fromCanvas_->setEnabled(ramps::canCreateFromCanvas(artwork()));
        }));
    }
    // Not scheduled, for two reasons: scheduleRefresh does nothing without a session, and the
    // present rows hold pointers to the previous session's managers, so they must be taken away at
    // once.
    refreshNow();
}

void RampsPanel::scheduleRefresh()
{
    if (session_) refresh_.schedule(*session_->services().scheduler);
}

void RampsPanel::refreshNow()
{
    // follow() comes here directly as well, so refresh_ is told that the work has run whichever
    // way it was reached.
    refresh_.ran();
    setEnabled(session_ != nullptr);
    refreshHeader();
    refreshCreation();
    rebuildRows();
}

void RampsPanel::refreshHeader()
{
    const AppTheme theme = kitTheme();
    PaletteManager* p = paletteManager();
    ToolManager* t = toolManager();
    // The note appears only with a session whose index painting is off.
    note_->setVisible(p && !p->indexPaintingEnabled());
    const bool on = t && ramps::rampPaintingOn(*t);
    static_cast<StatusDot*>(dot_)->setColor(on ? QColor(52, 199, 89) : kitColor(dot_, theme.secondaryText, 0.25));
    status_->setText(on ? QStringLiteral("Ramp Paint") : QStringLiteral("Off"));
    setTextColor(status_, kitColor(status_, on ? theme.primaryText : theme.secondaryText));
    // `on` already implies a session, which is why t and p are used below without another check.
    const bool showPreview = on && !t->rampIndices().empty();
    if (showPreview) {
        const auto palette = p->activePalette();
        static_cast<ShadePreview*>(preview_)->setCells(
            ramps::headerPreview(t->rampIndices(), palette ? &*palette : nullptr));
    }
    // With ramp painting off or no indices the preview keeps its old cells but is hidden; they are
    // replaced before it shows again.
    preview_->setVisible(showPreview);
    toleranceBox_->setVisible(on);
    disable_->setVisible(on);
    // A value the user is in the middle of editing is left alone; otherwise a refresh caused by
    // that very edit could overwrite it.
    if (t && !tolerance_->isEditing()) tolerance_->setValue(ramps::toleranceSliderValue(*t));
}

void RampsPanel::refreshCreation()
{
    PaletteManager* p = paletteManager();
    ToolManager* t = toolManager();
    fromPalette_->setEnabled(p && ramps::canCreateFromPalette(*p));
    // Without a session the artwork passed here is null, whereas the palette and tool checks are
    // skipped by their own null tests.
    fromCanvas_->setEnabled(ramps::canCreateFromCanvas(artwork()));
    fromSwatches_->setEnabled(t && ramps::canCreateFromSwatches(*t));
    interpolation_->setVisible(p && ramps::showsInterpolation(*p));
}

void RampsPanel::rebuildRows()
{
    // rows() returns a separate list, so the layout can be changed during the loop. Deletion waits
    // for the event loop because a row's handler may still be running; until then, removing and
    // hiding keep the old row from being counted by rows() or seen beside its successor.
    for (RampRow* row : rows()) {
        listColumn_->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    PaletteManager* p = paletteManager();
    // A copy, so the loop below does not depend on the manager's palette staying unchanged while
    // rows are created.
    const auto palette = p ? p->activePalette() : std::nullopt;
    const bool hasRamps = palette && !palette->ramps.empty();
    scroll_->setVisible(hasRamps);
    empty_->setVisible(!hasRamps);
    if (!hasRamps) return;
    int at = 0;
    for (const ColorRamp& ramp : palette->ramps) {
        // An empty renamingID_ equals no id, so normally no row gets a rename field.
        auto* row = new RampRow(*this, ramp, ramps::isActiveRamp(*p, ramp), renamingID_ == ramp.id, list_);
        // Inserting at a rising position keeps the palette's order ahead of the stretch: three
        // ramps take 0, 1 and 2, and the stretch moves to 3.
        listColumn_->insertWidget(at++, row);
        if (row->renameField()) {
            // The field was only just created, so it is given the focus with its text selected,
            // and typing replaces the old name.
            row->renameField()->setFocus();
            row->renameField()->selectAll();
        }
    }
}

void RampsPanel::afterCreate(bool created)
{
    // After a failed attempt the typed name stays, ready for another try.
    if (created) nameField_->clear();
}

void RampsPanel::beginRename(const ColorRamp& ramp)
{
    // The id is not covered by any watched signal, so the refresh that swaps the label for a field
    // has to be requested here.
    renamingID_ = ramp.id;
    scheduleRefresh();
}

void RampsPanel::commitRename(const ColorRamp& ramp, const QString& text)
{
    // Cleared before the rename, so that any refresh from here on builds a plain label. The
    // request at the end closes the field even if the rename leaves the palette as it was.
    renamingID_.reset();
    if (PaletteManager* p = paletteManager()) ramps::renameRamp(*p, ramp, text.toStdString());
    scheduleRefresh();
}

void RampsPanel::cancelRename()
{
    renamingID_.reset();
    scheduleRefresh();
}

void RampsPanel::setHovered(const ColorRamp& ramp, bool hovering)
{
    // Leaving clears the id without comparing ramps. This works because Qt delivers the leave
    // event before the enter event: moving from row A to row B first clears A's id and then stores
    // B's.
    if (hovering)
        hoveredRampID_ = ramp.id;
    else
        hoveredRampID_.reset();
}

} // namespace ferno
