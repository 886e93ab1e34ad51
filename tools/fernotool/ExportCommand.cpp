// fernotool export FILE.frn OUT.(gif|png|webp) [--apng] [--scale N] [--speed S]:
// writes the document's animation as the export engine does: GIF or WebP by
// the extension; a .png is the active frame, or with --apng the animation.
// Loop on, no hold, WebP lossless: the export defaults.

#include "FernoTool.h"

#include "base/AtomicFile.h"
#include "export/AnimationExport.h"
#include "export/ExportError.h"
#include "formats/FernoFileDocument.h"

#include <charconv>
#include <optional>

namespace {

using namespace ferno;

template <typename T> bool parse(const std::string& text, T& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

int run(const tool::Args& args)
{
    std::vector<std::string> files;
    AnimationExportOptions options;
    bool apng = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--apng") {
            apng = true;
        } else if (a == "--scale" || a == "--speed") {
            if (i + 1 >= args.size()) return tool::fail("export: " + a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--scale" && (!parse(v, options.scale) || options.scale < 1))
                return tool::fail("export: not a scale: " + v);
            if (a == "--speed" && (!parse(v, options.speedMultiplier) || !(options.speedMultiplier > 0)))
                return tool::fail("export: not a speed: " + v);
        } else if (!a.empty() && a[0] == '-') {
            return tool::fail("export: unknown option " + a);
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) return tool::fail("export: expected FILE.frn OUT.(gif|png|webp)");
    const std::string& out = files[1];
    const auto endsWith = [&](const char* ext) {
        const std::string e(ext);
        return out.size() >= e.size() && out.compare(out.size() - e.size(), e.size(), e) == 0;
    };
    try {
        const Artwork artwork = FernoFileDocument::open(files[0]).artwork;
        std::optional<std::vector<std::uint8_t>> bytes;
        if (endsWith(".gif")) bytes = encodeGIF(artwork, options);
        else if (endsWith(".webp")) bytes = encodeWebP(artwork, options);
        else if (endsWith(".png") && apng) bytes = encodeAPNG(artwork, options);
        else if (endsWith(".png")) bytes = encodeStill(artwork, artwork.activeFrameIndex, StillFormat::png, options);
        else return tool::fail("export: " + out + " is not a .gif, .png or .webp file");
        if (!bytes) return tool::fail("export: " + files[0] + " has no frames or no pixels");
        writeFileAtomically(out, std::span<const std::uint8_t>(*bytes));
    } catch (const std::exception& e) {
        return tool::fail(std::string("export: ") + e.what());
    }
    return 0;
}

tool::Registration reg {"export",
    "export FILE.frn OUT.(gif|png|webp) [--apng] [--scale N] [--speed S]   write an animation as the export engine does",
    run};

} // namespace
