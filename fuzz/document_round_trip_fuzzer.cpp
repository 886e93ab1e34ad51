// Every document the editor can hold, written, reads back: the input is a
// list of edits that build one (layers whose cels are larger than the
// canvas or far off it, frames, linked cels, tilemap layers over tilesets,
// effects, slices, audio tracks, a colour mode), at the edges of what a
// document holds. The writer may refuse a document (FileEncodingError);
// a file it writes must be read again, and write the same bytes.
#include "FuzzLimits.h"
#include "formats/ArtworkFileFormat.h"
#include "formats/FileEncodingError.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

using namespace ferno;

void check(bool condition)
{
    if (!condition) std::abort();
}

const artworkFileFormat::Limits limits = fuzz::artworkLimits();

// The input read a value at a time; zeros once it runs out.
class Input {
public:
    explicit Input(std::span<const std::uint8_t> bytes)
        : bytes_(bytes)
    {
    }
    bool empty() const { return at_ >= bytes_.size(); }
    std::uint8_t byte() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
    std::uint16_t u16() { return std::uint16_t(byte() << 8 | byte()); }
    std::uint32_t u32() { return std::uint32_t(u16()) << 16 | u16(); }
    // A value in [0, n).
    int below(int n) { return int(u16() % std::uint32_t(n)); }
    // A picture side up to the longest a document holds, short ones likelier.
    int side()
    {
        const std::uint8_t kind = byte();
        if (kind < 160) return 1 + kind % 64;
        if (kind < 250) return 1 + below(4096);
        return int(fileLimits::maxPictureSide) - kind % 2;
    }
    // A canvas position far past the canvas on either side.
    double position() { return double(std::int32_t(u32()) >> 8); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// Pictures filled whole up to this many pixels (a paste of 2048 x 2048):
// their text is as long as a cel's can be, where a few pixels take little.
constexpr std::int64_t maxFilledPixels = std::int64_t(1) << 22;

// The picture filled whole, or a few opaque pixels of it, each making one
// tile hold bytes.
void paint(Input& in, PixelBuffer& image)
{
    const std::uint8_t how = in.byte();
    if (how & 0x80 && std::int64_t(image.width()) * image.height() <= maxFilledPixels) {
        image = PixelBuffer::filled(image.width(), image.height(), in.u32());
        return;
    }
    const int count = how % 5;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t colour = in.u32() | 0xFF000000u;
        image.writePixel(in.below(image.width()), in.below(image.height()), PixelColor::fromPacked(colour));
    }
}

Trace celOf(Input& in)
{
    Trace cel;
    const int w = in.side();
    const int h = in.side();
    cel.image = PixelBuffer(w, h);
    paint(in, cel.image);
    cel.position = Point {in.position(), in.position()};
    return cel;
}

Frame& activeFrame(Artwork& a)
{
    return a.frames[std::size_t(a.activeFrameIndex)];
}

void addLayer(Input& in, Artwork& a)
{
    if (a.layers.size() >= 8) return;
    Trace cel = celOf(in);
    // A pasted layer takes its picture's size.
    ArtworkLayer layer
        = ArtworkLayer::make("Layer " + std::to_string(a.nextLayerNumber++), cel.image.width(), cel.image.height());
    activeFrame(a).traces.emplace(layer.id, std::move(cel));
    a.layers.push_back(std::move(layer));
    a.activeLayerIndex = int(a.layers.size()) - 1;
}

void addFrame(Input& in, Artwork& a)
{
    if (a.frames.size() >= 8) return;
    Frame frame;
    frame.duration = 1 + in.u16();
    if (in.byte() % 2) frame.name = std::string(std::size_t(in.byte() % 80), 'f');
    a.frames.push_back(std::move(frame));
    a.activeFrameIndex = int(a.frames.size()) - 1;
}

// The active layer linked across every frame: one picture, one content id.
void link(Artwork& a)
{
    if (!a.activeLayerIndex) return;
    ArtworkLayer& layer = a.layers[std::size_t(*a.activeLayerIndex)];
    if (layer.isTilemap) return;
    const Trace* source = activeFrame(a).trace(layer.id);
    if (!source) return;
    Trace shared = *source;
    shared.traceContentID = Uuid::random();
    layer.isLinked = true;
    for (Frame& frame : a.frames) frame.traces.insert_or_assign(layer.id, shared);
}

void addTilemap(Input& in, Artwork& a)
{
    if (a.layers.size() >= 8) return;
    const int tw = 1 + in.byte() % 16, th = 1 + in.byte() % 16;
    a.addTilemapLayer(std::nullopt, tw, th);
    Tileset& tileset = a.tilesets.back();
    PixelBuffer tile(tw, th);
    paint(in, tile);
    const std::int64_t index = tileset.addTile(tile);
    if (Trace* cel = activeFrame(a).trace(a.layers.back().id); cel && cel->tilemapGridWidth && cel->tilemapGridHeight)
        cel->setTilemapCell(in.below(*cel->tilemapGridWidth), in.below(*cel->tilemapGridHeight), std::uint32_t(index));
}

void addEffect(Input& in, Artwork& a)
{
    if (!a.activeLayerIndex) return;
    const auto type = LayerEffectType(in.byte() % (int(LayerEffectType::dynamicLight) + 1));
    ArtworkLayer& layer = a.layers[std::size_t(*a.activeLayerIndex)];
    if (layer.effects.size() < 8) layer.effects.push_back(LayerEffect::make(type));
}

void addSlice(Input& in, Artwork& a)
{
    Slice slice;
    slice.name = std::string(std::size_t(in.byte() % 70), 's');
    // Up to twice as far off as a file holds: the writer refuses those.
    const auto far = [&] { return double(std::int32_t(in.u32())) / double(1 << 6); };
    slice.bounds = Rect {{far(), far()}, {1 + double(in.u16()), 1 + double(in.u16())}};
    if (a.slices.size() < 8) a.slices.mutableItems().push_back(std::move(slice));
}

void addAudio(Input& in, Artwork& a)
{
    AudioTrack track;
    track.name = std::string(std::size_t(in.byte() % 40), 'a');
    track.startFrame = in.u16();
    track.fileBookmark.assign(std::size_t(in.byte()), 'b');
    a.audioTracks.push_back(std::move(track));
}

Artwork build(Input& in)
{
    Artwork a = Artwork::make(1 + in.byte() % 64, 1 + in.byte() % 64);
    switch (in.byte() % 3) {
    case 1:
        a.colorMode = ColorMode::grayscale;
        break;
    case 2:
        a.colorMode = ColorMode::indexed;
        a.palettes.push_back(Palette("Fuzz", {PixelColor {0, 0, 0, 255}, PixelColor {255, 255, 255, 255}}));
        a.activePaletteIndex = 0;
        break;
    default:
        break;
    }
    for (int step = 0; step < 24 && !in.empty(); ++step) {
        switch (in.byte() % 7) {
        case 0:
            addLayer(in, a);
            break;
        case 1:
            addFrame(in, a);
            break;
        case 2:
            link(a);
            break;
        case 3:
            addTilemap(in, a);
            break;
        case 4:
            addEffect(in, a);
            break;
        case 5:
            addSlice(in, a);
            break;
        default:
            addAudio(in, a);
            break;
        }
    }
    return a;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(std::span<const std::uint8_t>(data, size));
    const Artwork artwork = build(in);
    std::vector<std::uint8_t> file;
    try {
        file = artworkFileFormat::encode(artwork);
    } catch (const FileEncodingError&) {
        return 0;
    }
    // Anything the reader throws here is a file the editor wrote and cannot open.
    const Artwork read = artworkFileFormat::decode(file, limits);
    check(artworkFileFormat::encodeStream(read) == artworkFileFormat::encodeStream(artwork));
    return 0;
}
