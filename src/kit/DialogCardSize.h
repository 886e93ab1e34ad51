#pragma once

#include <limits>
#include <optional>

namespace ferno {

// The size rules of the modal dialog card for an offered area.
struct DialogCardSize {
    double width = 280;
    double maxHeight = 520;
    // Limit of a scrolling body.
    double maxBodyHeight = 432;

    // The height cap of a card as tall as its content: only the area it
    // opens in limits it (its body scrolls once that is reached).
    static constexpr double contentHeight = std::numeric_limits<double>::infinity();

    struct Options {
        double maxWidth = 520;
        std::optional<double> idealWidth;
        std::optional<double> idealHeight;
        std::optional<double> maxHeight;
    };
    static DialogCardSize forArea(double areaWidth, double areaHeight, const Options& options);
};

} // namespace ferno
