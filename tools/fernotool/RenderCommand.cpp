// fernotool render FILE.frn OUT.png [--frame N] [--canvas]: writes one frame
// as the compositor makes it for previews and exports (reference layers left
// out), or with --canvas as the canvas shows it (reference layers on top).
// A straight-alpha RGBA PNG of the canvas size; the frame defaults to the
// document's active frame. Text layers are set in the fonts of the user's
// fonts folder, as the editor sets them.

#include "FernoTool.h"

#include "base/AtomicFile.h"
#include "render/Compositor.h"
#include "formats/FernoFileDocument.h"
#include "platform/image/PngCodec.h"
#include "text/FontManager.h"

#include <charconv>
#include <optional>

namespace {

using namespace ferno;

int run(const tool::Args& args)
{
    std::vector<std::string> files;
    std::optional<int> frame;
    bool canvas = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--canvas") {
            canvas = true;
        } else if (a == "--frame") {
            if (i + 1 >= args.size()) return tool::fail("render: --frame needs a frame number");
            const std::string& n = args[++i];
            int value = 0;
            const auto [end, error] = std::from_chars(n.data(), n.data() + n.size(), value);
            if (error != std::errc() || end != n.data() + n.size() || value < 0)
                return tool::fail("render: not a frame number: " + n);
            frame = value;
        } else if (!a.empty() && a[0] == '-') {
            return tool::fail("render: unknown option " + a);
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) return tool::fail("render: expected FILE.frn OUT.png");
    try {
        const FernoFileDocument document = FernoFileDocument::open(files[0]);
        const Artwork& artwork = document.artwork;
        const int index = frame.value_or(artwork.activeFrameIndex);
        if (index < 0 || std::size_t(index) >= artwork.frames.size())
            return tool::fail("render: " + files[0] + " has no frame " + std::to_string(index) + ": frames count from 0, "
                + (artwork.frames.size() == 1 ? std::string("and its only frame is 0")
                                               : "and its " + std::to_string(artwork.frames.size())
                           + " frames are 0 to " + std::to_string(artwork.frames.size() - 1)));
        if (artwork.width < 1 || artwork.height < 1) return tool::fail("render: " + files[0] + " has no pixels");
        loadProgramFonts();
        CompositeOptions options;
        options.drawReferenceLayers = canvas;
        const auto pixels = compositeFrame(artwork, index, options);
        writeFileAtomically(files[1], encodePng(pixels, artwork.width, artwork.height));
    } catch (const FileReadCorruptFileError& e) {
        return tool::fail("render: " + files[0] + ": " + e.what());
    } catch (const FileWriteError& e) {
        return tool::fail(std::string("render: ") + e.what());
    } catch (const std::exception& e) {
        return tool::fail(std::string("render: ") + e.what());
    }
    return 0;
}

tool::Registration reg {"render",
    "render FILE.frn OUT.png [--frame N] [--canvas]   write a frame (counted from 0) as previews and exports show it", run};

} // namespace
