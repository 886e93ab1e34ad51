/*
 * Builds the tools page of the settings window as one column of section headers, labelled rows and
 * check boxes. The helpers tie a dropdown or number box to a getter and setter of AppSettings: a
 * user's choice goes straight to the setter, and followSettings brings changes back into the
 * control. The controls keep references to the settings, which therefore have to outlive the page.
 */
#include "shell/SettingsPageModels.h"
#include "ui/settings/SettingsPageKit.h"
#include "ui/settings/TextTunedIntField.h"

#include <QVBoxLayout>

namespace ferno {

namespace {

using TextGetter = const std::string& (AppSettings::*)() const;
using TextSetter = void (AppSettings::*)(std::string);
using IntGetter = const std::int64_t& (AppSettings::*)() const;
using IntSetter = void (AppSettings::*)(std::int64_t);

// The length is passed along because a string_view need not end in a null character.
QString qText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Shows the labels but stores the raw string of the chosen entry, so index 1 writes
// choices[1].raw. The lambdas hold the array by reference: pass one that outlives the dropdown,
// not a local or a temporary.
template <std::size_t N>
StyledDropdown* rawChoiceDropdown(
    SettingsPageContext& context, const std::array<RawChoice, N>& choices, TextGetter get, TextSetter set)
{
    AppSettings& settings = context.settings;
    std::vector<QString> labels;
    for (const auto& c : choices) labels.push_back(qText(c.label));
    auto* dropdown = new StyledDropdown(labels, int(shownChoice(choices, (settings.*get)())), context.scheduler);
    QObject::connect(dropdown, &StyledDropdown::selectionChosen, dropdown, [&settings, &choices, set](int index) {
        if (index >= 0 && index < int(N)) (settings.*set)(std::string(choices[index].raw));
    });
    // Runs for a change of any property, as a getter does not tell which property it reads; the
    // comparison leaves the dropdown alone when its own choice is the same.
    followSettings(dropdown, settings, [dropdown, &settings, &choices, get](AppSettings::Property) {
        const int shown = int(shownChoice(choices, (settings.*get)()));
        if (dropdown->selection() != shown) dropdown->setSelection(shown);
    });
    return dropdown;
}

// The font names are read once, when the page is built, and the lambdas keep copies because the
// local list ends with this call. services.fontNames has to be set by then, as calling an empty
// std::function throws.
StyledDropdown* fontDropdown(SettingsPageContext& context)
{
    AppSettings& settings = context.settings;
    const std::vector<std::string> names = context.services.fontNames();
    std::vector<QString> labels;
    for (const auto& name : names) labels.push_back(QString::fromStdString(name));
    // Gives the first match, or -1 for a stored name that is not in the list.
    auto indexOf = [names](const std::string& stored) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == stored) return int(i);
        return -1;
    };
    auto* dropdown = new StyledDropdown(labels, indexOf(settings.textDefaultFontName()), context.scheduler);
    // A font that is gone still shows as the choice.
    auto show = [dropdown, indexOf, &settings] {
        const int index = indexOf(settings.textDefaultFontName());
        // The name is set apart from the index because two missing fonts both give -1: going from
        // one to the other leaves the selection as it is, and only this call brings the new name.
        if (index < 0) dropdown->setUnlistedChoice(QString::fromStdString(settings.textDefaultFontName()));
        if (dropdown->selection() != index) dropdown->setSelection(index);
    };
    // The constructor above got only an index, so a missing font's name first reaches the dropdown
    // here.
    show();
    QObject::connect(dropdown, &StyledDropdown::selectionChosen, dropdown, [&settings, names](int index) {
        if (index >= 0 && index < int(names.size())) settings.setTextDefaultFontName(names[index]);
    });
    followSettings(dropdown, settings, [show](AppSettings::Property p) {
        if (p == AppSettings::Property::textDefaultFontName) show();
    });
    return dropdown;
}

// Binds a number box to one integer setting. Any property change is reported to the field, which
// keeps its text while it is being typed in.
TextTunedIntField* tunedField(SettingsPageContext& context, IntegerRange range, const QString& suffix,
    std::int64_t step, IntGetter get, IntSetter set)
{
    AppSettings& settings = context.settings;
    auto* field = new TextTunedIntField(range.lower, range.upper, suffix, step,
        {[&settings, get] { return (settings.*get)(); }, [&settings, set](std::int64_t v) { (settings.*set)(v); }});
    followSettings(field, settings, [field](AppSettings::Property) { field->valueChangedOutside(); });
    return field;
}

// Returns the control so that a width can be given inside a row call.
QWidget* sized(QWidget* control, int width)
{
    control->setFixedWidth(width);
    return control;
}

} // namespace

// The page is made without a parent, so the caller has to take it over.
QWidget* buildToolsPage(SettingsPageContext& context)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("toolsSettingsPage"));
    page->setMaximumWidth(520);
    QVBoxLayout* column = settingsPageColumn(
        page, QStringLiteral("Tool Settings"), QStringLiteral("Default behaviors for drawing and selection tools."));
    // The object name goes to the control, not the row, and replaces a name the control gave
    // itself, such as "textTunedIntField".
    auto row = [column](const char* label, QWidget* control, const char* name) {
        control->setObjectName(QString::fromLatin1(name));
        column->addWidget(new ToolSettingRow(QString::fromUtf8(label), control));
    };
    column->addWidget(new SettingsSectionHeader(QStringLiteral("Pencil & Brush")));
    row("Pencil Right-Click",
        sized(enumDropdown(context, &AppSettings::pencilRightClickBehavior, &AppSettings::setPencilRightClickBehavior),
            160),
        "pencilRightClick");
    column->addWidget(new SettingsSectionHeader(QStringLiteral("Eyedropper")));
    column->addWidget(boundToggle(context, QStringLiteral("Sample Alpha Channel"), &AppSettings::eyedropperSampleAlpha,
        &AppSettings::setEyedropperSampleAlpha, SettingsCheckBox::Form::tools));
    column->addWidget(new SettingsSectionHeader(QStringLiteral("Text")));
    row("Default Font", sized(fontDropdown(context), 180), "defaultFont");
    row("Default Size",
        tunedField(context, settingRanges::textFontSize, QStringLiteral("x"), 1, &AppSettings::textDefaultFontSize,
            &AppSettings::setTextDefaultFontSize),
        "defaultSize");
    // Tracking is the letter spacing setting, and Leading below is the line spacing.
    row("Tracking",
        tunedField(context, settingRanges::textLetterSpacing, QStringLiteral("px"), 1,
            &AppSettings::textDefaultLetterSpacing, &AppSettings::setTextDefaultLetterSpacing),
        "tracking");
    row("Leading",
        tunedField(context, settingRanges::textLineSpacing, QStringLiteral("px"), 1,
            &AppSettings::textDefaultLineSpacing, &AppSettings::setTextDefaultLineSpacing),
        "leading");
    row("Default H-Align",
        sized(rawChoiceDropdown(
                  context, hAlignChoices, &AppSettings::textDefaultHAlignRaw, &AppSettings::setTextDefaultHAlignRaw),
            140),
        "hAlign");
    row("Default V-Align",
        sized(rawChoiceDropdown(
                  context, vAlignChoices, &AppSettings::textDefaultVAlignRaw, &AppSettings::setTextDefaultVAlignRaw),
            140),
        "vAlign");
    row("New Text Layers",
        sized(rawChoiceDropdown(context, linkStateChoices, &AppSettings::textDefaultLinkStateRaw,
                  &AppSettings::setTextDefaultLinkStateRaw),
            200),
        "linkState");
    row("Tab Width",
        tunedField(context, settingRanges::textTabWidthPx, QStringLiteral("px"), 1, &AppSettings::textTabWidthPx,
            &AppSettings::setTextTabWidthPx),
        "tabWidth");
    // Step 10 where the other number rows use 1: two drag steps change the blink time by 20 ms,
    // within the range.
    row("Caret Blink",
        tunedField(context, settingRanges::textCaretBlinkMs, QStringLiteral("ms"), 10, &AppSettings::textCaretBlinkMs,
            &AppSettings::setTextCaretBlinkMs),
        "caretBlink");
    column->addWidget(new SettingsSectionHeader(QStringLiteral("Colors")));
    column->addWidget(boundToggle(context, QStringLiteral("Auto-remove erased colors from Artwork Colors palette"),
        &AppSettings::artworkColorsAutoRemove, &AppSettings::setArtworkColorsAutoRemove,
        SettingsCheckBox::Form::tools));
    return page;
}

} // namespace ferno
