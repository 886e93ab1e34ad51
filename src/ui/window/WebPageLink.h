#pragma once

// Opening a web page from a menu: the desktop's browser when there is one;
// when the link cannot be opened, the window says so and shows the address
// to copy (the desktop only writes its failure to the terminal).

#include <QString>

#include <functional>

class QUrl;
class QWidget;

namespace ferno {

// What hands the address to the desktop; true when it opened.
using WebPageOpener = std::function<bool(const QUrl&)>;

// Opens an https address; anything else is refused without a word. Returns
// whether the page opened. The notice is modeless and belongs to `parent`.
bool openWebPageOrShowAddress(const QString& address, QWidget* parent, const WebPageOpener& open = {});

} // namespace ferno
