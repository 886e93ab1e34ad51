#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

// An icon drawn by name in the panels, with an optional size in points.
// Every name the program uses maps to one bundled SVG file (one table in
// PanelIconImage.cpp). The editor's own icons (customIconNames) draw as
// tinted templates at base size x their scale inside a size x size frame;
// the other names draw at the given size.
struct PanelIconImage {
    std::string name;
    std::optional<double> size;

    // Side of the drawn image; nothing means the icon's natural size.
    std::optional<double> imageSide() const;
    // Side of the centred frame around it; nothing means no constraint.
    std::optional<double> frameSide() const { return size; }

    // The editor's own icon names.
    static bool isCustomIconName(std::string_view name);
    static const std::vector<std::string_view>& customIconNames();
    // Scale factor of a custom icon; 1.0 for names without an entry.
    static double iconScale(std::string_view name);

    // The icon file of a name, relative to the icon folder (resources/icons
    // in the source tree, ":/icons" as a Qt resource), if the name has one.
    static std::optional<std::string_view> iconFile(std::string_view name);
    // Every name with an icon file, in table order.
    static std::vector<std::string_view> iconNames();
};

} // namespace ferno
