#pragma once

// Texts and a small font library for the layout and rasteriser tests.

#include "base/AtomicFile.h"
#include "model/TextContent.h"
#include "text/FontManager.h"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <unistd.h>

namespace ferno::textfixtures {

// One character per byte (ASCII texts), all in run 0.
inline TextContent text(const std::string& chars, PixelColor colour = {0, 0, 0, 255})
{
    TextContent t;
    t.runs = {{PixelFont::builtinRef(), colour}};
    for (char c : chars) t.content.push_back({std::string(1, c), 0});
    return t;
}

// Characters given one by one (for clusters of several bytes).
inline TextContent textOf(std::initializer_list<std::string> chars)
{
    TextContent t = text("");
    for (const auto& c : chars) t.content.push_back({c, 0});
    return t;
}

// A library holding, beside the built-in font, "Tall": ten pixels high, an
// "A" two pixels wide and solid, a "Z" of width 0, and glyphs for the tab
// and the line feed (which must never be drawn).
struct FontLibrary {
    std::filesystem::path root;
    FontManager fonts;
    FontRef tall;

    explicit FontLibrary(const std::string& tag)
        : root(std::filesystem::temp_directory_path() / ("ferno-text-" + std::to_string(::getpid()) + "-" + tag)),
          fonts(FontManager::Options {root / "fonts", {}, [] { return std::string("Ferno5x7"); }})
    {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        std::string bdf = "STARTFONT 2.1\nFONT_ASCENT 10\n";
        bdf += "STARTCHAR A\nENCODING 65\nBBX 2 10 0 0\nBITMAP\n";
        for (int i = 0; i < 10; ++i) bdf += "C0\n";
        bdf += "ENDCHAR\n";
        bdf += "STARTCHAR Z\nENCODING 90\nBBX 0 10 0 0\nBITMAP\nENDCHAR\n";
        bdf += "STARTCHAR tab\nENCODING 9\nBBX 2 2 0 0\nBITMAP\nC0\nC0\nENDCHAR\n";
        bdf += "STARTCHAR lf\nENCODING 10\nBBX 2 2 0 0\nBITMAP\nC0\nC0\nENDCHAR\n";
        const auto file = root / "Tall.bdf";
        writeFileAtomically(file, bdf);
        fonts.reload();
        tall = fonts.importFont(file);
    }
    ~FontLibrary() { std::filesystem::remove_all(root); }
};

} // namespace ferno::textfixtures
