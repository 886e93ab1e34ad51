#pragma once

#include <optional>

namespace ferno {

// The size rules of the modal dialog card for an offered area.
struct DialogCardSize {
    double width = 280;
    double maxHeight = 520;
    // Limit of a scrolling body.
    double maxBodyHeight = 432;

    struct Options {
        double maxWidth = 520;
        std::optional<double> idealWidth;
        std::optional<double> idealHeight;
        std::optional<double> maxHeight;
    };
    static DialogCardSize forArea(double areaWidth, double areaHeight, const Options& options);
};

} // namespace ferno
