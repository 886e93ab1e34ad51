#include "kit/MenuModels.h"

#include <cmath>
#include <utility>

namespace ferno {

bool colorSwatchSelected(const std::optional<TagColor>& selected, const std::optional<TagColor>& swatch)
{
    if (!swatch || !selected) return !swatch && !selected;
    for (std::size_t i = 0; i < 3; ++i)
        if (!(std::abs((*selected)[i] - (*swatch)[i]) < 0.01)) return false;
    return true;
}

void InlineModalManager::setMessage(std::optional<std::string> message)
{
    if (message == message_) return;
    message_ = std::move(message);
    changed();
}

void InlineModalManager::setConfirmMessage(std::optional<std::string> message)
{
    if (message == confirmMessage_) return;
    confirmMessage_ = std::move(message);
    changed();
}

void InlineModalManager::requestConfirmation(std::string question, std::function<void()> action)
{
    setConfirmMessage(std::move(question));
    onConfirm_ = std::move(action);
}

void InlineModalManager::acknowledge() { setMessage(std::nullopt); }

void InlineModalManager::confirm()
{
    // The action may ask a new question: take it out first.
    auto action = std::exchange(onConfirm_, {});
    if (action) action();
    if (!onConfirm_) setConfirmMessage(std::nullopt);
}

void InlineModalManager::decline()
{
    onConfirm_ = {};
    setConfirmMessage(std::nullopt);
}

} // namespace ferno
