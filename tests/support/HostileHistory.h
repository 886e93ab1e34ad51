#pragma once

// History records the writer refuses to make, for tests of the reader.

#include "base/Geometry.h"
#include "history/HistoryByteIO.h"
#include "history/HistoryFileFormat.h"
#include "platform/compression/Lzfse.h"

#include <bit>
#include <string>

namespace ferno::test {

// One record of a step that moves the cel of layer 0 in `frame` from
// `from` to `to`, whatever numbers these are.
inline HistoryFileFormat::Bytes offsetRecord(const std::string& name, Point from, Point to, std::uint16_t frame = 0)
{
    SerializableHistoryEntry entry;
    entry.actionName = name;
    entry.iconName = "arrow.up.and.down.and.arrow.left.and.right";
    entry.payload = HistoryPayload::NoOp {};
    HistoryFileFormat::Bytes record;
    HistoryFileFormat::encodeEntry(entry, record);
    // The no-op's payload closes the record: replaced by the move's.
    record.resize(record.size() - 4 - lzfse::encode({}).size());
    record[0] = HistoryPayload::offsetType;
    HistoryFileFormat::Bytes payload;
    historyio::writeBig<std::uint16_t>(payload, 0);
    for (double v : {from.x, from.y, to.x, to.y}) historyio::writeBig(payload, std::bit_cast<std::uint64_t>(v));
    historyio::writeBig(payload, frame);
    const auto packed = lzfse::encode(payload);
    historyio::writeBig(record, std::uint32_t(packed.size()));
    historyio::append(record, packed);
    return record;
}

} // namespace ferno::test
