#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

namespace ferno {

// A value shared between copies until one of them writes. Copying is a
// reference-count increment; mutableValue() copies the value first when
// another holder shares it.
//
// A count of 1 read with acquire ordering means no other holder exists and
// none can appear (only a holder can make a copy), and that every read the
// last other holder made happened before; the value may then be written in
// place. Each holder object itself belongs to one thread at a time.
template <class T> class CowBox {
public:
    CowBox() = default; // holds nothing

    template <class... Args> static CowBox make(Args&&... args)
    {
        CowBox box;
        box.node_ = new Node(std::forward<Args>(args)...);
        return box;
    }

    // A value default-initialised only (a byte array is left as the memory
    // was), for a caller that overwrites all of it before anyone reads it.
    static CowBox makeForOverwrite()
    {
        CowBox box;
        box.node_ = new Node(ForOverwrite {});
        return box;
    }

    CowBox(const CowBox& other)
        : node_(other.node_)
    {
        if (node_) node_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    CowBox(CowBox&& other) noexcept
        : node_(std::exchange(other.node_, nullptr))
    {
    }
    CowBox& operator=(CowBox other) noexcept
    {
        std::swap(node_, other.node_);
        return *this;
    }
    ~CowBox() { reset(); }

    void reset()
    {
        if (node_ && node_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete node_;
        node_ = nullptr;
    }

    explicit operator bool() const { return node_ != nullptr; }
    const T& operator*() const { return node_->value; }
    const T* operator->() const { return &node_->value; }
    const T* get() const { return node_ ? &node_->value : nullptr; }

    bool isShared() const { return node_ && node_->refs.load(std::memory_order_acquire) != 1; }

    // The value, made this holder's own first. Must hold a value.
    T& mutableValue()
    {
        if (isShared()) *this = make(node_->value);
        return node_->value;
    }

    // Whether both hold the very same shared value.
    bool sharesWith(const CowBox& other) const { return node_ && node_ == other.node_; }

private:
    struct ForOverwrite {};
    struct Node {
        explicit Node(ForOverwrite) {}
        template <class... Args>
        explicit Node(Args&&... args)
            : value(std::forward<Args>(args)...)
        {
        }
        std::atomic<std::size_t> refs {1};
        T value;
    };
    Node* node_ = nullptr;
};

} // namespace ferno
