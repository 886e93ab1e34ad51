// fernotool frn-dump FILE.frn: reads an artwork file and prints the artwork's
// keyed JSON form.

#include "FernoTool.h"

#include "base/Json.h"
#include "formats/ArtworkFileFormat.h"
#include "platform/compression/Lzfse.h"

#include <iostream>
#include <new>
#include <span>

namespace {

using namespace ferno;

int run(const tool::Args& args)
{
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-')
        return tool::fail("frn-dump: expected one file (usage: frn-dump FILE.frn)");
    std::string data;
    if (!tool::readWholeFile(args[0], data)) return 1;
    try {
        const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
        const Artwork artwork = artworkFileFormat::decode(bytes);
        std::cout << dumpJson(writeJson(artwork)) << '\n';
    } catch (const FileFormatError& e) {
        return tool::fail("frn-dump: " + args[0] + ": " + e.what());
    } catch (const LzfseError& e) {
        return tool::fail("frn-dump: " + args[0] + ": " + e.what());
    } catch (const JsonError& e) {
        return tool::fail("frn-dump: " + args[0] + ": " + e.what());
    } catch (const std::bad_alloc&) {
        return tool::fail("frn-dump: " + args[0] + ": not enough memory for this artwork");
    }
    return std::cout ? 0 : tool::fail("frn-dump: could not write to standard output");
}

tool::Registration reg {"frn-dump", "frn-dump FILE.frn   read an artwork file and print its keyed JSON", run};

} // namespace
