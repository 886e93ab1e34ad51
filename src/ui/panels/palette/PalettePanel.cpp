/*
 * Keeps one palette grid on screen for the document session in focus and replaces it when the
 * focus moves to another session. The constructor and the focus signal lead to the same step,
 * which deletes the old grid and builds the next. Building ties the grid's model to the session
 * through callbacks: drawing colours go to the tool manager, commands to the session, and browser
 * choices to the palette manager. Callbacks that need the session hold it weakly, while the grid's
 * services hold it strongly for as long as the grid keeps them.
 */
#include "ui/panels/palette/PalettePanel.h"

#include "commands/SelectionCommands.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "editor/DockedPanelActions.h"
#include "editor/EditorSession.h"
#include "editor/FocusHolder.h"
#include "libraries/PaletteChoice.h"
#include "settings/AppSettings.h"
#include "shell/PaletteLibrary.h"
#include "timeline/TimelinePlayback.h"
#include "tools/ToolColorSteps.h"
#include "tools/ToolManager.h"
#include "ui/panels/browsers/PaletteBrowserView.h"
#include "ui/panels/color/CompactColorPicker.h"
#include "ui/panels/palette/PaletteGridView.h"

#include <QVBoxLayout>

namespace ferno {

PalettePanel::PalettePanel(FocusHolder& focus, QWidget* parent)
    : QWidget(parent)
    , focus_(focus)
    , column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("palettePanel"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // The signal reports later changes alone, so the session already in focus is followed by hand
    // right after connecting.
    focusWatch_ = ScopedConnection(focus_.changed, focus_.changed.connect([this] { follow(focus_.state()); }));
    follow(focus_.state());
}

PalettePanel::~PalettePanel()
{
    // Disconnected first, so a focus change during the teardown cannot call back and build another
    // grid. Deleting the grid clears the QPointer and removes it from the panel's children, so
    // QWidget's destructor does not delete it again.
    focusWatch_.reset();
    delete view_.data();
}

PaletteGridView* PalettePanel::gridView() const
{
    return view_.data();
}

PaletteGridView* PalettePanel::makeGridView(FocusHolder& focus, const std::shared_ptr<EditorSession>& session)
{
    std::weak_ptr<EditorSession> weak = session;
    // The colour callbacks capture this by reference and have no check of their own; they rely on
    // services.owner below to keep the session alive.
    ToolManager& tools = session->toolManager();
    PaletteGridBindings b;
    b.foreground = [&tools] { return tools.foregroundColor(); };
    b.background = [&tools] { return tools.backgroundColor(); };
    // Each click on the grid is one colour step of its own.
    b.setForeground = [&tools](PixelColor c) { chooseToolColor(tools, false, c); };
    b.setBackground = [&tools](PixelColor c) { chooseToolColor(tools, true, c); };
    // With the session gone the mode falls back to rgba; the other weak callbacks then do nothing
    // or return null.
    b.colorMode = [weak] {
        const auto s = weak.lock();
        return s ? s->document().document().artwork.colorMode : ColorMode::rgba;
    };
    b.onCreateFromImage = [&focus] { createPaletteFromDocument(focus); };
    b.onSelectPixelsByColor = [weak](PixelColor c) {
        if (const auto s = weak.lock()) selection::selectByColor(*s, c);
    };
    // The pointer is borrowed: the lock ends on return, so it must not be kept beyond the
    // session's life.
    b.artworkProvider = [weak]() -> const Artwork* {
        const auto s = weak.lock();
        return s ? &s->document().document().artwork : nullptr;
    };
    // The object key is added only when there is a value, so a command finds no key rather than an
    // empty one.
    b.post = [weak](const std::string& name, std::optional<std::string> object) {
        const auto s = weak.lock();
        if (!s) return;
        std::map<std::string, std::any> info;
        if (object) info.emplace(std::string(infoKey::object), *object);
        s->run(name, std::move(info));
    };
    auto model = std::make_unique<PaletteGridModel>(session->palettes().manager(), std::move(b));
    PaletteGridView::Services services;
    services.scheduler = session->services().scheduler;
    services.notifications = session->services().notifications;
    services.settings = session->services().settings;
    services.documentID = session->id();
    services.isPlaying = [] { return isTimelinePlaying(); };
    services.colorSignals = {&tools.foregroundColorChanged(), &tools.backgroundColorChanged()};
    services.owner = session;
    auto* view = new PaletteGridView(std::move(model), std::move(services));
    // The edit popover's picker edits the swatch alone: no tool hub, no
    // snapping to the palette it is changing, no eyedropper.
    Scheduler* scheduler = session->services().scheduler;
    PaletteManager* manager = &session->palettes().manager();
    view->setSwatchPickerFactory([scheduler, manager](SwatchPickerBinding binding) -> QWidget* {
        CompactColorPickerOptions options;
        // Calling an unset std::function throws, hence the test before the call.
        options.colorMode = binding.colorMode ? binding.colorMode() : ColorMode::rgba;
        options.showsSnapToPaletteToggle = false;
        return new CompactColorPicker(
            *scheduler, PickerColorBinding {std::move(binding.color), std::move(binding.setColor)}, *manager, options);
    });
    // Choosing in the browser makes that palette the active one and closes it.
    AppSettings* settings = session->services().settings;
    view->setPaletteBrowser([manager, scheduler, settings](std::function<void()> dismiss) -> QWidget* {
        PaletteBrowserView::Binding binding;
        binding.get = [manager] { return manager->activePalette(); };
        // An empty choice leaves the active palette as it is but still closes the popover.
        binding.set = [manager, dismiss](const std::optional<Palette>& chosen) {
            if (chosen) choosePalette(*manager, *chosen);
            if (dismiss) dismiss();
        };
        PaletteBrowserView::Options options;
        options.allowNone = false;
        options.onDismiss = dismiss;
        options.defaults = settings ? &settings->store() : nullptr;
        options.scheduler = scheduler;
        return new PaletteBrowserView(*manager, std::move(binding), std::move(options));
    });
    return view;
}

void PalettePanel::follow(const std::shared_ptr<EditorSession>& session)
{
    // Returns when this session's grid still exists, or when there was no session and still is
    // none. A grid destroyed elsewhere leaves view_ null, so the same session gets a new one.
    if (session.get() == shown_ && (view_ || !session)) return;
    delete view_.data();
    shown_ = session.get();
    if (!session) return;
    view_ = makeGridView(focus_, session);
    // makeGridView returns the grid without a parent; from here the panel owns it.
    view_->setParent(this);
    column_->addWidget(view_);
}

} // namespace ferno
