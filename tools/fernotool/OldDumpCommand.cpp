// fernotool old-dump FILE: reads an older flat container, converts it to an
// artwork and prints the artwork's keyed JSON form.

#include "FernoTool.h"

#include "base/Json.h"
#include "formats/DocumentSerializer.h"

#include <iostream>
#include <new>
#include <span>

namespace {

using namespace ferno;

int run(const tool::Args& args)
{
    // The empty test must come before `args[0][0]` is looked at. A leading dash is refused so that
    // a mistyped option is not taken for a file name.
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-')
        return tool::fail("old-dump: expected one file (usage: old-dump FILE)");
    std::string data;
    if (!tool::readWholeFile(args[0], data)) return 1;
    try {
        const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
        // The container is first read into document data and then converted to an artwork. `bytes`
        // only points into `data`, which therefore has to stay unchanged until reading is done.
        const Artwork artwork = artworkFromDocumentData(documentSerializer::deserialize(bytes));
        std::cout << dumpJson(writeJson(artwork)) << '\n';
    } catch (const JsonError& e) {
        return tool::fail("old-dump: " + args[0] + ": " + e.what());
    } catch (const std::bad_alloc&) {
        return tool::fail("old-dump: " + args[0] + ": not enough memory for this document");
    }
    // A failed write sets the stream's state and does not throw by default, so it is tested here
    // after the output.
    return std::cout ? 0 : tool::fail("old-dump: could not write to standard output");
}

tool::Registration reg {
    "old-dump", "old-dump FILE   read an older flat container and print the artwork's keyed JSON", run};

} // namespace
