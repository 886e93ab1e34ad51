/*
 * Keeps one factory per settings row in an array indexed by the row's enum value, plus one for
 * ink; lookups turn an empty factory into nullptr, so callers test a single pointer.
 */
#include "ui/toolbar/ToolOptionsRowRegistry.h"

#include <utility>

namespace ferno {

bool ToolOptionsRowRegistry::registerRow(std::string_view toolName, ToolOptionsRowFactory factory)
{
    const auto chosen = toolOptionsRow(toolName);
    if (!chosen) return false;
    // A second registration for the same row replaces the first.
    rows_[std::size_t(*chosen)] = std::move(factory);
    return true;
}

void ToolOptionsRowRegistry::registerInkRow(ToolOptionsRowFactory factory)
{
    ink_ = std::move(factory);
}

const ToolOptionsRowFactory* ToolOptionsRowRegistry::row(ToolOptionsRow row) const
{
    const auto& factory = rows_[std::size_t(row)];
    return factory ? &factory : nullptr;
}

const ToolOptionsRowFactory* ToolOptionsRowRegistry::inkRow() const
{
    return ink_ ? &ink_ : nullptr;
}

} // namespace ferno
