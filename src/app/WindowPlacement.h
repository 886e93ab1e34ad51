#pragma once

#include <QPoint>

#include <optional>

class QWidget;

namespace ferno {

// Places a document window that is about to open for the first time. With
// `maximize` it opens maximized on its screen; otherwise at its own size
// (shrunk to fit) centred on the screen, or with its tab strip under
// `pointer` when it is a tab torn off there. Either way all of it, title bar
// included, lies on the screen under the pointer (or the primary screen).
void placeNewWindow(QWidget& window, bool maximize, std::optional<QPoint> pointer = std::nullopt);

} // namespace ferno
