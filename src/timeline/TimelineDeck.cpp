/*
 * Wires a playback clock, an audio engine and a waveform store to one session's document. A clock
 * tick becomes the document's active frame and then moves the audio along, while a document change
 * drops players of vanished tracks, refreshes waveforms and tells the lanes to redraw. Audio
 * imports leave for a background worker and come back through the scheduler, sharing only flags
 * that outlive the deck.
 */
#include "timeline/TimelineDeck.h"

#include "canvas/CanvasViewModel.h"
#include "commands/AudioTrackCommands.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "history/BackgroundWorker.h"
#include "model/AudioTrackFile.h"
#include "platform/media/AudioFileProbe.h"
#include "shell/FilePorts.h"
#include "timeline/AudioTrackGestures.h"
#include "timeline/AudioWaveformStore.h"
#include "timeline/TimelineAudioEngine.h"
#include "timeline/TimelinePlayback.h"
#include "timeline/TimelineToolbarActions.h"

#include <algorithm>
#include <system_error>
#include <unordered_map>

namespace ferno {

namespace {

// The decks alive, by the session they show; main thread only.
std::unordered_map<const EditorSession*, TimelineDeck*>& decks()
{
    // Built on first use. The pointers own nothing: a deck enters itself at the end of its
    // construction and takes itself out when destroyed.
    static std::unordered_map<const EditorSession*, TimelineDeck*> all;
    return all;
}

std::vector<std::int64_t> durationsOf(const Artwork& art)
{
    std::vector<std::int64_t> out;
    out.reserve(art.frames.size());
    for (const Frame& f : art.frames) out.push_back(f.duration);
    return out;
}

} // namespace

// The parts are built before any signal is connected, because the handlers dereference them. The
// session's services must hold a scheduler.
TimelineDeck::TimelineDeck(EditorSession& session, AudioPlayerFactory& players)
    : session_(session)
{
    Scheduler& scheduler = *session.services().scheduler;
    playback_ = std::make_unique<TimelinePlayback>(scheduler, session.notifications());
    playback_->setDocumentID(session.id());
    playback_->followDocument(session.document());
    audio_ = std::make_unique<TimelineAudioEngine>(players, scheduler);
    waveforms_ = std::make_unique<AudioWaveformStore>(scheduler);
    gestures_ = std::make_unique<AudioTrackGestures>(session);

    DocumentState& document = session.document();
    connections_.emplace_back(document.changed, document.changed.connect([this](DocumentState::Property p) {
        if (p == DocumentState::Property::document) documentChanged();
    }));
    // The view's speed and playhead style reach the clock at once, a
    // running playback included (the clock re-plans in place).
    CanvasViewModel& canvas = session.canvasViewModel();
    // The signal below reports only later changes, so the current values are handed over once
    // here.
    playback_->setContinuous(canvas.continuousPlayback());
    playback_->setSpeed(canvas.playbackSpeed());
    connections_.emplace_back(canvas.changed, canvas.changed.connect([this, &canvas](CanvasViewModel::Property p) {
        if (p == CanvasViewModel::Property::playbackSpeed) playback_->setSpeed(canvas.playbackSpeed());
        if (p == CanvasViewModel::Property::continuousPlayback) playback_->setContinuous(canvas.continuousPlayback());
    }));
    connections_.emplace_back(playback_->frameChanged, playback_->frameChanged.connect([this] { frameChanged(); }));
    connections_.emplace_back(
        playback_->playingChanged, playback_->playingChanged.connect([this] { playingChanged(); }));
    connections_.emplace_back(waveforms_->samplesChanged,
        waveforms_->samplesChanged.connect([this](const Uuid&) { lanesChanged(); }));
    // A track whose file is there but is no sound says so once, whether its
    // waveform read or its player found out first.
    const auto unplayable = [this](const Uuid& id) {
        // One set serves both sources, so whichever reports second finds the id already inserted
        // and returns.
        if (!warnedUnplayable_.insert(id).second) return;
        // The track is looked up in the present document, so one deleted in the meantime raises no
        // warning.
        for (const AudioTrack& t : CommandFrame::read(session_).audioTracks)
            if (t.id == id) postCanvasWarning(session_.notifications(), TimelineAudioEngine::unplayableMessage(t));
    };
    connections_.emplace_back(waveforms_->readFailed, waveforms_->readFailed.connect(unplayable));
    audio_->onUnplayable = [unplayable](const AudioTrack& track) { unplayable(track.id); };
    for (const AudioTrack& t : CommandFrame::read(session).audioTracks) knownTracks_.insert(t.id);
    // Assignment, not insertion: a second deck for the same session takes over the entry.
    decks()[&session] = this;
    documentChanged();
}

TimelineDeck::~TimelineDeck()
{
    *alive_ = false;
    probesCancelled_->store(true);
    // Erases only its own entry, since a newer deck may have replaced it for this session.
    if (const auto it = decks().find(&session_); it != decks().end() && it->second == this) decks().erase(it);
    // Disconnecting first keeps the stop below from calling back into a half-destroyed deck.
    // playingChanged() then no longer silences the audio, so it is torn down explicitly.
    connections_.clear();
    playback_->stop();
    audio_->teardown();
    waveforms_->clear();
}

TimelineDeck* TimelineDeck::of(const EditorSession& session)
{
    const auto it = decks().find(&session);
    return it == decks().end() ? nullptr : it->second;
}

// Computed afresh from the current durations on each call, so a retimed document affects the next
// audio sync without any cache to renew.
double TimelineDeck::frameRate() const
{
    return averageFPS(durationsOf(CommandFrame::read(session_)));
}

void TimelineDeck::togglePlayback()
{
    if (playback_->isPlaying())
        playback_->stop();
    else
        playback_->start(CommandFrame::read(session_).activeFrameIndex);
}

void TimelineDeck::documentChanged()
{
    const Artwork& art = CommandFrame::read(session_);
    // A track that left the document (removed, or its addition undone)
    // lets go of its player.
    std::unordered_set<Uuid> now;
    for (const AudioTrack& t : art.audioTracks) now.insert(t.id);
    // With A and B known and B and C now present, only A loses its player; C merely becomes known.
    for (const Uuid& id : knownTracks_)
        if (!now.contains(id)) audio_->removePlayer(id);
    knownTracks_ = std::move(now);
    // Keyed by file, frame count and fps: retiming reads the waveform again.
    waveforms_->update(art.audioTracks, std::int64_t(art.frames.size()), frameRate());
    lanesChanged();
}

void TimelineDeck::frameChanged()
{
    // A frame change while stopped must neither move the document's active frame nor start audio.
    if (!playback_->isPlaying()) return;
    showFrame(playback_->currentFrame());
    const Artwork& art = CommandFrame::read(session_);
    audio_->sync(playback_->currentFrame(), art.audioTracks, frameRate());
}

void TimelineDeck::playingChanged()
{
    if (playback_->isPlaying()) {
        const Artwork& art = CommandFrame::read(session_);
        // Starts from the document's active frame, the same index togglePlayback() gave the clock;
        // later ticks use the clock's own frame.
        audio_->play(art.activeFrameIndex, art.audioTracks, frameRate());
    } else {
        audio_->stopAll();
    }
}

void TimelineDeck::showFrame(int frame)
{
    showFrameInDocument(session_, frame);
}

FilePanelRequest TimelineDeck::audioImportRequest()
{
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::open;
    request.title = "Import Audio";
    request.extensions = {"wav", "mp3", "aif", "aiff", "aifc", "flac", "ogg", "oga", "opus", "m4a", "aac", "caf"};
    request.filterName = "Audio";
    return request;
}

void TimelineDeck::requestAudioImport()
{
    FilePanel* panel = session_.services().filePanel;
    if (!panel) return;
    if (const auto file = panel->run(audioImportRequest())) importAudioFile(*file);
}

void TimelineDeck::importAudioFile(const std::filesystem::path& file)
{
    std::error_code ec;
    // Resolved now, because a relative path would depend on the working directory at the time the
    // worker opens it. If that fails, the path is used as given.
    std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    if (ec) absolute = file;
    // Taken before the probe, so playback or a click while it runs does not shift where the track
    // lands.
    const std::int64_t startFrame = CommandFrame::read(session_).activeFrameIndex;
    // Weak, so a pending import does not keep a closed session alive.
    const std::weak_ptr<EditorSession> weakSession = session_.weak_from_this();
    Scheduler* scheduler = session_.services().scheduler;

    auto finish = [this, alive = alive_, weakSession, absolute, startFrame](AudioProbeResult result) {
        const auto session = weakSession.lock();
        // The flag is held by its own shared pointer, so it can be read after the deck is gone;
        // `this` may be used only past this check. An import that outlives its deck or session
        // ends silently.
        if (!session || !*alive) return;
        if (!result.info) {
            importRefused(result.message);
            CommandFrame(*session).warn(result.message);
            return;
        }
        AudioTrack track;
        // Only the last extension is dropped: "take.1.wav" becomes "take.1".
        track.name = absolute.stem().string();
        track.fileBookmark = makeAudioTrackBookmark(absolute.string());
        track.startFrame = startFrame;
        track.volume = 1.0f;
        track.durationInSeconds = result.info->durationSeconds;
        track.loopMode = AudioLoopMode::once;
        track.color = AudioTrackColor::blue;
        addAudioTrack(*session, track);
    };

    BackgroundWorker* worker = session_.services().tasks;
    // Without both a worker and a scheduler to bring the result back, the probe runs here and the
    // track is added, or refused, before this returns.
    if (!worker || !scheduler) {
        finish(probeAudioFile(absolute.string()));
        return;
    }
    // Decoding an outside file never runs on the main thread, and stops
    // within its time budget or when the deck goes.
    worker->submit([scheduler, absolute, cancelled = probesCancelled_, finish = std::move(finish)]() mutable {
        AudioFileLimits limits;
        // The limits take a raw pointer; the captured shared pointer keeps the flag valid even
        // when the deck is destroyed in mid-probe.
        limits.cancel = cancelled.get();
        AudioProbeResult result = probeAudioFile(absolute.string(), limits);
        // The result hops back because finish edits the document and reads main-thread state.
        scheduler->post([finish = std::move(finish), result = std::move(result)]() mutable { finish(std::move(result)); });
    });
}

} // namespace ferno
