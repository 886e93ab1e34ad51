#pragma once

// The small picture of a document that a dragged tab carries: the active
// frame composited by the one compositor, scaled into a square (the whole
// canvas, aspect not kept). Flattening a large frame is slow, so each
// document's picture is kept until the document changes: a second drag of
// an unchanged document flattens nothing. Main thread only.

#include "base/Uuid.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace ferno {

class DocumentState;
class DocumentStateRegistry;

struct TabThumbnail {
    int side = 0;
    std::vector<std::uint8_t> rgba; // side x side straight-alpha RGBA, rows from the top
};

class TabThumbnailCache {
public:
    // Documents kept at most; the oldest picture goes first.
    static constexpr std::size_t capacity = 32;
    // A side larger than this is asked for at this size.
    static constexpr int maximumSide = 256;

    static TabThumbnailCache& shared();

    // The picture of the registered document, side pixels square; none when
    // the id is not registered, the canvas is empty or side is not positive.
    std::shared_ptr<const TabThumbnail> thumbnail(const DocumentStateRegistry& registry, const Uuid& stateID, int side);
    std::shared_ptr<const TabThumbnail> thumbnail(DocumentState& state, int side);

    // How many frames were flattened so far (each cache miss).
    std::uint64_t flattenCount() const { return flattenCount_; }
    void clear() { entries_.clear(); }

private:
    struct Key {
        std::uint64_t editGeneration = 0;
        std::uint64_t canvas = 0, layers = 0, frames = 0, meta = 0;
        Uuid artwork;
        int width = 0, height = 0, frameIndex = 0, side = 0;
        bool silent = false;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct Entry {
        Key key;
        std::uint64_t used = 0;
        std::shared_ptr<const TabThumbnail> picture;
    };
    std::map<Uuid, Entry> entries_;
    std::uint64_t flattenCount_ = 0;
    std::uint64_t clock_ = 0;
};

} // namespace ferno
