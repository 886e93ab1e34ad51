#pragma once

#include <stdexcept>

namespace ferno {

// Thrown by a reader whose caller said, while it read, that the result is
// no longer wanted. No failure of the bytes: nothing is told about them.
class ReadingCancelled : public std::runtime_error {
public:
    ReadingCancelled()
        : std::runtime_error("Reading the file was cancelled.")
    {
    }
};

} // namespace ferno
