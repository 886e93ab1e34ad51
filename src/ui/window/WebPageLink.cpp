/*
 * Hands an https address to the given opener or the desktop, returning false without a notice when
 * the address is refused and false with a copyable notice when opening fails.
 */
#include "ui/window/WebPageLink.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace ferno {

bool openWebPageOrShowAddress(const QString& address, QWidget* parent, const WebPageOpener& open)
{
    const QUrl url(address, QUrl::StrictMode);
    // QUrl lower-cases the scheme, so an address typed with a capitalised one passes too.
    if (!url.isValid() || url.scheme() != QLatin1String("https")) return false;
    const bool opened = open ? open(url) : QDesktopServices::openUrl(url);
    if (opened) return true;
    auto* notice = new QMessageBox(QMessageBox::Information, QStringLiteral("Couldn't Open the Page"),
        QStringLiteral("No web browser could be opened for this page. Copy its address into your browser:"),
        QMessageBox::Ok, parent);
    notice->setObjectName(QStringLiteral("webPageNotice"));
    notice->setAttribute(Qt::WA_DeleteOnClose);
    // The address as plain, selectable text: it came from settings.
    notice->setTextFormat(Qt::PlainText);
    notice->setInformativeText(url.toString());
    notice->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    notice->setWindowModality(Qt::WindowModal);
    // Returns at once, so the caller gets false while the notice still blocks its parent window.
    // The notice deletes itself when closed.
    notice->open();
    return false;
}

} // namespace ferno
