#include "history/HistoryFileFormat.h"

#include "base/AtomicFile.h"
#include "history/ArtworkDiff.h"
#include "history/BaseSnapshot.h"
#include "history/HistoryByteIO.h"
#include "history/PayloadLayouts.h"
#include "platform/Digest.h"
#include "platform/compression/Lzfse.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <system_error>

namespace ferno::HistoryFileFormat {

using namespace historyio;

namespace {

constexpr std::uint8_t magic[4] = {'I', 'X', 'H', 'S'};
// The header's note of the largest payload of the records, before
// compression; a reader held to the document alone would refuse the steps
// of larger states before it.
constexpr const char* largestPayloadKey = "largestPayloadBytes";
// The records whose steps pruning folded others into: each record's
// position, the names of its first steps and how many it holds. The
// record's own name already says so, for a reader that knows no such key.
constexpr const char* foldedKey = "folded";

Json foldsOf(const std::vector<SerializableHistoryEntry>& entries)
{
    Json folds = Json::array();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& folded = entries[i].folded;
        if (!folded) continue;
        const FoldedSteps bounded = FoldedSteps::bounded(*folded);
        Json fold = Json::object();
        fold["record"] = static_cast<std::uint64_t>(i);
        fold["names"] = bounded.names;
        fold["steps"] = bounded.steps;
        folds.push_back(std::move(fold));
    }
    return folds;
}

// What a file says of its folded records, within the bounds; a fold that
// does not read, or names no record, is left out: its record keeps the
// name it was written with.
void readFolds(
    const Json& header, std::vector<SerializableHistoryEntry>& entries, const std::vector<std::size_t>& entryOfRecord)
{
    if (!header.is_object() || !header.contains(foldedKey) || !header[foldedKey].is_array()) return;
    for (const Json& fold : header[foldedKey]) {
        if (!fold.is_object() || !fold.contains("record") || !fold["record"].is_number_unsigned()
            || !fold.contains("names") || !fold["names"].is_array() || !fold.contains("steps")
            || !fold["steps"].is_number_integer())
            continue;
        const auto record = fold["record"].get<std::uint64_t>();
        if (record >= entryOfRecord.size() || entryOfRecord[std::size_t(record)] >= entries.size()) continue;
        FoldedSteps folded;
        bool named = true;
        for (const Json& name : fold["names"]) {
            if (folded.names.size() == FoldedSteps::maxNames) break;
            if (!name.is_string()) {
                named = false;
                break;
            }
            folded.names.push_back(name.get<std::string>());
        }
        if (!named || folded.names.empty()) continue;
        folded.steps = fold["steps"].get<std::int64_t>();
        entries[entryOfRecord[std::size_t(record)]].folded = FoldedSteps::bounded(std::move(folded));
    }
}

void writeString(Bytes& out, const std::string& text, const char* field)
{
    writeBig(out, fitSize<std::uint16_t>(text.size(), field));
    append(out, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool isValidUtf8(std::span<const std::uint8_t> s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const std::uint8_t c = s[i];
        std::size_t n = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (s.size() - i <= n) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = cp << 6 | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

std::uint64_t timestampMilliseconds(const Date& date)
{
    const double ms = std::trunc(date.unixSeconds() * 1000.0);
    // 2^64 is exactly representable; anything at or above it does not fit.
    if (!(ms >= 0.0) || ms >= 18446744073709551616.0) throw HistoryFileError::valueOutOfRange("timestamp");
    return static_cast<std::uint64_t>(ms);
}

// Magic and version, the first six bytes of every stream.
void checkStart(ByteView bytes)
{
    if (bytes.size() < 6) throw HistoryFileError::invalidFormat();
    if (!std::equal(std::begin(magic), std::end(magic), bytes.begin())) throw HistoryFileError::invalidMagic();
    std::size_t offset = 4;
    const auto version = readBig<std::uint16_t>(bytes, offset);
    if (version != currentVersion) throw HistoryFileError::unsupportedVersion(version);
}

// A short SHA-256: enough to tell damaged bytes from whole ones, and small
// enough that a check for every record fits the header.
std::string shortCheck(ByteView bytes)
{
    return digest::sha256Hex(bytes).substr(0, 16);
}

// The check of a header's JSON: its text without the check's own "header".
std::string headerCheck(Json header)
{
    if (const auto check = header.find(checkKey); check != header.end() && check->is_object()) check->erase("header");
    return shortCheck(digest::bytesOf(dumpJson(header)));
}

// The record checks of a header that carries them, its own check held;
// none for a header without them (an earlier version's).
std::optional<std::vector<std::string>> recordChecks(const Json& header)
{
    if (!header.is_object()) return std::nullopt;
    const auto check = header.find(checkKey);
    if (check == header.end()) return std::nullopt;
    if (!check->is_object()) throw HistoryFileError::damaged();
    const auto own = check->find("header");
    const auto records = check->find("records");
    if (own == check->end() || !own->is_string() || records == check->end() || !records->is_array())
        throw HistoryFileError::damaged();
    if (headerCheck(header) != own->get_ref<const std::string&>()) throw HistoryFileError::damaged();
    std::vector<std::string> checks;
    checks.reserve(records->size());
    for (const Json& c : *records) {
        if (!c.is_string()) throw HistoryFileError::damaged();
        checks.push_back(c.get<std::string>());
    }
    return checks;
}

Bytes readStart(const std::filesystem::path& file, std::size_t count)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::fopen(file.c_str(), "rb"), std::fclose);
    if (!stream) throw std::runtime_error("Cannot read " + file.string());
    Bytes start(count);
    start.resize(std::fread(start.data(), 1, start.size(), stream.get()));
    return start;
}

} // namespace

std::vector<std::string> boundedNotKept(std::vector<std::string> names)
{
    if (names.size() > maxNotKeptNames) names.resize(maxNotKeptNames);
    for (auto& name : names) {
        if (name.size() <= maxNotKeptNameBytes) continue;
        // Cut before a character's continuation bytes, so the name stays UTF-8.
        std::size_t end = maxNotKeptNameBytes;
        while (end > 0 && (static_cast<std::uint8_t>(name[end]) & 0xC0) == 0x80) --end;
        name.resize(end);
    }
    return names;
}

Json encodeHeader(const Header& h)
{
    JsonObjectWriter w;
    w.set("documentID", h.documentID)
        .set("canvasWidth", h.canvasWidth)
        .set("canvasHeight", h.canvasHeight)
        .set("layerCount", h.layerCount)
        .set("layerIDs", h.layerIDs)
        .set("frameCount", h.frameCount)
        .set("createdAt", h.createdAt.secondsSinceReferenceDate)
        .set("entryCount", h.entryCount)
        .set("baseSnapshotIncluded", h.baseSnapshotIncluded)
        .setOptional("currentIndex", h.currentIndex)
        .setOptional("documentDigest", h.documentDigest)
        .setOptional("contentDigest", h.contentDigest)
        .setOptional("recordsDigest", h.recordsDigest)
        .setOptional("prunedCount", h.prunedCount);
    if (h.notKept) w.set("notKept", boundedNotKept(*h.notKept));
    return w.take();
}

Header decodeHeader(const Json& json)
{
    const JsonObjectReader r(json);
    Header h;
    h.documentID = r.required<Uuid>("documentID");
    h.canvasWidth = r.required<std::int64_t>("canvasWidth");
    h.canvasHeight = r.required<std::int64_t>("canvasHeight");
    h.layerCount = r.required<std::int64_t>("layerCount");
    h.layerIDs = r.required<std::vector<Uuid>>("layerIDs");
    h.frameCount = r.required<std::int64_t>("frameCount");
    h.createdAt = Date {r.required<double>("createdAt")};
    h.entryCount = r.required<std::int64_t>("entryCount");
    h.baseSnapshotIncluded = r.required<bool>("baseSnapshotIncluded");
    h.currentIndex = r.optional<std::int64_t>("currentIndex");
    h.documentDigest = r.optional<std::string>("documentDigest");
    h.contentDigest = r.optional<std::string>("contentDigest");
    h.recordsDigest = r.optional<std::string>("recordsDigest");
    h.prunedCount = r.optional<std::int64_t>("prunedCount");
    if (auto notKept = r.optional<std::vector<std::string>>("notKept")) h.notKept = boundedNotKept(std::move(*notKept));
    return h;
}

Tails tailsOf(const Json& header)
{
    const bool namesLeftOut = header.is_object() && header.contains("notKept");
    return namesLeftOut && !header.contains(payloadVersionKey) ? Tails::earlierVersions : Tails::ignored;
}

namespace {

// The record of one entry appended to out; the size of its payload before
// compression.
std::size_t appendRecord(const SerializableHistoryEntry& entry, Bytes& out);

} // namespace

Bytes encode(const Header& header, const std::vector<SerializableHistoryEntry>& entries)
{
    // The records first: the header checks each of them and says how large
    // their largest payload is.
    Bytes records;
    Json checks = Json::array();
    std::size_t largest = 0;
    for (const auto& entry : entries) {
        const std::size_t start = records.size();
        largest = std::max(largest, appendRecord(entry, records));
        checks.push_back(shortCheck(ByteView(records).subspan(start)));
    }
    Json headerJson = encodeHeader(header);
    // The layouts of the payloads below, whatever header the caller gives.
    headerJson[payloadVersionKey] = currentPayloadVersion;
    if (!entries.empty()) headerJson[largestPayloadKey] = static_cast<std::uint64_t>(largest);
    if (Json folds = foldsOf(entries); !folds.empty()) headerJson[foldedKey] = std::move(folds);
    Json check = Json::object();
    check["records"] = std::move(checks);
    headerJson[checkKey] = std::move(check);
    headerJson[checkKey]["header"] = headerCheck(headerJson);

    Bytes out(std::begin(magic), std::end(magic));
    writeBig<std::uint16_t>(out, currentVersion);
    const std::string json = dumpJson(headerJson);
    const Bytes compressed = lzfse::encode(std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
    writeBig(out, fitSize<std::uint32_t>(compressed.size(), "header length"));
    append(out, compressed);
    append(out, records);
    return out;
}

void encodeEntry(const SerializableHistoryEntry& entry, Bytes& out)
{
    appendRecord(entry, out);
}

namespace {

std::size_t appendRecord(const SerializableHistoryEntry& entry, Bytes& out)
{
    // Build the record apart so a failure leaves `out` as it was.
    Bytes record;
    record.push_back(entry.payload.entryType());
    append(record, entry.id.bytes());
    writeString(record, entry.actionName, "actionName");
    writeString(record, entry.iconName, "iconName");
    record.push_back(static_cast<std::uint8_t>(entry.category));
    record.push_back(static_cast<std::uint8_t>(std::clamp<std::int64_t>(entry.priority, 0, 255)));
    writeString(record, entry.coalescingKey.value_or(std::string()), "coalescingKey");
    writeBig<std::uint64_t>(record, timestampMilliseconds(entry.timestamp));
    const Bytes raw = encodePayload(entry.payload);
    const Bytes payload = lzfse::encode(raw);
    writeBig(record, fitSize<std::uint32_t>(payload.size(), "payload length"));
    append(record, payload);
    append(out, record);
    return raw.size();
}

} // namespace

std::string readString(ByteView bytes, std::size_t& offset)
{
    std::size_t at = offset;
    const auto n = readBig<std::uint16_t>(bytes, at);
    need(bytes, at, n);
    const auto text = bytes.subspan(at, n);
    offset = at + n;
    if (!isValidUtf8(text)) return {};
    return std::string(text.begin(), text.end());
}

namespace {

// One record; with `damage`, a record whose framing reads but whose payload
// does not comes back with no payload and the payload's error in `damage`.
SerializableHistoryEntry decodeRecord(ByteView bytes, std::size_t& offset, const ReadLimits& limits,
    std::exception_ptr* damage, artworkdiff::Outlines* outlines = nullptr, Tails tails = Tails::ignored);

} // namespace

SerializableHistoryEntry decodeEntry(ByteView bytes, std::size_t& offset, const ReadLimits& limits)
{
    return decodeRecord(bytes, offset, limits, nullptr);
}

namespace {

SerializableHistoryEntry decodeRecord(ByteView bytes, std::size_t& offset, const ReadLimits& limits,
    std::exception_ptr* damage, artworkdiff::Outlines* outlines, Tails tails)
{
    std::size_t at = offset;
    need(bytes, at, 1);
    const std::uint8_t entryType = bytes[at++];
    need(bytes, at, 16);
    Uuid::Bytes idBytes {};
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 16, idBytes.begin());
    at += 16;

    SerializableHistoryEntry entry;
    entry.id = Uuid(idBytes);
    entry.actionName = readString(bytes, at);
    entry.iconName = readString(bytes, at);
    need(bytes, at, 2);
    entry.category = historyCategoryFromByte(bytes[at]);
    entry.priority = bytes[at + 1];
    at += 2;
    if (std::string key = readString(bytes, at); !key.empty()) entry.coalescingKey = std::move(key);
    const auto ms = readBig<std::uint64_t>(bytes, at);
    entry.timestamp = Date::fromUnix(static_cast<double>(ms) / 1000.0);
    const auto length = readBig<std::uint32_t>(bytes, at);
    need(bytes, at, length);
    const ByteView packed = bytes.subspan(at, length);
    at += length;
    try {
        Bytes payload = lzfse::decode(packed, limits.maxPayloadBytes);
        artworkdiff::Outline outline;
        entry.payload = decodePayload(entryType, payload, limits, &outline, &payload, tails);
        if (outlines) outlines->add(entry.payload, std::move(outline));
    } catch (const HistoryFileError& error) {
        // Past what the history may hold is no damage: the whole read stops.
        if (!damage || error.kind() == HistoryFileError::Kind::tooLarge) throw;
        *damage = std::current_exception();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        if (!damage) throw;
        *damage = std::current_exception();
    }
    offset = at;
    return entry;
}

// A step that places or grows a cel names it by layer and frame; one naming
// a layer or frame the history's document lacks came from another document
// or from damaged bytes, and would replay onto nothing or onto the wrong cel.
// Checked records are held to it for every cel a step names.
bool namesLackingCel(const HistoryPayload& payload, const artworkdiff::Counts& counts, bool checked)
{
    const auto lacks = [&counts](std::int64_t layer, std::optional<std::int64_t> frame) {
        return layer < 0 || layer >= counts.layers || (frame && (*frame < 0 || *frame >= counts.frames));
    };
    const auto deltasLack = [&](const std::vector<BoundingBoxDelta>& deltas) {
        return std::any_of(
            deltas.begin(), deltas.end(), [&](const BoundingBoxDelta& d) { return lacks(d.layerIndex, d.frameIndex); });
    };
    bool lacking = false;
    if (const CelGrowth* growth = payload.celGrowth()) lacking = lacks(growth->layerIndex, growth->frameIndex);
    if (const auto* c = payload.get<HistoryPayload::FullBuffer>())
        lacking = lacking || lacks(c->layerIndex, c->frameIndex);
    if (const auto* c = payload.get<HistoryPayload::Offset>()) lacking = lacking || lacks(c->layerIndex, c->frameIndex);
    // A stream of no document (a spill file's) has no cels to hold them to.
    if (!checked || counts.layers <= 0 || counts.frames <= 0) return lacking;
    if (const auto* c = payload.get<HistoryPayload::BoundingBox>())
        lacking
            = lacking || lacks(c->undo.layerIndex, c->undo.frameIndex) || lacks(c->redo.layerIndex, c->redo.frameIndex);
    if (const auto* c = payload.get<HistoryPayload::TiledDeltas>())
        lacking = lacking || deltasLack(c->undo) || deltasLack(c->redo);
    if (const auto* c = payload.get<HistoryPayload::Tilemap>())
        lacking
            = lacking || lacks(c->undo.layerIndex, c->undo.frameIndex) || lacks(c->redo.layerIndex, c->redo.frameIndex);
    return lacking;
}

// Each step against the layers and frames its document has where it
// stands: the header's at the saved position, and from there what the
// structural steps add and take away, undone before it and redone after.
// A step naming a cel its document lacks fails the read, or, among checked
// records, is damaged.
void checkNamedCels(DecodedHistoryFile& file)
{
    // A damaged step's change is not known: the counts stop at it.
    const auto damaged = [&](std::int64_t i) {
        return std::binary_search(file.damaged.begin(), file.damaged.end(), static_cast<std::size_t>(i));
    };
    std::vector<std::size_t> lacking;
    // Whether the walk goes on past step i.
    const auto judge = [&](std::int64_t i, const artworkdiff::Counts& counts) {
        auto& entry = file.entries[static_cast<std::size_t>(i)];
        if (!namesLackingCel(entry.payload, counts, file.checked)) return true;
        if (!file.checked) throw HistoryFileError::invalidFormat();
        entry.payload = HistoryPayload {};
        lacking.push_back(static_cast<std::size_t>(i));
        return false;
    };
    // A checked history's structural step of an earlier form says nothing of
    // its change either.
    const auto unknown = [&](std::int64_t i) {
        return damaged(i)
            || (file.checked && file.entries[static_cast<std::size_t>(i)].payload.is<HistoryPayload::Structural>());
    };
    const auto count = static_cast<std::int64_t>(file.entries.size());
    const std::int64_t current
        = file.header.currentIndex && *file.header.currentIndex >= 0 && *file.header.currentIndex <= count
        ? *file.header.currentIndex
        : count;
    const artworkdiff::Counts saved {file.header.layerCount, file.header.frameCount};
    const auto change = [&](std::int64_t i) {
        const HistoryPayload& payload = file.entries[static_cast<std::size_t>(i)].payload;
        if (const artworkdiff::Outline* outline = file.outlines ? file.outlines->find(payload) : nullptr)
            return outline->counts();
        const auto* c = payload.get<HistoryPayload::ArtworkChange>();
        return c ? artworkdiff::countChange(c->json) : artworkdiff::Counts {};
    };
    artworkdiff::Counts counts = saved;
    for (std::int64_t i = current; i-- > 0;) {
        if (unknown(i)) break;
        const artworkdiff::Counts d = change(i);
        counts = {counts.layers - d.layers, counts.frames - d.frames};
        if (!judge(i, counts)) break;
    }
    counts = saved;
    for (std::int64_t i = current; i < count; ++i) {
        if (unknown(i)) break;
        if (!judge(i, counts)) break;
        const artworkdiff::Counts d = change(i);
        counts = {counts.layers + d.layers, counts.frames + d.frames};
    }
    file.damaged.insert(file.damaged.end(), lacking.begin(), lacking.end());
    std::sort(file.damaged.begin(), file.damaged.end());
}

// The caps raised, as far as `within` lets a header raise them, to the
// largest payload the header says its records hold: one payload within it,
// and all of them within it a record.
ReadLimits statedLimits(const Json& headerJson, const Header& header, const ReadLimits& within)
{
    const auto stated = JsonObjectReader(headerJson).optional<std::int64_t>(largestPayloadKey);
    if (!stated || *stated <= 0 || within.maxStatedPayloadBytes == 0) return within;
    ReadLimits limits = within;
    const std::uint64_t largest = std::min(std::uint64_t(*stated), within.maxStatedPayloadBytes);
    limits.maxPayloadBytes = std::max(limits.maxPayloadBytes, std::size_t(std::min<std::uint64_t>(largest, SIZE_MAX)));
    const std::uint64_t records = std::uint64_t(std::max<std::int64_t>(header.entryCount, 0));
    std::uint64_t all = 0;
    if (__builtin_mul_overflow(largest, records, &all) || all > within.maxStatedPayloadBytes)
        all = within.maxStatedPayloadBytes;
    limits.maxTotalPayloadBytes = std::max(limits.maxTotalPayloadBytes, all);
    return limits;
}

} // namespace

namespace {

// The type a damaged checked record was written with, when only its type
// byte was damaged: the one its check holds with.
std::optional<std::uint8_t> writtenType(ByteView record, const std::string& check)
{
    if (record.empty()) return std::nullopt;
    Bytes retyped(record.begin(), record.end());
    // The types a record may have, each a pass of the check over the record.
    for (int type = HistoryPayload::noOpType; type <= HistoryPayload::baseSnapshotType; ++type) {
        const bool known = type <= framedOffsetType || type == HistoryPayload::artworkChangeType
            || type == HistoryPayload::baseSnapshotType;
        if (!known || type == record[0]) continue;
        retyped[0] = std::uint8_t(type);
        if (shortCheck(retyped) == check) return std::uint8_t(type);
    }
    return std::nullopt;
}

} // namespace

DecodedHistoryFile decode(ByteView bytes, const ReadLimits& within)
{
    checkStart(bytes);
    if (bytes.size() > within.maxFileBytes)
        throw HistoryFileError::tooLarge("bytes", bytes.size(), within.maxFileBytes);
    std::size_t offset = 6;
    const auto headerLength = readBig<std::uint32_t>(bytes, offset);
    need(bytes, offset, headerLength);
    const Bytes headerText = lzfse::decode(bytes.subspan(offset, headerLength), within.maxHeaderBytes);
    offset += headerLength;

    DecodedHistoryFile file;
    const Json headerJson
        = parseJson(std::string_view(reinterpret_cast<const char*>(headerText.data()), headerText.size()));
    const std::optional<std::vector<std::string>> checks = recordChecks(headerJson);
    file.header = decodeHeader(headerJson);
    file.checked = checks.has_value();
    const Tails tails = tailsOf(headerJson);
    const ReadLimits limits = statedLimits(headerJson, file.header, within);
    // Room only for as many records as the remaining bytes could hold.
    const std::uint64_t announced = static_cast<std::uint64_t>(std::max<std::int64_t>(file.header.entryCount, 0));
    file.entries.reserve(
        static_cast<std::size_t>(std::min<std::uint64_t>(announced, (bytes.size() - offset) / minimumRecordSize)));
    // The records together hold no more than the history they are read for
    // can: each payload decompresses within its own cap, and the reading
    // stops at the first one past the total.
    std::uint64_t payloadBytes = 0;
    // A record whose payload is damaged is kept as such only in a history
    // with a base snapshot of its own to rebuild from; else it fails the read.
    // Checked records are all damaged where their check says so: with a
    // snapshot or without.
    std::exception_ptr firstDamage;
    bool snapshotRead = false;
    auto outlines = std::make_shared<artworkdiff::Outlines>();
    std::size_t record = 0;
    // Where each record's step went among the entries (a snapshot left out has none).
    std::vector<std::size_t> entryOfRecord;
    while (offset < bytes.size()) {
        if (file.entries.size() >= limits.maxEntries)
            throw HistoryFileError::tooLarge("records", file.entries.size() + 1, limits.maxEntries);
        std::exception_ptr damage;
        const bool snapshotRecord = bytes[offset] == HistoryPayload::baseSnapshotType;
        const std::size_t start = offset;
        // A record whose framing does not read fails the whole read, checked or not.
        SerializableHistoryEntry entry = decodeRecord(bytes, offset, limits, &damage, outlines.get(), tails);
        if (checks && !damage
            && (record >= checks->size() || shortCheck(bytes.subspan(start, offset - start)) != (*checks)[record]))
            damage = std::make_exception_ptr(HistoryFileError::damaged());
        ++record;
        // A damaged record whose type byte alone was damaged is known by its
        // check: a step read as a snapshot and left out silently would take a
        // step out of the middle of the history, and a snapshot read as a
        // step would come back as a step of its own.
        const std::optional<std::uint8_t> written = damage && checks && record <= checks->size()
            ? writtenType(bytes.subspan(start, offset - start), (*checks)[record - 1])
            : std::nullopt;
        const bool leftOut = written ? *written == HistoryPayload::baseSnapshotType : snapshotRecord;
        if (damage) entry.payload = HistoryPayload {};
        file.entries.push_back(std::move(entry));
        if (damage && leftOut) {
            // A base snapshot that does not read is left out: it is no step
            // (another writer's is one that changes nothing), and the steps
            // on both sides of it are whole. The saved position counts the
            // records before it.
            file.entries.pop_back();
            entryOfRecord.push_back(SIZE_MAX);
            if (auto& current = file.header.currentIndex;
                current && *current > static_cast<std::int64_t>(file.entries.size()))
                --*current;
            continue;
        }
        entryOfRecord.push_back(file.entries.size() - 1);
        if (damage) {
            file.damaged.push_back(file.entries.size() - 1);
            if (!firstDamage) firstDamage = damage;
        }
        snapshotRead = snapshotRead || basesnapshot::isOurs(file.entries.back().payload);
        payloadBytes
            += static_cast<std::uint64_t>(std::max<std::int64_t>(file.entries.back().payload.estimatedByteSize(), 0));
        if (payloadBytes > limits.maxTotalPayloadBytes)
            throw HistoryFileError::tooLarge("payload bytes", payloadBytes, limits.maxTotalPayloadBytes);
    }
    // Checked records the file no longer holds (cut short after a whole
    // record): each one damaged.
    for (; checks && record < checks->size(); ++record) {
        if (file.entries.size() >= limits.maxEntries)
            throw HistoryFileError::tooLarge("records", file.entries.size() + 1, limits.maxEntries);
        file.entries.emplace_back();
        file.damaged.push_back(file.entries.size() - 1);
    }
    if (firstDamage && !snapshotRead && !checks) std::rethrow_exception(firstDamage);
    readFolds(headerJson, file.entries, entryOfRecord);
    file.outlines = std::move(outlines);
    file.maxTotalPayloadBytes = limits.maxTotalPayloadBytes;
    checkNamedCels(file);
    return file;
}

DecodedHistoryFile decodeFile(const std::filesystem::path& file, const ReadLimits& limits)
{
    // Opening a pipe or a device for reading may wait for ever.
    std::error_code kindError;
    if (!std::filesystem::is_regular_file(file, kindError)) throw std::runtime_error("Cannot read " + file.string());
    Bytes start = readStart(file, 10);
    checkStart(start);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) throw std::runtime_error("Cannot read " + file.string());
    if (size > limits.maxFileBytes) throw HistoryFileError::tooLarge("bytes", size, limits.maxFileBytes);
    // The header is judged before the records are read: a file whose
    // header does not decode costs only the header's bytes.
    std::size_t offset = 6;
    const auto headerLength = readBig<std::uint32_t>(start, offset);
    if (headerLength > size - 10 || headerLength > limits.maxHeaderBytes + limits.maxHeaderBytes / 64 + 64)
        throw HistoryFileError::invalidFormat();
    start = readStart(file, 10 + std::size_t(headerLength));
    const Bytes headerText = lzfse::decode(ByteView(start).subspan(10), limits.maxHeaderBytes);
    decodeHeader(parseJson(std::string_view(reinterpret_cast<const char*>(headerText.data()), headerText.size())));
    const Bytes bytes = readFileBytes(file);
    return decode(bytes, limits);
}

} // namespace ferno::HistoryFileFormat
