// fernotool frn-dump [--summary] FILE.frn: reads an artwork file and prints
// the artwork's keyed JSON form (and, on standard error, a line for each
// slice it left out for not reading it); with --summary, opens it as the program does
// and prints only its canvas size and its counts of frames, layers and cels
// (so that opening can be timed from outside).

#include "FernoTool.h"

#include "base/Json.h"
#include "formats/ArtworkFileFormat.h"
#include "formats/FernoFileDocument.h"
#include "platform/compression/Lzfse.h"

#include <iostream>
#include <new>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace ferno;

int summary(const std::string& path)
{
    try {
        const FernoFileDocument document = FernoFileDocument::open(path, {});
        const Artwork& a = document.artwork;
        std::size_t cels = 0;
        for (const Frame& frame : a.frames) cels += frame.traces.size();
        std::cout << "canvas: " << a.width << " x " << a.height << "\nframes: " << a.frames.size()
                  << "\nlayers: " << a.layers.size() << "\ncels: " << cels << '\n';
        std::size_t tiles = 0;
        for (const Tileset& tileset : a.tilesets) tiles += tileset.tiles.size();
        std::cout << "tilesets: " << a.tilesets.size() << " (" << tiles << " tiles)\nslices: " << a.slices.size()
                  << '\n';
    } catch (const FileReadCorruptFileError& e) {
        return tool::fail("frn-dump: " + path + ": " + e.what());
    }
    return std::cout ? 0 : tool::fail("frn-dump: could not write to standard output");
}

int run(const tool::Args& args)
{
    if (args.size() == 2 && args[0] == "--summary" && !args[1].empty()) return summary(args[1]);
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-')
        return tool::fail("frn-dump: expected one file (usage: frn-dump [--summary] FILE.frn)");
    std::string data;
    if (!tool::readWholeFile(args[0], data)) return 1;
    try {
        const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
        std::vector<std::string> unread;
        const Artwork artwork = artworkFileFormat::decode(bytes, {}, {}, &unread);
        std::cout << dumpJson(writeJson(artwork)) << '\n';
        for (const std::string& line : unread) std::cerr << "frn-dump: " << args[0] << ": " << line << '\n';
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

tool::Registration reg {"frn-dump",
    "frn-dump [--summary] FILE.frn   read an artwork file and print its keyed JSON (or its sizes and counts)", run};

} // namespace
