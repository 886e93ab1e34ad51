#pragma once

#include <optional>
#include <utility>

namespace ferno {

// The answer of a dialog or prompt: the first one wins and later ones
// (Return then a click on confirm, Escape just after Return) are ignored.
template <class T>
class OneShotOutcome {
public:
    // Returns true when this answer was taken.
    bool settle(T answer)
    {
        if (answer_) return false;
        answer_ = std::move(answer);
        return true;
    }
    bool isSettled() const { return answer_.has_value(); }
    const std::optional<T>& answer() const { return answer_; }

private:
    std::optional<T> answer_;
};

} // namespace ferno
