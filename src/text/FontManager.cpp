/*
 * Turns font files into registered PixelFont objects and answers lookups by FontRef. reload
 * registers the built-in font, then hands files with matching extensions to importFont, which
 * hashes, parses, copies and registers them; imports by the user and dropped files take the same
 * path. availableFonts_ keeps the order of registration, while resolvedCache_ holds the glyph data
 * that find gives out by pointer. A file enters the library only after it has parsed, and a failed
 * copy into the fonts folder does not undo that. shared only constructs the library;
 * loadProgramFonts fills it.
 */
#include "text/FontManager.h"

#include "base/AtomicFile.h"
#include "kit/ToastCenter.h"
#include "model/Artwork.h"
#include "platform/Digest.h"
#include "platform/Folders.h"
#include "settings/AppSettings.h"
#include "text/BdfFontReader.h"
#include "text/FntFontReader.h"
#include "text/FontImportError.h"
#include "text/GlyphCutting.h"
#include "text/SpriteSheetFontReader.h"

#include <algorithm>
#include <array>
#include <set>
#include <system_error>

namespace ferno {

namespace fs = std::filesystem;

namespace {

bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// The four-iterator std::equal compares lengths too, so a file that is only a prefix of the bytes
// counts as different. So does one that cannot be read, which makes storeCopy write it anew.
bool sameBytes(const fs::path& file, std::span<const std::uint8_t> bytes)
{
    try {
        const auto existing = readFontFile(file);
        return std::equal(existing.begin(), existing.end(), bytes.begin(), bytes.end());
    } catch (const std::exception&) {
        return false;
    }
}

// The page picture of an AngelCode font: name + ".png" beside it first (how
// the library stores a page), then the file its first "page" line names when
// that is a bare file name in the same folder, never a path elsewhere.
fs::path fntPagePath(const fs::path& folder, const std::string& name, const std::string& named)
{
    std::error_code error;
    const fs::path own = folder / (name + ".png");
    if (fs::is_regular_file(own, error)) return own;
    // The explicit length 3 keeps the NUL in the search set; without it the literal would end
    // after the backslash. "../a.png" holds a slash and is refused, "a.png" passes.
    const bool bare = !named.empty() && named != "." && named != ".."
        && named.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
    if (!bare) throw FontImportError::missingPage(own.filename().string());
    const fs::path page = folder / named;
    if (page.lexically_normal().parent_path() != folder.lexically_normal() || !fs::is_regular_file(page, error))
        throw FontImportError::missingPage(named);
    return page;
}

} // namespace

FontManager::Options FontManager::programOptions()
{
    Options options;
    // Asks the settings at each call, so a changed default font applies without rebuilding the
    // library.
    options.defaultFontName = [] { return AppSettings::shared().textDefaultFontName(); };
    return options;
}

FontManager::FontManager(Options options) : options_(std::move(options)) {}

// Calling it again rescans the folders, raises the version and emits changed, but adds no second
// entry for a font already registered.
FontManager& loadProgramFonts()
{
    FontManager& fonts = FontManager::shared();
    fonts.reload();
    return fonts;
}

FontManager& FontManager::shared()
{
    static FontManager instance(programOptions());
    return instance;
}

std::string lowerCaseExtension(const fs::path& file)
{
    std::string ext = file.extension().string();
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which a plain char may hold for non-ASCII bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

std::string FontManager::checksum(std::span<const std::uint8_t> bytes)
{
    return digest::sha256Hex(bytes);
}

// "Tiny__0a1b2c3d__99ff00aa" loses both endings and gives "Tiny"; "Tiny__0A1B2C3D" stays whole
// because capitals do not match. The size test must come first, as compare and end() - 8 need that
// many characters.
std::string FontManager::cleanedName(std::string name)
{
    constexpr std::size_t suffix = 10; // "__" and eight digits
    while (name.size() >= suffix && name.compare(name.size() - suffix, 2, "__") == 0
        && std::all_of(name.end() - 8, name.end(), isLowerHex))
        name.erase(name.size() - suffix);
    return name;
}

std::string FontManager::safeFileStem(std::string name)
{
    for (char& c : name)
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    if (name == "." || name == "..") name = "_";
    return name;
}

// The name "a/b", a checksum starting with 0a1b2c3d and "fnt" give "a_b__0a1b2c3d.fnt".
// cleanedName strips exactly this ending, so the two must change together.
std::string FontManager::storedFileName(const std::string& name, const std::string& checksum, const std::string& ext)
{
    std::string out = safeFileStem(name) + "__" + checksum.substr(0, 8);
    if (!ext.empty()) out += "." + ext;
    return out;
}

fs::path FontManager::fontsFolderURL() const
{
    // Asked each time: the program's folders follow the environment it runs in.
    const fs::path folder = options_.fontsFolder.empty() ? folders::applicationSupport() / "Fonts" : options_.fontsFolder;
    std::error_code error;
    // A failed creation is ignored and the path still returned; a later write into it then fails
    // inside storeCopy, which catches it.
    if (!fs::exists(folder, error)) fs::create_directories(folder, error);
    return folder;
}

// Callers must have ruled out a known reference first: try_emplace guards the map, but
// availableFonts_ takes whatever it is given.
void FontManager::registerFont(PixelFont font)
{
    availableFonts_.push_back(font.ref);
    const FontRef ref = font.ref;
    // Readers elsewhere may hold a font: one already known (same name, same
    // checksum, so the same glyphs) stays as it is.
    std::unique_lock lock(cacheMutex_);
    resolvedCache_.try_emplace(ref, std::move(font));
}

// On a first scan the order settles name clashes, since importFont refuses a second font of the
// same name with other contents: the built-in font wins over the user's files, and those win over
// the resources. Each font importFont adds emits changed by itself, and the scan emits once more
// at the end even if nothing was new.
void FontManager::reload()
{
    if (std::find(availableFonts_.begin(), availableFonts_.end(), builtin_.ref) == availableFonts_.end())
        registerFont(builtin_);
    scanFolder(fontsFolderURL(), {"bdf", "fnt", "png"}, false, nullptr);
    // Resource fonts pass through importFont as well, so new ones are also copied into the fonts
    // folder.
    if (!options_.resources.empty()) {
        std::vector<fs::path> seen;
        for (const std::string ext : {"bdf", "fnt"}) {
            scanFolder(options_.resources, {ext}, true, &seen);
            scanFolder(options_.resources / "Fonts", {ext}, true, &seen);
        }
    }
    ++version_;
    changed.emit();
}

void FontManager::scanFolder(
    const fs::path& folder, const std::vector<std::string>& extensions, bool recordSeen, std::vector<fs::path>* seen)
{
    // Paths are gathered before the first import, because importing may write into this same
    // folder and a directory iterator makes no promise about entries added meanwhile. A listing
    // error ends the loop with what was found so far, and a missing folder gives no files.
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string ext = lowerCaseExtension(it->path());
        if (std::find(extensions.begin(), extensions.end(), ext) != extensions.end()) files.push_back(it->path());
    }
    // Name order, so a clash between two files resolves the same way every launch.
    std::sort(files.begin(), files.end());
    // A page stored as "Tiny.png" sorts before "Tiny__0a1b2c3d.fnt" and is tried as a sheet font
    // first. With no "Tiny.json" beside it that attempt throws and is skipped, and the .fnt then
    // loads with the picture as its page.
    for (const fs::path& file : files) {
        // seen must not be null when recordSeen is set.
        if (recordSeen) {
            if (std::find(seen->begin(), seen->end(), file) != seen->end()) continue;
            seen->push_back(file);
        }
        try {
            (void)importFont(file);
        } catch (const std::exception&) {
            // The launch scan is silent: a broken or clashing file is skipped.
        }
    }
}

FontRef FontManager::importFont(const fs::path& file)
{
    const std::vector<std::uint8_t> bytes = readFontFile(file);
    const std::string sum = checksum(bytes);
    const std::string ext = lowerCaseExtension(file);
    const std::string name = cleanedName(file.stem().string());

    // Same name and checksum means the font is already loaded, so it is not parsed, copied or
    // announced again. The same name with other contents is refused, not replaced, so references
    // already held keep their glyphs.
    for (const FontRef& ref : availableFonts_) {
        if (ref.name != name) continue;
        if (ref.checksum == sum) return ref;
        throw FontImportError::duplicate(name);
    }

    PixelFont font;
    std::optional<fs::path> companion;
    const fs::path folder = file.parent_path();
    if (ext == "bdf") {
        font = parseBDFFont(bytes, name, sum);
    } else if (ext == "fnt") {
        // The lambda receives the page name found in the file and notes the resolved path in
        // companion, so that the same picture is stored below.
        font = parseFNTFont(
            bytes,
            [&](const std::string& named) {
                companion = fntPagePath(folder, name, named);
                return readFontFile(*companion);
            },
            name, sum);
    } else if (ext == "png") {
        const fs::path other = folder / (name + ".json");
        std::error_code error;
        if (!fs::exists(other, error)) throw FontImportError::missingSidecar();
        // Here the imported file is the picture itself and the manifest is the companion, so the
        // callback returns the bytes already read.
        font = parseSpriteSheetFont(readFontFile(other), [&] { return bytes; }, name, sum);
        companion = other;
    } else {
        throw FontImportError::unsupportedFormat();
    }

    // Reached only once parsing has succeeded, so a file the reader rejects is never copied.
    storeCopy(file, bytes, storedFileName(name, sum, ext));
    // The page or manifest goes along under the name the next launch looks
    // for, or the stored font could not be loaded again.
    if (companion) {
        try {
            const auto companionBytes = readFontFile(*companion);
            // A page "sheet.png" of the font "Tiny" is stored as "Tiny.png", the name fntPagePath
            // tries first. A failure here leaves the import standing.
            storeCopy(*companion, companionBytes, safeFileStem(name) + companion->extension().string());
        } catch (const std::exception&) {
        }
    }

    const FontRef ref = font.ref;
    registerFont(std::move(font));
    ++version_;
    changed.emit();
    return ref;
}

// Best effort: each refusal returns silently and the import goes on without a stored copy.
void FontManager::storeCopy(const fs::path& source, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    if (fileName.empty() || fileName == "." || fileName == ".." || fileName.find('/') != std::string::npos) return;
    const fs::path folder = fontsFolderURL();
    const fs::path destination = folder / fileName;
    // Never outside the fonts folder, whatever the name held.
    if (destination.lexically_normal().parent_path() != folder.lexically_normal()) return;
    std::error_code error;
    // A link planted under the stored name would have the write land elsewhere.
    if (fs::is_symlink(destination, error)) return;
    // A scan of the fonts folder imports files that may already bear their stored name; source and
    // destination are then one file and nothing is written.
    if (fs::equivalent(source, destination, error)) return;
    if (fs::exists(destination, error) && sameBytes(destination, bytes)) return;
    try {
        writeFileAtomically(destination, bytes);
    } catch (const std::exception&) {
        // The font stays registered for this run.
    }
}

// An unset or unknown name falls back to the first registered font, which is the built-in one when
// reload ran before any import. An empty library still yields the built-in reference.
FontRef FontManager::defaultFontRef() const
{
    const std::string wanted = options_.defaultFontName ? options_.defaultFontName() : std::string();
    for (const FontRef& ref : availableFonts_)
        if (ref.name == wanted) return ref;
    if (!availableFonts_.empty()) return availableFonts_.front();
    return PixelFont::builtinRef();
}

// The lock covers only the lookup. The pointer outlives it because an unordered_map keeps its
// elements in place when it rehashes, and none are erased.
const PixelFont* FontManager::find(const FontRef& ref) const
{
    std::shared_lock lock(cacheMutex_);
    const auto it = resolvedCache_.find(ref);
    return it == resolvedCache_.end() ? nullptr : &it->second;
}

// builtin_ is a member, so the fallback works even before reload, and the returned reference lives
// as long as the manager.
const PixelFont& FontManager::resolve(const FontRef& ref) const
{
    const PixelFont* font = find(ref);
    return font ? *font : builtin_;
}

// This needs find, not resolve, which would hide a missing font behind the built-in one.
std::vector<FontRef> fontsUsedByArtwork(const FontManager& fonts, const Artwork& artwork)
{
    std::vector<FontRef> missing;
    for (const ArtworkLayer& layer : artwork.layers) {
        if (!layer.isText || !layer.text) continue;
        for (const TextRun& run : layer.text->runs)
            if (!fonts.find(run.fontRef) && std::find(missing.begin(), missing.end(), run.fontRef) == missing.end())
                missing.push_back(run.fontRef);
    }
    return missing;
}

bool checkMissingFonts(const FontManager& fonts, Artwork& artwork, const MissingFontsResolver& resolve)
{
    if (!resolve) return false;
    const auto missing = fontsUsedByArtwork(fonts, artwork);
    return !missing.empty() && resolve(artwork, missing);
}

FontImportResult importFontReportingFailure(FontManager& fonts, const fs::path& file)
{
    try {
        return fonts.importFont(file);
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

std::string fontImportResultMessage(const FontImportResult& result)
{
    if (const auto* ref = std::get_if<FontRef>(&result)) return "Imported '" + ref->name + "'";
    return "Import failed: " + std::get<std::string>(result);
}

// True means the file was taken, not that it loaded: a failed import shows its toast and still
// returns true.
bool importDroppedFontFile(FontManager& fonts, ToastCenter& toasts, const fs::path& file)
{
    const std::string ext = lowerCaseExtension(file);
    if (ext != "bdf" && ext != "fnt" && ext != "png") return false;
    try {
        toasts.showMessage("Imported '" + fonts.importFont(file).name + "'");
    } catch (const FontImportError& e) {
        if (e.kind() == FontImportError::Kind::missingSidecar)
            toasts.showMessage("PNG fonts require a sidecar .json with glyph positions.");
        else
            toasts.showMessage(std::string("Couldn't import font: ") + e.what());
    } catch (const std::exception& e) {
        toasts.showMessage(std::string("Couldn't import font: ") + e.what());
    }
    return true;
}

} // namespace ferno
