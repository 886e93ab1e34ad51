// fernotool image-export FILE.frn OUT.png: writes the first frame of a
// document, flattened, as a PNG (or a BMP when OUT ends in ".bmp").

#include "FernoTool.h"

#include "base/AtomicFile.h"
#include "formats/ArtworkImageExport.h"
#include "formats/FernoFileDocument.h"
#include "text/FontManager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

using namespace ferno;

StillImageType typeFor(const std::filesystem::path& out)
{
    std::string extension = out.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".bmp" ? StillImageType::bmp : StillImageType::png;
}

int run(const tool::Args& args)
{
    if (args.size() != 2 || args[0].empty() || args[0][0] == '-' || args[1].empty() || args[1][0] == '-')
        return tool::fail("image-export: expected two files (usage: image-export FILE.frn OUT.png)");
    try {
        const FernoFileDocument document = FernoFileDocument::open(args[0]);
        loadProgramFonts(); // text layers in the fonts the editor has
        const auto bytes = exportFrameImage(document.artwork, 0, typeFor(args[1]));
        if (!bytes) return tool::fail("image-export: " + args[0] + ": the first frame could not be encoded");
        writeFileAtomically(args[1], *bytes);
    } catch (const FileReadCorruptFileError& e) {
        return tool::fail("image-export: " + args[0] + ": " + e.what());
    } catch (const FileWriteError& e) {
        return tool::fail(std::string("image-export: ") + e.what());
    }
    return 0;
}

tool::Registration reg {
    "image-export", "image-export FILE.frn OUT.png   write a document's first frame as PNG (or BMP)", run};

} // namespace
