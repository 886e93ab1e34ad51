/*
 * Gives the dialog enumerations their text, builds the update notice's page address and answers
 * whether a modal dialog is open. The rawValue overloads each pair a table with nameOf, which does
 * the lookup. isAnyDialogPresented reads the flags that presentedDialogFlags lists, so the test
 * and the views watching those flags share one list.
 */
#include "documents/DialogState.h"

#include <algorithm>

namespace ferno {

namespace {

// The table is indexed by the enumerator's number, so its order must follow the enum's
// declaration. N is deduced from the table.
template <class E, std::size_t N> std::string_view nameOf(E value, const std::string_view (&names)[N])
{
    // A negative value wraps to a huge index, so the one comparison below rejects it too.
    const auto index = static_cast<std::size_t>(value);
    // FillSource::custom is 2 of 3 names and gives "Custom"; a value of 3 gives an empty view
    // instead of reading past the table.
    return index < N ? names[index] : std::string_view();
}

} // namespace

std::string_view rawValue(ScalingAlgorithm value)
{
    static constexpr std::string_view names[] {"Nearest Neighbor", "Scale2x"};
    return nameOf(value, names);
}
std::string_view rawValue(ScaleInputMode value)
{
    static constexpr std::string_view names[] {"Pixels", "Percentage"};
    return nameOf(value, names);
}
std::string_view rawValue(FillSource value)
{
    static constexpr std::string_view names[] {"Foreground", "Background", "Custom"};
    return nameOf(value, names);
}
std::string_view rawValue(SelectionModifyMode value)
{
    static constexpr std::string_view names[] {"Expand", "Contract"};
    return nameOf(value, names);
}
std::string_view rawValue(StrokePixelStyle value)
{
    static constexpr std::string_view names[] {"Staircase", "Pixel Perfect"};
    return nameOf(value, names);
}
std::string_view rawValue(StrokeLocation value)
{
    static constexpr std::string_view names[] {"Outside", "Inside"};
    return nameOf(value, names);
}
std::string_view rawValue(PaletteExportFormat value)
{
    static constexpr std::string_view names[] {"GPL", "JSON"};
    return nameOf(value, names);
}
std::string_view rawValue(SpriteSheetReadOrder value)
{
    static constexpr std::string_view names[] {"Left → Right", "Top → Bottom"};
    return nameOf(value, names);
}
std::string_view rawValue(SpriteSheetImportMode value)
{
    static constexpr std::string_view names[] {"Animation", "Tileset", "Layers"};
    return nameOf(value, names);
}

std::string downloadPageURL(std::string_view host)
{
    // The view is copied into a string because the joining needs one; the host goes in as given,
    // without checks.
    return "https://" + std::string(host) + "/download.php";
}

// Only the address depends on the argument; all other fields start from the initializers in the
// class.
DialogState::DialogState(std::string_view updateHost)
    : updateAvailableURL(downloadPageURL(updateHost))
{
}

std::vector<const DialogState::Field<bool>*> DialogState::presentedDialogFlags() const
{
    // The pointers lead into this object and are valid only while it lives. A new modal dialog
    // counts as open only once its flag is added here.
    return {&showCanvasSizeDialog, &showCanvasScaleDialog, &showFillSelectionDialog, &showModifySelectionDialog,
        &showStrokeSelectionDialog, &showHueSatDialog, &showLightnessContrastDialog, &showPasteWarning,
        &showReplaceColorDialog, &showNewTilemapDialog, &showNewTilemapFromFileDialog, &showImportSpriteSheet,
        &showQuantizeDialog, &showExportDialog, &showTimelapseExportDialog, &showMenuEffectDialog,
        &showNewPaletteDialog, &showUnlockPaletteConfirm, &showTextLayerToolBlocked};
}

bool DialogState::isAnyDialogPresented() const
{
    const auto flags = presentedDialogFlags();
    // Stops at the first flag that is set.
    return std::any_of(flags.begin(), flags.end(), [](const Field<bool>* flag) { return flag->get(); });
}

} // namespace ferno
