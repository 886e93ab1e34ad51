#pragma once

// The one library of pixel fonts: the built-in font, the fonts in the user's
// fonts folder and those shipped with the program. It imports font files
// under content-addressed names, resolves a run's FontRef to a loaded font
// and lists the fonts a document needs but the library lacks. Fonts are only
// ever added during a run. Main thread only, except find and resolve, which
// any thread may call.

#include "base/Signal.h"
#include "model/FontRef.h"
#include "text/PixelFont.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace ferno {

struct Artwork;
class ToastCenter;

// Asks the user about fonts a document needs that the library lacks; may
// change the artwork, and says whether it did.
using MissingFontsResolver = std::function<bool(Artwork&, const std::vector<FontRef>&)>;

class FontManager {
public:
    struct Options {
        // The user's fonts folder; created when asked for and missing. Empty
        // for "Fonts" in the application support folder.
        std::filesystem::path fontsFolder;
        // The program's resources: its .bdf and .fnt files and those of its
        // "Fonts" sub-folder are registered after the user's. None when empty.
        std::filesystem::path resources;
        // The name of the default font for new text.
        std::function<std::string()> defaultFontName;
    };

    // Options for the program: the fonts folder in the application support
    // folder, no resources, the default font name from AppSettings.
    static Options programOptions();

    explicit FontManager(Options options);
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    static FontManager& shared();

    const std::vector<FontRef>& availableFonts() const { return availableFonts_; }
    int version() const { return version_; }
    // Emitted after availableFonts or version changed.
    Signal<> changed;

    // The launch scan: the built-in font, then the user's folder (name
    // order), then the resources. Every failure is silent.
    void reload();

    // Imports a font file (.bdf, .fnt with its page "<name>.png" beside it,
    // .png with its manifest "<name>.json" beside it) and returns its
    // reference; importing identical contents again returns the same one.
    // A new font is stored in the fonts folder as "<name>__<8 hex>.<ext>",
    // with its companion file as "<name>.png" or "<name>.json".
    // Throws FontFileReadError or FontImportError.
    FontRef importFont(const std::filesystem::path& file);

    FontRef defaultFontRef() const;

    // The loaded font of a reference; nothing when it is not registered.
    const PixelFont* find(const FontRef& ref) const;
    // The loaded font, or the built-in font for an unknown reference.
    const PixelFont& resolve(const FontRef& ref) const;

    std::filesystem::path fontsFolderURL() const;

    // What document reading hands the missing fonts of an artwork to; none
    // until the program installs the missing-font alerts.
    MissingFontsResolver missingFontsResolver;

    // 64 lower-case hexadecimal digits of the bytes' SHA-256.
    static std::string checksum(std::span<const std::uint8_t> bytes);
    // The file's base name without its stored-name suffixes ("__" and eight
    // lower-case hexadecimal digits, repeated).
    static std::string cleanedName(std::string name);
    // "<name>__<first 8 of checksum>.<ext>", made safe as a file name in
    // one folder: no path separators, never "." or "..".
    static std::string storedFileName(const std::string& name, const std::string& checksum, const std::string& ext);

    // The name with path separators replaced, never "." or "..".
    static std::string safeFileStem(std::string name);

private:
    void registerFont(PixelFont font);
    void storeCopy(const std::filesystem::path& source, std::span<const std::uint8_t> bytes, const std::string& fileName);
    void scanFolder(const std::filesystem::path& folder, const std::vector<std::string>& extensions, bool recordSeen,
        std::vector<std::filesystem::path>* seen);

    Options options_;
    std::vector<FontRef> availableFonts_;
    int version_ = 0;
    std::unordered_map<FontRef, PixelFont> resolvedCache_;
    // Text layers are drawn on export and save threads too: lookups there
    // must not meet a registration's rehash. Fonts are never removed or
    // replaced, so a found font stays valid.
    mutable std::shared_mutex cacheMutex_;
    PixelFont builtin_ = PixelFont::builtin();
};

// The shared library with its launch scan done: the fonts the program draws
// text layers in, on the canvas and in every export. The program calls it at
// launch and the developer tool before it renders, so both draw alike.
FontManager& loadProgramFonts();

// The fonts the artwork's text runs name that the library cannot resolve,
// each once, in order of first use.
std::vector<FontRef> fontsUsedByArtwork(const FontManager& fonts, const Artwork& artwork);

// The reading hook of documents: hands a non-empty list of missing fonts to
// `resolve`. An absent resolver does nothing. True when the artwork changed.
bool checkMissingFonts(const FontManager& fonts, Artwork& artwork, const MissingFontsResolver& resolve);

// The outcome of an import chosen in the open panel, and its toast text.
using FontImportResult = std::variant<FontRef, std::string>; // the reference, or the failure's description
FontImportResult importFontReportingFailure(FontManager& fonts, const std::filesystem::path& file);
std::string fontImportResultMessage(const FontImportResult& result);

// A file dropped on the editor window: a .bdf, .fnt or .png is imported and
// the outcome shown as a toast; other files are left alone (false).
bool importDroppedFontFile(FontManager& fonts, ToastCenter& toasts, const std::filesystem::path& file);

// The lower-cased extension without its dot.
std::string lowerCaseExtension(const std::filesystem::path& file);

} // namespace ferno
