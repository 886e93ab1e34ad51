#pragma once

// The data of the layers panel's drags: a layer row or an effect sub-row,
// each under a private MIME type, marked with a token of this process so
// that a drop takes only what this running program dragged.

#include "base/Uuid.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>

class QMimeData;

namespace ferno {

inline constexpr const char* layerRowMimeType = "application/x-ferno-layer-row";
inline constexpr const char* effectRowMimeType = "application/x-ferno-layer-effect";

// A layer row of the document.
std::unique_ptr<QMimeData> makeLayerRowMime(const Uuid& documentId, const Uuid& layerId);
// An effect sub-row: the effect drag payload's JSON.
std::unique_ptr<QMimeData> makeEffectRowMime(const std::string& payloadJson);

bool isOwnLayerRowDrag(const QMimeData& mime);
bool isOwnEffectDrag(const QMimeData& mime);
// The dragged layer's id when the data is this process's row of the document.
std::optional<Uuid> draggedLayerRow(const QMimeData& mime, const Uuid& documentId);
// The payload's JSON when this process dragged it; none past the size bound.
std::optional<std::string> draggedEffectJson(const QMimeData& mime);

} // namespace ferno
