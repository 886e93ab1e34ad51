/*
 * Packs document notifications into user info and unpacks them again, so posters and handlers
 * agree on keys and value types. The overloads without a center use the shared one.
 */
#include "documents/DocumentNotifications.h"

namespace ferno {

void postDocumentMutated(NotificationCenter& center, std::string_view aspect, std::optional<Uuid> documentStateID)
{
    // The view is copied into a std::string because std::any keeps the exact type, and
    // mutatedAspect asks for that one.
    std::map<std::string, std::any> userInfo {{std::string(infoKey::aspect), std::string(aspect)}};
    // Without an id the key is left out, which concernsDocument reads as a post for every
    // document.
    if (documentStateID) userInfo.emplace(std::string(infoKey::documentStateID), *documentStateID);
    center.post(std::string(documentMutatedNotification), nullptr, std::move(userInfo));
}

void postDocumentMutated(std::string_view aspect, std::optional<Uuid> documentStateID)
{
    postDocumentMutated(NotificationCenter::shared(), aspect, documentStateID);
}

void postCanvasWarning(NotificationCenter& center, std::string message)
{
    center.post(std::string(canvasWarningNotification), nullptr, {{std::string(infoKey::message), std::move(message)}});
}

void postCanvasWarning(std::string message)
{
    postCanvasWarning(NotificationCenter::shared(), std::move(message));
}

std::string mutatedAspect(const Notification& notification)
{
    return notification.info<std::string>(std::string(infoKey::aspect)).value_or(std::string(aspect::general));
}

std::optional<Uuid> mutatedDocumentID(const Notification& notification)
{
    return notification.info<Uuid>(std::string(infoKey::documentStateID));
}

bool concernsDocument(const Notification& notification, const Uuid& documentStateID)
{
    const auto target = mutatedDocumentID(notification);
    return !target || *target == documentStateID;
}

} // namespace ferno
