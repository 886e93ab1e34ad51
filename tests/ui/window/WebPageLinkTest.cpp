// A help page that cannot be opened is said in the window, with its address
// to copy; one that opens leaves no notice; only https addresses go out.

#include "ui/window/WebPageLink.h"

#include "support/QtTestApp.h"

#include <QApplication>
#include <QMessageBox>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

using namespace ferno;

namespace {

// Calls openWebPageOrShowAddress with an opener that records each address and returns a preset
// result, so the test itself starts no browser. The order matters: the success runs first, while
// no earlier failure can have left a notice, then the failure must create one as a child of the
// window. The refused addresses come last, and the count of recorded ones shows whether they got
// through.
TEST(WebPageLink, SaysSoInTheWindowWhenNoBrowserOpens)
{
    QApplication& app = test::qtApp();
    (void)app;
    QWidget window;
    window.resize(400, 300);
    window.show();
    std::vector<QUrl> asked;
    const auto opener = [&](bool opens) {
        return [&asked, opens](const QUrl& url) {
            asked.push_back(url);
            return opens;
        };
    };

    EXPECT_TRUE(openWebPageOrShowAddress(QStringLiteral("https://example.org/docs"), &window, opener(true)));
    EXPECT_FALSE(window.findChild<QMessageBox*>(QStringLiteral("webPageNotice")));

    EXPECT_FALSE(openWebPageOrShowAddress(QStringLiteral("https://example.org/feedback"), &window, opener(false)));
    auto* notice = window.findChild<QMessageBox*>(QStringLiteral("webPageNotice"));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->informativeText(), QStringLiteral("https://example.org/feedback"));
    EXPECT_TRUE(notice->textInteractionFlags() & Qt::TextSelectableByMouse);
    notice->accept();
    QApplication::processEvents();

    // The opener would report success here, so a false result has to come from the address itself;
    // the count stays at the two https calls.
    for (const char* refused : {"http://example.org/docs", "file:///etc/passwd", "not an address"})
        EXPECT_FALSE(openWebPageOrShowAddress(QString::fromUtf8(refused), &window, opener(true))) << refused;
    EXPECT_EQ(asked.size(), 2u) << "refused addresses never reach the desktop";
}

} // namespace
