#pragma once

// A file panel that answers with a path set beforehand and keeps the last
// request it was shown.

#include "shell/FilePorts.h"

#include <filesystem>
#include <optional>

namespace ferno::test {

struct ScriptedFilePanel : FilePanel {
    std::optional<std::filesystem::path> answer;
    FilePanelRequest asked;
    std::optional<std::filesystem::path> run(const FilePanelRequest& request) override
    {
        asked = request;
        return answer;
    }
};

} // namespace ferno::test
