#pragma once

// The slices of an artwork, shared between copies until one of them writes.
// A document may hold a hundred thousand slices, and its artwork is copied
// for every pointer event, view and undo step: a copy is one count
// increment. Reading never copies; every write goes through mutableItems(),
// which first makes the list this holder's own when another shares it.

#include "base/Json.h"
#include "model/CopyOnWrite.h"
#include "model/Slice.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace ferno {

class SliceList {
public:
    using value_type = Slice;
    using const_iterator = std::vector<Slice>::const_iterator;
    using iterator = const_iterator; // reading only: writes go through mutableItems()
    using const_reverse_iterator = std::vector<Slice>::const_reverse_iterator;
    using size_type = std::size_t;

    SliceList() = default;
    SliceList(std::vector<Slice> items); // NOLINT(google-explicit-constructor): a list is its slices
    SliceList(std::initializer_list<Slice> items);

    const std::vector<Slice>& items() const;
    // The one way to change the slices: the list made this holder's own first.
    std::vector<Slice>& mutableItems();

    std::size_t size() const { return box_ ? box_->size() : 0; }
    bool empty() const { return size() == 0; }
    const Slice& operator[](std::size_t i) const { return (*box_)[i]; }
    const Slice& front() const { return box_->front(); }
    const Slice& back() const { return box_->back(); }
    const_iterator begin() const { return items().begin(); }
    const_iterator end() const { return items().end(); }
    const_reverse_iterator rbegin() const { return items().rbegin(); }
    const_reverse_iterator rend() const { return items().rend(); }

    // Whether both hold the very same list (so they are equal without a look).
    bool sharesWith(const SliceList& other) const { return box_.sharesWith(other.box_) || (empty() && other.empty()); }

    friend bool operator==(const SliceList& a, const SliceList& b) { return a.sharesWith(b) || a.items() == b.items(); }

private:
    CowBox<std::vector<Slice>> box_;
};

template <> struct JsonCodec<SliceList> {
    static SliceList read(const Json& j, const std::string& path);
    static Json write(const SliceList& list);
};

} // namespace ferno
