/*
 * Keeps the slice list behind a shared box that stays null until there is something to hold. Reads
 * fall back to a common empty vector, and JSON sees a plain list of slices.
 */
#include "model/SliceList.h"

#include <utility>

namespace ferno {

namespace {

const std::vector<Slice>& noSlices()
{
    // One static vector, so begin() and end() from separate calls belong to the same container.
    static const std::vector<Slice> none;
    return none;
}

} // namespace

SliceList::SliceList(std::vector<Slice> items)
{
    // An empty list holds nothing, so empty lists always share.
    if (!items.empty()) box_ = CowBox<std::vector<Slice>>::make(std::move(items));
}

SliceList::SliceList(std::initializer_list<Slice> items)
    : SliceList(std::vector<Slice>(items))
{
}

const std::vector<Slice>& SliceList::items() const
{
    return box_ ? *box_ : noSlices();
}

std::vector<Slice>& SliceList::mutableItems()
{
    // A null box needs a list before there is anything to write to.
    if (!box_) box_ = CowBox<std::vector<Slice>>::make();
    return box_.mutableValue();
}

SliceList JsonCodec<SliceList>::read(const Json& j, const std::string& path)
{
    return JsonCodec<std::vector<Slice>>::read(j, path);
}

Json JsonCodec<SliceList>::write(const SliceList& list)
{
    return JsonCodec<std::vector<Slice>>::write(list.items());
}

} // namespace ferno
