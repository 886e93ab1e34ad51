/*
 * Builds, joins and bounds the short list of names and the step count that a folded step shows as
 * its display name.
 */
#include "history/FoldedSteps.h"

#include <algorithm>

namespace ferno {

namespace {

std::string cutName(std::string name)
{
    if (name.size() <= FoldedSteps::maxNameBytes) return name;
    // Cut before a character's continuation bytes, so the name stays UTF-8.
    std::size_t end = FoldedSteps::maxNameBytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    name.resize(end);
    // The ellipsis adds three bytes past the limit, so a name cut at 80 ends up with 83. Cutting
    // it again finds the same place and gives the same name.
    return name + "\xE2\x80\xA6";
}

std::int64_t saturatingSum(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    // joined raises both counts to at least one, so its sum can only overflow upwards and the
    // largest value is the right stop.
    return __builtin_add_overflow(a, b, &sum) ? INT64_MAX : sum;
}

} // namespace

FoldedSteps FoldedSteps::one(std::string name)
{
    return FoldedSteps {{cutName(std::move(name))}, 1};
}

FoldedSteps FoldedSteps::joined(const FoldedSteps& earlier, const FoldedSteps& later)
{
    FoldedSteps both;
    both.names = earlier.names;
    for (const auto& name : later.names)
        if (both.names.size() < maxNames) both.names.push_back(name);
    both.steps = saturatingSum(std::max<std::int64_t>(earlier.steps, 1), std::max<std::int64_t>(later.steps, 1));
    return both;
}

FoldedSteps FoldedSteps::bounded(FoldedSteps folded)
{
    if (folded.names.size() > maxNames) folded.names.resize(maxNames);
    for (auto& name : folded.names) name = cutName(std::move(name));
    folded.steps = std::max<std::int64_t>(folded.steps, std::int64_t(folded.names.size()));
    return folded;
}

std::string FoldedSteps::displayName() const
{
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : " + ") + name;
    // Two names and five steps end in " + 3 more".
    if (const auto more = steps - std::int64_t(names.size()); more > 0)
        text += (text.empty() ? "" : " + ") + std::to_string(more) + " more";
    return text;
}

} // namespace ferno
