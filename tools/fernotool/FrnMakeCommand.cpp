// fernotool frn-make FILE.json OUT.frn: writes an artwork file from an
// artwork's keyed JSON form (read as every keyed form is: conformed to its
// canvas). OUT.frn is written whole or not at all.

#include "FernoTool.h"

#include "base/Json.h"
#include "formats/ArtworkFileFormat.h"
#include "formats/FileEncodingError.h"

#include <new>

namespace {

using namespace ferno;

int run(const tool::Args& args)
{
    if (args.size() != 2 || args[0].empty() || args[0][0] == '-' || args[1].empty() || args[1][0] == '-')
        return tool::fail("frn-make: expected two files (usage: frn-make FILE.json OUT.frn)");
    std::string text;
    if (!tool::readWholeFile(args[0], text)) return 1;
    std::vector<std::uint8_t> bytes;
    try {
        bytes = artworkFileFormat::encode(readJson<Artwork>(parseJson(text)));
    } catch (const JsonError& e) {
        return tool::fail("frn-make: " + args[0] + ": " + e.what());
    } catch (const FileEncodingError& e) {
        return tool::fail("frn-make: " + args[0] + ": " + e.what());
    } catch (const std::bad_alloc&) {
        return tool::fail("frn-make: " + args[0] + ": not enough memory for this artwork");
    }
    return tool::writeWholeFile(args[1], std::string(bytes.begin(), bytes.end())) ? 0 : 1;
}

tool::Registration reg {
    "frn-make", "frn-make FILE.json OUT.frn   write an artwork file from an artwork's keyed JSON", run};

} // namespace
