#pragma once

// A timeline controller over an editor session whose artwork has frames
// named A, B, C... (durations 100, 110, ...), each holding on layer 0 a cel
// with one opaque pixel of its own; the clipboard is the fixture's own.

#include "../editor/EditorTestSupport.h"

#include "editor/CommandFrame.h"
#include "history/HistoryManager.h"
#include "model/TraceClipboard.h"
#include "timeline/TimelineController.h"

#include <map>
#include <memory>
#include <string>

namespace ferno::timelinetest {

// The whole artwork as bytes: its stored form plus the working state a
// step may touch (active frame, frame and cel selections).
inline std::string artworkBytes(const Artwork& artwork)
{
    std::string bytes = JsonCodec<Artwork>::write(artwork).dump();
    bytes += "|active " + std::to_string(artwork.activeFrameIndex) + "|frames";
    for (const int f : artwork.selectedFrameIndices) bytes += " " + std::to_string(f);
    bytes += "|cels";
    for (const TraceCoordinate& c : artwork.selectedTraceCoordinates)
        bytes += " " + std::to_string(c.layerIndex) + ":" + std::to_string(c.frameIndex);
    return bytes;
}

// Empty when equal; else the place where the two first differ.
inline std::string bytesDiffer(const std::string& a, const std::string& b)
{
    if (a == b) return {};
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    const std::size_t from = at > 40 ? at - 40 : 0;
    return "at " + std::to_string(at) + ": ..." + a.substr(from, 80) + " vs ..." + b.substr(from, 80);
}

struct TimelineFixture {
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    TraceClipboard clipboard;
    std::unique_ptr<TimelineController> timeline;
    std::map<Uuid, char> letters;
    int stops = 0;

    explicit TimelineFixture(int frames, int layers = 1, int active = 0)
    {
        session = env.makeSession(8, 8);
        Artwork artwork = Artwork::make(8, 8);
        for (int l = 1; l < layers; ++l) artwork.addLayer();
        artwork.frames.clear();
        for (int i = 0; i < frames; ++i) {
            Frame frame;
            frame.duration = 100 + 10 * i;
            frame.traces.emplace(artwork.layers[0].id, celWithPixel(i));
            letters[frame.id] = char('A' + i);
            artwork.frames.push_back(std::move(frame));
        }
        artwork.activeFrameIndex = active;
        artwork.activeLayerIndex = 0;
        session->document().loadNewArtwork(std::move(artwork), std::nullopt);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        timeline = std::make_unique<TimelineController>(*session, &clipboard);
        timeline->stopPlayback = [this] { ++stops; };
    }

    // An 8 x 8 cel whose pixel (k % 8, k / 8 % 8) is opaque, coloured by k.
    static Trace celWithPixel(int k)
    {
        Trace cel;
        cel.image = PixelBuffer(8, 8);
        cel.image.writePixel(k % 8, (k / 8) % 8, PixelColor {std::uint8_t(10 + k), 0, 0, 255});
        return cel;
    }

    const Artwork& art() const { return CommandFrame(*session).artwork(); }
    HistoryManager& history() const { return session->history(); }
    std::string order() const
    {
        std::string out;
        for (const Frame& f : art().frames) {
            const auto it = letters.find(f.id);
            out += it == letters.end() ? '?' : it->second;
        }
        return out;
    }
    std::string lastStep() const
    {
        const std::int64_t at = history().currentIndex();
        return at < 1 ? std::string() : history().entries()[std::size_t(at - 1)].actionName;
    }
    // An edit outside the history.
    template <class Edit> void edit(Edit change)
    {
        Artwork artwork = art();
        change(artwork);
        CommandFrame(*session).write(std::move(artwork));
    }
    const Trace* cel(int layer, int frame) const
    {
        return art().frames[std::size_t(frame)].trace(art().layers[std::size_t(layer)].id);
    }
};

} // namespace ferno::timelinetest
