// fernotool image-open FILE: opens a file as File > Open does (a picture by
// its name's extension, through the picture readers; anything else as an
// artwork file) and prints the artwork's keyed JSON form.

#include "FernoTool.h"

#include "base/Json.h"
#include "documents/DocumentState.h"
#include "formats/FernoFileDocument.h"

#include <iostream>

namespace {

using namespace ferno;

int run(const tool::Args& args)
{
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-')
        return tool::fail("image-open: expected one file (usage: image-open FILE)");
    try {
        // The image importer's failure line goes to standard error, so that
        // standard output holds nothing but JSON.
        DocumentServices services;
        services.log = &std::cerr;
        const OpenedFile opened = readFileForOpening(args[0], services);
        std::cout << dumpJson(writeJson(opened.artwork)) << '\n';
    } catch (const FileReadCorruptFileError& e) {
        return tool::fail("image-open: " + args[0] + ": " + e.what());
    } catch (const DocumentReadError& e) {
        return tool::fail("image-open: " + args[0] + ": " + e.what());
    }
    return std::cout ? 0 : tool::fail("image-open: could not write to standard output");
}

tool::Registration reg {"image-open", "image-open FILE   print the artwork JSON a file opens as", run};

} // namespace
