#include "shell/MenuItems.h"

namespace ferno::menus {

std::vector<MenuItem> animateMenu(const MenuEnvironment& env)
{
    return {
        withKey(item("animate.newFrame", "New Frame", post(env, "addFrame")), "f", cmd | shift),
        item("animate.duplicateFrame", "Duplicate Frame", post(env, "duplicateFrame")),
        item("animate.deleteFrame", "Delete Frame", post(env, "deleteFrame")),
        separator(),
        withKey(item("animate.playStop", "Play / Stop", post(env, "togglePlayback")), "return", cmd),
        separator(),
        submenu("animate.labels", "Labels & Cycles",
            {inert("animate.labels.newTag", "New Tag..."), inert("animate.labels.newCycle", "New Cycle..."), separator(),
                item("animate.labels.edit", "Edit Labels & Cycles...", post(env, "showEditCyclesDialog"))}),
        separator(),
        submenu("animate.guides", "Animation Guides",
            {toggle("animate.guides.onionSkinning", "Onion Skinning", false, post(env, "toggleOnionSkinning")),
                inert("animate.guides.motionTrail", "Motion Trail"), inert("animate.guides.rigging", "Rigging"),
                inert("animate.guides.heatMap", "Heat Map"), inert("animate.guides.ghostBank", "Ghost Bank"),
                inert("animate.guides.volumeStacking", "Volume Stacking"),
                inert("animate.guides.predictive", "Predictive")}),
        separator(),
        documentCommand(env, "animate.reverse", "Reverse Steps", "reverseFrames"),
        separator(),
        toggle("animate.timelapse", "Start Timelapse Recording", false, post(env, "toggleTimelapse"), documentPresent(env)),
        inert("animate.exportTimelapse", "Export Timelapse..."),
    };
}

} // namespace ferno::menus
