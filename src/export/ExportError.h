#pragma once

#include <stdexcept>
#include <string>

namespace ferno {

// Why an export wrote nothing: a size beyond what the file format or the
// machine can hold, or an encoder that failed. The message is for the user.
class ExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace ferno
