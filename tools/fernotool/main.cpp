/*
 * Runs the command named by the first argument and supplies the error and file helpers that
 * commands share. `main` searches the list held by `commands()` and passes the remaining arguments
 * to the match, whose return value becomes the exit status. The helpers print their own message
 * through `fail`, so a caller that gets false just returns 1.
 */
#include "FernoTool.h"

#include "base/AtomicFile.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace ferno::tool {

std::vector<Command>& commands()
{
    // Built on the first call, so the list is ready even when another file's static object asks
    // for it before `main` starts; the order in which files set up their statics is not fixed.
    static std::vector<Command> list;
    return list;
}

int fail(const std::string& message)
{
    std::cerr << "fernotool: " << message << '\n';
    return 1;
}

bool readWholeFile(const std::string& path, std::string& out)
{
    try {
        out = readFile(path);
        return true;
    } catch (const std::exception& e) {
        fail(e.what());
        return false;
    }
}

bool writeWholeFile(const std::string& path, const std::string& data)
{
    return writeWholeFile(path, std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

bool writeWholeFile(const std::string& path, std::span<const std::uint8_t> data)
{
    // Devices and pipes (/dev/stdout) are written straight through.
    std::error_code ec;
    // `status` follows symbolic links, so a link to a device counts as the device. A path that
    // does not exist yet, a regular file or a directory goes on to the atomic writer.
    const auto status = std::filesystem::status(path, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
        !std::filesystem::is_directory(status)) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        // Flushed before the test, since a write error may not show while the bytes are still in
        // the buffer.
        out.flush();
        if (out) return true;
        fail("Cannot write \"" + path + "\"");
        return false;
    }
    try {
        writeFileAtomically(path, data);
        return true;
    } catch (const std::exception& e) {
        fail(e.what());
        return false;
    }
}

} // namespace ferno::tool

namespace {

int usage()
{
    // A copy is sorted, leaving the shared list in its own order.
    auto list = ferno::tool::commands();
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    std::cerr << "usage: fernotool <command> [arguments]\n\ncommands:\n";
    if (list.empty()) std::cerr << "  (none yet)\n";
    for (const auto& c : list) std::cerr << "  " << c.usage << '\n';
    // 2 marks a wrong call, as against the 1 that `fail` returns; a request for help drops this
    // value and exits with 0.
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return usage();
    const std::string name = argv[1];
    if (name == "-h" || name == "--help" || name == "help") {
        usage();
        return 0;
    }
    for (const auto& c : ferno::tool::commands()) {
        if (c.name != name) continue;
        try {
            // With no further arguments `argc` is 2, both pointers are equal and the command gets
            // an empty list.
            return c.run(ferno::tool::Args(argv + 2, argv + argc));
        } catch (const std::exception& e) {
            // Catches what a command did not handle itself, so that it ends in a message and
            // status 1 rather than termination.
            return ferno::tool::fail(e.what());
        }
    }
    std::cerr << "fernotool: unknown command \"" << name << "\"\n";
    return usage();
}
