#pragma once

// What the browser tests share: a scripted name prompt and small presets.

#include "libraries/browse/NamePrompt.h"
#include "model/GradientPreset.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ferno::librarytest {

// Answers with the scripted names in turn (none: cancelled) and keeps the
// requests.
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

inline GradientPreset gradientPreset(std::string name, std::vector<PixelColor> colors, bool locked = false)
{
    GradientPreset g;
    g.name = std::move(name);
    g.colors = std::move(colors);
    g.isLocked = locked;
    return g;
}

} // namespace ferno::librarytest
