#pragma once

#include <QString>

#include <string_view>

namespace ferno {

// The Qt resource path (":/icons/...") of a panel icon name, or an empty
// string for a name without an icon.
QString panelIconResourcePath(std::string_view name);

} // namespace ferno
