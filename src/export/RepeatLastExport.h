#pragma once

// The last export, remembered so that it can be made again onto the same
// file without a dialog: its record in the user-defaults store and the
// request a replay of it makes. Single frames and animations are replayed;
// frame sequences and sprite sheets are not.

#include "export/ExportRequest.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class DefaultsStore;

struct RepeatLastExport {
    // The defaults key the record is stored under, as JSON text.
    static constexpr std::string_view recordKey = "ferno.lastExportRecord";

    // Its keyed JSON uses the field names as keys; reading needs the ten
    // besides `playCount` with these types (unknown keys are ignored).
    struct Record {
        std::string mode; // an ExportMode raw value
        std::string format; // an ExportFormat raw value
        int scale = 1;
        double quality = 0.9;
        bool lossless = true;
        bool loop = true;
        // A counted loop's plays: without it a replay would loop forever.
        // Optional, so records stored before it still read.
        std::optional<int> playCount;
        double speedMultiplier = 1.0;
        int lastFrameHoldMs = 0;
        bool includeAudio = true;
        std::vector<std::uint8_t> destinationBookmark; // Base64 text in JSON

        friend bool operator==(const Record&, const Record&) = default;
    };

    static Record recordOf(const ExportRequest& request);
    static std::string encode(const Record& record);
    // Nothing for text that is not a whole, well-typed record.
    static std::optional<Record> decode(std::string_view text);

    // Replaces any earlier record.
    static void store(DefaultsStore& defaults, const Record& record);
    // Nothing when no record is stored or it does not decode.
    static std::optional<Record> load(const DefaultsStore& defaults);

    // The destination's bookmark: the tag "ferno-path:" and the absolute
    // path. Resolving takes only such a tagged absolute path without ".."
    // in it; the file itself need not exist.
    static std::vector<std::uint8_t> bookmark(const std::filesystem::path& destination);
    static std::optional<std::filesystem::path> resolveBookmark(const std::vector<std::uint8_t>& bookmark);

    // The export a record replays onto its remembered file, or nothing: a
    // mode or format that matches no raw value exactly, a bookmark that
    // does not resolve, or a mode and format that are not replayed (a frame
    // as GIF, APNG or MP4; an animation as PNG, JPEG or BMP; frames; sheets).
    static std::optional<ExportRequest> replayRequest(const Record& record);

    // The files exports wrote since the program started (main thread): a
    // replay replaces those without asking.
    static void noteWritten(const std::filesystem::path& file);
    static bool wroteThisRun(const std::filesystem::path& file);
};

} // namespace ferno
