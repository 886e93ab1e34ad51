/*
 * Packs a dragged layer row or effect row into a QMimeData and reads it back at the drop. Both
 * makers attach the process token, and the readers return nothing unless it matches, before they
 * look at the payload. A layer row travels as two ids split by a space, an effect row as JSON text
 * that is passed through unparsed.
 */
#include "ui/panels/layers/LayerDragMime.h"

#include "commands/EffectDragPayload.h"

#include <QMimeData>

namespace ferno {

namespace {

constexpr const char* originMimeType = "application/x-ferno-drag-origin";

// Made once per run: another program (or another run) cannot know it.
const QByteArray& processToken()
{
    static const QByteArray token = QByteArray::fromStdString(Uuid::random().toString());
    return token;
}

bool fromThisProcess(const QMimeData& mime, const char* type)
{
    // QMimeData gives an empty array for a format it lacks, so a drag without the origin entry
    // fails the comparison.
    return mime.hasFormat(QString::fromLatin1(type))
        && mime.data(QString::fromLatin1(originMimeType)) == processToken();
}

} // namespace

std::unique_ptr<QMimeData> makeLayerRowMime(const Uuid& documentId, const Uuid& layerId)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QString::fromLatin1(originMimeType), processToken());
    mime->setData(QString::fromLatin1(layerRowMimeType),
        QByteArray::fromStdString(documentId.toString() + " " + layerId.toString()));
    return mime;
}

std::unique_ptr<QMimeData> makeEffectRowMime(const std::string& payloadJson)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QString::fromLatin1(originMimeType), processToken());
    mime->setData(QString::fromLatin1(effectRowMimeType), QByteArray::fromStdString(payloadJson));
    return mime;
}

bool isOwnLayerRowDrag(const QMimeData& mime)
{
    return fromThisProcess(mime, layerRowMimeType);
}

bool isOwnEffectDrag(const QMimeData& mime)
{
    return fromThisProcess(mime, effectRowMimeType);
}

std::optional<Uuid> draggedLayerRow(const QMimeData& mime, const Uuid& documentId)
{
    if (!isOwnLayerRowDrag(mime)) return std::nullopt;
    const QByteArray data = mime.data(QString::fromLatin1(layerRowMimeType));
    const qsizetype space = data.indexOf(' ');
    // The limit of 200 bytes covers the whole text, both ids and the space, and is checked before
    // any parsing.
    if (space < 0 || data.size() > 200) return std::nullopt;
    const std::optional<Uuid> document = Uuid::parse(data.left(space).toStdString());
    // A row of another document is refused even when it was dragged within this process.
    if (!document || *document != documentId) return std::nullopt;
    return Uuid::parse(data.mid(space + 1).toStdString());
}

std::optional<std::string> draggedEffectJson(const QMimeData& mime)
{
    if (!isOwnEffectDrag(mime)) return std::nullopt;
    const QByteArray data = mime.data(QString::fromLatin1(effectRowMimeType));
    // A payload of exactly the maximum size still passes. Whether the text is valid JSON is left
    // to the caller.
    if (std::size_t(data.size()) > maxEffectDragPayloadBytes) return std::nullopt;
    return data.toStdString();
}

} // namespace ferno
