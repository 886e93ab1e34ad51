// Saving streams the artwork file: cels are encoded and compressed a part
// at a time and each compressed part goes to the temporary file at once.
// The bytes written are those the whole-buffer writer has always written
// (held here by their digest), and a save holds a few parts beside the
// artwork, never the whole stream or the whole file.

#include "DocumentTestSupport.h"

#include "formats/ArtworkFileCodec.h"
#include "formats/ArtworkFileFormat.h"
#include "platform/Digest.h"
#include "support/PeakMemory.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace ferno;
using namespace ferno::doctest;
namespace aff = ferno::artworkFileFormat;

namespace {

Uuid numbered(std::uint8_t kind, std::uint16_t n)
{
    Uuid::Bytes b {};
    b[0] = kind;
    b[14] = std::uint8_t(n >> 8);
    b[15] = std::uint8_t(n);
    return Uuid(b);
}

// Bands of a few colours with speckles, as painted backgrounds are: every
// cel is written flat and compresses as real artwork does.
PixelBuffer painted(int side, std::uint32_t seed)
{
    PixelBuffer image(side, side);
    auto pixels = image.mutablePixels();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int band = ((x + int(seed % 3)) / 24 + y / 32) % 5;
            const std::uint8_t v = std::uint8_t(40 + band * 40 + ((seed >> 24) < 12 ? 10 : 0));
            std::uint8_t* p = pixels.data() + (std::size_t(y) * std::size_t(side) + std::size_t(x)) * 4;
            p[0] = v, p[1] = std::uint8_t(v / 2), p[2] = std::uint8_t(255 - v), p[3] = 255;
        }
    image.remakeTilesFromPixels();
    return image;
}

// Bytes that hardly compress: the file is about as large as the pixels.
PixelBuffer noisy(int side, std::uint32_t seed)
{
    PixelBuffer image(side, side);
    for (auto& byte : image.mutablePixels()) {
        seed = seed * 1664525u + 1013904223u;
        byte = std::uint8_t(seed >> 24);
    }
    image.remakeTilesFromPixels();
    return image;
}

// frames x layers painted (or noisy) cels of side x side, every id fixed.
Artwork paintedArtwork(int side, int layers, int frames, bool noise = false)
{
    Artwork a = Artwork::make(side, side);
    a.layers.clear();
    a.frames.clear();
    for (int l = 0; l < layers; ++l) {
        a.layers.push_back(ArtworkLayer::make("Layer " + std::to_string(l + 1), side, side));
        a.layers.back().id = numbered(1, std::uint16_t(l));
    }
    for (int f = 0; f < frames; ++f) {
        Frame frame;
        frame.id = numbered(2, std::uint16_t(f));
        for (int l = 0; l < layers; ++l) {
            Trace cel;
            cel.id = numbered(3, std::uint16_t(f * layers + l));
            const auto seed = std::uint32_t(f * 7919 + l * 104729 + 1);
            cel.image = noise ? noisy(side, seed) : painted(side, seed);
            frame.traces.insert_or_assign(a.layers[std::size_t(l)].id, std::move(cel));
        }
        a.frames.push_back(std::move(frame));
    }
    a.activeLayerIndex = 0;
    a.nextLayerNumber = std::uint32_t(layers + 1);
    return a;
}

// The record fixture (every kind of record, sparse and indexed cels) with
// six painted layers of three frames added: a stream of some 24 MB, three
// of the writer's parts.
Artwork manyPartArtwork()
{
    std::ifstream in(std::string(FERNO_TEST_DATA_DIR) + "/model/every-record-kind.json", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    Artwork a = readJson<Artwork>(parseJson(s.str()));
    a.width = a.height = 512;
    const Artwork painted = paintedArtwork(512, 6, 3);
    a.layers.insert(a.layers.end(), painted.layers.begin(), painted.layers.end());
    a.frames.insert(a.frames.end(), painted.frames.begin(), painted.frames.end());
    return a;
}

std::string digestOf(const Bytes& bytes)
{
    return digest::sha256Hex(bytes);
}

// Opens the artwork's file in a document state, past its grace period.
std::shared_ptr<DocumentState> opened(DocumentTestEnvironment& env, const fs::path& path)
{
    auto state = env.makeState();
    state->load(path);
    env.scheduler.advance(DocumentState::loadGracePeriod);
    return state;
}

} // namespace

TEST(DocumentSaveStream, TheFileSavedHasTheBytesTheWholeBufferWriterWrote)
{
    // The digest of what the writer wrote before it streamed: the same
    // artwork, the same bytes, part cuts and blocks included.
    const Artwork artwork = manyPartArtwork();
    const Bytes whole = aff::encode(artwork);
    EXPECT_GT(aff::encodeStream(artwork).size(), std::size_t(20) << 20);
    EXPECT_EQ(digestOf(whole), "290d36ad3794b354b5c4ed41fc2b0db27feadfb833811b4f2f36489999ef2561");

    // What a document's save writes over the file it was opened from.
    DocumentTestEnvironment env;
    const fs::path path = env.file("parts.frn");
    writeBytes(path, whole);
    auto state = opened(env, path);
    const Bytes again = aff::encode(state->artwork().artwork);
    fs::remove(path);
    state->save();
    env.saveWorker.runAll();
    env.scheduler.runPending();
    EXPECT_FALSE(state->saveError());
    EXPECT_EQ(digestOf(fileBytes(path)), digestOf(again));
}

TEST(DocumentSaveStream, ABigArtworksSaveHoldsAFewPartsBesideIt)
{
    // 32 cels of 512 x 512 noise: 32 MiB of pixels, a stream of 43 MiB and
    // a file of about 32 MiB. The save holds one part of the stream (about
    // 8 MiB), the compressor's tables and one compressed part: never the
    // stream, nor the whole file.
    DocumentTestEnvironment env;
    const fs::path path = env.file("big.frn");
    writeBytes(path, aff::encode(paintedArtwork(512, 4, 8, true)));
    auto state = opened(env, path);
    ASSERT_EQ(state->artwork().artwork.frames.size(), 8u);
    const std::uint64_t peak = test::peakMemoryOf([&] {
        state->save();
        env.saveWorker.runAll();
        env.scheduler.runPending();
    });
    // 73 MB when the whole file was made in memory first (under the
    // sanitisers, which keep freed blocks a while).
    EXPECT_LT(peak, std::uint64_t(40) << 20);
    EXPECT_EQ(aff::decode(fileBytes(path)).frames.size(), 8u);
}
