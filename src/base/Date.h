#pragma once

#include <compare>

namespace ferno {

// A point in time as seconds since 2001-01-01 00:00:00 UTC, the form the
// editor's files store dates in.
struct Date {
    double secondsSinceReferenceDate = 0;

    // Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC.
    static constexpr double referenceDateUnixOffset = 978307200.0;

    static Date now();
    static Date fromUnix(double unixSeconds) { return {unixSeconds - referenceDateUnixOffset}; }
    double unixSeconds() const { return secondsSinceReferenceDate + referenceDateUnixOffset; }

    friend bool operator==(const Date&, const Date&) = default;
    friend auto operator<=>(const Date&, const Date&) = default;
};

} // namespace ferno
