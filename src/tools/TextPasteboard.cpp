/*
 * Hands out the process-wide text clipboard: the installed one, which is not owned here, or one in
 * memory.
 */
#include "tools/TextPasteboard.h"

namespace ferno {

namespace {

TextPasteboard* installed = nullptr;

} // namespace

TextPasteboard& TextPasteboard::shared()
{
    static InMemoryTextPasteboard memory;
    return installed ? *installed : memory;
}

void TextPasteboard::installShared(TextPasteboard* pasteboard) { installed = pasteboard; }

} // namespace ferno
