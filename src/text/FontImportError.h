#pragma once

// Why a font could not be imported; what() is the text the user sees.

#include <stdexcept>
#include <string>

namespace ferno {

class FontImportError : public std::runtime_error {
public:
    enum class Kind { duplicateWithDifferentContents, parseFailed, unsupportedFormat, missingSidecar, missingPage };

    static FontImportError duplicate(const std::string& name)
    {
        return {Kind::duplicateWithDifferentContents, "Font '" + name + "' already exists with different contents."};
    }
    static FontImportError parseFailed(const std::string& message)
    {
        return {Kind::parseFailed, "Font parse failed: " + message};
    }
    static FontImportError unsupportedFormat() { return {Kind::unsupportedFormat, "Unsupported font format."}; }
    static FontImportError missingSidecar()
    {
        return {Kind::missingSidecar, "PNG sprite-sheet fonts require a sidecar .json with glyph positions."};
    }

    // An AngelCode font whose page picture is not beside it; `file` is the
    // name looked for last.
    static FontImportError missingPage(const std::string& file)
    {
        return {Kind::missingPage, "The font's page image \"" + file + "\" wasn't found beside it."};
    }

    Kind kind() const { return kind_; }

private:
    FontImportError(Kind kind, const std::string& description) : std::runtime_error(description), kind_(kind) {}
    Kind kind_;
};

// A font file that cannot be read at all (missing, a folder, unreadable).
class FontFileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace ferno
