/*
 * Turns an icon name into a bundled SVG file and a drawing size, using two constant tables
 * searched by exact name. The larger table gives the file and says whether the name is custom; the
 * smaller one holds the scales of some custom icons. A size request asks the first table whether
 * the name is custom and, only then, the second for its factor, so both must spell a name the same
 * way. The views handed out point at string literals and stay valid for as long as the program
 * runs.
 */
#include "settings/PanelIconImage.h"

namespace ferno {

namespace {

// Side in points for a custom icon whose size is not set. Other icons do not fall back to it:
// without a size, imageSide() reports nothing for them.
constexpr double baseIconSide = 16;

// Pairs a custom icon's name with the factor its image is enlarged or shrunk by, relative to the
// size asked for; frameSide() ignores the factor and stays at the plain size.
struct IconScale {
    std::string_view name;
    // Multiplies the side, not the area: 0.85 turns a side of 20 into 17.
    double scale;
};

// Holds just the custom icons that need an adjustment; a custom name left out, such as blur, draws
// at factor 1.0 through the fallback in iconScale(). A row for a name that is not custom would
// have no effect on imageSide(), which returns before it looks up the factor.
constexpr IconScale iconScales[] = {
    {"add.layer", 1.35},
    {"link.frames", 1.15},
    {"auto.link", 1.15},
    {"new.palette", 1.2},
    {"duplicate.layer", 0.85},
    {"merge.down", 0.85},
    {"layer.from.clipboard", 1.1},
    {"add.effect", 0.95},
    {"reference.plus", 1.05},
    {"reference.convert", 1.05},
    {"tilemap.plus", 1.05},
    {"tilemap", 1.05},
    {"tilemap.convert", 1.05},
};

// One row of the icon table. The name is the key, while files may repeat: paintbrush and
// paintbrush.pointed both give brush.svg, so a file cannot be turned back into a single name.
struct IconFile {
    std::string_view name;
    // A bare file name with its extension and no folder; whoever calls iconFile() has to put the
    // icon folder in front. Replacing a file affects each name that shares it.
    std::string_view file;
    // Belongs to the name, not to the file: tilemap and square.grid.2x2 share layout-grid.svg, yet
    // only tilemap is custom and gets the default side and the scale.
    bool custom; // one of the editor's own icons (drawn as a scaled template)
};

// Icon name -> bundled file (resources/icons; see the LICENSE there).
constexpr IconFile iconFiles[] = {
    {"add.layer", "stack-plus.svg", true},
    {"duplicate.layer", "stack-2.svg", true},
    {"duplicate.frame", "copy-plus.svg", true},
    {"merge.down", "arrow-merge.svg", true},
    {"layer.from.clipboard", "clipboard-plus.svg", true},
    {"link.frames", "link.svg", true},
    {"auto.link", "link-bolt.svg", true},
    {"new.palette", "palette.svg", true},
    {"add.effect", "sparkles.svg", true},
    {"reference.plus", "photo-plus.svg", true},
    {"reference.convert", "photo-edit.svg", true},
    {"tilemap.plus", "layout-grid-add.svg", true},
    {"tilemap", "layout-grid.svg", true},
    {"tilemap.convert", "grid-scan.svg", true},
    {"image.or.animation", "photo-video.svg", true},
    {"hue.saturation", "color-filter.svg", true},
    {"gradient.tool", "square-half.svg", true},
    {"curves", "ease-in-out-control-points.svg", true},
    {"blur", "blur.svg", true},
    {"index.shift", "arrows-exchange.svg", true},
    {"tiling", "grid-pattern.svg", true},
    {"add.frame.after", "column-insert-right.svg", true},
    {"add.frame.at.start", "arrow-bar-to-left.svg", true},
    {"add.frame.at.end", "arrow-bar-to-right.svg", true},
    {"fill.tool", "bucket-droplet.svg", true},
    {"empty.swatch.1.row", "square-dashed.svg", true},
    {"empty.swatch.3.rows", "table-dashed.svg", true},
    // Desktop symbol names.
    {"trash", "trash.svg", false},
    {"scissors", "scissors.svg", false},
    {"doc.on.doc", "copy.svg", false},
    {"rectangle.dashed", "square-dashed.svg", false},
    {"paintbrush", "brush.svg", false},
    {"paintbrush.pointed", "brush.svg", false},
    // Gradient stop strip and row.
    {"plus.square.on.square", "copy-plus.svg", false},
    {"arrow.triangle.2.circlepath", "arrows-exchange.svg", false},
    // Docked panels.
    {"f.cursive", "math-function.svg", false},
    {"square.3.layers.3d", "stack-3.svg", false},
    {"paintpalette", "palette.svg", false},
    {"chart.bar.fill", "chart-bar.svg", false},
    {"eyedropper", "color-picker.svg", false},
    {"clock.arrow.circlepath", "history.svg", false},
    {"eye.square", "eye.svg", false},
    {"guidepoint.vertical.arrowtriangle.forward", "timeline.svg", false},
    {"square.grid.2x2", "layout-grid.svg", false},
    {"dither.mode", "grid-dots.svg", false},
    // The mode cells of the tool sidebar.
    {"focus.mode", "focus-centered.svg", false},
    {"isometry.mode", "cube.svg", false},
    {"cube", "cube.svg", false}, // the "Normal Map" step
    {"square.grid.2x2.fill", "layout-grid-filled.svg", false},
    {"square.dashed", "square-dashed.svg", false},
    {"arrow.down.circle", "circle-arrow-down.svg", false},
    // Inline operation cards.
    {"paintbucket.fill", "bucket-droplet.svg", false},
    {"arrow.left.arrow.right", "arrows-exchange.svg", false},
    {"square.grid.3x3", "layout-grid.svg", false},
    {"slider.horizontal.3", "color-filter.svg", false},
    {"selection.pin.in.out", "square-dashed.svg", false},
    // Timeline toolbar.
    {"backward.end.fill", "player-skip-back-filled.svg", false},
    {"backward.fill", "player-track-prev-filled.svg", false},
    {"arrowtriangle.backward.fill", "player-track-prev-filled.svg", false},
    {"arrowtriangle.forward.fill", "player-track-next-filled.svg", false},
    {"play.fill", "player-play-filled.svg", false},
    {"pause.fill", "player-pause-filled.svg", false},
    {"forward.fill", "player-track-next-filled.svg", false},
    {"forward.end.fill", "player-skip-forward-filled.svg", false},
    {"plus.circle", "circle-plus.svg", false},
    {"tag", "tag.svg", false},
    {"waveform", "waveform.svg", false},
    {"waveform.badge.plus", "music-plus.svg", false},
    {"gearshape", "settings.svg", false},
    {"onion.skin", "stack-back.svg", false},
    // Timeline cel menu and its steps.
    {"link", "link.svg", false},
    {"xmark.square", "square-x.svg", false},
    {"xmark.circle", "circle-x.svg", false},
    {"arrow.left", "arrow-left.svg", false},
    {"arrow.right", "arrow-right.svg", false},
    {"arrow.up", "arrow-up.svg", false},
    {"arrow.down", "arrow-down.svg", false},
    {"doc.on.clipboard", "clipboard.svg", false},
    // The new-canvas sheet's categories and colour modes.
    {"square.split.2x2", "grid-4x4.svg", false},
    {"gamecontroller", "mouse.svg", false},
    {"rectangle.portrait", "file.svg", false},
    {"square.grid.4x3.fill", "layout-grid-filled.svg", false},
    {"rectangle.on.rectangle", "copy-plus.svg", false},
    {"plus.rectangle", "column-insert-right.svg", false},
    {"square.on.square", "copy.svg", false},
    {"circle.dotted", "circle-dotted.svg", false},
    // The panel menu of a docked tab.
    {"macwindow", "app-window.svg", false},
    {"sidebar.left", "layout-sidebar.svg", false},
    {"sidebar.right", "layout-sidebar-right.svg", false},
    {"rectangle.topthird.inset.filled", "layout-navbar.svg", false},
    {"rectangle.bottomthird.inset.filled", "layout-bottombar.svg", false},
    {"xmark", "x.svg", false},
    // Images of the editor's own set drawn as tinted templates by their
    // views (mouse gestures of the instruction popups, the slice tool).
    {"left.click", "click.svg", false},
    {"left.drag", "drag-drop.svg", false},
    {"right.click", "mouse.svg", false},
    // Tool options bar, instruction popups and tool flyouts.
    {"questionmark", "question-mark.svg", false},
    {"info.circle", "info-circle.svg", false},
    {"arrow.counterclockwise", "rotate.svg", false},
    {"arrow.clockwise", "rotate-clockwise.svg", false},
    {"arrow.up.left.and.arrow.down.right", "arrows-maximize.svg", false},
    {"ruler", "ruler.svg", false},
    {"stairs", "stairs.svg", false},
    {"grid", "grid-4x4.svg", false},
    {"chevron.down", "chevron-down.svg", false},
    {"chevron.right", "chevron-right.svg", false},
    {"slice.tool", "slice.svg", false},
    {"pencil.line", "pencil.svg", false},
    {"paintbrush.pointed.fill", "brush.svg", false},
    {"eraser", "eraser.svg", false},
    {"drop.fill", "droplet-filled.svg", false},
    {"arrow.up.and.down.and.arrow.left.and.right", "arrows-move.svg", false},
    {"arrow.up.left.and.down.right.and.arrow.up.right.and.down.left", "transform.svg", false},
    {"textformat", "typography.svg", false},
    {"circle.dashed", "circle-dashed.svg", false},
    {"pencil.and.outline", "scribble.svg", false},
    {"skew", "lasso-polygon.svg", false},
    {"lasso", "lasso.svg", false},
    {"wand.and.stars", "wand.svg", false},
    {"line.diagonal", "line.svg", false},
    {"rectangle", "rectangle.svg", false},
    {"oval", "oval.svg", false},
    {"rectangle.righthalf.inset.filled", "square-half.svg", false},
    {"hand.raised", "hand-stop.svg", false},
    {"magnifyingglass", "zoom.svg", false},
    {"swatchpalette.fill", "color-swatch.svg", false},
    {"swatchpalette", "color-swatch.svg", false},
    // The symmetry menu of the pencil and brush rows.
    {"y.symmetry", "flip-horizontal.svg", false},
    {"x.symmetry", "flip-vertical.svg", false},
    {"xy.symmetry", "border-inner.svg", false},
    {"diagonal.symmetry", "squares-diagonal.svg", false},
    {"scope", "focus-2.svg", false},
    {"arrow.triangle.swap", "arrows-exchange.svg", false},
    // The header of a floating panel window and of the floating preview.
    {"menubar.arrow.up.rectangle", "layout-navbar-collapse.svg", false},
    {"minus", "minus.svg", false},
    {"rectangle.compress.vertical", "fold.svg", false},
    // The layers panel's toolbar, its menus and steps.
    {"folder.badge.plus", "folder-plus.svg", false},
    {"photo.on.rectangle", "photo.svg", false},
    {"arrow.up.square", "square-arrow-up.svg", false},
    {"square.stack.3d.down.right.fill", "stack-pop.svg", false},
    {"shadow", "shadow.svg", false},
    {"sun.max", "sun.svg", false},
    // The dynamic light editor and its help on the canvas handles.
    {"questionmark.circle", "help-circle.svg", false},
    {"sun.max.fill", "sun-filled.svg", false},
    {"cone.fill", "cone-filled.svg", false},
    {"circle.fill", "circle-filled.svg", false},
    {"arrow.left.and.right.righttriangle.left.righttriangle.right", "flip-horizontal.svg", false},
    // The utilities and status bars.
    {"minus.magnifyingglass", "zoom-out.svg", false},
    {"plus.magnifyingglass", "zoom-in.svg", false},
    {"square.grid.3x3.square", "grid-3x3.svg", false},
    // The selection mode buttons and the move row's align buttons.
    {"plus.rectangle.on.rectangle", "square-plus.svg", false},
    {"minus.rectangle", "square-minus.svg", false},
    {"align.horizontal.left.fill", "layout-align-left.svg", false},
    {"align.horizontal.center.fill", "layout-align-center.svg", false},
    {"align.horizontal.right.fill", "layout-align-right.svg", false},
    {"align.vertical.top.fill", "layout-align-top.svg", false},
    {"align.vertical.center.fill", "layout-align-middle.svg", false},
    {"align.vertical.bottom.fill", "layout-align-bottom.svg", false},
    // Transform row: quarter turns.
    {"rotate.left", "rotate.svg", false},
    {"rotate.right", "rotate-clockwise.svg", false},
    // The colour picker: picker-type menu and radio buttons.
    {"checkmark", "check.svg", false},
    // The preset browsers' rows, footers and search fields.
    {"star", "star.svg", false},
    {"star.fill", "star-filled.svg", false},
    {"folder", "folder.svg", false},
    {"slash.circle", "circle-off.svg", false},
    {"xmark.circle.fill", "circle-x-filled.svg", false},
    {"square.and.arrow.down", "download.svg", false},
    {"square", "square.svg", false},
    {"circle", "circle.svg", false},
    {"circle.inset.filled", "circle-dot-filled.svg", false},
    // The layer row menu.
    {"eye", "eye.svg", false},
    {"eye.slash", "eye-off.svg", false},
    {"lock", "lock.svg", false},
    {"lock.open", "lock-open.svg", false},
    {"circle.lefthalf.filled", "circle-half-2.svg", false},
    {"circle.slash", "circle-off.svg", false},
    {"minus.circle", "circle-minus.svg", false},
    {"rectangle.portrait.and.arrow.right", "arrow-bar-right.svg", false},
    {"photo", "photo.svg", false},
    {"photo.badge.arrow.down", "photo-down.svg", false},
    {"square.stack.3d.up", "stack-3.svg", false},
    {"pin", "pin.svg", false},
    {"wand.and.rays", "wand.svg", false},
    {"square.stack.3d.down.forward", "arrow-merge.svg", false},
    // Text row: spacing, alignment and font import.
    {"arrow.left.and.right.text.vertical", "letter-spacing.svg", false},
    {"arrow.up.and.down.text.horizontal", "line-height.svg", false},
    {"text.alignleft", "align-left.svg", false},
    {"text.aligncenter", "align-center.svg", false},
    {"text.alignright", "align-right.svg", false},
    {"arrow.up.to.line", "arrow-bar-to-up.svg", false},
    {"arrow.up.and.down", "arrows-vertical.svg", false},
    {"arrow.down.to.line", "arrow-bar-to-down.svg", false},
    {"plus", "plus.svg", false},
    // The sprite-sheet import dialog: guide handles and the header labels.
    {"arrow.left.and.right", "arrows-horizontal.svg", false},
    {"rectangle.split.3x1", "layout-columns.svg", false},
    {"slider.horizontal.2.square", "adjustments-horizontal.svg", false},
    {"arrow.down.right.and.arrow.up.left", "arrows-diagonal-minimize-2.svg", false},
    // The home screen's What's New link.
    {"arrow.up.right", "arrow-up-right.svg", false},
    // The History panel: its origin and load rows, spill mark and footer.
    {"doc", "file.svg", false},
    {"arrow.backward.circle", "circle-arrow-left.svg", false},
    {"arrow.up.circle", "circle-arrow-up.svg", false},
    {"externaldrive", "database.svg", false},
    {"record.circle", "circle-dot.svg", false},
    {"stop.circle.fill", "player-stop-filled.svg", false},
    {"square.and.arrow.up", "upload.svg", false},
    // The Preview panel's toolbar and speed menu.
    {"viewfinder", "maximize.svg", false},
    // The palette panel: header, warning row, swatch menus and lock button.
    {"chevron.up.chevron.down", "selector.svg", false},
    {"exclamationmark.triangle.fill", "alert-triangle-filled.svg", false},
    {"exclamationmark.triangle", "alert-triangle.svg", false},
    {"pencil", "pencil.svg", false},
    {"applepencil", "pencil.svg", false},
    {"crop", "crop.svg", false},
    {"circle.bottomrighthalf.pattern.checkered", "circle-half-2.svg", false},
    {"plus.square.dashed", "square-plus-2.svg", false},
    {"arrow.down.app.dashed", "square-arrow-down.svg", false},
    {"trash.fill", "trash-filled.svg", false},
    {"locked", "lock.svg", true},
    {"unlocked", "lock-open.svg", true},
    {"paintbrush.fill", "brush.svg", false},
    {"drop.halffull", "droplet-filled.svg", false},
    {"number", "stairs.svg", false},
    {"arrow.up.arrow.down", "arrows-vertical.svg", false},
    {"arrow.left.arrow.right.square", "flip-horizontal.svg", false},
    {"arrow.up.arrow.down.square", "flip-vertical.svg", false},
    {"folder.badge.minus", "square-minus.svg", false},
    // Gradient stop steps in the history list.
    {"plus.square", "square-plus.svg", false},
    {"minus.square", "square-minus.svg", false},
    {"arrow.left.and.right.square", "arrows-exchange.svg", false},
    {"plus.square.fill.on.square.fill", "copy-plus.svg", false},
    // The home screen: header, Start, Quick Presets and Recent Work.
    {"artwork.plus", "file-plus.svg", false},
    {"chevron.left", "chevron-left.svg", false},
    {"ellipsis", "dots.svg", false},
    {"list.bullet", "list.svg", false},
    {"rectangle.stack.badge.plus", "stack-plus.svg", false},
    {"checkmark.square.fill", "square-check-filled.svg", false},
    {"doc.text", "file-text.svg", false},
    {"bell.badge", "bell.svg", false},
    {"envelope", "mail.svg", false},
    // The gradient browser's locked-palette prompt.
    {"lock.shield.fill", "lock.svg", false},
};

// Looks a name up for both isCustomIconName() and iconFile(). The pointer refers to an element of
// the constant table, so callers may keep it and must not free it; an unknown name gives null,
// which they have to test before reading the row.
const IconFile* findIcon(std::string_view name)
{
    // The rows are grouped by where the icons appear, not sorted by name, so the table is scanned
    // from the top; a binary search would miss names. If a name appeared twice, the first row
    // would hide the later one.
    for (const auto& entry : iconFiles)
        if (entry.name == name) return &entry;
    return nullptr;
}

} // namespace

std::optional<double> PanelIconImage::imageSide() const
{
    // A name unknown to the table counts as not custom and takes this path too. An unset size is
    // passed on unset, which leaves the image at its natural size.
    if (!isCustomIconName(name)) return size;
    // Only a missing size is replaced by the base side; a size of 0 counts as set and stays 0
    // after scaling. The result always holds a number here, unlike on the path above, and it is
    // not rounded, so fractional sides occur.
    return size.value_or(baseIconSide) * iconScale(name);
}

bool PanelIconImage::isCustomIconName(std::string_view name)
{
    const IconFile* entry = findIcon(name);
    // The null test comes first, since an unknown name has no row to read the flag from. Both an
    // unknown and a non-custom name give false, so false says nothing about whether a file exists.
    return entry && entry->custom;
}

// Collects the names flagged custom, in table order: the list starts with add.layer and ends with
// unlocked, since locked and unlocked sit far below the other custom rows. The reference is to one
// shared list, so repeated calls cost no new scan.
const std::vector<std::string_view>& PanelIconImage::customIconNames()
{
    // Built by the lambda on the first call, and once even if several threads arrive together, as
    // the language guarantees for local statics. A plain local would die on return and leave the
    // reference dangling.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> result;
        for (const auto& entry : iconFiles)
            if (entry.custom) result.push_back(entry.name);
        return result;
    }();
    return names;
}

// Gives the factor from the small table alone and does not check whether the name is custom:
// unknown names, non-custom names and custom names without a row all get 1.0.
double PanelIconImage::iconScale(std::string_view name)
{
    for (const auto& entry : iconScales)
        if (entry.name == name) return entry.scale;
    // The neutral factor, so a custom icon without a row keeps its size: curves at 16 stays 16.
    return 1.0;
}

// Returns a view of a literal in the table, so it outlives the name passed in. The custom flag
// plays no part: locked and lock both give lock.svg.
std::optional<std::string_view> PanelIconImage::iconFile(std::string_view name)
{
    if (const IconFile* entry = findIcon(name)) return entry->file;
    // Nothing rather than an empty file name, so a caller can tell a missing icon before it builds
    // a path.
    return std::nullopt;
}

// Builds a fresh list on each call, unlike customIconNames(), so the caller owns the vector and
// may sort or change it; the views inside still point at the table's literals.
std::vector<std::string_view> PanelIconImage::iconNames()
{
    std::vector<std::string_view> result;
    for (const auto& entry : iconFiles) result.push_back(entry.name);
    return result;
}

} // namespace ferno
