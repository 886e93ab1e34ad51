#pragma once

// History records the writer refuses to make, for tests of the reader.

#include "base/Geometry.h"
#include "history/HistoryByteIO.h"
#include "history/HistoryFileFormat.h"
#include "platform/compression/Lzfse.h"

#include <bit>
#include <functional>
#include <string>
#include <vector>

namespace ferno::test {

// One record of the named step whose payload is `payload` under `type`,
// whatever the bytes hold.
inline HistoryFileFormat::Bytes rawRecord(
    const std::string& name, std::uint8_t type, const HistoryFileFormat::Bytes& payload)
{
    SerializableHistoryEntry entry;
    entry.actionName = name;
    entry.iconName = "arrow.up.and.down.and.arrow.left.and.right";
    entry.payload = HistoryPayload::NoOp {};
    HistoryFileFormat::Bytes record;
    HistoryFileFormat::encodeEntry(entry, record);
    // The no-op's payload closes the record: replaced by the one given.
    record.resize(record.size() - 4 - lzfse::encode({}).size());
    record[0] = type;
    const auto packed = lzfse::encode(payload);
    historyio::writeBig(record, std::uint32_t(packed.size()));
    historyio::append(record, packed);
    return record;
}

// One record of a step that moves the cel of layer 0 in `frame` from
// `from` to `to`, whatever numbers these are.
inline HistoryFileFormat::Bytes offsetRecord(const std::string& name, Point from, Point to, std::uint16_t frame = 0)
{
    HistoryFileFormat::Bytes payload;
    historyio::writeBig<std::uint16_t>(payload, 0);
    for (double v : {from.x, from.y, to.x, to.y}) historyio::writeBig(payload, std::bit_cast<std::uint64_t>(v));
    historyio::writeBig(payload, frame);
    return rawRecord(name, HistoryPayload::offsetType, payload);
}

// A history stream with the header's JSON as given (no key added) and the
// records as given.
inline HistoryFileFormat::Bytes streamWithHeader(
    const Json& header, const std::vector<HistoryFileFormat::Bytes>& records)
{
    HistoryFileFormat::Bytes out = {'I', 'X', 'H', 'S'};
    historyio::writeBig(out, HistoryFileFormat::currentVersion);
    const std::string text = dumpJson(header);
    const auto packed = lzfse::encode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    historyio::writeBig(out, std::uint32_t(packed.size()));
    historyio::append(out, packed);
    for (const auto& record : records) historyio::append(out, record);
    return out;
}

// The stream with its header's JSON edited and the records as they are:
// what damage to the header, or another writer, leaves.
inline HistoryFileFormat::Bytes withHeaderJson(
    const HistoryFileFormat::Bytes& stream, const std::function<void(Json&)>& edit)
{
    std::size_t offset = 6;
    const auto length = historyio::readBig<std::uint32_t>(stream, offset);
    const auto text = lzfse::decode(HistoryFileFormat::ByteView(stream).subspan(10, length), std::size_t(1) << 26);
    Json header = parseJson(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    edit(header);
    const std::string json = dumpJson(header);
    const auto packed = lzfse::encode(std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
    HistoryFileFormat::Bytes out(stream.begin(), stream.begin() + 6);
    historyio::writeBig(out, std::uint32_t(packed.size()));
    historyio::append(out, packed);
    historyio::append(out, HistoryFileFormat::ByteView(stream).subspan(10 + length));
    return out;
}

// The stream as a writer that keeps no checks lays it out (an earlier
// version): records added to it by hand are read by the rules of such files.
inline HistoryFileFormat::Bytes withoutChecks(const HistoryFileFormat::Bytes& stream)
{
    return withHeaderJson(stream, [](Json& header) { header.erase("check"); });
}

} // namespace ferno::test
