/*
 * Supplies the help texts for tools and panels: rows that pair a few input tokens (key glyphs,
 * symbols, image assets) with a sentence saying what they do. Two static tables map names to
 * functions that build the rows, one for tools and one for panels, and the public lookups scan
 * them in order and call the function of the first match. The tables are filled on first use and
 * not changed afterwards, while the rows are built anew for each lookup. An unknown tool gets
 * general rows, but an unknown panel gets no content.
 */
#include "kit/ToolInstructions.h"

#include <functional>
#include <utility>

namespace ferno {

namespace {

using Token = ToolInstructionToken;
using Rows = std::vector<ToolInstructionRow>;

// T, S and A keep the tables short by wrapping a string as a text, symbol or asset token. The kind
// decides how the string is to be taken, so an asset name passed to T would become literal text.
Token T(std::string value)
{
    return Token::text(std::move(value));
}
Token S(std::string value)
{
    return Token::sfSymbol(std::move(value));
}
Token A(std::string value)
{
    return Token::asset(std::move(value));
}

// Gives the row a fresh random id, so building the same help twice yields rows with equal texts
// but different ids. Code that compares or tracks rows across two lookups cannot rely on the id
// staying the same.
ToolInstructionRow row(std::vector<Token> tokens, std::string action)
{
    return ToolInstructionRow {Uuid::random(), std::move(tokens), std::move(action)};
}

// Appends the second list to the first and keeps the order of both. The lists are taken by value
// and the rows moved, so the ids made by row survive the joining.
Rows joined(Rows first, Rows more)
{
    for (auto& r : more) first.push_back(std::move(r));
    return first;
}

// The modifier glyphs are kept as plain C strings and turn into a std::string when passed to T.
// They are separate tokens in a row, so Shift with a click is two tokens, not one combined text.
const char* const shift = "⇧";
const char* const option = "⌥";
const char* const command = "⌘";
const char* const control = "⌃";

// The fallback of toolInstructionRows for a name that the table lacks. Its wording therefore has
// to hold for whatever tool is asked about.
Rows generalRows()
{
    return {
        row({A("left.click"), A("left.drag")}, "Use the active tool on the canvas."),
        row({T(option)}, "Use the alternate behavior when available."),
        row({S("slider.horizontal.3")}, "Adjust this tool's options in the bar."),
    };
}

// Shared tail for the tools with a tip size, at present Pencil and Brush. A change here alters the
// help of both.
Rows tipSizeRows()
{
    return {
        row({T(shift), A("left.click")}, "Connect from the last clicked point."),
        row({T("[")}, "Step tip size down by 1."),
        row({T("]")}, "Step tip size up by 1."),
        row({T(shift), T("[")}, "Divide tip size by 2."),
        row({T(shift), T("]")}, "Multiply tip size by 2."),
    };
}

// One set of rows for one or more tool names. The names are views that own nothing, so they must
// refer to text that outlives the table, as the string literals below do.
struct ToolEntry {
    std::vector<std::string_view> names;
    // A function rather than a finished list, so nothing is built for tools nobody asks about, and
    // each call produces new row ids.
    std::function<Rows()> rows;
};

// Returns a reference to a table that lives until the program ends, so callers can iterate over it
// without copying. Adding a tool means adding an entry here whose name matches the lookup string
// exactly.
const std::vector<ToolEntry>& toolEntries()
{
    // As a function-local static this is filled once, on the first call, and the language guards
    // that first call against concurrent threads.
    static const std::vector<ToolEntry> entries = {
        {{"Pencil"},
            [] {
                // The nested joins fix the display order: four common drawing rows, then the
                // straight-segment row, then five tip-size rows, ten in total. The inner braces
                // make a one-row list, because joined accepts only lists.
                return joined(drawingToolRows("Draw pixel strokes."),
                    joined({row({T(shift), A("left.drag")}, "Draw a straight segment from the stroke anchor.")},
                        tipSizeRows()));
            }},
        {{"Brush"},
            [] {
                return joined(drawingToolRows("Paint with the active brush tip."),
                    joined({row({T(shift), A("left.drag")}, "Draw a straight brush segment from the stroke anchor.")},
                        tipSizeRows()));
            }},
        {{"Eraser"},
            [] {
                // Does not start from drawingToolRows, so edits to the common drawing rows do not
                // reach the Eraser. Its Shift-click row repeats a text from tipSizeRows and has to
                // be kept in step by hand.
                return Rows {
                    row({A("left.drag")}, "Erase pixels on the active layer."),
                    row({T(shift), A("left.drag")}, "Erase a straight segment from the stroke anchor."),
                    row({T(shift), A("left.click")}, "Connect from the last clicked point."),
                    row({S("square.grid.2x2")}, "Erase or stamp selected tiles when tilemap mode is active."),
                };
            }},
        {{"Fill"},
            [] {
                return Rows {
                    row({A("left.click")}, "Fill the clicked region or target range."),
                    row({S("slider.horizontal.3")},
                        "Use tolerance, contiguous, and sample target to control the fill."),
                };
            }},
        {{"Gradient"},
            [] {
                return Rows {
                    row({A("left.drag")}, "Set the gradient start and end points."),
                    row({T(shift), A("left.drag")}, "Constrain the gradient angle to 45 degree steps."),
                    row({T(option)}, "Temporarily sample a foreground color."),
                    row({S("slider.horizontal.3")},
                        "Choose draw or effect mode, dithering, stops, and preview behavior."),
                };
            }},
        {{"Line"},
            [] {
                // The common rows come first and the two special ones follow, which makes six.
                // Rectangle and Ellipse below are put together the same way.
                return joined(drawingToolRows("Drag to draw a line from start to end."),
                    {row({T(shift), A("left.drag")}, "Constrain the line angle to 45 degree steps."),
                        row({S("slider.horizontal.3")}, "Adjust line width and anti-aliasing.")});
            }},
        {{"Rectangle"},
            [] {
                return joined(drawingToolRows("Drag to draw a rectangle."),
                    {row({T(shift), A("left.drag")}, "Constrain the rectangle to a square."),
                        row({S("slider.horizontal.3")}, "Toggle fill, width, and corner radius.")});
            }},
        {{"Ellipse"},
            [] {
                return joined(drawingToolRows("Drag to draw an ellipse."),
                    {row({T(shift), A("left.drag")}, "Constrain the ellipse to a circle."),
                        row({S("slider.horizontal.3")}, "Toggle fill and outline width.")});
            }},
        {{"Rectangle Select", "Ellipse Select"},
            [] {
                // Both names lead to this one function, so the wording stays neutral about the
                // shape. The five common selection rows are followed by two drag rows, seven in
                // all.
                return joined(selectionToolRows("Drag to create a selection."),
                    {row({T(shift), A("left.drag")}, "Constrain the selection shape."),
                        row({T(option), A("left.drag")}, "Draw the selection from its center.")});
            }},
        {{"Pencil Select"},
            [] {
                // These two rows concern dragging, while the common rows before them already cover
                // Shift and Option with a click. Both pairs appear in the result, told apart by
                // their last token.
                return joined(selectionToolRows("Paint a freeform selection mask."),
                    {row({T(shift), A("left.drag")}, "Add to the selection while drawing."),
                        row({T(option), A("left.drag")}, "Subtract from the selection while drawing.")});
            }},
        {{"Polygon Select"},
            [] {
                // Two rows here carry the same tokens, Option and a click, and differ only in
                // whether a vertex or an edge is hit. The tokens of a row are therefore no unique
                // key within a list; the row id is.
                return joined(selectionToolRows("Click to add polygon vertices."),
                    {row({T(shift)}, "Snap the next or dragged vertex to 45 degree steps."),
                        row({T(option), A("left.click")}, "Delete the clicked vertex."),
                        row({T(option), A("left.click")}, "Insert a vertex on the clicked edge."),
                        row({A("left.click")}, "Close by clicking the first vertex.")});
            }},
        {{"Lasso"}, [] { return selectionToolRows("Drag to draw a freeform selection."); }},
        {{"Magic Wand"},
            [] {
                // Writes out its own add, subtract and intersect rows instead of using
                // selectionToolRows, since the common list opens with a drag and this tool's main
                // action is a click.
                return Rows {
                    row({A("left.click")}, "Select pixels by color similarity."),
                    row({T(shift), A("left.click")}, "Add matching pixels to the existing selection."),
                    row({T(option), A("left.click")}, "Subtract matching pixels from the existing selection."),
                    row({T(shift), T(option), A("left.click")},
                        "Intersect matching pixels with the existing selection."),
                    row({S("slider.horizontal.3")}, "Use tolerance, contiguous, and sample mode to tune the match."),
                };
            }},
        {{"Move"},
            [] {
                // The up and down arrows form a single text token, whereas Shift in the following
                // row is a token of its own in front of them.
                return Rows {
                    row({A("left.drag")}, "Move the active layer or selected pixels."),
                    row({T(option), A("left.drag")}, "Duplicate the selected pixels while moving."),
                    row({T("↑↓")}, "Move the selection by 1 pixel."),
                    row({T(shift), T("↑↓")}, "Move the selection by 8 pixels."),
                    row({S("slider.horizontal.3")}, "Align, snap, auto-select, and choose layer scope."),
                };
            }},
        {{"Transform"},
            [] {
                // The first two rows have identical tokens: what a plain drag does depends on
                // whether it starts on a handle, and only the action text says so.
                return Rows {
                    row({A("left.drag")}, "Move the active transform."),
                    row({A("left.drag")}, "Drag a handle to scale or rotate."),
                    row({T(shift), A("left.drag")}, "Constrain proportions while scaling."),
                    row({T(option), A("left.drag")}, "Scale around the transform center."),
                    row({T(command), A("left.drag")}, "Snap scale to preset increments."),
                    row({T("↩")}, "Commit the transform."),
                    row({T("Esc")}, "Cancel the transform."),
                };
            }},
        {{"Text"},
            [] {
                return Rows {
                    row({A("left.click")}, "Create or activate a text layer."),
                    row({A("left.drag")}, "Resize or move the text box."),
                    row({T(shift), T("↑↓")}, "Extend text selection."),
                    row({T(option), T("↑↓")}, "Move by word boundaries."),
                    row({T(command), T("Z")}, "Undo text edits while editing."),
                };
            }},
        {{"Eyedropper"},
            [] {
                // Two tokens in one row can mean either of two inputs, as here with click or drag,
                // or inputs used together, as with Control and a click below. The row stores no
                // mark for the difference, so the action text has to make it clear.
                return Rows {
                    row({A("left.click"), A("left.drag")}, "Sample the foreground color."),
                    row({T(control), A("left.click")}, "Sample into the background color."),
                    row({S("slider.horizontal.3")}, "Choose layer sampling and alpha behavior."),
                };
            }},
        {{"Swatch"},
            [] {
                return Rows {
                    row({A("left.click")}, "Collect colors and reset the current sample set."),
                    row({A("left.drag")}, "Add sampled colors after the first click."),
                    row({T(shift), A("left.click")}, "Add sampled colors to the existing ramp sample."),
                    row({T(option), A("left.click")}, "Remove sampled colors from the ramp sample."),
                };
            }},
        {{"Zoom"},
            [] {
                return Rows {
                    row({A("left.click")}, "Zoom in at the pointer."),
                    row({T(option), A("left.click")}, "Zoom out at the pointer."),
                    row({S("slider.horizontal.3")}, "Use preset zoom levels or reset pan and zoom."),
                };
            }},
        {{"Hand"},
            [] {
                return Rows {
                    row({A("left.drag")}, "Pan the canvas."),
                    row({T("Space")}, "Temporarily switch to Hand from most tools."),
                    row({S("slider.horizontal.3")}, "Reset or center the current view."),
                };
            }},
    };
    // The reference stays valid after the return because the vector is static.
    return entries;
}

// Like ToolEntry, but with a single title and with a layout that travels with the rows. The title
// is a view too and needs text that lasts as long as the table.
struct PanelEntry {
    std::string_view title;
    InstructionLayout layout;
    std::function<Rows()> rows;
};

// The counterpart of toolEntries for panels and layer effects, filled once in the same way.
// Entries marked L::properties open with an info row that sums up the effect and then mostly name
// a setting in the token place; those marked L::rows mostly list gestures and buttons.
const std::vector<PanelEntry>& panelEntries()
{
    using L = InstructionLayout;
    static const std::vector<PanelEntry> entries = {
        {"Timeline", L::rows,
            [] {
                // Pointer gestures come first and the buttons follow, shown by their own icons.
                // The plain right-click row applies to the + button only; the row after it adds
                // Command for the menu of a frame, trace or layer row.
                return Rows {
                    row({A("left.click")}, "Select a frame or trace cell."),
                    row({T(shift), A("left.click")}, "Extend the current frame selection."),
                    row({T(option), A("left.drag")}, "Copy or link frame content depending on the drag target."),
                    row({T(shift), T(option), A("left.drag")},
                        "Overwrite crossed frames with the dragged trace content."),
                    row({A("right.click")}, "On the + button: open new-frame options including Import Audio Track."),
                    row({T(command), A("right.click")},
                        "Open the contextual menu for the clicked frame, trace, or layer row."),
                    row({S("plus.circle")}, "Add a new frame after the active one (right-click for options)."),
                    row({A("duplicate.frame")}, "Duplicate the active frame."),
                    row({S("trash")}, "Delete the active or selected frames."),
                    row({A("link.frames")}, "Link selected traces so they share one buffer."),
                    row({S("scissors")}, "Unlink selected traces back into independent buffers."),
                };
            }},
        {"Layers", L::rows,
            [] {
                // Follows the pattern of the Timeline entry, with gestures before buttons. The +
                // button's options are mentioned twice, once under the right-click and once beside
                // the button's icon, so a change to them touches both texts.
                return Rows {
                    row({A("left.click")}, "Select the active layer."),
                    row({A("left.drag")}, "Reorder layers."),
                    row({A("right.click")}, "On the + button: open the new-layer options menu."),
                    row({T(command), A("right.click")}, "Open the contextual menu for the layer row."),
                    row({A("add.layer")},
                        "Add a new layer (right-click for variants like Clipboard, Tilemap, Reference)."),
                    row({A("duplicate.layer")}, "Duplicate the active layer."),
                    row({A("merge.down")}, "Merge the active layer down into the one below."),
                    row({A("layer.from.clipboard")}, "Create a new layer from current clipboard contents."),
                    row({S("trash")}, "Delete the active layer."),
                    row({S("slider.horizontal.3")}, "Use blend, opacity, lock, and mask controls for layer behavior."),
                };
            }},
        {"Palette", L::rows,
            [] {
                return Rows {
                    row({A("left.click")}, "Set the foreground color."),
                    row({A("right.click")}, "Set the background color to the hovered swatch."),
                    row({A("left.drag")}, "Reorder swatches or drag colors into compatible targets."),
                    row({T(command), A("right.click")},
                        "Open the swatch contextual menu (rename, generate ramp, delete)."),
                    row({A("new.palette")}, "Create a new palette from the current Artwork Colors."),
                };
            }},
        {"History", L::rows,
            [] {
                return Rows {
                    row({A("left.click")}, "Jump to an earlier artwork state."),
                    row({S("slider.horizontal.3")}, "Configure action limits and storage display in Settings."),
                };
            }},
        {"Preview", L::rows,
            [] {
                return Rows {
                    row({A("left.click")}, "Inspect the current animation or canvas preview."),
                    row({S("play.fill")}, "Play / pause the animation preview."),
                    row({S("arrow.counterclockwise")}, "Restart playback from the first frame."),
                    row({S("arrow.clockwise")}, "Reload the preview pixel buffer."),
                    row({S("arrow.up.left.and.arrow.down.right")}, "Pop the preview into its own window."),
                    row({S("rectangle.dashed")}, "Toggle visible/selection-cropping for the preview."),
                    row({S("slider.horizontal.3")}, "Preview refresh can be tuned in Settings for performance."),
                };
            }},
        {"Properties", L::rows,
            [] {
                // A single row still needs the outer Rows braces, since the function has to return
                // a list.
                return Rows {row({A("left.click")}, "Edit properties for the current selection or active object.")};
            }},
        {"Color", L::rows,
            [] {
                return Rows {
                    row({A("left.drag")}, "Adjust color channels precisely."),
                    row({S("slider.horizontal.3")}, "Switch picker modes and sampled color behavior."),
                };
            }},
        {"Ramps", L::rows,
            [] {
                return Rows {
                    row({A("left.click")}, "Select a ramp color step."),
                    row({A("left.drag")}, "Reorder ramp colors for ramp-based painting."),
                };
            }},
        {"Tileset", L::rows,
            [] {
                return Rows {
                    row({A("left.click")}, "Select a tile."),
                    row({A("left.drag")}, "Paint or organize tile entries for tilemap workflows."),
                };
            }},
        {"Outline", L::properties,
            [] {
                // The text tokens here are the names of settings, not keys to press. They are
                // plain strings with no link to the controls they describe, so renaming a control
                // means changing its token as well.
                return Rows {
                    row({S("info.circle")}, "Adds a 1+ px outline around opaque pixels of the layer."),
                    row({T("Matrix")}, "Pick which sides receive the outline (cross = N/S/E/W, full = 8-way)."),
                    row({T("Width")}, "Outline thickness in pixels."),
                    row({T("Tolerance")}, "How close to transparent a pixel must be to count as an edge."),
                    row({T("Blend")}, "How the outline pixels composite over the layer below."),
                    row({T("Color")}, "Use a single color or a palette swatch."),
                };
            }},
        {"Drop Shadow", L::properties,
            [] {
                return Rows {
                    row({S("info.circle")}, "Casts a colored shadow offset from the layer."),
                    row({T("Offset")}, "Horizontal/vertical pixel offset of the shadow."),
                    row({T("Blur")}, "Soften the shadow edges (0 = hard pixel-art shadow)."),
                    row({T("Color")}, "Shadow color and alpha."),
                };
            }},
        {"Hue / Saturation", L::properties,
            [] {
                return Rows {
                    row({S("info.circle")}, "Shift hue, change saturation, and brightness of all opaque pixels."),
                    row({T("Hue")}, "Rotates colors around the wheel (−180° to +180°)."),
                    row({T("Saturation")}, "Multiplier on color intensity (0 = grayscale, 2 = vivid)."),
                    row({T("Brightness")}, "Adds/subtracts lightness uniformly."),
                };
            }},
        {"Lightness / Contrast", L::properties,
            [] {
                return Rows {
                    row({S("info.circle")}, "Brighten/darken and increase/decrease tonal range."),
                    row({T("Lightness")}, "Shifts all pixels lighter or darker."),
                    row({T("Contrast")}, "Stretches values away from 50% gray (positive) or toward it (negative)."),
                };
            }},
        {"Color Curves", L::rows,
            [] {
                // Opens with an info row like the effects around it, yet uses L::rows, because
                // what follows are pointer gestures and not named settings.
                return Rows {
                    row({S("info.circle")}, "Per-channel tonal remapping via spline curves (Master, R, G, B)."),
                    row({A("left.click")}, "Click an empty area to add a control point."),
                    row({A("left.drag")}, "Drag points to remap the curve. Endpoints are pinned to x=0 / x=255."),
                    row({A("left.click")}, "Double-click a midpoint to remove it."),
                };
            }},
        {"Blur", L::properties,
            [] {
                return Rows {
                    row({S("info.circle")}, "Box blur the layer."),
                    row({T("Radius")}, "Larger = softer / more spread."),
                };
            }},
        {"Index Shift", L::properties,
            [] {
                return Rows {
                    row({S("info.circle")},
                        "Shift each pixel to a different palette index — only meaningful in indexed-color mode."),
                    row({T("Shift")}, "Signed amount; wraps inside the From/To range."),
                    row({T("From / To")}, "Restrict the operation to a sub-range of palette indices."),
                };
            }},
        {"Gradient", L::properties,
            [] {
                // The title is also the name of a tool. The two tables are searched separately, so
                // panelInstructionContent finds this entry and toolInstructionRows finds the
                // other, and neither hides its namesake.
                return Rows {
                    row({S("info.circle")}, "Paint a multi-stop gradient across the layer."),
                    row({A("left.drag")}, "Drag the start and end handles on the canvas to position the gradient."),
                    row({T("Stops")}, "Click + to add a color stop, double-click a stop to edit its color."),
                };
            }},
        {"Mirror", L::properties,
            [] {
                return Rows {
                    row({S("info.circle")}, "Reflect the layer across an axis and composite back on itself."),
                    row({T("Axis")}, "+X / −X / +Y / −Y selects which half is mirrored over which."),
                    row({T("Opacity")}, "How strongly the reflected pixels blend in."),
                };
            }},
        {"Canvas View Controls", L::rows,
            [] {
                // The Tile Mode text is split into two adjacent literals that the compiler joins
                // into one. The space at the end of the first half is needed, or the words would
                // run together as "+drawing".
                return Rows {
                    row({S("ruler")}, "Toggle rulers. Right-click for px / % unit."),
                    row({A("tiling")},
                        "Tile Mode: seamless tile preview. Right-click for direction, count, opacity, bounds. Cursor + "
                        "drawing wrap across the edge."),
                    row({S("stairs")},
                        "Cursor Snap to Grid: lock the cursor to grid cells (drawn pixels snap regardless)."),
                    row({S("grid")}, "Toggle pixel grid. Right-click for size, color, opacity, Custom Size…"),
                };
            }},
    };
    return entries;
}

} // namespace

// Combines the kind and the value, so a text token and an asset token with the same string will
// normally hash differently. Equal tokens give equal hashes within one run, but std::hash promises
// nothing across runs or libraries, so the result should not be stored.
std::size_t hashValue(const ToolInstructionToken& token)
{
    std::size_t seed = std::hash<int> {}(int(token.kind));
    // The addition happens before the xor, and both shifts read the seed as it was before this
    // statement. Had the first line given 1, the shifts would add 64 and 0, and the sum would then
    // be xored with 1.
    seed ^= std::hash<std::string> {}(token.value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
}

// Starts the help of the freehand and shape tools: the caller's sentence fills the drag row and
// three fixed rows follow. Callers append their own rows with joined, so these four stay on top,
// and an edit here changes every tool built on them.
std::vector<ToolInstructionRow> drawingToolRows(std::string primaryAction)
{
    return {
        row({A("left.drag")}, std::move(primaryAction)),
        row({T(option)}, "Temporarily sample a foreground color."),
        row({A("right.click")}, "Paint with background color; reverses ramp direction in ramp mode."),
        row({T(command), A("right.click")}, "Open the drawing tool context menu."),
    };
}

// The selection counterpart of drawingToolRows: the caller's sentence goes into the drag row, and
// four rows on combining and moving selections follow. Lasso uses the five rows as they are, while
// other selection tools add to them.
std::vector<ToolInstructionRow> selectionToolRows(std::string primaryAction)
{
    return {
        row({A("left.drag")}, std::move(primaryAction)),
        row({T(shift), A("left.click")}, "Add to an existing selection."),
        row({T(option), A("left.click")}, "Subtract from an existing selection."),
        row({T(shift), T(option), A("left.click")}, "Intersect with an existing selection."),
        row({T("↑↓")}, "Move a selection by 1 pixel; Shift moves by 8."),
    };
}

// Compares names exactly, including case and spaces, so "pencil" does not find "Pencil". The scan
// stops at the first match, which means that a name entered twice would use the earlier entry. The
// result is a new list owned by the caller.
std::vector<ToolInstructionRow> toolInstructionRows(std::string_view toolName)
{
    for (const ToolEntry& entry : toolEntries())
        for (std::string_view name : entry.names)
            if (name == toolName) return entry.rows();
    // An unknown or empty name ends up here, so the caller gets usable rows and no sign that the
    // name was not found.
    return generalRows();
}

// The bare tool name serves as the lookup key, and " Tool" is added only to the displayed name.
// "Hand" with no shortcut gives "Hand Tool", "-" and the Hand rows; an unknown name is still shown
// with its suffix, above the general rows.
ToolInstructionContent toolInstructionContent(std::string_view toolName, std::string_view shortcutText)
{
    ToolInstructionContent content;
    content.toolName = std::string(toolName) + " Tool";
    content.shortcut = shortcutText.empty() ? std::string("-") : std::string(shortcutText);
    content.rows = toolInstructionRows(toolName);
    // Tools use the same layout throughout, which is why ToolEntry has no layout field, unlike
    // PanelEntry.
    content.layout = InstructionLayout::rows;
    return content;
}

// Returns nothing for an unknown title, so the caller has to check the result before using it. The
// title is matched exactly, as for tools.
std::optional<ToolInstructionContent> panelInstructionContent(std::string_view title)
{
    // The title is used without a suffix, and "?" takes the place of a shortcut. Asking for "Blur"
    // gives "Blur", "?", two rows and the properties layout.
    for (const PanelEntry& entry : panelEntries())
        if (entry.title == title) return ToolInstructionContent {std::string(title), "?", entry.rows(), entry.layout};
    return std::nullopt;
}

} // namespace ferno
