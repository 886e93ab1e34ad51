// fernotool history-dump FILE.fernohist: the header and one line per entry
// (name, icon, category, priority, key, payload kind and sizes).
#include "FernoTool.h"

#include "base/Json.h"
#include "formats/FileLimits.h"
#include "history/HistoryFileFormat.h"
#include "platform/compression/Lzfse.h"

#include <iostream>

namespace {

const char* categoryName(ferno::HistoryActionCategory c)
{
    static constexpr const char* names[]
        = {"pixelChange", "selection", "layerOperation", "transform", "colorMode", "swatch", "general"};
    return names[static_cast<int>(c)];
}

int run(const ferno::tool::Args& args)
{
    if (args.size() != 1) return ferno::tool::fail("usage: fernotool history-dump FILE.fernohist");
    // Judged by its first bytes and its size before it is read; without a
    // document to bound it, a history may take a quarter of the memory.
    ferno::HistoryFileFormat::ReadLimits limits;
    limits.maxFileBytes = ferno::fileLimits::pixelMemoryBudget() / 2;
    limits.maxTotalPayloadBytes = limits.maxFileBytes;
    ferno::HistoryFileFormat::DecodedHistoryFile file;
    try {
        file = ferno::HistoryFileFormat::decodeFile(args[0], limits);
    } catch (const std::exception& e) {
        return ferno::tool::fail(args[0] + ": " + e.what());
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

ferno::tool::Registration reg {"history-dump", "history-dump FILE.fernohist", run};

} // namespace
