#pragma once

// The "Update Available" card: the new version, its notes or the list of
// every newer version, "Download" and "Skip This Version". Text from the
// server is shown as plain text only.

#include "ui/window/CardHost.h"

#include <QUrl>

#include <functional>
#include <string>

namespace ferno {

class DefaultsStore;

struct UpdateNoticeActions {
    DefaultsStore* defaults = nullptr; // where "Skip This Version" is kept
    std::string host; // the update host: the only one "Download" opens
    // Opens a page in the browser; none: the desktop's handler.
    std::function<void(const QUrl&)> openPage;
};

CardBuilder updateNoticeCard(UpdateNoticeActions actions);

} // namespace ferno
