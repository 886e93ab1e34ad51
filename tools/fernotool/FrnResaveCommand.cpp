// fernotool frn-resave IN.frn OUT.frn: opens a document and saves it again as
// the program does (the whole file written to a temporary name, then
// renamed), so that saving can be timed from outside as the difference from
// frn-dump --summary.

#include "FernoTool.h"

#include "formats/DocumentFile.h"

#include <exception>

namespace {

using namespace ferno;

int run(const tool::Args& args)
{
    if (args.size() != 2 || args[0].empty() || args[1].empty())
        return tool::fail("frn-resave: expected two files (usage: frn-resave IN.frn OUT.frn)");
    try {
        DocumentFile file = DocumentFile::open(args[0], {});
        file.saveAs(args[1], {});
    } catch (const FileReadCorruptFileError& e) {
        return tool::fail("frn-resave: " + args[0] + ": " + e.what());
    } catch (const DocumentSaveError& e) {
        return tool::fail("frn-resave: " + std::string(e.what()));
    }
    return 0;
}

tool::Registration reg {"frn-resave", "frn-resave IN.frn OUT.frn   open a document and save it again", run};

} // namespace
