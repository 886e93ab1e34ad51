// fernotool palette [--gpl] FILE: reads a palette file (.gpl, .hex or .json)
// and prints its keyed JSON form, or with --gpl its GIMP palette text.

#include "FernoTool.h"

#include "base/Json.h"
#include "model/Palette.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>

namespace {

using namespace ferno;

// Changes just the ASCII letters, whatever the locale: 'G' (71) becomes 71 - 65 + 97 = 103, 'g',
// while bytes of a multi-byte character pass through untouched.
std::string lowerCase(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
        [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return s;
}

int run(const tool::Args& args)
{
    bool asGpl = false;
    std::optional<std::string> file;
    // `--gpl` may stand before or after the file and may be repeated. A second file name, or
    // anything else starting with a dash, ends in the error; an empty argument counts as the file
    // name.
    for (const auto& a : args) {
        if (a == "--gpl")
            asGpl = true;
        else if (!file && (a.empty() || a[0] != '-'))
            file = a;
        else
            return tool::fail("palette: unexpected argument \"" + a + "\"");
    }
    if (!file) return tool::fail("palette: no file given (usage: palette [--gpl] FILE)");

    std::string text;
    if (!tool::readWholeFile(*file, text)) return 1;
    const std::filesystem::path path(*file);
    const std::string extension = lowerCase(path.extension().string());

    std::optional<Palette> palette;
    // The reader is chosen by the name's extension alone, not by the content, and ".GPL" works
    // like ".gpl".
    if (extension == ".gpl") {
        palette = Palette::fromGimpPaletteText(text);
    } else if (extension == ".hex") {
        // The reader is also given the file name without its extension: for "sea.hex" that is
        // "sea".
        palette = Palette::fromHexList(text, path.stem().string());
    } else if (extension == ".json") {
        try {
            palette = readJson<Palette>(parseJson(text));
        } catch (const JsonError& e) {
            return tool::fail("palette: " + *file + ": " + e.what());
        }
    } else {
        return tool::fail("palette: " + *file + ": not a palette file (expected .gpl, .hex or .json)");
    }
    // Reached with no palette just from the .gpl and .hex readers, which return an empty optional;
    // the JSON branch has either set one or already returned its own error.
    if (!palette) return tool::fail("palette: " + *file + ": no readable colour line, so no palette");

    if (asGpl)
        std::cout << palette->gimpPaletteText();
    else
        std::cout << palette->jsonData() << '\n';
    return std::cout.good() ? 0 : tool::fail("palette: cannot write to standard output");
}

tool::Registration reg {
    "palette", "palette [--gpl] FILE   read a .gpl, .hex or .json palette; print its JSON or GIMP text", run};

} // namespace
