#pragma once

#include <stdexcept>
#include <string>

namespace ferno {

// The error of every image decoder and encoder. The message is meant for the
// user; the kind lets callers tell "not an image" from "broken" or "too big".
class ImageCodingError : public std::runtime_error {
public:
    enum class Kind {
        unrecognised, // no supported image format
        unsupported, // a recognised format in a variant we do not read
        corrupt, // truncated or malformed data
        tooLarge, // a size or count above the decoding limits
        invalidInput, // an encoder was given unusable pixels or sizes
        cancelled, // the caller's cancel stopped the decoding; nothing is wrong with the bytes
    };

    ImageCodingError(Kind kind, const std::string& message)
        : std::runtime_error(message)
        , kind_(kind)
    {
    }

    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

} // namespace ferno
