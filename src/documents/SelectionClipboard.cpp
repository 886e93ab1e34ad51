#include "documents/SelectionClipboard.h"

#include <limits>

namespace ferno {

SelectionClipboard& SelectionClipboard::shared()
{
    static SelectionClipboard clipboard;
    return clipboard;
}

bool SelectionClipboard::set(std::vector<std::uint8_t> blockPixels, std::int64_t blockWidth, std::int64_t blockHeight)
{
    if (blockWidth < 0 || blockHeight < 0) return false;
    if (blockHeight != 0 && blockWidth > std::numeric_limits<std::int64_t>::max() / 4 / blockHeight) return false;
    if (static_cast<std::uint64_t>(blockWidth * blockHeight * 4) != blockPixels.size()) return false;
    pixels.set(std::move(blockPixels));
    width.set(blockWidth);
    height.set(blockHeight);
    return true;
}

void SelectionClipboard::noteOwnPasteboardWrite(const SystemPasteboard& pasteboard)
{
    lastReadPasteboardChangeCount.set(pasteboard.changeCount());
}

void SelectionClipboard::syncFromPasteboard(const SystemPasteboard& pasteboard)
{
    const std::int64_t count = pasteboard.changeCount();
    if (count == lastReadPasteboardChangeCount.get()) return;
    lastReadPasteboardChangeCount.set(count);
    if (auto image = pasteboard.readImage()) set(std::move(image->pixels), image->width, image->height);
}

} // namespace ferno
