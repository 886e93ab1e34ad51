#pragma once

// A stored colour of four real channels from 0.0 to 1.0, carried by labels
// and by layer colour tags.

#include "base/Json.h"

namespace ferno {

struct CodableColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
    friend bool operator==(const CodableColor&, const CodableColor&) = default;
};

template <> struct JsonCodec<CodableColor> {
    static CodableColor read(const Json& j, const std::string& path)
    {
        JsonObjectReader r(j, path);
        return {r.required<double>("red"), r.required<double>("green"), r.required<double>("blue"),
            r.required<double>("alpha")};
    }
    static Json write(const CodableColor& c)
    {
        return JsonObjectWriter()
            .set("red", c.red)
            .set("green", c.green)
            .set("blue", c.blue)
            .set("alpha", c.alpha)
            .take();
    }
};

} // namespace ferno
