#pragma once

// A file panel for tests: answers from a queue (cancelled once it is empty)
// and keeps every request it was shown.

#include "shell/FilePorts.h"

#include <deque>
#include <filesystem>
#include <optional>
#include <vector>

namespace ferno::testing {

struct ScriptedFilePanel : FilePanel {
    std::vector<FilePanelRequest> requests;
    std::deque<std::optional<std::filesystem::path>> answers;
    std::optional<std::filesystem::path> run(const FilePanelRequest& request) override
    {
        requests.push_back(request);
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

} // namespace ferno::testing
