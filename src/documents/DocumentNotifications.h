#pragma once

// The document notifications: "Ferno.documentMutated" says that an open
// document changed and which part of it (the aspect), "Ferno.canvasWarning"
// asks the canvas to show a warning line, and two small timeline requests.
//
// A notification about one document carries that document's state id under
// "documentStateID"; a handler acts only on its own document. A post without
// an id concerns every open document (the panels that reach the artwork
// without its state); callers that know the document always pass its id.

#include "base/NotificationCenter.h"
#include "base/Uuid.h"

#include <optional>
#include <string>
#include <string_view>

namespace ferno {

inline constexpr std::string_view documentMutatedNotification = "Ferno.documentMutated";
inline constexpr std::string_view timelineFlashStepNotification = "Ferno.timelineFlashStep";
inline constexpr std::string_view timelineScrollToLayerNotification = "Ferno.timelineScrollToLayer";
inline constexpr std::string_view canvasWarningNotification = "Ferno.canvasWarning";

// User-info keys of the document notifications and of the commands.
namespace infoKey {
inline constexpr std::string_view aspect = "aspect"; // std::string
inline constexpr std::string_view documentStateID = "documentStateID"; // Uuid
inline constexpr std::string_view message = "message"; // std::string
// What a post's object is where it is a value rather than the poster: the
// step of "Ferno.timelineFlashStep", the layer index of
// "Ferno.timelineScrollToLayer" (int), the ids and values of the commands.
inline constexpr std::string_view object = "object";
inline constexpr std::string_view artwork = "artwork";
inline constexpr std::string_view name = "name";
inline constexpr std::string_view angle = "angle";
inline constexpr std::string_view axis = "axis";
inline constexpr std::string_view layerIndex = "layerIndex";
inline constexpr std::string_view kind = "kind";
} // namespace infoKey

// What changed, as the posts name it. "general" is never posted: it is what
// observers read from a post without an aspect.
namespace aspect {
inline constexpr std::string_view effects = "effects";
inline constexpr std::string_view layers = "layers";
inline constexpr std::string_view canvas = "canvas";
inline constexpr std::string_view frames = "frames";
inline constexpr std::string_view drawing = "drawing";
inline constexpr std::string_view tileset = "tileset";
inline constexpr std::string_view cycles = "cycles";
inline constexpr std::string_view slices = "slices";
inline constexpr std::string_view transform = "transform";
inline constexpr std::string_view text = "text";
inline constexpr std::string_view settings = "settings";
inline constexpr std::string_view activeFrame = "activeFrame";
inline constexpr std::string_view alignment = "alignment";
inline constexpr std::string_view timeline = "timeline";
inline constexpr std::string_view general = "general";
} // namespace aspect

// Posts "Ferno.documentMutated" with "aspect" and, when given, the
// document's id under "documentStateID". Neither records history nor marks
// anything dirty itself: each document state does that on the post.
void postDocumentMutated(NotificationCenter& center, std::string_view aspect, std::optional<Uuid> documentStateID);
void postDocumentMutated(std::string_view aspect, std::optional<Uuid> documentStateID);

// Posts "Ferno.canvasWarning" with "message".
void postCanvasWarning(NotificationCenter& center, std::string message);
void postCanvasWarning(std::string message);

// The aspect of a "Ferno.documentMutated" post; "general" when the post has
// none or one that is not a string.
std::string mutatedAspect(const Notification& notification);
// The document the post names, or none for a post about every document.
std::optional<Uuid> mutatedDocumentID(const Notification& notification);
// Whether a handler of the document with this id acts on the post: it names
// this document, or no document at all.
bool concernsDocument(const Notification& notification, const Uuid& documentStateID);

} // namespace ferno
