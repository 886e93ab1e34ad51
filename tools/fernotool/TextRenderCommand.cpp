// fernotool text-render FONT "TEXT" OUT.png: TEXT set in the font with the
// default style (one line unless it holds line feeds, size 1, opaque black
// on a transparent ground, no turn), written as a PNG as large as the
// text's block. FONT is a .bdf, a .fnt (its page beside it) or a .png (its
// manifest beside it), or "builtin" for the built-in font.

#include "FernoTool.h"

#include "base/AtomicFile.h"
#include "platform/image/PngCodec.h"
#include "platform/text/Graphemes.h"
#include "text/FontManager.h"
#include "text/PixelFont.h"
#include "text/TextRasterizer.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include <unistd.h>

namespace {

using namespace ferno;
namespace fs = std::filesystem;

// A fonts folder of its own, so the user's library is never touched.
struct ScratchFolder {
    fs::path path = fs::temp_directory_path() / ("fernotool-fonts-" + std::to_string(::getpid()));
    ~ScratchFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

int run(const tool::Args& args)
{
    if (args.size() != 3) return tool::fail("text-render: expected FONT \"TEXT\" OUT.png");
    const std::string& font = args[0];
    const std::string& out = args[2];
    if (!isValidUtf8(args[1])) return tool::fail("text-render: the text is not UTF-8");
    try {
        ScratchFolder scratch;
        FontManager fonts(FontManager::Options {scratch.path, {}, [] { return PixelFont::builtinName; }});
        const FontRef ref = font == "builtin" ? PixelFont::builtinRef() : fonts.importFont(font);

        TextContent text;
        text.runs = {{ref, PixelColor {0, 0, 0, 255}}};
        for (std::string& c : splitGraphemes(args[1])) text.content.push_back({std::move(c), 0});
        text.lineSpacing = 0;
        const auto picture = renderText(text, fonts);
        writeFileAtomically(out, encodePng(picture.rgba, picture.width, picture.height));
        std::cout << picture.width << " x " << picture.height << "\n";
    } catch (const std::exception& e) {
        return tool::fail(std::string("text-render: ") + e.what());
    }
    return 0;
}

tool::Registration reg {"text-render",
    "text-render FONT \"TEXT\" OUT.png   TEXT in the font (a .bdf, .fnt, .png or builtin) as a PNG", run};

} // namespace
