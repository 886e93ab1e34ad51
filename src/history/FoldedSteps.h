#pragma once

// What one step takes back once pruning has folded others into it: the
// names of the first steps it holds and how many it holds in all. Its name
// says so at a bounded length however many it holds ("Pencil Stroke + Add
// Frame", "Pencil Stroke + Add Frame + 3 more").

#include <cstdint>
#include <string>
#include <vector>

namespace ferno {

struct FoldedSteps {
    // The names kept, and the bytes one of them keeps.
    static constexpr std::size_t maxNames = 2;
    static constexpr std::size_t maxNameBytes = 80;

    std::vector<std::string> names; // the first steps', oldest first
    std::int64_t steps = 1; // every step it holds, those not named included

    static FoldedSteps one(std::string name);
    // `earlier` and then `later`, as one step.
    static FoldedSteps joined(const FoldedSteps& earlier, const FoldedSteps& later);
    // Brought within the bounds (names cut and counted, at least one step
    // per name): for what a file says.
    static FoldedSteps bounded(FoldedSteps folded);

    std::string displayName() const;

    friend bool operator==(const FoldedSteps&, const FoldedSteps&) = default;
};

} // namespace ferno
