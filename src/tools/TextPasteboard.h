#pragma once

// The system clipboard as the text tool needs it: plain text in and out.
// The program installs one over the window system's clipboard; until then
// (and in tests) an in-memory one serves.

#include <optional>
#include <string>

namespace ferno {

class TextPasteboard {
public:
    virtual ~TextPasteboard() = default;
    // The plain text on the clipboard, or nothing when it holds none.
    virtual std::optional<std::string> readText() const = 0;
    // Replaces the clipboard's contents by the text.
    virtual void writeText(const std::string& text) = 0;

    // The program's clipboard: the installed one, else a process-wide one in memory.
    static TextPasteboard& shared();
    static void installShared(TextPasteboard* pasteboard);
};

class InMemoryTextPasteboard final : public TextPasteboard {
public:
    std::optional<std::string> readText() const override { return text; }
    void writeText(const std::string& value) override { text = value; }
    std::optional<std::string> text;
};

} // namespace ferno
