#pragma once

namespace ferno {

class CommandRoutes;

// "togglePlayback" and "addAudioTrack" reach the timeline of the focused
// document only; "playbackDidStart" and "playbackDidStop" carry the playing
// document's id and are read by its canvas views.
void registerTimelinePlaybackCommands(CommandRoutes& routes);

} // namespace ferno
