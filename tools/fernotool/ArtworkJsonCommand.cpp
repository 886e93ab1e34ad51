// fernotool artwork-json FILE: reads an artwork's keyed JSON form, conforms it
// to its canvas as every read does, and prints the form written back
// (normalised: known keys only, in their order, defaults filled in).

#include "FernoTool.h"

#include "base/Json.h"
#include "model/Artwork.h"

#include <iostream>
#include <stdexcept>

namespace {

using namespace ferno;

int run(const tool::Args& args)
{
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-')
        return tool::fail("artwork-json: expected one file (usage: artwork-json FILE.json)");
    std::string text;
    if (!tool::readWholeFile(args[0], text)) return 1;
    try {
        const Artwork artwork = readJson<Artwork>(parseJson(text));
        std::cout << dumpJson(writeJson(artwork)) << '\n';
    } catch (const JsonError& e) {
        return tool::fail("artwork-json: " + args[0] + ": " + e.what());
    } catch (const std::bad_alloc&) {
        return tool::fail("artwork-json: " + args[0] + ": not enough memory for this artwork");
    } catch (const std::length_error& e) {
        return tool::fail("artwork-json: " + args[0] + ": " + e.what());
    }
    return std::cout ? 0 : tool::fail("artwork-json: could not write to standard output");
}

tool::Registration reg {
    "artwork-json", "artwork-json FILE.json   read an artwork's keyed form and print it normalised", run};

} // namespace
