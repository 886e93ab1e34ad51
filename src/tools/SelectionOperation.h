#pragma once

// How a new selection combines with the one already there.

#include "base/Json.h"

#include <optional>
#include <string_view>

namespace ferno {

enum class SelectionOperation { replace, add, subtract, intersect };

inline constexpr EnumEntry<SelectionOperation> selectionOperationTable[] = {
    {SelectionOperation::replace, "replace"},
    {SelectionOperation::add, "add"},
    {SelectionOperation::subtract, "subtract"},
    {SelectionOperation::intersect, "intersect"},
};

inline std::string_view rawValue(SelectionOperation operation)
{
    return enumText(operation, selectionOperationTable);
}

} // namespace ferno
