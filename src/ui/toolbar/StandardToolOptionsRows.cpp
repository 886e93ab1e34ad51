/*
 * Fills the registry that ties each tool's name to a function that builds its row for the tool
 * options bar. The registry is made once, on the first call of standardToolOptionsRows(), and is
 * read-only afterwards. The builders keep no state: what a row needs comes from the
 * ToolOptionsRowContext passed when it is built. The pencil, brush and eraser rows are also given
 * the services of the brush tip browser before they are returned.
 */
#include "ui/toolbar/ToolOptionsRowRegistry.h"

#include "editor/EditorSession.h"
#include "documents/SelectionClipboard.h"
#include "settings/AppSettings.h"
#include "shell/PaletteLibrary.h"
#include "ui/toolbar/BrushSizeDropdown.h"
#include "ui/toolbar/GradientSettingsView.h"
#include "ui/toolbar/InkSettingsView.h"
#include "ui/toolbar/PaintSettingsRows.h"
#include "ui/toolbar/SelectionSettingsRows.h"
#include "ui/toolbar/ShapeSettingsRows.h"
#include "ui/toolbar/SwatchSettingsView.h"
#include "ui/toolbar/TextToolOptions.h"
#include "ui/toolbar/TransformSliceRows.h"
#include "ui/toolbar/ViewToolRows.h"

namespace ferno {

namespace {

// What the tip button's browser needs of the window and the document.
BrushSizeDropdown::TipBrowserServices tipBrowserServices(const ToolOptionsRowContext& c)
{
    BrushSizeDropdown::TipBrowserServices services;
    // The scheduler and the settings store are passed by address, so both have to live as long as
    // the tip browser uses them.
    services.scheduler = &c.scheduler;
    services.defaults = &c.settings.store();
    // The reader below runs after this function has returned, so it captures this pointer by
    // value. Capturing the context instead would leave it with a reference that may no longer be
    // valid.
    SystemPasteboard* pasteboard = c.session.services().pasteboard;
    services.readClipboardImage = [pasteboard]() -> std::optional<RgbaImage> {
        // No pasteboard and a failed read give the same empty result, so the caller has one case
        // to handle.
        if (!pasteboard) return std::nullopt;
        try {
            return pasteboard->readImage();
        } catch (const std::exception&) {
            return std::nullopt; // an oversized or broken picture makes no tip
        }
    };
    services.revealFolder = c.session.services().revealPaletteFolder;
    return services;
}

// A row whose tip button opens the brush tip browser.
template <class Row> Row* withTipBrowser(Row* row, const ToolOptionsRowContext& c)
{
    // Works for a row type whose tipButton() offers setTipBrowser(). The row comes back with its
    // own type, so the call can wrap the new expression in a builder.
    row->tipButton()->setTipBrowser(tipBrowserServices(c));
    return row;
}

// One line per settings view, in the bar's table order:
//     rows.registerRow("Pencil", [](const ToolOptionsRowContext& c) { return new PixelSettingsView(c); });
// The text tool's options register with the text tool.
void registerStandardRows(ToolOptionsRowRegistry& rows)
{
    // The builders capture nothing and return a row made with new, so its ownership passes to
    // whoever calls them.
    rows.registerRow("Pencil", [](const ToolOptionsRowContext& c) {
        return withTipBrowser(new PixelSettingsView(c.toolManager, c.scheduler), c);
    });
    rows.registerRow("Brush", [](const ToolOptionsRowContext& c) {
        return withTipBrowser(new BrushSettingsView(c.toolManager, c.scheduler), c);
    });
    rows.registerRow("Eraser",
        [](const ToolOptionsRowContext& c) { return withTipBrowser(new EraserSettingsView(c.toolManager), c); });
    rows.registerRow(
        "Fill", [](const ToolOptionsRowContext& c) { return new FillSettingsView(c.toolManager, c.scheduler); });
    rows.registerRow("Eyedropper", [](const ToolOptionsRowContext& c) {
        return new EyedropperSettingsView(c.toolManager, c.scheduler);
    });
    // The canvas view model is taken from the session at the moment of building, so the row stays
    // with that session's canvas.
    rows.registerRow("Zoom", [](const ToolOptionsRowContext& c) {
        return new ZoomSettingsView(c.toolManager, &c.session.canvasViewModel());
    });
    rows.registerRow("Hand", [](const ToolOptionsRowContext& c) {
        return new HandSettingsView(&c.session.canvasViewModel());
    });
    rows.registerRow("Magic Wand",
        [](const ToolOptionsRowContext& c) { return new MagicWandSettingsView(c.toolManager, c.scheduler); });
    rows.registerRow("Move", [](const ToolOptionsRowContext& c) {
        return new MoveSettingsView(c.session, c.toolManager, c.scheduler, &c.bar);
    });
    rows.registerRow("Pencil Select", [](const ToolOptionsRowContext& c) {
        return new SelectionToolSettingsView(c.toolManager, SelectionToolSettingsView::Kind::pencil);
    });
    // One builder serves these three names, as their rows have the same type and kind. It does not
    // capture the loop's name, which the row has no use for.
    for (const char* name : {"Rectangle Select", "Polygon Select", "Lasso"})
        rows.registerRow(name, [](const ToolOptionsRowContext& c) {
            return new SelectionToolSettingsView(c.toolManager, SelectionToolSettingsView::Kind::shape);
        });
    rows.registerRow("Line", [](const ToolOptionsRowContext& c) { return new LineSettingsView(c.toolManager); });
    rows.registerRow("Rectangle", [](const ToolOptionsRowContext& c) {
        return new ShapeToolSettingsView(c.toolManager, ShapeToolSettingsView::Shape::rectangle);
    });
    // Same view class as the rectangle's, but with this shape radiusSlider() is null, so code that
    // handles both rows has to test it.
    rows.registerRow("Ellipse", [](const ToolOptionsRowContext& c) {
        return new ShapeToolSettingsView(c.toolManager, ShapeToolSettingsView::Shape::ellipse);
    });
    rows.registerRow(
        "Transform", [](const ToolOptionsRowContext& c) { return new TransformSettingsView(c.toolManager); });
    rows.registerRow("Slice",
        [](const ToolOptionsRowContext& c) { return new SliceSettingsView(c.session, c.toolManager, c.scheduler); });
    rows.registerRow("Swatch", [](const ToolOptionsRowContext& c) {
        return new SwatchSettingsView(c.toolManager, c.paletteManager.manager(), c.scheduler);
    });
    rows.registerRow("Gradient", [](const ToolOptionsRowContext& c) {
        auto* view = new GradientSettingsView(c.toolManager, c.scheduler);
        // The constructor does not take the browser's services, so they are set on the preview
        // before the row is handed out. All three are addresses of objects that have to outlive
        // their use there.
        view->preview()->setBrowser({&c.scheduler, &c.settings.store(), &c.paletteManager.manager()});
        return view;
    });
    rows.registerRow("Text", [](const ToolOptionsRowContext& c) { return new TextToolOptions(c); });
    // The ink row is registered through its own call, without a tool name.
    rows.registerInkRow([](const ToolOptionsRowContext& c) {
        return new InkSettingsView(c.toolManager, c.paletteManager.manager(), c.scheduler);
    });
}

} // namespace

const ToolOptionsRowRegistry& standardToolOptionsRows()
{
    // A local static is built on the first call, and only once even when threads arrive together.
    // The lambda fills a local registry and returns it, which lets the static itself be const. The
    // reference returned below stays valid until the program's statics are destroyed.
    static const ToolOptionsRowRegistry registry = [] {
        ToolOptionsRowRegistry rows;
        registerStandardRows(rows);
        return rows;
    }();
    return registry;
}

} // namespace ferno
