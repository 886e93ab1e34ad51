#pragma once

// Reference layers: pictures to trace over, shown at half opacity and left
// out of the merges. Each command records one step and returns whether it
// did.

#include <cstdint>
#include <string>
#include <vector>

namespace ferno {

class EditorSession;
class FilePanel;

// Asks for a picture file and adds it, centred, as a reference layer above
// the active layer. Cancelling, an unreadable file or one that is no
// picture changes nothing.
bool addReferenceLayer(EditorSession& session, FilePanel& panel);
// Adds decoded RGBA bytes as a locked reference layer "Ref: name" at the
// canvas origin. Sizes above maxReferenceSide a side, or bytes that are
// not width x height x 4, are refused with a warning.
bool importReference(
    EditorSession& session, const std::vector<std::uint8_t>& pixels, int width, int height, const std::string& name);
// Makes the active layer a locked reference layer at half opacity, its name
// prefixed "Ref: " unless it already begins with "Ref:".
bool convertToReference(EditorSession& session);

inline constexpr int maxReferenceSide = 4096;

} // namespace ferno
