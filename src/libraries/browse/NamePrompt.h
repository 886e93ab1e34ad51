#pragma once

// Asks the user for a name: a modal alert with a message, an explanation,
// a confirm and a cancel button and a text field. Dialogs in the program,
// scripted answers in tests.

#include <optional>
#include <string>

namespace ferno {

struct NamePromptRequest {
    std::string message;
    std::string informativeText;
    std::string confirmLabel = "Save";
    std::string cancelLabel = "Cancel";
    std::string initialText;
};

class NamePrompt {
public:
    virtual ~NamePrompt() = default;
    // The field's text as typed when confirmed; none when cancelled.
    virtual std::optional<std::string> ask(const NamePromptRequest& request) = 0;
};

// A typed name, or "Untitled" for an empty one; never trimmed.
inline std::string savedPresetName(std::string typed)
{
    return typed.empty() ? std::string("Untitled") : typed;
}

} // namespace ferno
