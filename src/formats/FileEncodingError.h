#pragma once

// A document value that a file's fixed-width fields cannot hold (a negative
// index, a number wider than its field, a document past the reader's
// limits). The write stops with this error rather than store a value that
// would read back as something else; the file on disk is not touched.

#include <stdexcept>

namespace ferno {

class FileEncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace ferno
