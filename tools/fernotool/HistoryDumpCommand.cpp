// fernotool history-dump FILE.fernohist: the header and one line per entry
// (name, icon, category, priority, key, payload kind and sizes). Given a
// document instead, it dumps the history saved for that document, which the
// editor keeps in its own folder, not inside the document file.
#include "FernoTool.h"

#include "base/Json.h"
#include "formats/FileLimits.h"
#include "history/HistoryDiskStore.h"
#include "history/HistoryFileFormat.h"
#include "platform/compression/Lzfse.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

namespace {

const char* categoryName(ferno::HistoryActionCategory c)
{
    static constexpr const char* names[]
        = {"pixelChange", "selection", "layerOperation", "transform", "colorMode", "swatch", "general"};
    return names[static_cast<int>(c)];
}

bool startsAsHistoryFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    return in.read(magic, 4) && std::equal(magic, magic + 4, "IXHS");
}

bool isDocumentName(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(
        extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".frn";
}

// The file to read for `path`: itself when it is a history file; for a
// document, the history saved for it (found by the document's path, as the
// editor finds it when it opens the document); none after saying why.
std::optional<std::string> historyFileFor(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || startsAsHistoryFile(path)) return path;
    const auto saved = ferno::HistoryDiskStore::historyFilePath(ferno::HistoryDiskStore::documentIDForFile(path));
    if (std::filesystem::is_regular_file(saved, error)) {
        std::cout << "saved history of " << path << ": " << saved.string() << "\n";
        return saved.string();
    }
    // Anything else goes to the reader, which says what it is not.
    if (!isDocumentName(path)) return path;
    ferno::tool::fail(path + " is a document; its saved history would be " + saved.string()
        + ", and there is none (one is written when the document is saved with"
          " \"Persist history across close/reopen\" on)");
    return std::nullopt;
}

int run(const ferno::tool::Args& args)
{
    if (args.size() != 1) return ferno::tool::fail("usage: fernotool history-dump FILE.fernohist|DOCUMENT.frn");
    const auto path = historyFileFor(args[0]);
    if (!path) return 1;
    // Judged by its first bytes and its size before it is read; without a
    // document to bound it, a history may take a quarter of the memory.
    ferno::HistoryFileFormat::ReadLimits limits;
    limits.maxFileBytes = ferno::fileLimits::pixelMemoryBudget() / 2;
    limits.maxTotalPayloadBytes = limits.maxFileBytes;
    ferno::HistoryFileFormat::DecodedHistoryFile file;
    try {
        file = ferno::HistoryFileFormat::decodeFile(*path, limits);
    } catch (const std::exception& e) {
        return ferno::tool::fail(*path + ": " + e.what());
    }
    const auto& h = file.header;
    std::cout << "document " << h.documentID.toString() << "\n"
              << "canvas " << h.canvasWidth << " x " << h.canvasHeight << ", " << h.layerCount << " layers, "
              << h.frameCount << " frames\n"
              << "created " << ferno::dumpJson(ferno::Json(h.createdAt.secondsSinceReferenceDate))
              << " s after 2001-01-01 UTC\n"
              << "entries " << file.entries.size() << " (header says " << h.entryCount << "), current index "
              << (h.currentIndex ? std::to_string(*h.currentIndex) : std::string("none")) << ", base snapshot "
              << (h.baseSnapshotIncluded ? "yes" : "no") << "\n";
    if (!h.notKept) {
        std::cout << "not kept: not recorded (an earlier version's file)\n";
    } else {
        std::cout << "not kept:";
        for (const auto& name : *h.notKept) std::cout << " \"" << name << "\"";
        std::cout << (h.notKept->empty() ? " none\n" : "\n");
    }
    for (std::size_t i = 0; i < file.entries.size(); ++i) {
        const auto& e = file.entries[i];
        const auto encoded = ferno::HistoryFileFormat::encodePayload(e.payload);
        std::cout << i << ": \"" << e.actionName << "\" icon \"" << e.iconName << "\" " << categoryName(e.category)
                  << " priority " << e.priority;
        if (e.coalescingKey) std::cout << " key \"" << *e.coalescingKey << "\"";
        std::cout << " payload " << ferno::historyPayloadKindName(e.payload) << " (type 0x" << std::hex
                  << int(e.payload.entryType()) << std::dec << ") " << encoded.size() << " bytes, "
                  << e.payload.estimatedByteSize() << " bytes charged";
        const auto frameText = [](const std::optional<std::int64_t>& f) {
            return f ? "frame " + std::to_string(*f) : std::string("no frame"); // from 0, as render --frame counts
        };
        const auto geometryText = [](const ferno::CelGeometry& g) {
            return std::to_string(g.width) + " x " + std::to_string(g.height) + " at "
                + ferno::dumpJson(ferno::Json(g.x)) + "," + ferno::dumpJson(ferno::Json(g.y));
        };
        if (const auto* c = e.payload.get<ferno::HistoryPayload::FullBuffer>()) {
            std::cout << ", layer " << c->layerIndex << ", " << frameText(c->frameIndex);
            if (c->oldGeometry && c->newGeometry)
                std::cout << ", cel " << geometryText(*c->oldGeometry) << " -> " << geometryText(*c->newGeometry);
        } else if (const auto* o = e.payload.get<ferno::HistoryPayload::Offset>()) {
            std::cout << ", layer " << o->layerIndex << ", " << frameText(o->frameIndex);
        }
        std::cout << "\n";
    }
    return 0;
}

ferno::tool::Registration reg {"history-dump", "history-dump FILE.fernohist|DOCUMENT.frn", run};

} // namespace
