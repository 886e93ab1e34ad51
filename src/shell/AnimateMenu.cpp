/*
 * Builds the Animate menu as a fresh list of items for the focus it is given. Ticks, titles and
 * enabled states are worked out here, while the menu is built. The actions are callables that run
 * later, when an item is chosen. Apart from the onion skin toggle, the working items hand over a
 * named command through post or documentCommand and change nothing themselves.
 */
#include "canvas/CanvasViewModel.h"
#include "model/Cycle.h"
#include "shell/MenuItems.h"

namespace ferno::menus {

std::vector<MenuItem> animateMenu(const MenuEnvironment& env)
{
    // The document may be null. The timelapse state is then empty and recording is false, so the
    // item below reads "Start Timelapse Recording" without a tick.
    const ShellDocument* doc = env.focus.focusedDocument();
    const bool present = documentPresent(env);
    const std::optional<TimelapseState> timelapse = doc ? doc->timelapse() : std::nullopt;
    const bool recording = timelapse && timelapse->isEnabled;
    const CanvasViewModel* canvas = focusedCanvas(env);
    // Looks the canvas up again when chosen instead of keeping the pointer found below, so it
    // flips whichever canvas has the focus at that moment and does nothing when there is none. It
    // holds env by reference, so the environment has to outlive the menu items.
    auto toggleOnionSkins = [&env] {
        if (CanvasViewModel* c = focusedCanvas(env)) c->setOnionSkinning(!c->onionSkinning());
    };
    // Guides that nothing draws yet are shown disabled, saying so, rather
    // than doing nothing when chosen.
    std::vector<MenuItem> guides = {
        toggle("animate.guides.onionSkinning", "Onion Skinning", canvas && canvas->onionSkinning(), toggleOnionSkins),
        comingSoon("animate.guides.motionTrail", "Motion Trail"),
        comingSoon("animate.guides.rigging", "Rigging"),
        comingSoon("animate.guides.heatMap", "Heat Map"),
        comingSoon("animate.guides.ghostBank", "Ghost Bank"),
        comingSoon("animate.guides.volumeStacking", "Volume Stacking"),
        comingSoon("animate.guides.predictive", "Predictive"),
    };
    return {
        withKey(item("animate.newFrame", "New Frame", post(env, "addFrame")), "f", cmd | shift),
        item("animate.duplicateFrame", "Duplicate Frame", post(env, "duplicateFrame")),
        item("animate.deleteFrame", "Delete Frame", post(env, "deleteFrame")),
        separator(),
        withKey(item("animate.playStop", "Play / Stop", post(env, "togglePlayback")), "return", cmd),
        separator(),
        submenu("animate.labels", "Labels & Cycles",
            {documentCommand(env, "animate.labels.newTag", "New Label", "addTimelineLabel", {{"kind", CycleKind::tag}}),
                documentCommand(
                    env, "animate.labels.newCycle", "New Cycle", "addTimelineLabel", {{"kind", CycleKind::cycle}}),
                separator(),
                item("animate.labels.edit", "Edit Labels & Cycles...", post(env, "showEditCyclesDialog"))}),
        separator(),
        submenu("animate.guides", "Animation Guides", std::move(guides)),
        separator(),
        documentCommand(env, "animate.reverse", "Reverse Steps", "reverseFrames"),
        separator(),
        // The receiver flips the recorder; the menu only asks.
        toggle("animate.timelapse", recording ? "Stop Timelapse Recording" : "Start Timelapse Recording", recording,
            post(env, "toggleTimelapse"), present),
        item("animate.exportTimelapse", "Export Timelapse...", post(env, "exportTimelapse"), canExportTimelapse(env)),
    };
}

} // namespace ferno::menus
