#pragma once

// One export as the export dialogs ask for it: what (a frame, the frames,
// the animation or a sprite sheet), into which format, with which options,
// to which file or folder. Until the dialogs offer options, a request holds
// the dialogs' defaults and its format follows the chosen file's type.

#include "documents/DialogState.h"
#include "export/ExportFrames.h"
#include "export/SpriteSheetExport.h"
#include "model/Artwork.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ferno {

// "Frame", "Animation", "Frames", "Sheet".
std::string_view rawValue(ExportMode mode);
std::optional<ExportMode> exportModeFromRawValue(std::string_view text);
// "PNG", "JPEG", "BMP", "APNG", "GIF", "WebP", "MP4".
std::string_view rawValue(ExportFormat format);
std::optional<ExportFormat> exportFormatFromRawValue(std::string_view text);

struct ExportRequest {
    ExportMode mode = ExportMode::currentFrame;
    ExportFormat format = ExportFormat::png;
    int scale = 1;
    double speedMultiplier = 1.0;
    bool loop = true;
    // Plays of a looped animation when counted (2 or more); none: forever
    // (or once without `loop`).
    std::optional<int> playCount;
    int lastFrameHoldMs = 0;
    double quality = 0.9; // JPEG, lossy WebP and the movie's bit rate
    bool lossless = true; // WebP
    bool includeAudio = true; // the movie's sound
    SpriteSheetExportConfig sheet = SpriteSheetExportConfig::defaults();
    // The frames export of the Export dialog: which frames (1-based, in
    // either order, held to the artwork's frames) and how the files are
    // named; none writes every frame as "frame_0001.png" on.
    struct Sequence {
        int from = 1;
        int to = 1;
        int start = 1;
        int pad = 0;
        std::string baseName = "export";
    };
    std::optional<Sequence> sequence;
    // The base of the frame names inside a sprite sheet's metadata.
    std::string sheetBaseName = "sprite";
    // The file written, or for the frames the folder they go into.
    std::filesystem::path destination;
};

// The file types a mode's save panel offers, lower case without the dot,
// the first proposed; none for the frames, which go into a folder.
std::vector<std::string> exportExtensions(ExportMode mode);
// The format a chosen file's extension asks for in a mode ("png" is an
// animated PNG in the animation mode); none for a type the mode does not
// write.
std::optional<ExportFormat> exportFormatForPath(ExportMode mode, const std::filesystem::path& path);
// A request with the dialogs' defaults for the chosen file or folder; none
// when the mode does not write that file type.
std::optional<ExportRequest> defaultExportRequest(ExportMode mode, std::filesystem::path destination);

// The file of frame `index` (0-based) when every frame is written without
// the dialog's naming: "frame_0001.png" on, numbered from 1 as the timeline
// numbers frames, by the sequence rule below.
std::string exportedSequenceName(std::size_t index);
// The typed export name as a file name that stays in the chosen folder:
// path separators and ".." taken out, surrounding spaces trimmed; "export"
// when nothing is left.
std::string safeExportName(const std::string& typed);
// A named sequence's file: the base, the number (start + offset) with at
// least `pad` digits, "." and the extension ("export000.png").
std::string sequenceFileName(
    const std::string& baseName, std::int64_t start, int pad, std::int64_t offset, std::string_view extension);
// The extension of a numbered sequence's files in `format`: the still
// format the frames are written in ("png" for the animated formats).
std::string_view sequenceExtension(ExportFormat format);
// The 0-based frames a sequence writes in an artwork of `frameCount`
// frames, first and last; none when the range lies wholly past them.
std::optional<std::pair<int, int>> sequenceFrames(const ExportRequest::Sequence& sequence, int frameCount);

// Writes the export, every file whole. frameIndex is the frame a still
// export shows. False when there is nothing to write (no pixels, no
// frames) or the user cancelled; throws ExportError or FileWriteError with
// the message for the user.
bool runExport(const Artwork& artwork, int frameIndex, const ExportRequest& request, const ExportControl& control = {});
// How many bytes runExport writes for the request, made the same way in
// memory (a movie in a temporary file): a frames export's files summed, a
// sheet's picture. None when nothing would be written; throws as runExport.
std::optional<std::uint64_t> exportedBytes(
    const Artwork& artwork, int frameIndex, const ExportRequest& request, const ExportControl& control = {});

} // namespace ferno
