#pragma once

// Sub-commands of fernotool. Each lives in its own file and registers itself:
//
//   static ferno::tool::Registration reg{"name", "usage line", run};
//
// run() gets the arguments after the sub-command's name, writes results to
// standard output and errors to standard error, and returns the exit code.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace ferno::tool {

using Args = std::vector<std::string>;
using Run = std::function<int(const Args&)>;

struct Command {
    std::string name;
    std::string usage;
    Run run;
};

std::vector<Command>& commands();

struct Registration {
    Registration(std::string name, std::string usage, Run run)
    {
        commands().push_back({std::move(name), std::move(usage), std::move(run)});
    }
};

// Prints "fernotool: message" to standard error and returns 1.
int fail(const std::string& message);

// Whole-file helpers that report errors through fail().
bool readWholeFile(const std::string& path, std::string& out);
bool writeWholeFile(const std::string& path, const std::string& data);
bool writeWholeFile(const std::string& path, std::span<const std::uint8_t> data);

} // namespace ferno::tool
