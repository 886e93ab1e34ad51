/*
 * Turns a single list of identifiers into compile-time constants and an array of the same names.
 * The list is a macro that takes another macro and applies it to each identifier, so it is
 * expanded twice: first to define a string constant per name, then to gather those constants into
 * the array. The constants must come first, because the array's entries refer to them. Nothing
 * here posts or receives a command, and the expansion yields only strings. No type therefore ties
 * a name to its payload, and poster and receiver have to agree on the table below.
 */
#pragma once

// The command bus vocabulary: plain notification names that menu items,
// key handlers and panels post and the window and editor handlers receive.
// Each name's string is exactly its identifier ("addFrame" is posted as
// "addFrame").
//
// Payloads. Where a command's object is an id or a value rather than the
// poster, it travels in the user info under infoKey::object ("object"):
//   openDocumentInTab       object: std::filesystem::path of the file
//   pasteAsNewArtwork       "artwork": Artwork; optional "name": std::string
//   rotateArtwork           "angle": int (90, -90 or 180)
//   flipArtwork             "axis": std::string ("horizontal" or "vertical")
//   setSelectionMode        object: the selection operation
//   addLayerEffect          object: LayerEffectType
//   showConvertToTilemapDialog  "layerIndex": int
//   showExportDialog        object: ExportMode, absent for the plain "Export..."
//   exportAllFrames         "folder": std::string, the chosen folder
//   addTimelineLabel        "kind": the cycle kind
//   panelWarning            object: std::string panel name; "message": std::string
//   canvasFocused           object: Uuid of the document state
//   closeTabWithSaveCheck   object: Uuid of the tab
//   canvasArtworkCommitted  object: Uuid of the document state
// Every other command carries nothing.

#include "documents/DocumentNotifications.h"

#include <array>
#include <string_view>

namespace ferno {

// The list holds no separators: the macro passed as X supplies its own, a semicolon for
// definitions and a comma for array entries. To add a command, insert an X(...) line and keep the
// backslash on every line but the last. Don't put a // comment inside, since the continued lines
// are joined first and the comment would swallow the entries after it. A name listed twice fails
// to compile as a redefinition, and so does a C++ keyword. A command with a payload also needs its
// row in the table above, which nothing generates. This macro stays defined for every file that
// includes the header.
#define FERNO_COMMAND_NAMES(X)                                                                                         \
    X(createNewTab)                                                                                                    \
    X(tabletDetected)                                                                                                  \
    X(openDocumentInTab)                                                                                               \
    X(activateTransformTool)                                                                                           \
    X(cancelTransformIfActive)                                                                                         \
    X(addFrame)                                                                                                        \
    X(duplicateFrame)                                                                                                  \
    X(deleteFrame)                                                                                                     \
    X(flattenArtwork)                                                                                                  \
    X(flattenTextLayer)                                                                                                \
    X(mergeVisible)                                                                                                    \
    X(reverseFrames)                                                                                                   \
    X(togglePlayback)                                                                                                  \
    X(frameForward)                                                                                                    \
    X(frameBackward)                                                                                                   \
    X(copyMerged)                                                                                                      \
    X(trimContent)                                                                                                     \
    X(cropToSelection)                                                                                                 \
    X(rotateArtwork)                                                                                                   \
    X(flipArtwork)                                                                                                     \
    X(inverseSelection)                                                                                                \
    X(selectAllPixels)                                                                                                 \
    X(invertColors)                                                                                                    \
    X(pasteInPlace)                                                                                                    \
    X(pasteIntoLayer)                                                                                                  \
    X(toggleLayerLock)                                                                                                 \
    X(isolateLayer)                                                                                                    \
    X(showExportDialog)                                                                                                \
    X(repeatLastExport)                                                                                                \
    X(exportAllFrames)                                                                                                 \
    X(pasteAsNewArtwork)                                                                                               \
    X(importReferenceImage)                                                                                            \
    X(createLayerGroup)                                                                                                \
    X(convertToReference)                                                                                              \
    X(showNewTilemapLayerDialog)                                                                                       \
    X(showNewTilemapFromFileDialog)                                                                                    \
    X(showConvertToTilemapDialog)                                                                                      \
    X(showCanvasSizeDialog)                                                                                            \
    X(showCanvasScaleDialog)                                                                                           \
    X(showExportPaletteDialog)                                                                                         \
    X(showFillSelectionDialog)                                                                                         \
    X(showStrokeSelectionDialog)                                                                                       \
    X(showReplaceColorDialog)                                                                                          \
    X(showModifySelectionDialog)                                                                                       \
    X(setSelectionMode)                                                                                                \
    X(closeTabWithSaveCheck)                                                                                           \
    X(saveCutout)                                                                                                      \
    X(loadCutout)                                                                                                      \
    X(applyOutline)                                                                                                    \
    X(applyFill)                                                                                                       \
    X(applyDropShadow)                                                                                                 \
    X(applyBlur)                                                                                                       \
    X(applyHueSaturation)                                                                                              \
    X(applyLightnessContrast)                                                                                          \
    X(applyColorCurves)                                                                                                \
    X(addLayerEffect)                                                                                                  \
    X(applyQuantize)                                                                                                   \
    X(applyIndexShift)                                                                                                 \
    X(applyNormalMap)                                                                                                  \
    X(applyDynamicLight)                                                                                               \
    X(applySelectiveAA)                                                                                                \
    X(addAudioTrack)                                                                                                   \
    X(toggleTimelapse)                                                                                                 \
    X(exportTimelapse)                                                                                                 \
    X(paletteStructureChanged)                                                                                         \
    X(requestNewPaletteDialog)                                                                                         \
    X(requestUnlockPaletteConfirm)                                                                                     \
    X(requestTextLayerConvert)                                                                                         \
    X(appThemeDidChange)                                                                                               \
    X(fernoSettingsCommit)                                                                                             \
    X(generatePaletteFromCanvas)                                                                                       \
    X(changeColorMode)                                                                                                 \
    X(addTimelineLabel)                                                                                                \
    X(focusNextPanel)                                                                                                  \
    X(focusPreviousPanel)                                                                                              \
    X(unfocusPanels)                                                                                                   \
    X(canvasFocused)                                                                                                   \
    X(canvasArtworkCommitted)                                                                                          \
    X(playbackDidStart)                                                                                                \
    X(playbackDidStop)                                                                                                 \
    X(showImportSpriteSheetDialog)                                                                                     \
    X(focusTilemapPanel)                                                                                               \
    X(showEditCyclesDialog)                                                                                            \
    X(panelWarning)

namespace command {
// The # operator quotes the identifier as spelled in the list, so addFrame becomes a constant
// addFrame holding "addFrame", and constant and text can't drift apart. Renaming an entry changes
// both: code using the constant then stops compiling, while a string literal typed elsewhere would
// silently stop matching. The views point at string literals, which live for the whole run, so
// they may be kept without copying. Being inline, each constant is one object shared by all source
// files that include the header.
#define FERNO_COMMAND_NAME(identifier) inline constexpr std::string_view identifier = #identifier;
// There is no semicolon after this line because each expansion ends with its own. The helper macro
// is dropped straight afterwards, so its name doesn't leak to includers. The same list is expanded
// again below for the array, whose size and element type are deduced from its entries: its first
// two elements are "createNewTab" and "tabletDetected", and a new command joins it without a count
// to update. Since the array lives in this namespace under the name all, no command can be called
// all.
FERNO_COMMAND_NAMES(FERNO_COMMAND_NAME)
#undef FERNO_COMMAND_NAME

// Every command name, in declaration order.
inline constexpr std::array all {
#define FERNO_COMMAND_ENTRY(identifier) identifier,
    FERNO_COMMAND_NAMES(FERNO_COMMAND_ENTRY)
#undef FERNO_COMMAND_ENTRY
};
} // namespace command

} // namespace ferno
