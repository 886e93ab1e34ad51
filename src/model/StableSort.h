#pragma once

// A stable merge sort that stays well defined for any predicate.
//
// std::sort and std::stable_sort require a strict weak ordering; several
// colour orderings compare hues against a threshold and are not one, which
// makes the standard algorithms undefined behaviour. This sort only ever asks
// "does b sort before a" while merging two runs, never indexes by what the
// predicate answers, and takes from the left run on every "no", so it always
// ends with a permutation of the input, equal elements in their old order,
// and the same result as std::stable_sort whenever the predicate is valid.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace ferno {

template <class T, class Less> void stableSortAnyOrdering(std::vector<T>& items, Less&& sortsBefore)
{
    const std::size_t n = items.size();
    if (n < 2) return;
    std::vector<T> buffer(items.begin(), items.end());
    std::vector<T>* from = &items;
    std::vector<T>* to = &buffer;
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, n);
            const std::size_t hi = std::min(lo + 2 * width, n);
            std::size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                if (sortsBefore((*from)[j], (*from)[i]))
                    (*to)[k++] = std::move((*from)[j++]);
                else
                    (*to)[k++] = std::move((*from)[i++]);
            }
            while (i < mid) (*to)[k++] = std::move((*from)[i++]);
            while (j < hi) (*to)[k++] = std::move((*from)[j++]);
        }
        std::swap(from, to);
    }
    if (from != &items) items = std::move(*from);
}

} // namespace ferno
