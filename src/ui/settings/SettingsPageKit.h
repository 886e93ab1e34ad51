#pragma once

#include "settings/AppSettings.h"
#include "shell/SettingsPageModels.h"
#include "shell/SettingsWrites.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QString>

#include <vector>

// The pieces the settings pages are built from: settings bound to controls
// that follow later changes (another page, Revert).

namespace ferno {

using BoolGetter = const bool& (AppSettings::*)() const;
using BoolSetter = void (AppSettings::*)(bool);

SettingsBool boolSetting(AppSettings& settings, BoolGetter get, BoolSetter set);

// A page toggle (or the tools page's form) bound to a Boolean setting.
SettingsCheckBox* boundToggle(SettingsPageContext& context, const QString& label, BoolGetter get, BoolSetter set,
    SettingsCheckBox::Form form = SettingsCheckBox::Form::page);

// The option labels of an enumeration, in case order.
template <class E> std::vector<QString> enumLabels()
{
    std::vector<QString> labels;
    for (const auto& c : SettingEnum<E>::cases)
        labels.push_back(QString::fromUtf8(c.text.data(), static_cast<qsizetype>(c.text.size())));
    return labels;
}

template <class E> int enumIndex(E value)
{
    int i = 0;
    for (const auto& c : SettingEnum<E>::cases) {
        if (c.value == value) return i;
        ++i;
    }
    return 0;
}

// A dropdown of an enumeration setting; a choice goes through the shared
// write rule, and the shown value follows the setting.
template <class E>
StyledDropdown* enumDropdown(SettingsPageContext& context, const E& (AppSettings::*get)() const,
    void (AppSettings::*set)(E), QString minWidthAnchor = {})
{
    AppSettings& settings = context.settings;
    auto* dropdown = new StyledDropdown(enumLabels<E>(), enumIndex((settings.*get)()), context.scheduler,
        std::move(minWidthAnchor));
    QObject::connect(dropdown, &StyledDropdown::selectionChosen, dropdown, [&settings, set](int index) {
        if (index < 0 || index >= int(std::size(SettingEnum<E>::cases))) return;
        applySettingChoice(settings, set, SettingEnum<E>::cases[index].value);
    });
    followSettings(dropdown, settings, [dropdown, &settings, get](AppSettings::Property) {
        const int shown = enumIndex((settings.*get)());
        if (dropdown->selection() != shown) dropdown->setSelection(shown);
    });
    return dropdown;
}

// A line of text in the 10-point system font and secondaryText (units,
// captions, notes).
QLabel* smallNote(const QString& text, QWidget* parent = nullptr);

// A row of controls side by side, centred vertically.
QWidget* controlRow(std::initializer_list<QWidget*> parts, int spacing);

// A boxed integer field in the user's number format (grid sizes, history
// budgets), committed on Return or focus loss, clamped to the range.
using LocaleIntFieldPtr = QLineEdit*;
LocaleIntFieldPtr makeLocaleIntField(std::function<std::int64_t()> get, std::function<void(std::int64_t)> set,
    int width, NumberFieldRange range = {INT64_MIN, INT64_MAX});
// Shows the setting again unless the field is being typed in.
void refreshLocaleIntField(QLineEdit* field);

// The pages.
QWidget* buildGeneralPage(SettingsPageContext& context);
QWidget* buildAppearancePage(SettingsPageContext& context);
QWidget* buildCanvasEditorPage(SettingsPageContext& context);
QWidget* buildToolsPage(SettingsPageContext& context);
QWidget* buildPanelsPage(SettingsPageContext& context);
QWidget* buildHistoryPage(SettingsPageContext& context);
QWidget* buildShortcutsPage(SettingsPageContext& context);

} // namespace ferno
