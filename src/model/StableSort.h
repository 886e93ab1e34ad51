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

// A stable insertion sort for short lists: each element, from the second on,
// moves left past every neighbour it sorts before and stops at the first one
// it does not. With a predicate that is not a strict weak ordering its result
// depends on this exact procedure, so orderings that are defined by it use
// this and nothing else.
template <class T, class Less> void stableInsertionSort(std::vector<T>& items, Less&& sortsBefore)
{
    for (std::size_t i = 1; i < items.size(); ++i)
        for (std::size_t j = i; j > 0 && sortsBefore(items[j], items[j - 1]); --j) std::swap(items[j], items[j - 1]);
}

} // namespace ferno
