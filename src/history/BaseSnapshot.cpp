/*
 * Packs an artwork into a marked, compressed block of bytes and reads such a block back, turning
 * down a payload without the mark before decoding it.
 */
#include "history/BaseSnapshot.h"

#include "history/ArtworkDiff.h"
#include "platform/compression/Lzfse.h"

#include <algorithm>
#include <array>
#include <exception>
#include <span>

namespace ferno::basesnapshot {

namespace {

constexpr std::array<std::uint8_t, 5> mark = {'F', 'S', 'N', 'P', 1};

bool startsWithMark(const std::vector<std::uint8_t>& bytes)
{
    return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

} // namespace

HistoryPayload make(const Artwork& artwork)
{
    std::vector<std::uint8_t> data(mark.begin(), mark.end());
    // Against an empty artwork every record is written whole.
    if (const auto text = artworkdiff::make(Artwork {}, artwork, artworkdiff::Form::wholeRecords)) {
        const auto packed = lzfse::encode(*text);
        data.insert(data.end(), packed.begin(), packed.end());
    }
    return HistoryPayload(HistoryPayload::BaseSnapshot {std::move(data)});
}

bool isOurs(const HistoryPayload& payload)
{
    const auto* snapshot = payload.get<HistoryPayload::BaseSnapshot>();
    return snapshot && startsWithMark(snapshot->artworkData);
}

std::optional<Artwork> read(const HistoryPayload& payload, std::size_t limit)
{
    if (!isOurs(payload)) return std::nullopt;
    const auto& bytes = payload.get<HistoryPayload::BaseSnapshot>()->artworkData;
    Artwork artwork;
    // The mark alone is what make leaves when the diff gives no text, so it reads as an empty
    // artwork and not as a failure.
    if (bytes.size() == mark.size()) return artwork;
    try {
        const auto text = lzfse::decode(std::span(bytes).subspan(mark.size()), limit);
        if (!artworkdiff::apply(text, false, artwork)) return std::nullopt;
    } catch (const std::exception&) {
        // An exception from decoding or applying becomes the same empty result as a missing mark,
        // so callers have one failure case to handle.
        return std::nullopt;
    }
    return artwork;
}

} // namespace ferno::basesnapshot
