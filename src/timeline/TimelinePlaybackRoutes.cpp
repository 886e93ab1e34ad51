/*
 * Connects the playback and audio import commands to the timeline deck of the receiving session,
 * and names the readers of the two playback notifications.
 */
#include "timeline/TimelinePlaybackRoutes.h"

#include "documents/CommandNames.h"
#include "editor/CommandRoutes.h"
#include "editor/EditorSession.h"
#include "timeline/TimelineDeck.h"

namespace ferno {

void registerTimelinePlaybackCommands(CommandRoutes& routes)
{
    // A session without a deck ignores the command.
    routes.receive(command::togglePlayback, [](EditorSession& session, const Notification&) {
        if (TimelineDeck* deck = TimelineDeck::of(session)) deck->togglePlayback();
    });
    routes.receive(command::addAudioTrack, [](EditorSession& session, const Notification&) {
        if (TimelineDeck* deck = TimelineDeck::of(session)) deck->requestAudioImport();
    });
    // Gets a text naming its readers where the commands above get a handler.
    routes.receiveElsewhere(command::playbackDidStart, "the canvas views of the playing document");
    routes.receiveElsewhere(command::playbackDidStop, "the canvas views of the playing document");
}

} // namespace ferno
