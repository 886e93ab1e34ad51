#pragma once

// The playback side of one document's timeline: its clock, its audio
// engine and waveforms, the lane gestures, and the wiring between them and
// the document. While the clock plays, its frame becomes the document's
// active frame (shown, never an edit: the document stays clean) and the
// audio follows; a stop silences the audio. The deck answers "togglePlayback"
// and "addAudioTrack" for its document: the command table finds the deck of
// the focused document's session, so only that timeline reacts to them.
// Main thread only.

#include "base/Signal.h"
#include "model/AudioTrack.h"

#include <filesystem>
#include <atomic>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace ferno {

class AudioPlayerFactory;
class AudioTrackGestures;
class AudioWaveformStore;
class EditorSession;
class TimelineAudioEngine;
class TimelinePlayback;
struct FilePanelRequest;

class TimelineDeck final {
public:
    TimelineDeck(EditorSession& session, AudioPlayerFactory& players);
    ~TimelineDeck();
    TimelineDeck(const TimelineDeck&) = delete;
    TimelineDeck& operator=(const TimelineDeck&) = delete;

    EditorSession& session() const { return session_; }
    TimelinePlayback& playback() const { return *playback_; }
    TimelineAudioEngine& audio() const { return *audio_; }
    AudioWaveformStore& waveforms() const { return *waveforms_; }
    AudioTrackGestures& gestures() const { return *gestures_; }

    // Frames per second from the mean frame duration (10 without frames).
    double frameRate() const;

    // The deck of the session's timeline while one shows it, else none.
    static TimelineDeck* of(const EditorSession& session);

    // Plays from the active frame, or stops.
    void togglePlayback();
    // Asks the file panel for one audio file and imports it.
    void requestAudioImport();

    // The file panel's request for an audio file.
    static FilePanelRequest audioImportRequest();
    // Checks the file off the main thread (a background worker when the
    // session has one), then adds it as a track at the frame active now,
    // or tells the user why it cannot. One step, "Add Audio Track".
    void importAudioFile(const std::filesystem::path& file);
    // Told, on the main thread, when an import gives up: the message.
    Signal<const std::string&> importRefused;
    // Told after any change of the document's tracks or frames, and when
    // waveform samples arrive: the lanes redraw.
    Signal<> lanesChanged;

private:
    void documentChanged();
    void frameChanged();
    void playingChanged();
    // Shows the frame without marking the document edited, and says so
    // with the document's id.
    void showFrame(int frame);

    EditorSession& session_;
    std::unique_ptr<TimelinePlayback> playback_;
    std::unique_ptr<TimelineAudioEngine> audio_;
    std::unique_ptr<AudioWaveformStore> waveforms_;
    std::unique_ptr<AudioTrackGestures> gestures_;
    std::unordered_set<Uuid> knownTracks_;
    std::vector<ScopedConnection> connections_;
    // Imports finishing after the deck is gone check it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Set when the deck goes: a probe still reading stops, so closing or
    // quitting never waits on one.
    std::unordered_set<Uuid> warnedUnplayable_;
    std::shared_ptr<std::atomic<bool>> probesCancelled_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace ferno
