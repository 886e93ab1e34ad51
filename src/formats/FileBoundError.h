#pragma once

// A file refused because its content passes a bound every document is held
// to (a cel too far off the canvas, groups nested too deep, slices too many
// or too far off, a canvas too large). It is an invalidChunkData failure to
// whoever reads the kind; the document layer adds the reason, written for
// people, to its damaged-file message.

#include "formats/FileFormatError.h"

#include <string>

namespace ferno {

class FileBoundError : public FileFormatError {
public:
    explicit FileBoundError(const std::string& reason)
        : FileFormatError(FileFormatError::invalidChunkData(reason))
        , reason_(reason)
    {
    }
    // What passes which bound.
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

} // namespace ferno
