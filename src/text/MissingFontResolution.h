#pragma once

// What becomes of the pixel fonts a document names that the font library
// lacks, asked while the document is opened and before it is shown: one
// question per font. "Locate…" imports a font file the user picks and
// switches the text to it, "Substitute with default" switches it to the
// default font, "Rasterize as-is" turns every text layer using the font into
// a pixel layer showing the text as it was last drawn. The artwork changes
// in place; no undo step is recorded. Main thread only: the questions are
// modal and the font library is a main-thread object.

#include "model/Artwork.h"
#include "model/FontRef.h"
#include "model/PixelBuffer.h"
#include "model/TextContent.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

class FontManager;
class ToastCenter;

namespace missingFontText {
inline constexpr const char* informative
    = "This document uses a pixel font that couldn't be found. Choose how to proceed.";
inline constexpr const char* locateButton = "Locate\xE2\x80\xA6";
inline constexpr const char* substituteButton = "Substitute with default";
inline constexpr const char* rasterizeButton = "Rasterize as-is";
inline constexpr const char* panelPrompt = "Import";
// "Missing font: " and the font's name.
std::string message(const FontRef& missing);
// The open panel's message naming the font.
std::string panelMessage(const FontRef& missing);
} // namespace missingFontText

// The user's side: the alert with its three buttons, and the open panel of
// "Locate…" (font files and PNG images, one file, no folders).
class MissingFontPrompt {
public:
    enum class Choice { locate, substituteDefault, rasterize };

    virtual ~MissingFontPrompt() = default;
    virtual Choice askAbout(const FontRef& missing) = 0;
    // The file picked, or nothing when the panel was cancelled.
    virtual std::optional<std::filesystem::path> locateFontFile(const FontRef& missing) = 0;
};

struct MissingFontServices {
    FontManager& fonts;
    MissingFontPrompt& prompt;
    ToastCenter& toasts;
};

// Asks about each font of the list still unresolved by then (a "Locate…" may
// have imported a later one), in list order. True when the artwork changed.
bool resolveMissingFonts(Artwork& artwork, const std::vector<FontRef>& fonts, const MissingFontServices& services);
// One question and its choice.
bool resolveMissingFont(Artwork& artwork, const FontRef& missing, const MissingFontServices& services);
// "Locate…": the picked file imported and used; a cancelled panel or a
// failed import (with a toast) gives the default font.
bool locateMissingFont(Artwork& artwork, const FontRef& missing, const MissingFontServices& services);

// Every run of every text layer naming `missing` names `replacement`
// instead (colours kept, runs compacted); the snapshot stays. True when a
// run changed.
bool substituteMissingFont(Artwork& artwork, const FontRef& missing, const FontRef& replacement);
// Every text layer using `missing` becomes a pixel layer: each of its cels
// is replaced by a fresh cel of the text's picture, or, without any cel, one
// is made in the active frame (the last when the index is past the end).
bool rasterizeMissingFontLayers(Artwork& artwork, const FontRef& missing, const FontManager& fonts);
// The text's picture at the canvas size: its stored snapshot at the text's
// origin when that decodes, else the text laid out and drawn (missing fonts
// in the built-in font).
PixelBuffer rasterizeTextObject(const Artwork& artwork, const TextContent& text, const FontManager& fonts);

} // namespace ferno
