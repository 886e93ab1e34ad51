// The detached preview windows, over documents of the test environment and
// plain widgets standing in for their document windows.

#include "../../documents/DocumentTestSupport.h"

#include "documents/DocumentState.h"
#include "support/QtTestApp.h"
#include "ui/panels/preview/PreviewPanel.h"
#include "ui/window/FloatingCanvasWindow.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace ferno {
namespace {

// Posted events run first, then the deferred deletions are sent by name, because processEvents
// alone may leave a deleteLater() pending when no event loop is running. Checks that a closed
// window is really gone depend on the second call.
void flush()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One manager wired to a test environment and a single owner widget. The port lambdas capture
// this, so the fixture has to stay at one address while the manager lives.
struct PreviewFixture {
    doctest::DocumentTestEnvironment env;
    std::map<Uuid, std::shared_ptr<DocumentState>> states;
    std::unique_ptr<QWidget> owner;
    std::unique_ptr<FloatingCanvasManager> manager;
    int changes = 0;

    PreviewFixture()
    {
        test::qtApp();
        owner = std::make_unique<QWidget>();
        owner->setGeometry(100, 50, 1400, 900);
        owner->show();
        FloatingCanvasManager::Ports ports;
        ports.notifications = &env.center;
        // Knows just the documents made through document(); an unregistered id yields null.
        ports.stateFor = [this](const Uuid& id) {
            const auto it = states.find(id);
            return it == states.end() ? nullptr : it->second;
        };
        // Each document gets the same owner, and the port yields null once a test has reset it.
        ports.windowFor = [this](const Uuid&) { return owner.get(); };
        ports.changed = [this] { ++changes; };
        manager = std::make_unique<FloatingCanvasManager>(std::move(ports));
    }
    ~PreviewFixture()
    {
        // The manager goes first because its ports read the owner and the environment. The body
        // runs before the members are destroyed, so deletions handled by flush() still find env
        // and states alive.
        manager.reset();
        owner.reset();
        flush();
    }
    std::shared_ptr<DocumentState> document()
    {
        auto state = env.makeDocument(8, 4);
        // Registered under its id so that the manager's stateFor port can find it.
        states[state->id()] = state;
        return state;
    }
};

TEST(FloatingCanvasWindow, OnePreviewPerDocumentCentredOnItsWindow)
{
    PreviewFixture f;
    auto state = f.document();
    f.manager->openWindow(state, nullptr);
    FloatingCanvasWindow* window = f.manager->window(state->id());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(f.manager->hasPreview(state->id()));
    EXPECT_EQ(f.changes, 1);
    // The owner's centre is (100 + 1400 / 2, 50 + 900 / 2) = (800, 500); taking half of 600 x 500
    // from it gives the corner (500, 250).
    EXPECT_EQ(window->geometry(), QRect(500, 250, 600, 500));
    EXPECT_EQ(window->minimumSize(), QSize(300, 250));
    EXPECT_EQ(window->parentWidget(), f.owner.get());
    EXPECT_TRUE(window->isVisible());
    // The preview shows the document's active frame.
    ASSERT_NE(window->preview(), nullptr);
    EXPECT_EQ(window->preview()->picture().size(), QSize(8, 4));

    // Opening again fronts the same window.
    f.manager->openWindow(state, nullptr);
    EXPECT_EQ(f.manager->window(state->id()), window);

    // A second document has its own; closing one leaves the other.
    auto second = f.document();
    f.manager->openWindow(second, nullptr);
    ASSERT_NE(f.manager->window(second->id()), nullptr);
    EXPECT_NE(f.manager->window(second->id()), window);
    f.manager->closeWindow(state->id());
    flush();
    EXPECT_FALSE(f.manager->hasPreview(state->id()));
    EXPECT_TRUE(f.manager->hasPreview(second->id()));
    // Closing a document without a preview changes nothing.
    const int before = f.changes;
    f.manager->closeWindow(state->id());
    EXPECT_EQ(f.changes, before);
}

TEST(FloatingCanvasWindow, TitleFollowsTheNameAndUnsavedChanges)
{
    PreviewFixture f;
    auto state = f.document();
    // Dirty before the window opens, so the first title has to read the state rather than wait for
    // a change. The later titles are compared without running events, so they must update within
    // the setter calls.
    state->setIsDirty(true);
    f.manager->openWindow(state, nullptr);
    FloatingCanvasWindow* window = f.manager->window(state->id());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QString::fromStdString(state->displayName() + " — Edited"));
    state->setIsDirty(false); // saved
    EXPECT_EQ(window->windowTitle(), QString::fromStdString(state->displayName()));
    state->setDocumentName("Walk Cycle");
    EXPECT_EQ(window->windowTitle(), "Walk Cycle");
}

TEST(FloatingCanvasWindow, ClosingByTheUserOrReattachForgetsTheWindow)
{
    PreviewFixture f;
    auto state = f.document();

    // The window's own close button: the entry goes, the next open builds
    // a new window.
    f.manager->openWindow(state, nullptr);
    // A QPointer, since the window is deleted after closing: it turns null then, where a raw
    // pointer would dangle.
    QPointer<FloatingCanvasWindow> closed(f.manager->window(state->id()));
    closed->close();
    flush();
    EXPECT_FALSE(f.manager->hasPreview(state->id()));
    EXPECT_TRUE(closed.isNull());

    // The header's "Re-attach" button closes the preview.
    f.manager->openWindow(state, nullptr);
    QWidget* button = f.manager->window(state->id())->reattachButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), "Close the floating preview");
    const QPointF at = QRectF(button->rect()).center();
    // A click is a press and a release inside the button. The release names the left button as its
    // cause but lists no button as still held.
    QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(button, &press);
    QApplication::sendEvent(button, &release);
    flush();
    EXPECT_FALSE(f.manager->hasPreview(state->id()));

    // Re-attach asks for a window of its own, with or without a preview.
    std::vector<Uuid> promoted;
    // Declared after promoted, so the observer is gone before the vector it writes to.
    ScopedConnection watch = f.env.center.observe("Ferno.promoteFloatingCanvas", [&](const Notification& n) {
        if (auto id = n.info<Uuid>("stateID")) promoted.push_back(*id);
    });
    // The click above already closed the preview, so this call has none to close; the second call
    // does. Both must post the id, which is why it is expected twice.
    f.manager->reattach(state->id());
    f.manager->openWindow(state, nullptr);
    f.manager->reattach(state->id());
    flush();
    EXPECT_EQ(promoted, (std::vector<Uuid> {state->id(), state->id()}));
    EXPECT_FALSE(f.manager->hasPreview(state->id()));

    // A preview that went with its document window is forgotten.
    f.manager->openWindow(state, nullptr);
    // Deleting the owner deletes the preview as its Qt child, without closeWindow being called. No
    // flush follows, so the manager has to notice at once. The fixture's destructor then resets an
    // already empty pointer.
    f.owner.reset();
    EXPECT_FALSE(f.manager->hasPreview(state->id()));
}

} // namespace
} // namespace ferno
