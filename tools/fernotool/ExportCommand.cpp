// fernotool export FILE.frn OUT.(gif|png|webp|mp4|mov) [--apng] [--scale N] [--speed S]:
// writes the document's animation as the export engine does: GIF, WebP or
// an H.264 movie (with the first unmuted audio track) by the extension; a
// .png is the active frame, or with --apng the animation. Loop on, no hold,
// WebP lossless, the movie at the export's default quality: the export
// defaults.

#include "FernoTool.h"

#include "base/AtomicFile.h"
#include "export/AnimationExport.h"
#include "export/ExportError.h"
#include "export/ExportRequest.h"
#include "export/VideoExport.h"
#include "formats/FernoFileDocument.h"
#include "text/FontManager.h"

#include <charconv>
#include <iostream>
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
    if (files.size() != 2) return tool::fail("export: expected FILE.frn OUT.(gif|png|webp|mp4|mov)");
    const std::string& out = files[1];
    const auto endsWith = [&](const char* ext) {
        const std::string e(ext);
        return out.size() >= e.size() && out.compare(out.size() - e.size(), e.size(), e) == 0;
    };
    try {
        const Artwork artwork = FernoFileDocument::open(files[0]).artwork;
        loadProgramFonts(); // text layers in the fonts the editor has
        if (endsWith(".mp4") || endsWith(".mov")) {
            // The movie is written whole to its file by the exporter itself.
            VideoExportOptions video;
            video.scale = options.scale;
            video.speedMultiplier = options.speedMultiplier;
            video.quality = ExportRequest {}.quality;
            const ExportControl control {{}, {}, [](const std::string& n) { std::cerr << "export: " << n << "\n"; }};
            if (!encodeMP4(artwork, video, out, control))
                return tool::fail("export: " + files[0] + " has no frames or no pixels");
            return 0;
        }
        std::optional<std::vector<std::uint8_t>> bytes;
        if (endsWith(".gif")) bytes = encodeGIF(artwork, options);
        else if (endsWith(".webp")) bytes = encodeWebP(artwork, options);
        else if (endsWith(".png") && apng) bytes = encodeAPNG(artwork, options);
        else if (endsWith(".png")) bytes = encodeStill(artwork, artwork.activeFrameIndex, StillFormat::png, options);
        else return tool::fail("export: " + out + " is not a .gif, .png, .webp, .mp4 or .mov file");
        if (!bytes) return tool::fail("export: " + files[0] + " has no frames or no pixels");
        writeFileAtomically(out, std::span<const std::uint8_t>(*bytes));
    } catch (const std::exception& e) {
        return tool::fail(std::string("export: ") + e.what());
    }
    return 0;
}

tool::Registration reg {"export",
    "export FILE.frn OUT.(gif|png|webp|mp4|mov) [--apng] [--scale N] [--speed S]   write an animation as the export "
    "engine does",
    run};

} // namespace
