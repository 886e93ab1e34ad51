#pragma once

// A name prompt for tests: answers with the scripted names in turn (none:
// cancelled) and keeps the requests.

#include "libraries/browse/NamePrompt.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ferno::librarytest {

struct ScriptedPrompt : NamePrompt {
    std::deque<std::optional<std::string>> answers;
    std::vector<NamePromptRequest> asked;
    // Runs while the "dialog" is open (a browser closed under it, say).
    std::function<void()> whileOpen;
    std::optional<std::string> ask(const NamePromptRequest& request) override
    {
        asked.push_back(request);
        if (whileOpen) whileOpen();
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

} // namespace ferno::librarytest
