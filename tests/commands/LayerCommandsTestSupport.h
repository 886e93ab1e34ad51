#pragma once

// A session over a small artwork for the layer command tests: layers with a
// solid picture in chosen frames, and the history and warnings to check.

#include "../editor/EditorTestSupport.h"

#include "history/HistoryManager.h"

#include <optional>
#include <string>
#include <vector>

namespace ferno::layertest {

struct LayerSession {
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session = env.makeSession(4, 4);
    editortest::Posts warnings {env.center(), canvasWarningNotification};

    void load(Artwork artwork)
    {
        session->document().loadNewArtwork(std::move(artwork), std::nullopt);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
    }
    const Artwork& art() const { return session->document().document().artwork; }
    HistoryManager& history() const { return session->history(); }
    ToolManager& tools() const { return session->toolManager(); }
    std::size_t steps() const { return history().entries().size(); }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const ArtworkLayer& l : art().layers) out.push_back(l.name);
        return out;
    }
    std::string lastWarning() const
    {
        if (warnings.seen.empty()) return "";
        return warnings.seen.back().info<std::string>(std::string(infoKey::message)).value_or("");
    }
};

// An artwork of size w x h with `frames` frames and one layer per name
// (bottom first), no cels.
inline Artwork artworkWith(std::vector<std::string> layerNames, int frames = 1, int w = 4, int h = 4)
{
    Artwork art = Artwork::make(w, h);
    art.layers.clear();
    art.frames.clear();
    for (int f = 0; f < frames; ++f) art.frames.push_back(Frame {});
    for (auto& name : layerNames) art.layers.push_back(ArtworkLayer::make(name, w, h));
    art.nextLayerNumber = std::int64_t(layerNames.size()) + 1;
    return art;
}

// Gives layer i a cel in frame f filled with the colour.
inline void paint(Artwork& art, int layer, int frame, PixelColor color)
{
    Trace cel;
    cel.image = PixelBuffer::filled(
        art.layers[std::size_t(layer)].width, art.layers[std::size_t(layer)].height, color.packed());
    art.frames[std::size_t(frame)].traces.insert_or_assign(art.layers[std::size_t(layer)].id, cel);
}

// Pixel (x, y) of layer i's cel in frame f; none without a cel.
inline std::optional<PixelColor> pixelOf(const Artwork& art, int layer, int frame, int x = 0, int y = 0)
{
    const Trace* cel = art.frames[std::size_t(frame)].trace(art.layers[std::size_t(layer)].id);
    if (!cel) return std::nullopt;
    return cel->image.pixelColor(x, y);
}

inline constexpr PixelColor red {255, 0, 0, 255};
inline constexpr PixelColor green {0, 255, 0, 255};
inline constexpr PixelColor blue {0, 0, 255, 255};

} // namespace ferno::layertest
