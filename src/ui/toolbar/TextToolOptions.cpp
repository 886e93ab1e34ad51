/*
 * Builds the text tool's settings row and keeps it in step with the active text layer. Edits to
 * font, colour, size, spacing and rotation go through withTextTool, while alignment and flattening
 * call commands on the session. Changes to the document, the active layer, the text tool's state
 * or the font library lead to refresh(), which reads everything again from the artwork. refresh()
 * needs the widgets built and pickerNames_ filled, so the constructor calls it last, and
 * rebuildFontPicker() runs before it when the fonts change. The refreshing_ flag keeps values
 * written by refresh() from coming back as edits.
 */
#include "ui/toolbar/TextToolOptions.h"

#include "commands/TextAlignCommand.h"
#include "commands/TextFlattenCommand.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "kit/ToastCenter.h"
#include "shell/FontImportPanel.h"
#include "shell/PaletteLibrary.h"
#include "text/FontManager.h"
#include "tools/TextToolBridge.h"
#include "tools/ToolManager.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/panels/color/InlineColorSwatch.h"
#include "ui/toolbar/SettingsRowParts.h"
#include "ui/toolbar/ToolOptionsRowRegistry.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <utility>

namespace ferno {

namespace {

constexpr double fieldSensitivity = 8; // points of drag per unit
constexpr int iconSide = 18;
constexpr int iconGlyph = 11;

struct AlignButton {
    const char* icon;
    const char* help;
};
// Entry i belongs to horizontalValues[i], and the vertical tables pair up the same way. Reordering
// one table alone would give a button the wrong action.
constexpr AlignButton horizontalEntries[] = {
    {"text.alignleft", "Align left"},
    {"text.aligncenter", "Align center"},
    {"text.alignright", "Align right"},
};
constexpr AlignButton verticalEntries[] = {
    {"arrow.up.to.line", "Align top"},
    {"arrow.up.and.down", "Align middle"},
    {"arrow.down.to.line", "Align bottom"},
};
constexpr HAlign horizontalValues[] = {HAlign::left, HAlign::center, HAlign::right};
constexpr VAlign verticalValues[] = {VAlign::top, VAlign::middle, VAlign::bottom};

QString qtext(const std::string& s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The caller adds its widgets through the returned widget's layout(), which rowLayout has set up.
QWidget* group(QWidget* parent, int spacing)
{
    auto* widget = new QWidget(parent);
    auto* layout = rowLayout(widget);
    layout->setSpacing(spacing);
    return widget;
}

QLabel* iconLabel(const char* icon, const char* help, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(
        tintedIcon(icon, kitColor(parent, kitTheme().secondaryText), iconGlyph).pixmap(iconGlyph, iconGlyph));
    label->setToolTip(QString::fromUtf8(help));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

// The colour is written into the style sheet as numbers, so it stays as it is until the next call.
// Both styles set the same border and padding, so switching does not move the icon. The property
// lets the state be read without parsing the style.
void highlight(QToolButton* button, bool on)
{
    const QColor accent = kitColor(button, kitTheme().accent, 0.25);
    button->setStyleSheet(on ? QStringLiteral("QToolButton { border: none; padding: 0; border-radius: 3px; "
                                              "background: rgba(%1, %2, %3, %4); }")
                                   .arg(accent.red())
                                   .arg(accent.green())
                                   .arg(accent.blue())
                                   .arg(accent.alpha())
                             : QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
    button->setProperty("highlighted", on);
}

} // namespace

TextToolOptions::TextToolOptions(
    EditorSession& session, ToolManager& tools, FontManager& fonts, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , tools_(tools)
    , fonts_(fonts)
    , scheduler_(scheduler)
{
    setObjectName(QStringLiteral("textSettings"));
    auto* row = rowLayout(this);

    // On this first call there is no old picker to replace, so the new one is added to the row by
    // hand just below.
    rebuildFontPicker();
    row->addWidget(picker_, 0, Qt::AlignVCenter);
    InlineColorSwatch::Options swatch;
    swatch.paletteManager = &session.palettes().manager();
    swatch.size = QSize(iconSide + 4, iconSide);
    swatch.onClosed = [this] {
        // The pending colour is taken out before the edit, so the refresh that follows shows the
        // text's own colour again. Trying several colours in the picker thus makes one edit at
        // closing, and none if nothing was picked or the last pick equals the present colour.
        const std::optional<PixelColor> picked = std::exchange(pickedColor_, std::nullopt);
        if (picked && *picked != textColor())
            withTextTool([c = *picked](TextTool& tool, const ToolContext& context) { tool.applyColor(c, context); });
        refresh();
    };
    // While a pick is pending the swatch shows it; otherwise it shows the text's colour. Setting a
    // colour only stores it here and leaves the document alone.
    color_ = new InlineColorSwatch(scheduler,
        PickerColorBinding {[this] { return pickedColor_.value_or(textColor()); },
            [this](PixelColor c) { pickedColor_ = c; }, nullptr},
        std::move(swatch), this);
    color_->setToolTip(QStringLiteral("Text color"));
    row->addWidget(color_, 0, Qt::AlignVCenter);
    row->addWidget(new RowDivider(this), 0, Qt::AlignVCenter);

    const auto field = [this](const char* label, int value, int lower, int upper, int width) {
        auto* f = new ScrubField(QString::fromUtf8(label), value, lower, upper, fieldSensitivity, this);
        // Fits the field to the longer of its bounds, taking the upper one with a minus sign to be
        // on the wide side: size 1 to 8 gives "-8", leading -4 to 16 gives "-16".
        f->fitWidth(QString::number(std::min(lower, -upper)), width);
        return f;
    };
    // The size multiplies the font's own pixel size ("1 x" in the tool settings).
    size_ = field("Size", 1, 1, 8, 44);
    size_->setToolTip(QString::fromUtf8("Text size, a multiple of the font's size (1\u00D7\u20138\u00D7)"));
    tracking_ = field("Track", 0, -4, 8, 60);
    leading_ = field("Lead", 0, -4, 16, 60);
    tracking_->setToolTip(
        QString::fromUtf8("Letter spacing \xE2\x80\x94 0 is default, negative tightens, positive widens"));
    leading_->setToolTip(
        QString::fromUtf8("Line spacing \xE2\x80\x94 0 is default; minimum 1px gap is always kept between lines"));

    QWidget* sizeGroup = group(this, 4);
    sizeGroup->layout()->addWidget(size_);
    row->addWidget(sizeGroup, 0, Qt::AlignVCenter);
    row->addWidget(new RowDivider(this), 0, Qt::AlignVCenter);

    QWidget* trackingGroup = group(this, 4);
    trackingGroup->layout()->addWidget(iconLabel("arrow.left.and.right.text.vertical",
        "Tracking \xE2\x80\x94 horizontal spacing between letters", trackingGroup));
    trackingGroup->layout()->addWidget(tracking_);
    row->addWidget(trackingGroup, 0, Qt::AlignVCenter);
    QWidget* leadingGroup = group(this, 4);
    leadingGroup->layout()->addWidget(iconLabel(
        "arrow.up.and.down.text.horizontal", "Leading \xE2\x80\x94 vertical spacing between lines", leadingGroup));
    leadingGroup->layout()->addWidget(leading_);
    row->addWidget(leadingGroup, 0, Qt::AlignVCenter);
    row->addWidget(new RowDivider(this), 0, Qt::AlignVCenter);

    QWidget* horizontalGroup = group(this, 2);
    for (std::size_t i = 0; i < 3; ++i) {
        horizontal_[i] = iconButton(horizontalEntries[i].icon, horizontalEntries[i].help, horizontalGroup);
        horizontalGroup->layout()->addWidget(horizontal_[i]);
        // The alignment is copied into the lambda, since the loop index is gone by the time of the
        // click.
        connect(horizontal_[i], &QToolButton::clicked, this,
            [this, value = horizontalValues[i]] { setTextHorizontalAlignment(session_, value); });
    }
    row->addWidget(horizontalGroup, 0, Qt::AlignVCenter);
    verticalGroup_ = group(this, 2);
    for (std::size_t i = 0; i < 3; ++i) {
        vertical_[i] = iconButton(verticalEntries[i].icon, verticalEntries[i].help, verticalGroup_);
        verticalGroup_->layout()->addWidget(vertical_[i]);
        connect(vertical_[i], &QToolButton::clicked, this,
            [this, value = verticalValues[i]] { setTextVerticalAlignment(session_, value); });
    }
    // refresh() casts the group's graphics effect to this type without a check, so it has to be in
    // place before the first refresh and must not be swapped for another kind.
    verticalGroup_->setGraphicsEffect(new QGraphicsOpacityEffect(verticalGroup_));
    row->addWidget(verticalGroup_, 0, Qt::AlignVCenter);
    row->addWidget(new RowDivider(this), 0, Qt::AlignVCenter);

    QWidget* rotationGroup = group(this, 2);
    rotateLeft_ = iconButton("rotate.left", "Rotate 90\xC2\xB0 left", rotationGroup);
    rotateRight_ = iconButton("rotate.right", "Rotate 90\xC2\xB0 right", rotationGroup);
    rotationGroup->layout()->addWidget(rotateLeft_);
    rotationGroup->layout()->addWidget(rotateRight_);
    row->addWidget(rotationGroup, 0, Qt::AlignVCenter);
    row->addWidget(new RowDivider(this), 0, Qt::AlignVCenter);

    flatten_ = new QPushButton(QStringLiteral("Flatten"), this);
    flatten_->setFont(kitSystemFont(11));
    flatten_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(flatten_, 0, Qt::AlignVCenter);
    import_ = iconButton("plus", "Import Font\xE2\x80\xA6", this);
    highlight(import_, false);
    row->addWidget(import_, 0, Qt::AlignVCenter);
    row->addStretch(1);

    // refresh() also sets these fields. Without the test on refreshing_, merely showing another
    // layer's values would send them to the text tool as an edit. The tracking and leading fields
    // below do the same.
    connect(size_, &ScrubField::valueChanged, this, [this](int v) {
        if (!refreshing_) withTextTool([v](TextTool& tool, const ToolContext& c) { tool.setFontSize(v, c); });
    });
    connect(tracking_, &ScrubField::valueChanged, this, [this](int v) {
        if (!refreshing_) withTextTool([v](TextTool& tool, const ToolContext& c) { tool.setLetterSpacing(v, c); });
    });
    connect(leading_, &ScrubField::valueChanged, this, [this](int v) {
        if (!refreshing_) withTextTool([v](TextTool& tool, const ToolContext& c) { tool.setLineSpacing(v, c); });
    });
    // The angle is a step, not a target: each click passes another quarter turn, negative for
    // left.
    connect(rotateLeft_, &QToolButton::clicked, this,
        [this] { withTextTool([](TextTool& tool, const ToolContext& c) { tool.rotateText(-90, c); }); });
    connect(rotateRight_, &QToolButton::clicked, this,
        [this] { withTextTool([](TextTool& tool, const ToolContext& c) { tool.rotateText(90, c); }); });
    connect(flatten_, &QPushButton::clicked, this, [this] { flattenTextFromEditor(session_, &fonts_); });
    connect(import_, &QToolButton::clicked, this, [this] { importFont(); });

    DocumentState& state = session.document();
    watches_.emplace_back(state.changed, state.changed.connect([this](DocumentState::Property p) {
        // Other properties of the document state do not bear on this row, so only a change of the
        // document itself refreshes it.
        if (p == DocumentState::Property::document) refresh();
    }));
    watches_.push_back(session.notifications().observe(
        std::string(documentMutatedNotification), [this](const Notification&) { refresh(); }));
    watches_.emplace_back(
        tools.activeLayerIndex.changed, tools.activeLayerIndex.changed.connect([this] { refresh(); }));
    // Placing a text or opening one changes what the row shows.
    auto& textState = tools.textTool.suppressToolShortcutsChanged;
    watches_.emplace_back(textState, textState.connect([this] { refresh(); }));
    watches_.emplace_back(fonts.changed, fonts.changed.connect([this] {
        // The picker comes first: refresh() looks the font up in pickerNames_ and uses the
        // position as the dropdown's index, so both must already match the new library.
        rebuildFontPicker();
        refresh();
    }));
    refresh();
}

// Uses the shared font library and passes no parent, so the caller has to place the row or take
// ownership of it.
TextToolOptions::TextToolOptions(const ToolOptionsRowContext& c)
    : TextToolOptions(c.session, c.toolManager, FontManager::shared(), c.scheduler)
{
}

TextToolOptions::~TextToolOptions()
{
    // The watches call refresh() on this object, so they are dropped before the members it uses.
    watches_.clear();
}

// The icon's name becomes the object name, so changing the icon also changes the name the button
// is found by. It takes no keyboard focus, so clicking it does not pull the focus away from where
// the user is typing.
QToolButton* TextToolOptions::iconButton(const char* icon, const char* help, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromUtf8(icon));
    button->setToolTip(QString::fromUtf8(help));
    button->setAutoRaise(true);
    button->setFixedSize(iconSide, iconSide);
    button->setIconSize(QSize(iconGlyph, iconGlyph));
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(tintedIcon(icon, kitColor(this, kitTheme().primaryText), iconGlyph));
    highlight(button, false);
    return button;
}

// The bar's own document: the context comes from its own tool manager, never
// from the one the shared bridge serves.
template <class Edit> void TextToolOptions::withTextTool(Edit edit)
{
    // Without a target the edit is dropped silently. It runs before this call returns, so a lambda
    // may capture locals by reference, as chooseFont does.
    if (auto target = TextToolBridge::targetOf(&tools_)) edit(*target->tool, target->context);
}

// Empty when the index is negative or past the last layer, or when the layer is no text layer;
// refresh() then disables the text controls. The content is returned as a copy, so it does not
// dangle if the artwork changes afterwards.
std::optional<TextContent> TextToolOptions::activeTextContent() const
{
    const Artwork& art = session_.document().shownArtwork();
    const int i = tools_.activeLayerIndex();
    if (i < 0 || std::size_t(i) >= art.layers.size()) return std::nullopt;
    const ArtworkLayer& layer = art.layers[std::size_t(i)];
    if (!layer.isText) return std::nullopt;
    return layer.text;
}

// A text of several colours is represented by its first run. With no text, or one without runs,
// the tool's foreground colour stands in.
PixelColor TextToolOptions::textColor() const
{
    const auto text = activeTextContent();
    if (text && !text->runs.empty()) return text->runs.front().color;
    return tools_.foregroundColor();
}

std::string TextToolOptions::currentFontName() const
{
    // The font the text tool gives the text that typing makes now.
    const auto style = tools_.textTool.newTextStyle(session_.document().shownArtwork(), tools_.activeLayerIndex());
    // A style without a font falls back to the library's default, so the picker has a name to
    // show.
    return style.font ? style.font->name : fonts_.defaultFontRef().name;
}

void TextToolOptions::rebuildFontPicker()
{
    std::vector<std::string> names;
    for (const FontRef& ref : fonts_.availableFonts()) names.push_back(ref.name);
    // A library change that leaves the names and their order alone keeps the present widget, so
    // the picker is not replaced for nothing.
    if (picker_ && names == pickerNames_) return;
    pickerNames_ = names;
    std::vector<QString> options;
    for (const std::string& name : names) options.push_back(qtext(name));
    // Starts with nothing selected; the refresh() that follows each rebuild picks the entry.
    auto* picker = new StyledDropdown(std::move(options), -1, scheduler_, {}, this);
    picker->setObjectName(QStringLiteral("fontPicker"));
    picker->setMinimumWidth(100);
    connect(picker, &StyledDropdown::selectionChosen, this, [this](int index) { chooseFont(index); });
    if (picker_) {
        // replaceWidget puts the new picker in the old one's place in the row and hands back the
        // old layout item, which the caller must delete. The old widget itself is not deleted by
        // that and goes on the next line.
        if (auto* row = qobject_cast<QHBoxLayout*>(layout())) delete row->replaceWidget(picker_, picker);
        delete picker_;
    }
    picker_ = picker;
}

void TextToolOptions::chooseFont(int index)
{
    // The index refers to the names the picker was built with, so it is checked against that list
    // and then turned into a name. If the library no longer has that name, the loop finds nothing
    // and the choice has no effect.
    if (index < 0 || std::size_t(index) >= pickerNames_.size()) return;
    const std::string& name = pickerNames_[std::size_t(index)];
    // The first font of that name in the library as it is now.
    for (const FontRef& ref : fonts_.availableFonts())
        if (ref.name == name) {
            withTextTool([&ref](TextTool& tool, const ToolContext& c) { tool.applyFont(ref, c); });
            // A choice for the next new text changes no document: show it here.
            refresh();
            return;
        }
}

void TextToolOptions::importFont()
{
    const EditorServices& services = session_.services();
    // Without a file panel there is nothing to ask the user with, so the button does nothing.
    if (!services.filePanel) return;
    ToastCenter& toasts = services.toasts ? *services.toasts : ToastCenter::shared();
    // The callback captures only the toast centre and not this row, so the result can still be
    // reported after the row is gone. The picker learns of new fonts through fonts_.changed, not
    // from here.
    presentFontImportPanel(*services.filePanel, fonts_,
        [&toasts](const FontImportResult& result) { reportFontImportResult(toasts, result); });
}

void TextToolOptions::refresh()
{
    // Held until the end, so valueChanged signals raised by the setValue calls below are ignored.
    // An early return added in between would leave the fields dead.
    refreshing_ = true;
    const auto text = activeTextContent();
    const bool hasText = text.has_value();

    picker_->setEnabled(!pickerNames_.empty());
    const std::string font = currentFontName();
    const auto shown = std::find(pickerNames_.begin(), pickerNames_.end(), font);
    // A font missing from the library is still shown by its name, as an unlisted choice with no
    // entry selected, instead of passing for some other font.
    if (shown == pickerNames_.end()) {
        picker_->setUnlistedChoice(qtext(font));
        picker_->setSelection(-1);
    } else {
        picker_->setSelection(int(shown - pickerNames_.begin()));
    }

    color_->setEnabled(hasText);
    color_->setDocumentColorMode(session_.document().shownArtwork().colorMode);
    color_->update();
    // Without a text the fields show the values they were built with: size 1 and no extra spacing.
    size_->setValue(hasText ? text->fontSize : 1);
    tracking_->setValue(hasText ? text->letterSpacing : 0);
    leading_->setValue(hasText ? text->lineSpacing : 0);
    for (ScrubField* f : {size_, tracking_, leading_}) f->setEnabled(hasText);

    const HAlign h = hasText ? text->hAlign : HAlign::left;
    const VAlign v = hasText ? text->vAlign : VAlign::top;
    // Vertical alignment is offered for box text only; the other kinds leave its group dimmed and
    // disabled.
    const bool boxText = hasText && text->boxMode.kind == BoxMode::Kind::box;
    for (std::size_t i = 0; i < 3; ++i) {
        horizontal_[i]->setEnabled(hasText);
        highlight(horizontal_[i], horizontalValues[i] == h);
        // With text that is not in a box this enables the button on its own, but Qt keeps a child
        // of a disabled parent disabled, so the group below has the last word.
        vertical_[i]->setEnabled(hasText);
        highlight(vertical_[i], verticalValues[i] == v);
    }
    verticalGroup_->setEnabled(boxText);
    static_cast<QGraphicsOpacityEffect*>(verticalGroup_->graphicsEffect())->setOpacity(boxText ? 1.0 : 0.4);
    rotateLeft_->setEnabled(hasText);
    rotateRight_->setEnabled(hasText);
    flatten_->setEnabled(hasText);
    refreshing_ = false;
}

} // namespace ferno
