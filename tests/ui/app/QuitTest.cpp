// The program end to end, in this process: the editor's run (application
// object, event loop, teardown) on a file, a stroke through the canvas's
// input bridge, then a quit in each of the ways a user quits. The run must
// end with status 0, keep the answer given to the unsaved-changes prompt and
// write the preference changed just before the quit. A file that cannot be
// opened is an alert naming it.
//
// The "OpenGL" cases run under Xvfb (ctest's opengl_under_xvfb) and skip
// where no OpenGL 3.3 context can be made; the others run offscreen.

#include "support/HostileHistory.h"
#include "support/QtTestApp.h"
#include "support/ScopedEnvironment.h"

#include "app/DocumentWindow.h"
#include "app/FernoApplication.h"
#include "app/MenuBarController.h"
#include "app/SingleInstance.h"
#include "base/AtomicFile.h"
#include "base/NotificationCenter.h"
#include "canvas/CanvasViewModel.h"
#include "commands/LayerRowCommands.h"
#include "documents/DocumentState.h"
#include "documents/TabManager.h"
#include "editor/EditorSession.h"
#include "export/TimelapseDialogModel.h"
#include "formats/ArtworkFileCodec.h"
#include "history/HistoryDiskStore.h"
#include "history/HistoryFileFormat.h"
#include "libraries/PaletteManager.h"
#include "model/PixelWrite.h"
#include "panels/layers/LayersController.h"
#include "panels/palette/PaletteGridModel.h"
#include "render/FlattenFrame.h"
#include "settings/AppSettings.h"
#include "shell/RecentFiles.h"
#include "shell/ShellDocument.h"
#include "timeline/TimelineToolbarActions.h"
#include "tools/ToolManager.h"
#include "ui/canvas/CanvasInputBridge.h"
#include "ui/canvas/CanvasView.h"
#include "ui/canvas/OpenGLCanvasPresenter.h"
#include "ui/dialogs/NewCanvasSheet.h"
#include "ui/dialogs/TimelapseExportDialog.h"
#include "ui/home/HomeView.h"
#include "ui/kit/DialogButton.h"
#include "ui/kit/SaveCheckDialog.h"
#include "ui/panels/browsers/PaletteBrowserView.h"
#include "ui/panels/layers/LayersPanel.h"
#include "ui/panels/palette/PaletteGridView.h"
#include "ui/timeline/TimelineWidget.h"
#include "ui/window/DocumentTabStrip.h"
#include "ui/window/MainWindow.h"
#include "ui/window/SessionCanvas.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QTabletEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <unistd.h>

namespace ferno {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Private preference, data and cache folders for one run of the program.
class ProgramHome {
public:
    ProgramHome()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path()
            / ("ferno-quit-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name());
        fs::remove_all(root);
        fs::create_directories(root / "files");
        set("XDG_CONFIG_HOME", root / "config");
        set("XDG_DATA_HOME", root / "data");
        set("XDG_CACHE_HOME", root / "cache");
        for (const char* name : {"FERNO_CONFIG_HOME", "FERNO_DATA_HOME", "FERNO_CACHE_HOME"}) set(name, std::nullopt);
    }
    ~ProgramHome()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    ProgramHome(const ProgramHome&) = delete;
    ProgramHome& operator=(const ProgramHome&) = delete;

    fs::path file(const std::string& name) const { return root / "files" / name; }
    // The preferences as the program left them on disk.
    std::optional<std::string> preference(const char* key) const
    {
        const fs::path ini = root / "config" / "Ferno" / "Ferno.ini";
        if (!fs::exists(ini)) return std::nullopt;
        const QSettings settings(QString::fromStdString(ini.string()), QSettings::IniFormat);
        if (!settings.contains(QString::fromUtf8(key))) return std::nullopt;
        return settings.value(QString::fromUtf8(key)).toString().toStdString();
    }

    fs::path root;

private:
    void set(const std::string& name, std::optional<fs::path> value)
    {
        environment_.set(name, value ? std::optional<std::string>(value->string()) : std::nullopt);
    }
    test::ScopedEnvironment environment_;
};

void writeBytes(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// "Sprite.frn" in the home: a blank 16 x 16 artwork.
fs::path writeSpriteFile(ProgramHome& home)
{
    const fs::path file = home.file("Sprite.frn");
    writeBytes(file, ArtworkFileCodec::standard().encode(Artwork::make(16, 16)));
    return file;
}

int paintedPixels(const fs::path& file)
{
    const Artwork artwork = ArtworkFileCodec::standard().decode(fileBytes(file));
    int painted = 0;
    for (int y = 0; y < artwork.height; ++y)
        for (int x = 0; x < artwork.width; ++x) painted += artwork.pixel(artwork.layers[0].id, x, y).a != 0;
    return painted;
}

// Steps run in order on the program's event loop, each tried every few
// milliseconds until it says it is done. A step that takes too long ends the
// run with status 99 and says which one it was.
class Script {
public:
    using Step = std::function<bool()>;

    void add(std::string name, Step step) { steps_.push_back({std::move(name), std::move(step)}); }
    void start()
    {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(5);
    }
    void stop() { timer_.stop(); }
    bool finished() const { return next_ == steps_.size(); }
    const std::string& failure() const { return failure_; }

private:
    void tick()
    {
        if (finished()) return;
        if (steps_[next_].run()) {
            ++next_;
            clock_.restart();
        } else if (clock_.elapsed() > 20000) {
            failure_ = "timed out at: " + steps_[next_].name;
            timer_.stop();
            QApplication::exit(99);
        }
    }
    struct Entry {
        std::string name;
        Step run;
    };
    std::vector<Entry> steps_;
    std::size_t next_ = 0;
    QTimer timer_;
    QElapsedTimer clock_;
    std::string failure_;
};

// Runs the editor on the files with the script on its event loop; the
// run's exit status.
int runScript(Script& script, const std::vector<std::string>& files, FernoApplication*& app)
{
    const int status = runEditor(LaunchMode::normal, files, nullptr, [&](FernoApplication& launched) {
        app = &launched;
        script.start();
    });
    script.stop();
    return status;
}

enum class QuitBy { menu, ctrlQ, ctrlW };

struct QuitCase {
    const char* name;
    QuitBy by;
    SaveCheckResponse answer;
};

const QuitCase quitCases[] = {
    {"File > Quit, Save", QuitBy::menu, SaveCheckResponse::save},
    {"Ctrl+Q, Don't Save", QuitBy::ctrlQ, SaveCheckResponse::discard},
    {"Ctrl+W on the last window, Save", QuitBy::ctrlW, SaveCheckResponse::save},
};

DocumentState* documentOf(FernoApplication& app)
{
    // The first window's, active or not.
    ShellDocument* document = app.focus().documentOf(1);
    return document ? document->documentState() : nullptr;
}

// Opens a 16 x 16 artwork file, draws a stroke across the canvas's middle,
// quits as the case says and answers the prompt; checks what remains.
void quitAfterAStroke(const QuitCase& c, bool openGL)
{
    SCOPED_TRACE(c.name);
    ProgramHome home;
    const fs::path file = writeSpriteFile(home);
    const Bytes original = fileBytes(file);

    FernoApplication* app = nullptr;
    DocumentState* state = nullptr;
    CanvasView* canvas = nullptr;
    Script script;
    script.add("the file opens", [&] {
        state = documentOf(*app);
        return state && state->fileURL() == file && !state->suppressDirty();
    });
    script.add("the window is active", [&] {
        canvas = app->mainWindow().canvas() ? app->mainWindow().canvas()->findChild<CanvasView*>() : nullptr;
        app->mainWindow().activateWindow();
        return canvas && QApplication::activeWindow() == &app->mainWindow();
    });
    script.add("a stroke through the bridge", [&] {
        if (openGL) {
            EXPECT_TRUE(canvas->usesGpu());
        }
        QWidget* surface = canvas->presenter().widget();
        const QPointF middle(surface->width() / 2.0, surface->height() / 2.0);
        auto mouse = [&](QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent e(type, p, surface->mapToGlobal(p), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(surface, &e);
        };
        mouse(QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 8; ++step)
            mouse(QEvent::MouseMove, middle + QPointF(step * 12.0, 0), Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, middle + QPointF(96, 0), Qt::LeftButton, Qt::NoButton);
        return true;
    });
    script.add("the document is dirty", [&] { return state->isDirty(); });
    script.add("the quit", [&] {
        // A preference changed just before quitting waits for its coalesced
        // write: only the quit can write it.
        AppSettings::shared().setMaximizeWindowsOnOpen(false);
        // Outside this timer's turn: the prompt's event loop must run it again.
        QTimer::singleShot(0, [&] {
            switch (c.by) {
            case QuitBy::menu:
                app->menus()->action("file.quit")->trigger();
                break;
            case QuitBy::ctrlQ:
                QTest::keyClick(canvas, Qt::Key_Q, Qt::ControlModifier);
                break;
            case QuitBy::ctrlW:
                QTest::keyClick(canvas, Qt::Key_W, Qt::ControlModifier);
                break;
            }
        });
        return true;
    });
    script.add("the unsaved-changes prompt", [&] {
        auto* prompt = app->mainWindow().findChild<SaveCheckDialog*>();
        if (!prompt || prompt->answer()) return false;
        prompt->respond(c.answer);
        return true;
    });
    if (c.by == QuitBy::ctrlW) {
        // The last document closed: the window stays, on the home screen,
        // and Ctrl+W there closes it.
        script.add("the home screen", [&] {
            DocumentWindow& w = *app->windows().front();
            if (w.hasSession() || !w.homeView() || !w.homeView()->isVisible()) return false;
            QTimer::singleShot(0, [&] { QTest::keyClick(&app->mainWindow(), Qt::Key_W, Qt::ControlModifier); });
            return true;
        });
    }

    const int status = runScript(script, {file.string()}, app);
    EXPECT_EQ(script.failure(), "");
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(home.preference("maximizeWindowsOnOpen"), "false");
    const auto recent = home.preference("ferno.recentDocuments");
    ASSERT_TRUE(recent);
    EXPECT_NE(recent->find("Sprite.frn"), std::string::npos) << *recent;
    if (c.answer == SaveCheckResponse::save)
        EXPECT_GT(paintedPixels(file), 0);
    else
        EXPECT_EQ(fileBytes(file), original);
}

// The program asks for the "Tablet Detected" card on the first pen input
// it is given: a pen touching the canvas of an open document shows it.
TEST(TabletNotice, TheFirstPenOnTheCanvasShowsTheCard)
{
    test::qtApp();
    ProgramHome home;
    const fs::path file = writeSpriteFile(home);
    const QPointingDevice stylus("program test pen", 4713, QInputDevice::DeviceType::Stylus,
        QPointingDevice::PointerType::Pen, QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1,
        3);
    FernoApplication* app = nullptr;
    CanvasView* canvas = nullptr;
    int posts = 0;
    const ScopedConnection watch
        = NotificationCenter::shared().observe("tabletDetected", [&](const Notification&) { ++posts; });
    Script script;
    script.add("the file opens", [&] {
        DocumentState* state = documentOf(*app);
        return state && state->fileURL() == file;
    });
    script.add("the window is active", [&] {
        canvas = app->mainWindow().canvas() ? app->mainWindow().canvas()->findChild<CanvasView*>() : nullptr;
        app->mainWindow().activateWindow();
        return canvas && QApplication::activeWindow() == &app->mainWindow();
    });
    script.add("no card before the pen", [&] {
        EXPECT_FALSE(app->windows().front()->session().dialogs().showTabletDetectedNotice());
        QWidget* surface = canvas->presenter().widget();
        const QPointF middle(surface->width() / 2.0, surface->height() / 2.0);
        QTabletEvent e(QEvent::TabletPress, &stylus, middle, surface->mapToGlobal(middle), 0.5, 0, 0, 0, 0, 0,
            Qt::NoModifier, Qt::LeftButton, Qt::LeftButton);
        QApplication::sendEvent(surface, &e);
        QTabletEvent up(QEvent::TabletRelease, &stylus, middle, surface->mapToGlobal(middle), 0, 0, 0, 0, 0, 0,
            Qt::NoModifier, Qt::LeftButton, Qt::NoButton);
        QApplication::sendEvent(surface, &up);
        return true;
    });
    script.add("the card", [&] { return app->windows().front()->session().dialogs().showTabletDetectedNotice(); });
    script.add("quit", [&] {
        EXPECT_EQ(posts, 1);
        if (DocumentState* state = documentOf(*app)) state->setIsDirty(false);
        QTimer::singleShot(0, [] { QApplication::quit(); });
        return true;
    });
    const int status = runScript(script, {file.string()}, app);
    EXPECT_EQ(script.failure(), "");
    EXPECT_EQ(status, 0);
}

TEST(Quit, EndsWithStatusZeroKeepingTheAnswerAndThePreferences)
{
    test::qtApp();
    for (const QuitCase& c : quitCases) quitAfterAStroke(c, false);
}

TEST(OpenGLQuit, EndsWithStatusZeroKeepingTheAnswerAndThePreferences)
{
    test::qtApp();
    if (!OpenGLCanvasPresenter::isAvailable()) GTEST_SKIP() << "no OpenGL 3.3 core context here";
    // The program takes the painter on a software renderer, as under Xvfb.
    struct SoftwareOpenGL {
        SoftwareOpenGL() { CanvasView::setSoftwareOpenGLAccepted(true); }
        ~SoftwareOpenGL() { CanvasView::setSoftwareOpenGLAccepted(false); }
    } accepted;
    for (const QuitCase& c : quitCases) quitAfterAStroke(c, true);
}

// A file that cannot be opened, from the command line or File > Open: an
// alert naming it and saying why, up until dismissed; the home screen or
// the document that was there stays, and still takes edits.
TEST(OpenFailure, IsAnAlertNamingTheFileAndTheDocumentStays)
{
    test::qtApp();
    ProgramHome home;
    const fs::path good = writeSpriteFile(home);
    const Bytes artworkFile = fileBytes(good);
    const struct {
        const char* name;
        Bytes bytes;
    } broken[] = {
        {"empty.frn", {}},
        {"truncated.frn", Bytes(artworkFile.begin(), artworkFile.begin() + std::ptrdiff_t(artworkFile.size() / 2))},
        {"notes.frn", Bytes {'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't'}},
    };
    for (const auto& b : broken) writeBytes(home.file(b.name), b.bytes);

    FernoApplication* app = nullptr;
    DocumentState* state = nullptr;
    std::vector<std::string> alerts;
    bool alertOverWindow = true;
    // Reads and dismisses the alert that is up: a modal one, which waits
    // for the user however long it takes.
    auto dismissAlert = [&](const std::string& file) {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return false;
        EXPECT_TRUE(box->isVisible()) << file;
        alertOverWindow = alertOverWindow && box->parentWidget() == &app->mainWindow();
        alerts.push_back(box->text().toStdString() + " | " + box->informativeText().toStdString());
        box->accept();
        return true;
    };
    Script script;
    // The command line's file.
    script.add("the first alert", [&] { return dismissAlert("empty.frn"); });
    script.add("the home screen stays", [&] {
        if (QApplication::activeModalWidget()) return false;
        EXPECT_TRUE(app->windows().front()->showsHome());
        EXPECT_TRUE(app->windows().front()->tabs().tabs().empty());
        return true;
    });
    script.add("File > Open of a good file", [&] {
        NotificationCenter::shared().post("openDocumentInTab", nullptr, {{"path", good.string()}});
        return true;
    });
    script.add("the good file opens", [&] {
        state = documentOf(*app);
        return state && state->fileURL() == good && !state->suppressDirty();
    });
    for (const char* name : {"truncated.frn", "notes.frn"}) {
        script.add(std::string("File > Open of ") + name, [&, name] {
            NotificationCenter::shared().post("openDocumentInTab", nullptr, {{"path", home.file(name).string()}});
            return true;
        });
        script.add(std::string("the alert for ") + name, [&, name] { return dismissAlert(name); });
    }
    script.add("the good file stays and takes edits", [&] {
        EXPECT_EQ(state->fileURL(), good);
        EXPECT_FALSE(state->isDirty());
        EXPECT_FALSE(state->suppressDirty());
        state->markDirty();
        EXPECT_TRUE(state->isDirty());
        state->setIsDirty(false);
        QTimer::singleShot(0, [] { QApplication::quit(); });
        return true;
    });

    const int status
        = runEditor(LaunchMode::normal, {home.file("empty.frn").string()}, nullptr, [&](FernoApplication& launched) {
              app = &launched;
              script.start();
          });
    script.stop();
    EXPECT_EQ(script.failure(), "");
    EXPECT_EQ(status, 0);
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_TRUE(alertOverWindow);
    const char* names[] = {"empty.frn", "truncated.frn", "notes.frn"};
    for (std::size_t i = 0; i < alerts.size(); ++i) {
        // The file's name, then why it could not be opened.
        EXPECT_EQ(alerts[i].find(std::string("The document “") + names[i] + "” couldn’t be opened. | "), 0u)
            << alerts[i];
        EXPECT_GT(alerts[i].size(), alerts[i].find(" | ") + 3) << alerts[i];
    }
}

// Files opened together, a pasted artwork and a new tab all land as tabs of
// the focused window, each with its own name, none marked changed but the
// paste; the pictures do not take each other's place.
// A new artwork is made from the home screen of a "Home" tab, or in the
// new-canvas sheet over the focused window: true once Create has run.
bool createInNewCanvasSheet(FernoApplication& app)
{
    for (const auto& w : app.windows())
        if (HomeView* home = w->homeView(); home && home->isVisible()) {
            home->startNewArtwork(std::nullopt);
            home->sheet()->createArtwork();
            return true;
        }
    auto* sheet = app.mainWindow().findChild<NewCanvasSheet*>();
    if (!sheet || !sheet->isVisible()) return false;
    sheet->createArtwork();
    return true;
}

TEST(OpenInTabs, FilesPastesAndNewTabsJoinTheFocusedWindow)
{
    test::qtApp();
    ProgramHome home;
    for (const auto& [name, color] : {std::pair {"red.png", Qt::red}, std::pair {"blue.png", Qt::blue}}) {
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(color);
        ASSERT_TRUE(picture.save(QString::fromStdString(home.file(name).string())));
    }
    FernoApplication* app = nullptr;
    const auto titles = [&] {
        std::vector<std::string> result;
        for (const DocumentTab& tab : app->windows().front()->tabs().tabs()) result.push_back(tab.state->displayName());
        return result;
    };
    Script script;
    script.add("both pictures open as tabs", [&] { return titles().size() == 2; });
    script.add("a paste becomes a third tab", [&] {
        EXPECT_EQ(titles(), (std::vector<std::string> {"red", "blue"}));
        for (const DocumentTab& tab : app->windows().front()->tabs().tabs()) EXPECT_FALSE(tab.state->isDirty());
        NotificationCenter::shared().post("pasteAsNewArtwork", nullptr, {{"artwork", Artwork::make(3, 2)}});
        return true;
    });
    script.add("the pasted tab", [&] { return titles().size() == 3; });
    script.add("a new tab", [&] {
        EXPECT_TRUE(app->windows().front()->tabs().tabs().back().state->isDirty());
        NotificationCenter::shared().post("createNewTab");
        return true;
    });
    script.add("the new-canvas sheet's Create", [&] { return createInNewCanvasSheet(*app); });
    script.add("the new tab", [&] { return titles().size() == 4; });
    script.add("one window", [&] {
        EXPECT_EQ(app->windows().size(), 1u);
        EXPECT_EQ(titles().back(), "Untitled");
        for (const auto& w : app->windows())
            for (const DocumentTab& tab : w->tabs().tabs()) tab.state->setIsDirty(false);
        QTimer::singleShot(0, [] { QApplication::quit(); });
        return true;
    });
    const int status = runEditor(LaunchMode::normal, {home.file("red.png").string(), home.file("blue.png").string()},
        nullptr, [&](FernoApplication& launched) {
            app = &launched;
            script.start();
        });
    script.stop();
    EXPECT_EQ(script.failure(), "");
    EXPECT_EQ(status, 0);
}

// With an opened file (edited, unsaved) and a new artwork from the home
// button in one window, Ctrl+W on the new tab closes only that tab: no
// question about the other, which keeps its edit and its window. File >
// Close then closes the last tab, asking about it; the window stays on the
// home screen until File > Close closes it too.
TEST(CloseTab, CtrlWAndFileCloseCloseOnlyTheFocusedTab)
{
    test::qtApp();
    ProgramHome home;
    const fs::path file = writeSpriteFile(home);
    const Bytes original = fileBytes(file);

    FernoApplication* app = nullptr;
    DocumentState* opened = nullptr;
    std::shared_ptr<DocumentState> added;
    int prompts = 0;
    const auto window = [&] { return app->windows().front().get(); };
    const auto focusedCanvas = [&]() -> CanvasView* {
        DocumentWindow* w = window();
        SessionCanvas* canvas = w->canvasFor(w->session().id());
        return canvas ? canvas->existingView() : nullptr;
    };
    Script script;
    script.add("the file opens", [&] {
        opened = documentOf(*app);
        return opened && opened->fileURL() == file && !opened->suppressDirty();
    });
    script.add("it is edited", [&] {
        opened->markDirty();
        return opened->isDirty();
    });
    script.add("a new artwork from the home button", [&] {
        window()->tabStrip().onNewTab();
        return true;
    });
    script.add("the new-canvas sheet's Create", [&] { return createInNewCanvasSheet(*app); });
    script.add("the new tab has the focus", [&] {
        const auto& tabs = window()->tabs().tabs();
        if (tabs.size() != 2 || window()->tabs().focusedState().get() == opened) return false;
        added = window()->tabs().focusedState();
        app->mainWindow().activateWindow();
        return focusedCanvas() && QApplication::activeWindow() == &app->mainWindow();
    });
    script.add("Ctrl+W", [&] {
        QTimer::singleShot(0, [&] { QTest::keyClick(focusedCanvas(), Qt::Key_W, Qt::ControlModifier); });
        return true;
    });
    script.add("only the new tab goes", [&] {
        if (window()->tabs().tabs().size() != 1) return false;
        EXPECT_EQ(app->windows().size(), 1u);
        EXPECT_EQ(window()->tabs().tabs().front().state.get(), opened);
        EXPECT_EQ(added.use_count(), 1); // nothing else holds the closed document
        EXPECT_TRUE(opened->isDirty());
        EXPECT_EQ(app->mainWindow().findChild<SaveCheckDialog*>(), nullptr);
        return true;
    });
    script.add("File > Close", [&] {
        QTimer::singleShot(0, [&] { app->menus()->action("file.close")->trigger(); });
        return true;
    });
    script.add("the question about the last tab", [&] {
        auto* prompt = app->mainWindow().findChild<SaveCheckDialog*>();
        if (!prompt || prompt->answer()) return false;
        ++prompts;
        prompt->respond(SaveCheckResponse::discard);
        return true;
    });
    script.add("the window stays, on the home screen", [&] {
        if (window()->hasSession() || !window()->homeView()) return false;
        EXPECT_EQ(app->windows().size(), 1u);
        QTimer::singleShot(0, [&] { app->menus()->action("file.close")->trigger(); });
        return true;
    });

    const int status = runScript(script, {file.string()}, app);
    EXPECT_EQ(script.failure(), "");
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(fileBytes(file), original);
}

// ---- A lifted piece when the program quits or the tab closes ----------------

const PixelColor pieceRed {255, 0, 0, 255};
const PixelColor groundBlue {0, 0, 255, 255};

// "Pieces.frn": 32 x 32, a blue layer under the active one, which holds a
// red 10 x 10 square at (4, 4); with `selected`, the square is selected.
fs::path writePiecesFile(ProgramHome& home, bool selected)
{
    Artwork art = Artwork::make(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) art.setPixel(0, x, y, groundBlue);
    art.addLayer();
    for (int y = 4; y < 14; ++y)
        for (int x = 4; x < 14; ++x) art.setPixel(1, x, y, pieceRed);
    art.activeLayerIndex = 1;
    if (selected) art.selection = Selection {Rect {{4, 4}, {10, 10}}, SelectionType::rectangle, std::nullopt};
    const fs::path file = home.file("Pieces.frn");
    writeBytes(file, ArtworkFileCodec::standard().encode(art));
    return file;
}

// The upper layer's red pixels in a saved file: how many, and the corners
// of their bounds.
struct RedPixels {
    int count = 0;
    IntPoint min {1 << 20, 1 << 20};
    IntPoint max {-1, -1};
};

RedPixels redPixelsOf(const fs::path& file)
{
    const Artwork art = ArtworkFileCodec::standard().decode(fileBytes(file));
    RedPixels red;
    for (int y = 0; y < art.height; ++y)
        for (int x = 0; x < art.width; ++x)
            if (art.pixel(art.layers[1].id, x, y) == pieceRed) {
                ++red.count;
                red.min = {std::min(red.min.x, x), std::min(red.min.y, y)};
                red.max = {std::max(red.max.x, x), std::max(red.max.y, y)};
            }
    return red;
}

// The file holds the whole square moved by (10, 13), at (14, 17)-(23, 26).
void expectSquareSavedMoved(const fs::path& file)
{
    const RedPixels red = redPixelsOf(file);
    EXPECT_EQ(red.count, 100);
    EXPECT_EQ(red.min, (IntPoint {14, 17}));
    EXPECT_EQ(red.max, (IntPoint {23, 26}));
}

// One run of the program on the pieces file, driving its canvas as a user does.
struct PieceRun {
    FernoApplication* app = nullptr;
    DocumentState* state = nullptr;
    CanvasView* canvas = nullptr;
    CanvasInputBridge* input = nullptr;
    int prompts = 0;

    ToolManager& tools() const { return app->windows().front()->session().toolManager(); }
    // The view point at the centre of canvas pixel (x, y).
    QPointF at(int x, int y) const
    {
        const Rect r = input->canvasRect();
        const double zoom = r.size.width / state->shownArtwork().width;
        return {r.minX() + (x + 0.5) * zoom, r.minY() + (y + 0.5) * zoom};
    }
    void mouse(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons) const
    {
        QWidget* surface = canvas->presenter().widget();
        QMouseEvent e(type, p, surface->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(surface, &e);
    }
    // A press on pixel (8, 8) of the square and a drag by (10, 13) pixels, the button still held.
    void pressAndDrag() const
    {
        mouse(QEvent::MouseButtonPress, at(8, 8), Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 5; ++step)
            mouse(QEvent::MouseMove, at(8 + 2 * step, 8 + 13 * step / 5), Qt::NoButton, Qt::LeftButton);
    }
    void release() const { mouse(QEvent::MouseButtonRelease, at(18, 21), Qt::LeftButton, Qt::NoButton); }
    // What the canvas shows at pixel (x, y), all layers composited.
    PixelColor shown(int x, int y) const
    {
        const QColor c = canvas->presenter().picture().pixelColor(x, y);
        return {std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue()), std::uint8_t(c.alpha())};
    }
    // The square at its new place (14, 17)-(23, 26) on screen, its old
    // place bare down to the blue layer.
    void expectSquareShownMoved() const
    {
        for (const IntPoint p : {IntPoint {14, 17}, IntPoint {18, 21}, IntPoint {23, 26}})
            EXPECT_EQ(shown(p.x, p.y), pieceRed) << p.x << "," << p.y;
        for (const IntPoint p : {IntPoint {4, 4}, IntPoint {8, 8}, IntPoint {13, 13}, IntPoint {24, 27}})
            EXPECT_EQ(shown(p.x, p.y), groundBlue) << p.x << "," << p.y;
    }
};

void openPieces(Script& script, PieceRun& run, const fs::path& file)
{
    script.add("the file opens", [&run, file] {
        run.state = documentOf(*run.app);
        return run.state && run.state->fileURL() == file && !run.state->suppressDirty();
    });
    script.add("the window is active", [&run] {
        DocumentWindow& window = *run.app->windows().front();
        SessionCanvas* canvas = window.canvasFor(window.session().id());
        run.canvas = canvas ? canvas->existingView() : nullptr;
        run.input = canvas ? canvas->input() : nullptr;
        run.app->mainWindow().activateWindow();
        if (!run.canvas || !run.input || QApplication::activeWindow() != &run.app->mainWindow()) return false;
        // Zoomed in as a 32 x 32 artwork opens on a desktop window.
        CanvasViewModel& model = window.session().canvasViewModel();
        model.zoomLevel = 12;
        model.panOffset = {0, 0};
        model.flushDisplayState();
        run.canvas->syncRendererViewState();
        return true;
    });
}

void liftWithCtrlT(Script& script, PieceRun& run)
{
    script.add("Ctrl+T", [&run] {
        QTest::keyClick(run.canvas, Qt::Key_T, Qt::ControlModifier);
        return true;
    });
    script.add("the square is lifted", [&run] { return run.tools().transformTool.isActive(); });
}

void quitOrClose(Script& script, PieceRun& run, QuitBy by)
{
    script.add(by == QuitBy::ctrlQ ? "Ctrl+Q" : "Ctrl+W", [&run, by] {
        QTimer::singleShot(0, [&run, by] {
            QTest::keyClick(run.canvas, by == QuitBy::ctrlQ ? Qt::Key_Q : Qt::Key_W, Qt::ControlModifier);
        });
        return true;
    });
}

void answerPrompt(Script& script, PieceRun& run, SaveCheckResponse answer)
{
    script.add("the unsaved-changes prompt", [&run, answer] {
        auto* prompt = run.app->mainWindow().findChild<SaveCheckDialog*>();
        if (!prompt || prompt->answer()) return false;
        ++run.prompts;
        prompt->respond(answer);
        return true;
    });
}

// A closed tab leaves the window on the home screen; Ctrl+W there closes it.
void closeHomeWindow(Script& script, PieceRun& run)
{
    script.add("the home screen", [&run] {
        DocumentWindow& w = *run.app->windows().front();
        if (w.hasSession() || !w.homeView() || !w.homeView()->isVisible()) return false;
        QTimer::singleShot(0, [&run] { QTest::keyClick(&run.app->mainWindow(), Qt::Key_W, Qt::ControlModifier); });
        return true;
    });
}

// Ctrl+T and a drag of the square: the canvas shows it moving, the first
// drag moves it, and with the move not applied Ctrl+Q and Ctrl+W ask; Save
// writes the moved square, Don't Save leaves the file. A transform begun
// and left as it was is no edit: the quit asks nothing.
TEST(PendingTransform, TheCanvasShowsItAndQuitOrCloseAsksAndSaveWritesIt)
{
    test::qtApp();
    const struct {
        const char* name;
        bool drag;
        QuitBy by;
        SaveCheckResponse answer;
    } cases[] = {
        {"Ctrl+Q, Save", true, QuitBy::ctrlQ, SaveCheckResponse::save},
        {"Ctrl+W, Don't Save", true, QuitBy::ctrlW, SaveCheckResponse::discard},
        {"Ctrl+W, Save", true, QuitBy::ctrlW, SaveCheckResponse::save},
        {"untouched, Ctrl+Q", false, QuitBy::ctrlQ, SaveCheckResponse::discard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramHome home;
        const fs::path file = writePiecesFile(home, false);
        const Bytes original = fileBytes(file);
        PieceRun run;
        Script script;
        openPieces(script, run, file);
        liftWithCtrlT(script, run);
        if (c.drag) {
            script.add("the first drag", [&] {
                run.pressAndDrag();
                return true;
            });
            script.add("the square moves on screen with the drag", [&] {
                const TransformTool& tool = run.tools().transformTool;
                EXPECT_EQ(tool.activeHandle, BoundingHandle::interior);
                EXPECT_EQ(tool.translateOffset, (Point {10, 13}));
                EXPECT_EQ(tool.canvasBox().rect.origin, (Point {14, 17}));
                run.expectSquareShownMoved();
                run.release();
                return true;
            });
            script.add("released, still afloat", [&] {
                EXPECT_TRUE(run.tools().transformTool.isActive());
                run.expectSquareShownMoved();
                return true;
            });
        }
        quitOrClose(script, run, c.by);
        // Untouched, reached only when a question holds the quit up.
        answerPrompt(script, run, c.answer);
        if (c.by == QuitBy::ctrlW) closeHomeWindow(script, run);

        const int status = runScript(script, {file.string()}, run.app);
        EXPECT_EQ(script.failure(), "");
        EXPECT_EQ(status, 0);
        EXPECT_EQ(run.prompts, c.drag ? 1 : 0);
        EXPECT_EQ(script.finished(), c.drag);
        if (c.drag && c.answer == SaveCheckResponse::save)
            expectSquareSavedMoved(file);
        else
            EXPECT_EQ(fileBytes(file), original);
    }
}

// The Move tool's lifted selection is held to the same: the canvas shows
// it where the drag has it, the first drag moves it, and the quit asks and
// saves it.
TEST(LiftedSelection, TheCanvasShowsItAndQuitAsksAndSaveWritesIt)
{
    test::qtApp();
    ProgramHome home;
    const fs::path file = writePiecesFile(home, true);
    PieceRun run;
    Script script;
    openPieces(script, run, file);
    script.add("the Move tool", [&] {
        QTest::keyClick(run.canvas, Qt::Key_V);
        return &run.tools().currentTool() == &run.tools().moveTool;
    });
    script.add("the first drag", [&] {
        run.pressAndDrag();
        return true;
    });
    script.add("the square moves on screen with the drag", [&] {
        EXPECT_TRUE(run.tools().moveTool.isMoving);
        EXPECT_EQ(run.tools().moveTool.moveOffset, (IntPoint {10, 13}));
        run.expectSquareShownMoved();
        run.release();
        return true;
    });
    script.add("released, one step", [&] {
        EXPECT_EQ(run.state->historyManager().entryCount(), 1);
        run.expectSquareShownMoved();
        return run.state->isDirty();
    });
    quitOrClose(script, run, QuitBy::ctrlQ);
    answerPrompt(script, run, SaveCheckResponse::save);
    const int status = runScript(script, {file.string()}, run.app);
    EXPECT_EQ(script.failure(), "");
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(run.prompts, 1);
    expectSquareSavedMoved(file);
}

// An artwork that opens as a new tab (a paste, an import, a sprite from
// the selection, the home button) is fitted to the canvas area as an
// opened file of the same size is, not left at the zoom of a canvas that
// had not been laid out yet. The file opened at launch is fitted to the
// window as it is once maximised, not to the size it was first shown at.
TEST(OpenInTabs, EveryNewTabIsFittedAsAnOpenedFileIs)
{
    test::qtApp();
    ProgramHome home;
    const fs::path file = writeSpriteFile(home);

    FernoApplication* app = nullptr;
    double fitted = 0;
    const auto window = [&] { return app->windows().front().get(); };
    // The focused tab's zoom once its canvas is laid out and shown.
    const auto shownZoom = [&]() -> std::optional<double> {
        DocumentWindow* w = window();
        // On the home screen until the file is in.
        if (!w->hasSession()) return std::nullopt;
        SessionCanvas* canvas = w->canvasFor(w->session().id());
        CanvasView* view = canvas ? canvas->existingView() : nullptr;
        if (!view || !view->isVisible() || view->width() < 200) return std::nullopt;
        return w->session().canvasViewModel().zoomLevel;
    };
    // The zoom that fits the focused tab's artwork into its canvas as laid out now.
    const auto fitNow = [&] {
        const Artwork& art = window()->session().document().shownArtwork();
        const CanvasView* view = window()->canvasFor(window()->session().id())->existingView();
        const double fit
            = std::floor(0.8 * std::min(double(view->width()) / art.width, double(view->height()) / art.height));
        return std::clamp(fit, 1.0, window()->session().canvasViewModel().maximumZoom());
    };
    // The focused tab's zoom once its canvas has kept one size for a few
    // turns: a new tab's sidebars take their room some turns after it shows.
    QSize lastSize;
    int sameSizeTicks = 0;
    const auto settledZoom = [&]() -> std::optional<double> {
        const std::optional<double> zoom = shownZoom();
        if (!zoom) return std::nullopt;
        const QSize size = window()->canvasFor(window()->session().id())->existingView()->size();
        sameSizeTicks = size == lastSize ? sameSizeTicks + 1 : 0;
        lastSize = size;
        if (sameSizeTicks < 10) return std::nullopt;
        EXPECT_EQ(*zoom, fitNow()) << "the canvas is " << size.width() << " x " << size.height();
        return zoom;
    };
    const auto newTabFitted = [&](std::size_t tabs) {
        if (window()->tabs().tabs().size() != tabs) return false;
        if (window()->tabs().focusedState() != window()->tabs().tabs().back().state) return false;
        const std::optional<double> zoom = settledZoom();
        if (!zoom) return false;
        EXPECT_EQ(*zoom, fitted) << "tab " << tabs;
        return true;
    };
    Script script;
    script.add("the file opens, fitted to the maximised window", [&] {
        DocumentState* opened = documentOf(*app);
        if (!opened || opened->fileURL() != file) return false;
        // The window grows to the screen some time after it is first shown.
        QWidget& top = app->mainWindow();
        if (!top.isMaximized() || top.frameGeometry().size() != top.screen()->availableGeometry().size()) return false;
        const std::optional<double> zoom = settledZoom();
        if (!zoom) return false;
        fitted = *zoom;
        EXPECT_GT(fitted, 2);
        NotificationCenter::shared().post("pasteAsNewArtwork", nullptr, {{"artwork", Artwork::make(16, 16)}});
        return true;
    });
    script.add("the pasted artwork's tab", [&] { return newTabFitted(2); });
    script.add("a new tab from the home button", [&] {
        window()->tabStrip().onNewTab();
        return true;
    });
    script.add("the new-canvas sheet's Create", [&] { return createInNewCanvasSheet(*app); });
    script.add("the new artwork's tab", [&] {
        if (window()->tabs().tabs().size() != 3) return false;
        return settledZoom().has_value();
    });
    script.add("done", [&] {
        for (const auto& w : app->windows())
            for (const DocumentTab& tab : w->tabs().tabs()) tab.state->setIsDirty(false);
        QTimer::singleShot(0, [] { QApplication::quit(); });
        return true;
    });
    const int status = runScript(script, {file.string()}, app);
    EXPECT_EQ(script.failure(), "");
    EXPECT_EQ(status, 0);
}

// Started without a file the program shows the home screen: New Artwork
// and Create give one clean, untitled tab and the editor in place of the
// home screen. A bad file picked in Open is an alert and the home screen
// stays; a picture opened from it is a recent document. Closing the last
// document leaves the home screen; closing its Home tab ends the program.
TEST(HomeScreen, StartsTheProgramAndGivesWayToWhatItMakesOrOpens)
{
    test::qtApp();
    ProgramHome home;
    writeBytes(home.file("broken.frn"), Bytes {'n', 'o'});
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(QString::fromStdString(home.file("green.png").string())));

    FernoApplication* app = nullptr;
    const auto window = [&] { return app->windows().front().get(); };
    std::string alert;
    Script script;
    script.add("the home screen", [&] {
        HomeView* view = window()->homeView();
        if (!view || !view->isVisible()) return false;
        EXPECT_EQ(app->windows().size(), 1u);
        EXPECT_TRUE(window()->tabs().tabs().empty());
        EXPECT_FALSE(window()->hasSession());
        EXPECT_FALSE(app->mainWindow().topBar()->isVisible());
        EXPECT_TRUE(app->mainWindow().tabStrip()->isVisible());
        // "Maximize windows on open" is on by default: the first window too.
        EXPECT_TRUE(AppSettings::shared().maximizeWindowsOnOpen());
        EXPECT_TRUE(app->mainWindow().windowState().testFlag(Qt::WindowMaximized));
        return true;
    });
    script.add("a bad file from Open", [&] {
        QTimer::singleShot(0, [&] { window()->openFile(home.file("broken.frn")); });
        return true;
    });
    script.add("its alert", [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return false;
        alert = box->text().toStdString();
        box->accept();
        return true;
    });
    script.add("the home screen stays", [&] {
        if (QApplication::activeModalWidget()) return false;
        EXPECT_TRUE(window()->tabs().tabs().empty());
        EXPECT_NE(window()->homeView(), nullptr);
        return true;
    });
    script.add("New Artwork, Create", [&] {
        HomeView* view = window()->homeView();
        view->newArtworkButton()->click();
        if (!view->sheet()) return false;
        view->sheet()->createArtwork();
        return true;
    });
    script.add("one clean tab and the editor", [&] {
        if (window()->tabs().tabs().size() != 1 || !window()->hasSession()) return false;
        const DocumentState& state = *window()->tabs().tabs().front().state;
        EXPECT_FALSE(state.isDirty());
        EXPECT_FALSE(state.fileURL());
        EXPECT_EQ(state.displayName(), "Untitled");
        EXPECT_EQ(window()->homeView(), nullptr);
        EXPECT_TRUE(app->mainWindow().topBar()->isVisible());
        EXPECT_NE(app->mainWindow().canvas(), nullptr);
        window()->openFile(home.file("green.png"));
        return true;
    });
    script.add("the picture is a recent document", [&] {
        // It takes the untouched new artwork's place.
        if (window()->tabs().tabs().size() != 1 || window()->tabs().tabs().front().state->displayName() != "green")
            return false;
        const auto recents = RecentDocuments(AppSettings::shared().store()).paths();
        EXPECT_FALSE(recents.empty());
        if (!recents.empty()) {
            EXPECT_EQ(recents.front(), home.file("green.png").string());
        }
        QTimer::singleShot(0, [&] { app->menus()->action("file.close")->trigger(); });
        return true;
    });
    script.add("closing the last document leaves the home screen", [&] {
        if (window()->hasSession() || !window()->homeView()) return false;
        EXPECT_EQ(app->windows().size(), 1u);
        EXPECT_EQ(window()->tabs().tabs().size(), 1u);
        EXPECT_TRUE(window()->homeView()->isVisible());
        // The home button's Home tab is already there: nothing more opens.
        window()->tabStrip().onNewTab();
        EXPECT_EQ(window()->tabs().tabs().size(), 1u);
        QTimer::singleShot(0, [&] { app->menus()->action("file.close")->trigger(); });
        return true;
    });
    script.add("closing the lone Home tab closes the window", [&] { return app->windows().empty(); });
    const int status = runScript(script, {}, app);
    EXPECT_EQ(script.failure(), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(alert, "The document “broken.frn” couldn’t be opened.");
}

// On the home screen no session hears "pasteAsNewArtwork" (File > New from
// Clipboard, Paste as New Artwork): the application opens the artwork as the
// window's tab, named and unsaved, in place of the home screen.
TEST(HomeScreen, APasteAsNewArtworkOpensInItsWindow)
{
    test::qtApp();
    ProgramHome home;
    FernoApplication* app = nullptr;
    const auto window = [&] { return app->windows().front().get(); };
    Script script;
    script.add("the home screen", [&] {
        HomeView* view = window()->homeView();
        if (!view || !view->isVisible()) return false;
        NotificationCenter::shared().post(
            "pasteAsNewArtwork", nullptr, {{"artwork", Artwork::make(3, 2)}, {"name", std::string("Selection")}});
        return true;
    });
    script.add("the pasted artwork's tab", [&] {
        if (window()->tabs().tabs().size() != 1 || !window()->hasSession()) return false;
        EXPECT_EQ(app->windows().size(), 1u);
        DocumentState& state = *window()->tabs().tabs().front().state;
        EXPECT_EQ(state.displayName(), "Selection");
        EXPECT_TRUE(state.isDirty());
        EXPECT_EQ(state.artwork().artwork.width, 3);
        EXPECT_EQ(window()->homeView(), nullptr);
        state.setIsDirty(false);
        QTimer::singleShot(0, [] { QApplication::quit(); });
        return true;
    });
    const int status = runScript(script, {}, app);
    EXPECT_EQ(script.failure(), "");
    EXPECT_EQ(status, 0);
}

// The unanswered unsaved-changes prompt over the window, if one shows.
SaveCheckDialog* openPrompt(FernoApplication& app)
{
    if (app.windows().empty()) return nullptr;
    for (auto* prompt : app.mainWindow().findChildren<SaveCheckDialog*>())
        if (!prompt->answer() && prompt->isVisible()) return prompt;
    return nullptr;
}

// Closing a window with two unsaved documents asks once, naming the first.
// Cancel keeps the window, both documents unsaved and both saved histories;
// "Don't Save" closes it at once, and only then do the histories go.
TEST(CloseWindow, AsksOnceAndSettlesNothingUntilTheWindowGoes)
{
    test::qtApp();
    ProgramHome home;
    const fs::path first = writeSpriteFile(home);
    const fs::path second = home.file("Other.frn");
    writeBytes(second, ArtworkFileCodec::standard().encode(Artwork::make(8, 8)));
    const auto historyOf = [](const fs::path& file) {
        return HistoryDiskStore::historyFilePath(HistoryDiskStore::documentIDForFile(file));
    };

    FernoApplication* app = nullptr;
    std::vector<DocumentState*> states;
    int prompts = 0;
    std::string asked;
    const auto closeTheWindow = [&] {
        QTimer::singleShot(0, [&] { app->mainWindow().close(); });
        return true;
    };
    Script script;
    script.add("both files open in one window", [&] {
        if (app->windows().size() != 1 || app->windows().front()->tabs().tabs().size() != 2) return false;
        states.clear();
        for (const DocumentTab& tab : app->windows().front()->tabs().tabs()) {
            if (!tab.state || !tab.state->fileURL() || tab.state->suppressDirty()) return false;
            states.push_back(tab.state.get());
        }
        return true;
    });
    script.add("both edited, both with a saved history", [&] {
        for (DocumentState* state : states) state->markDirty();
        for (const fs::path& file : {first, second}) {
            fs::create_directories(historyOf(file).parent_path());
            writeBytes(historyOf(file), Bytes {'h'});
        }
        return closeTheWindow();
    });
    script.add("the prompt, cancelled", [&] {
        SaveCheckDialog* prompt = openPrompt(*app);
        if (!prompt) return false;
        ++prompts;
        const QString question = SaveCheckDialog::questionText(QStringLiteral("Sprite"));
        for (auto* label : prompt->findChildren<QLabel*>())
            if (label->text() == question) asked = "Sprite";
        prompt->respond(SaveCheckResponse::cancel);
        return true;
    });
    script.add("everything stays", [&] {
        if (openPrompt(*app)) return false;
        EXPECT_EQ(app->windows().size(), 1u);
        for (DocumentState* state : states) EXPECT_TRUE(state->isDirty());
        EXPECT_TRUE(fs::exists(historyOf(first)));
        EXPECT_TRUE(fs::exists(historyOf(second)));
        return closeTheWindow();
    });
    script.add("the prompt, Don't Save", [&] {
        SaveCheckDialog* prompt = openPrompt(*app);
        if (!prompt) return false;
        ++prompts;
        prompt->respond(SaveCheckResponse::discard);
        return true;
    });
    // A second question would be a fault: it is answered so the run ends.
    script.add("the window goes", [&] {
        if (SaveCheckDialog* prompt = openPrompt(*app)) {
            ++prompts;
            prompt->respond(SaveCheckResponse::discard);
        }
        return app->windows().empty();
    });

    const int status = runScript(script, {first.string(), second.string()}, app);
    EXPECT_EQ(script.failure(), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(asked, "Sprite");
    EXPECT_FALSE(fs::exists(historyOf(first)));
    EXPECT_FALSE(fs::exists(historyOf(second)));
}

// File > New on the home screen: the new-artwork sheet offers the palette
// library and the clipboard image's size, and Indexed with a palette makes
// an indexed artwork, saved as one.
TEST(HomeScreen, NewOffersThePalettesAndTheClipboardSize)
{
    test::qtApp();
    ProgramHome home;
    QImage copied(40, 24, QImage::Format_ARGB32);
    copied.fill(Qt::blue);
    QGuiApplication::clipboard()->setImage(copied);
    const fs::path saved = home.file("Indexed.frn");

    FernoApplication* app = nullptr;
    // File > New's home screen: a "Home" tab or a window of its own.
    const auto window = [&] { return app->windows().back().get(); };
    std::optional<Palette> chosen;
    Script script;
    script.add("the home screen", [&] {
        HomeView* view = window()->homeView();
        if (!view || !view->isVisible()) return false;
        app->menus()->action("file.new")->trigger();
        return true;
    });
    script.add("File > New, New Artwork", [&] {
        HomeView* view = window()->homeView();
        if (!view || !view->isVisible()) return false;
        view->newArtworkButton()->click();
        return true;
    });
    script.add("the sheet", [&] {
        HomeView* view = window()->homeView();
        NewCanvasSheet* sheet = view ? view->sheet() : nullptr;
        if (!sheet || !view->isShowingNewArtwork()) return false;
        EXPECT_TRUE(sheet->clipboardButton()->isVisibleTo(sheet));
        EXPECT_EQ(sheet->model().state().clipboardImageSize, std::optional(std::pair(40.0, 24.0)));
        sheet->model().setColorMode(ColorMode::indexed);
        EXPECT_FALSE(sheet->createButton()->isEnabled());
        PaletteBrowserView* browser = sheet->paletteBrowser();
        EXPECT_TRUE(browser);
        if (!browser) return true;
        const auto rows = browser->rows();
        EXPECT_EQ(rows.size(), PaletteManager().palettes().size());
        if (rows.empty()) return true;
        EXPECT_TRUE(rows[0]->onChoose);
        if (rows[0]->onChoose) rows[0]->onChoose();
        chosen = sheet->model().state().selectedPalette;
        EXPECT_TRUE(sheet->createButton()->isEnabled());
        sheet->createArtwork();
        return true;
    });
    script.add("an indexed artwork, saved", [&] {
        if (!window()->hasSession()) return false;
        DocumentState& state = *window()->tabs().focusedState();
        EXPECT_EQ(state.artwork().artwork.colorMode, ColorMode::indexed);
        state.writeAs(saved);
        for (const auto& w : app->windows())
            for (const DocumentTab& tab : w->tabs().tabs()) tab.state->setIsDirty(false);
        QTimer::singleShot(0, [] { QApplication::quit(); });
        return true;
    });
    const int status = runScript(script, {}, app);
    EXPECT_EQ(script.failure(), "");
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(chosen);
    const Artwork reopened = ArtworkFileCodec::standard().decode(fileBytes(saved));
    EXPECT_EQ(reopened.colorMode, ColorMode::indexed);
    ASSERT_FALSE(reopened.palettes.empty());
    EXPECT_EQ(reopened.palettes[0].colors, chosen->colors);
}

} // namespace
} // namespace ferno

namespace ferno {
namespace {

// What one run of the program on a file gives its steps.
struct ProgramRun {
    FernoApplication* app = nullptr;
    DocumentState* state = nullptr;
    CanvasView* canvas = nullptr;

    void mouse(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons) const
    {
        QWidget* surface = canvas->presenter().widget();
        QMouseEvent e(type, p, surface->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(surface, &e);
    }
    // The middle of the canvas view, moved by (dx, dy) view pixels.
    QPointF middle(double dx = 0, double dy = 0) const
    {
        QWidget* surface = canvas->presenter().widget();
        return {surface->width() / 2.0 + dx, surface->height() / 2.0 + dy};
    }
    void click(QPointF p) const
    {
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    // A press at `from`, a drag by `by` in four moves and a release there.
    void drag(QPointF from, QPointF by) const
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step)
            mouse(QEvent::MouseMove, from + by * (step / 4.0), Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, from + by, Qt::LeftButton, Qt::NoButton);
    }
    // A pencil stroke to the right of the middle, dy view pixels down. A
    // stroke over pixels already painted changes nothing and makes no step:
    // strokes meant as steps of their own lie a canvas row or more apart.
    void stroke(double dy) const
    {
        mouse(QEvent::MouseButtonPress, middle(0, dy), Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step)
            mouse(QEvent::MouseMove, middle(step * 12.0, dy), Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, middle(48, dy), Qt::LeftButton, Qt::NoButton);
    }
    std::vector<std::string> steps() const
    {
        std::vector<std::string> names;
        for (const auto& e : state->historyManager().entries()) names.push_back(e.actionName);
        return names;
    }
};

// Opens the file, runs the steps `add` adds, quits with Ctrl+Q (or closes
// the tab with Ctrl+W, then the window on its home screen) and answers the
// unsaved-changes prompt when one is given.
void runAndQuit(const fs::path& file, const std::function<void(Script&, ProgramRun&)>& add,
    std::optional<SaveCheckResponse> answer = std::nullopt, QuitBy by = QuitBy::ctrlQ)
{
    ProgramRun run;
    Script script;
    script.add("the file opens", [&] {
        run.state = documentOf(*run.app);
        return run.state && run.state->fileURL() == file && !run.state->suppressDirty();
    });
    script.add("the window is active", [&] {
        MainWindow& window = run.app->mainWindow();
        run.canvas = window.canvas() ? window.canvas()->findChild<CanvasView*>() : nullptr;
        window.activateWindow();
        return run.canvas && QApplication::activeWindow() == &window;
    });
    add(script, run);
    script.add(by == QuitBy::ctrlW ? "Ctrl+W" : "Ctrl+Q", [&] {
        QTimer::singleShot(
            0, [&] { QTest::keyClick(run.canvas, by == QuitBy::ctrlW ? Qt::Key_W : Qt::Key_Q, Qt::ControlModifier); });
        return true;
    });
    if (answer) {
        script.add("the unsaved-changes prompt", [&] {
            auto* prompt = run.app->mainWindow().findChild<SaveCheckDialog*>();
            if (!prompt || prompt->answer()) return false;
            prompt->respond(*answer);
            return true;
        });
    }
    if (by == QuitBy::ctrlW) {
        script.add("the home screen, Ctrl+W", [&] {
            DocumentWindow& w = *run.app->windows().front();
            if (w.hasSession() || !w.homeView() || !w.homeView()->isVisible()) return false;
            QTimer::singleShot(0, [&] { QTest::keyClick(&run.app->mainWindow(), Qt::Key_W, Qt::ControlModifier); });
            return true;
        });
    }
    const int status = runScript(script, {file.string()}, run.app);
    EXPECT_EQ(script.failure(), "");
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(status, 0);
}

// "Persist history across close/reopen" on, in the preferences the program reads.
void persistHistory(const ProgramHome& home)
{
    const fs::path ini = home.root / "config" / "Ferno" / "Ferno.ini";
    fs::create_directories(ini.parent_path());
    QSettings settings(QString::fromStdString(ini.string()), QSettings::IniFormat);
    settings.setValue(QStringLiteral("persistSessionHistory"), true);
    settings.sync();
}

void saveWithCtrlS(Script& script, ProgramRun& run)
{
    script.add("Ctrl+S", [&] {
        QTest::keyClick(run.canvas, Qt::Key_S, Qt::ControlModifier);
        return true;
    });
    script.add("saved", [&] { return !run.state->isSaving() && !run.state->isDirty(); });
}

std::int64_t savedHistoryEntries(const fs::path& file)
{
    const fs::path saved = HistoryDiskStore::historyFilePath(HistoryDiskStore::documentIDForFile(file));
    if (!fs::exists(saved)) return -1;
    return static_cast<std::int64_t>(HistoryFileFormat::decodeFile(saved).entries.size());
}

// The History panel's note of the steps not kept with the file; none while hidden.
std::optional<std::string> notKeptNote(const ProgramRun& run)
{
    auto* label = run.app->mainWindow().findChild<QLabel*>(QStringLiteral("historyNotKept"));
    if (!label) return std::string("(no such label)");
    if (label->isHidden()) return std::nullopt;
    return label->text().toStdString();
}

// Five strokes saved with their history; reopened, jumped back to
// "Original" and quit with Don't Save: the file and the history saved with
// it are as they were, and the next opening lists the five strokes again.
TEST(SavedHistoryQuit, DontSaveKeepsTheHistorySavedWithTheFile)
{
    test::qtApp();
    ProgramHome home;
    persistHistory(home);
    const fs::path file = writeSpriteFile(home);

    runAndQuit(file, [](Script& script, ProgramRun& run) {
        script.add("five strokes", [&] {
            for (int i = 0; i < 5; ++i) run.stroke(i * 40.0 - 80.0);
            return true;
        });
        script.add("five steps", [&] { return run.state->historyManager().entryCount() == 5; });
        saveWithCtrlS(script, run);
    });
    ASSERT_EQ(savedHistoryEntries(file), 5);
    const Bytes saved = fileBytes(file);

    runAndQuit(
        file,
        [](Script& script, ProgramRun& run) {
            script.add("the history comes back", [&] { return run.state->historyManager().entryCount() == 5; });
            script.add("the Original row", [&] {
                run.state->historyManager().jump(0);
                return true;
            });
            script.add("changed", [&] { return run.state->isDirty(); });
        },
        SaveCheckResponse::discard);
    EXPECT_EQ(fileBytes(file), saved);
    EXPECT_EQ(savedHistoryEntries(file), 5);

    runAndQuit(file, [](Script& script, ProgramRun& run) {
        script.add("the history comes back again", [&] { return run.state->historyManager().entryCount() == 5; });
        script.add("at its last step, the document clean", [&] {
            EXPECT_EQ(run.state->historyManager().currentIndex(), 5);
            EXPECT_FALSE(run.state->isDirty());
            return true;
        });
    });
}

// A stroke and a text typed, saved with the history: the History panel
// notes no step the file will not bring back, and once reopened undo walks
// back through the typing and the new layer to the document as opened, and
// redo forward to the saved one.
TEST(SavedHistoryQuit, TheHistoryPanelNotesNoStepOfATextTypedAndAllComeBack)
{
    test::qtApp();
    ProgramHome home;
    persistHistory(home);
    const fs::path file = writeSpriteFile(home);

    runAndQuit(file, [&](Script& script, ProgramRun& run) {
        script.add("a stroke", [&] {
            run.stroke(-20);
            return true;
        });
        script.add("its step", [&] { return run.state->historyManager().entryCount() == 1; });
        script.add("T, a click, I, Ctrl+Return", [&] {
            QTest::keyClick(run.canvas, Qt::Key_T);
            run.click(run.middle(-30, 10));
            QTest::keyClick(run.canvas, Qt::Key_I, Qt::ShiftModifier);
            QTest::keyClick(run.canvas, Qt::Key_Return, Qt::ControlModifier);
            return true;
        });
        script.add("three steps", [&] { return run.state->historyManager().entryCount() == 3; });
        script.add("the panel's statement", [&] {
            EXPECT_EQ(run.steps(), (std::vector<std::string> {"Pencil Stroke", "Add Text Layer", "Type text"}));
            EXPECT_EQ(notKeptNote(run), std::nullopt);
            return true;
        });
        saveWithCtrlS(script, run);
    });
    EXPECT_EQ(savedHistoryEntries(file), 3);

    runAndQuit(file, [&](Script& script, ProgramRun& run) {
        script.add("the saved history is read", [&] { return run.state->historyManager().entryCount() == 3; });
        script.add("as the panel said", [&] {
            EXPECT_EQ(run.steps(), (std::vector<std::string> {"Pencil Stroke", "Add Text Layer", "Type text"}));
            EXPECT_EQ(run.state->shownArtwork().layers.size(), 2u);
            EXPECT_EQ(notKeptNote(run), std::nullopt);
            return true;
        });
        script.add("back to the start", [&] {
            run.state->historyManager().jump(0);
            EXPECT_EQ(run.state->shownArtwork().layers.size(), 1u);
            run.state->historyManager().jump(3);
            EXPECT_EQ(run.state->shownArtwork().layers.size(), 2u);
            EXPECT_FALSE(run.state->isDirty());
            return true;
        });
    });
}

// A saved history the reader refuses (a move to a position that is not a
// number, bytes after its last step) brings back no step; the History panel
// says so, and the document saves as ever.
TEST(SavedHistoryQuit, AHistoryThatCannotBeReadIsNamedInTheHistoryPanel)
{
    test::qtApp();
    ProgramHome home;
    persistHistory(home);
    const fs::path file = writeSpriteFile(home);
    runAndQuit(file, [](Script& script, ProgramRun& run) {
        script.add("a stroke", [&] {
            run.stroke(-20);
            return true;
        });
        script.add("its step", [&] { return run.state->historyManager().entryCount() == 1; });
        saveWithCtrlS(script, run);
    });
    ASSERT_EQ(savedHistoryEntries(file), 1);
    const fs::path history = HistoryDiskStore::historyFilePath(HistoryDiskStore::documentIDForFile(file));
    const auto saved = HistoryFileFormat::decodeFile(history);

    auto header = saved.header;
    header.entryCount = 2;
    header.currentIndex = 2;
    // Without checks, so the record added by hand is read as a record and
    // not as damage.
    Bytes moved = test::withoutChecks(HistoryFileFormat::encode(header, saved.entries));
    const auto move = test::offsetRecord("Move", {0, 0}, {std::nan(""), std::numeric_limits<double>::infinity()});
    moved.insert(moved.end(), move.begin(), move.end());
    Bytes trailing = HistoryFileFormat::encode(saved.header, saved.entries);
    trailing.insert(trailing.end(), {0, 1, 2, 3});
    const std::vector<std::pair<std::string, Bytes>> damaged
        = {{"a move to no number", moved}, {"bytes after the last step", trailing}};
    // Each run strokes a row of its own: a stroke over painted pixels makes no step.
    double row = 10;
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        writeFileAtomically(history, bytes);
        row += 40;
        runAndQuit(file, [&](Script& script, ProgramRun& run) {
            script.add("the saved history is read",
                [&] { return run.state->historyManager().entryCount() > 0 || notKeptNote(run).has_value(); });
            script.add("no step, and the note says why", [&] {
                EXPECT_EQ(run.steps(), std::vector<std::string> {});
                EXPECT_EQ(notKeptNote(run),
                    "Not kept with the file: the saved steps, which could not be read. Undo and redo stop at it.");
                return true;
            });
            script.add("a stroke", [&] {
                run.stroke(row);
                return true;
            });
            // Saved before the stroke has reached the document, the file
            // would rightly leave the document dirty.
            script.add("its step, in the document",
                [&] { return run.state->historyManager().entryCount() == 1 && run.state->isDirty(); });
            saveWithCtrlS(script, run);
        });
        EXPECT_EQ(savedHistoryEntries(file), 1);
    }
}

// Every pixel of every cel of a saved file, packed, by layer name and frame.
using CelPixels = std::map<std::pair<std::string, int>, std::vector<std::uint32_t>>;

CelPixels savedPixels(const fs::path& file)
{
    Artwork artwork = ArtworkFileCodec::standard().decode(fileBytes(file));
    CelPixels cels;
    for (int f = 0; f < static_cast<int>(artwork.frames.size()); ++f) {
        artwork.activeFrameIndex = f;
        for (const auto& layer : artwork.layers) {
            auto& pixels = cels[{layer.name, f}];
            for (int y = 0; y < artwork.height; ++y)
                for (int x = 0; x < artwork.width; ++x) {
                    const PixelColor c = artwork.pixel(layer.id, x, y);
                    pixels.push_back(
                        std::uint32_t(c.r) << 24 | std::uint32_t(c.g) << 16 | std::uint32_t(c.b) << 8 | c.a);
                }
        }
    }
    return cels;
}

int paintedCount(const std::vector<std::uint32_t>& pixels)
{
    return static_cast<int>(
        std::count_if(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p & 0xFF) != 0; }));
}

// "Sprite.frn": a 16 x 16 artwork of the named layers (bottom first) over
// `frames` frames, the given layer and frame active; a layer `fill` gives
// a colour is filled with it in every frame (its shade told by the frame),
// so a write into another layer or frame shows; the others have empty cels.
fs::path writeLayeredSprite(ProgramHome& home, const std::vector<std::string>& names, int activeLayer, int frames,
    int activeFrame, const std::function<std::optional<PixelColor>(int layer, int frame)>& fill)
{
    Artwork artwork = Artwork::make(16, 16);
    artwork.layers[0].name = names[0];
    for (std::size_t i = 1; i < names.size(); ++i) artwork.addLayer(names[i]);
    for (int f = 1; f < frames; ++f) artwork.insertFrame(f, 100);
    for (int f = 0; f < frames; ++f) {
        artwork.activeFrameIndex = f;
        for (int l = 0; l < static_cast<int>(names.size()); ++l) {
            const auto color = fill(l, f);
            if (!color) {
                // An empty cel, as a new layer has.
                Trace cel;
                cel.image = PixelBuffer(16, 16);
                artwork.frames[std::size_t(f)].traces[artwork.layers[std::size_t(l)].id] = cel;
                continue;
            }
            std::vector<PixelWrite> batch;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) batch.push_back({x, y, *color});
            artwork.setPixels(l, batch);
        }
    }
    artwork.activeFrameIndex = activeFrame;
    artwork.activeLayerIndex = activeLayer;
    const fs::path file = home.file("Sprite.frn");
    writeBytes(file, ArtworkFileCodec::standard().encode(artwork));
    return file;
}

void pressKeys(Script& script, ProgramRun& run, const std::string& name, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    script.add(name, [&run, key, modifiers] {
        QTest::keyClick(run.canvas, key, modifiers);
        return true;
    });
}

// Reopened with the history kept: waits for the saved history to be read
// (a restored step, or the panel's note of what the file did not keep),
// then undoes and redoes as a user would and saves; every cel of the file
// must be as it was saved, and the panel must have said why.
void reopenUndoRedoAndSave(const fs::path& file, std::size_t originalLayers)
{
    const CelPixels saved = savedPixels(file);
    std::int64_t steps = 0;
    runAndQuit(file, [&](Script& script, ProgramRun& run) {
        script.add("the saved history is read", [&] {
            steps = run.state->historyManager().entryCount();
            return steps > 0;
        });
        script.add("no note, every step kept", [&] {
            EXPECT_EQ(notKeptNote(run), std::nullopt);
            EXPECT_EQ(run.state->historyManager().currentIndex(), steps);
            return true;
        });
        script.add("Ctrl+Z to the start", [&] {
            for (std::int64_t i = 0; i < steps; ++i) QTest::keyClick(run.canvas, Qt::Key_Z, Qt::ControlModifier);
            return true;
        });
        script.add("the document as it was opened", [&] {
            EXPECT_EQ(run.state->historyManager().currentIndex(), 0);
            EXPECT_EQ(run.state->shownArtwork().layers.size(), originalLayers);
            return true;
        });
        script.add("Ctrl+Shift+Z to the end", [&] {
            for (std::int64_t i = 0; i < steps; ++i)
                QTest::keyClick(run.canvas, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            return true;
        });
        script.add("at the saved step, clean", [&] {
            EXPECT_EQ(run.state->historyManager().currentIndex(), steps);
            EXPECT_FALSE(run.state->isDirty());
            return true;
        });
        script.add("Ctrl+S", [&] {
            // A document that undo left as it was has nothing to save.
            QTest::keyClick(run.canvas, Qt::Key_S, Qt::ControlModifier);
            return true;
        });
        script.add("saved", [&] { return !run.state->isSaving() && !run.state->isDirty(); });
    });
    const CelPixels after = savedPixels(file);
    ASSERT_EQ(after.size(), saved.size());
    for (const auto& [cel, pixels] : saved) {
        const auto it = after.find(cel);
        ASSERT_NE(it, after.end()) << cel.first << " frame " << cel.second + 1;
        ASSERT_EQ(it->second.size(), pixels.size());
        int changed = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) changed += it->second[i] != pixels[i];
        EXPECT_EQ(changed, 0) << "pixels written into " << cel.first << ", frame " << cel.second + 1 << " ("
                              << paintedCount(it->second) << " painted, was " << paintedCount(pixels) << ")";
    }
}

// Base, Paint (active, filled) and Top (empty): a stroke on Paint, Merge
// Down, saved and reopened. The stroke named Paint by its place, which Top
// holds since the merge: undo back across the merge and redo after
// reopening must write nothing into Top.
TEST(SavedHistoryReopen, AMergeDownBeforeTheSaveIsUndoneWithoutWritingIntoTheLayerAbove)
{
    test::qtApp();
    ProgramHome home;
    persistHistory(home);
    const fs::path file = writeLayeredSprite(home, {"Base", "Paint", "Top"}, 1, 1, 0, [](int layer, int) {
        return layer == 2 ? std::nullopt : std::optional(PixelColor {std::uint8_t(60 + 90 * layer), 90, 160, 255});
    });
    runAndQuit(file, [](Script& script, ProgramRun& run) {
        script.add("a pencil drag on Paint", [&] {
            run.stroke(0);
            return true;
        });
        script.add("its step", [&] { return run.state->historyManager().entryCount() == 1; });
        pressKeys(script, run, "Ctrl+E", Qt::Key_E, Qt::ControlModifier);
        script.add("merged down", [&] { return run.state->shownArtwork().layers.size() == 2; });
        saveWithCtrlS(script, run);
    });
    const CelPixels merged = savedPixels(file);
    ASSERT_EQ(merged.size(), 2u);
    ASSERT_TRUE(merged.contains({"Top", 0}));
    EXPECT_EQ(paintedCount(merged.at({"Top", 0})), 0);

    reopenUndoRedoAndSave(file, 3);
}

// A dot, then Flip Horizontal, saved and reopened: the dot's step names the
// place the dot had before the flip. Undo must not clear that place (nor
// leave the dot), redo must not draw a second dot there.
TEST(SavedHistoryReopen, AFlipBeforeTheSaveIsUndoneWholeBeforeTheDotUnderIt)
{
    test::qtApp();
    ProgramHome home;
    persistHistory(home);
    const fs::path file = writeSpriteFile(home);
    runAndQuit(file, [](Script& script, ProgramRun& run) {
        script.add("a pencil dot left of the middle", [&] {
            run.click(run.middle(-120, -60));
            return true;
        });
        script.add("its step", [&] { return run.state->historyManager().entryCount() == 1; });
        script.add("Artwork > Flip Horizontal", [&] {
            QAction* flip = run.app->menus()->action("artwork.flipHorizontal");
            if (!flip || !flip->isEnabled()) return false;
            flip->trigger();
            return true;
        });
        script.add("flipped", [&] { return run.state->historyManager().entryCount() == 2; });
        saveWithCtrlS(script, run);
    });
    ASSERT_EQ(paintedPixels(file), 1);

    // The flip keeps the whole cel it wrote: after reopening, its undo puts
    // the dot back left of the middle, and the dot's own undo then takes
    // it away where it is, never drawing where it was.
    const auto dotColumns = [](const Artwork& art) {
        std::vector<int> columns;
        for (int y = 0; y < art.height; ++y)
            for (int x = 0; x < art.width; ++x)
                if (art.pixel(art.layers[0].id, x, y).a != 0) columns.push_back(x);
        return columns;
    };
    const std::vector<int> flipped = dotColumns(ArtworkFileCodec::standard().decode(fileBytes(file)));
    ASSERT_EQ(flipped.size(), 1u);
    ASSERT_GE(flipped[0], 8) << "the flip took the dot right of the middle";
    runAndQuit(file, [&](Script& script, ProgramRun& run) {
        script.add("the saved history is read", [&] { return run.state->historyManager().entryCount() == 2; });
        script.add("nothing left out", [&] {
            EXPECT_EQ(notKeptNote(run), std::nullopt);
            return true;
        });
        pressKeys(script, run, "Ctrl+Z", Qt::Key_Z, Qt::ControlModifier);
        script.add("the dot back where it was drawn", [&] {
            EXPECT_EQ(dotColumns(run.state->shownArtwork()), std::vector<int> {15 - flipped[0]});
            return true;
        });
        pressKeys(script, run, "Ctrl+Z", Qt::Key_Z, Qt::ControlModifier);
        script.add("no dot", [&] {
            EXPECT_EQ(dotColumns(run.state->shownArtwork()), std::vector<int> {});
            return true;
        });
        pressKeys(script, run, "Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        pressKeys(script, run, "Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        script.add("flipped again", [&] {
            EXPECT_EQ(dotColumns(run.state->shownArtwork()), flipped);
            return true;
        });
    });
}

// One layer over three frames, each filled with its own shade: a stroke on
// frame 2, then Link on frame 1 (every frame a copy of frame 1), saved and
// reopened. Undoing the stroke before the link is undone would write frame
// 2's old picture into the linked cel of all three frames.
TEST(SavedHistoryReopen, ALinkBeforeTheSaveIsUndoneWithoutWritingIntoEveryLinkedFrame)
{
    test::qtApp();
    ProgramHome home;
    persistHistory(home);
    const fs::path file = writeLayeredSprite(home, {"Paint"}, 0, 3, 1, [](int, int frame) {
        return std::optional(PixelColor {std::uint8_t(60 + 70 * frame), 120, 200, 255});
    });
    runAndQuit(file, [](Script& script, ProgramRun& run) {
        script.add("a stroke on frame 2", [&] {
            EXPECT_EQ(run.state->shownArtwork().activeFrameIndex, 1);
            run.stroke(0);
            return true;
        });
        script.add("its step", [&] { return run.state->historyManager().entryCount() == 1; });
        script.add("frame 1, Link", [&] {
            EditorSession& session = run.app->windows().front()->session();
            showFrameInDocument(session, 0);
            EXPECT_TRUE(toggleLinkFromRow(session, 0));
            return true;
        });
        script.add("linked", [&] { return run.state->historyManager().entryCount() == 2; });
        saveWithCtrlS(script, run);
    });
    const CelPixels linked = savedPixels(file);
    ASSERT_EQ(linked.size(), 3u);
    EXPECT_EQ(linked.at({"Paint", 1}), linked.at({"Paint", 0}));
    EXPECT_EQ(linked.at({"Paint", 2}), linked.at({"Paint", 0}));

    reopenUndoRedoAndSave(file, 1);
}

// Whether the canvas shows the document's active frame, pixel for pixel.
bool canvasShowsDocument(const ProgramRun& run)
{
    const Artwork& art = run.state->shownArtwork();
    const std::vector<std::uint8_t> expected = flattenFrame(art.activeFrameIndex, art);
    const QImage& shown = run.canvas->presenter().picture();
    if (shown.width() != art.width || shown.height() != art.height || expected.empty()) return false;
    const std::size_t row = std::size_t(art.width) * 4;
    for (int y = 0; y < art.height; ++y)
        if (std::memcmp(shown.constScanLine(y), expected.data() + std::size_t(y) * row, row) != 0) return false;
    return true;
}

TimelapseExportDialog* shownTimelapseDialog(const ProgramRun& run)
{
    auto* dialog = run.app->mainWindow().findChild<TimelapseExportDialog*>();
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

// Three strokes saved with their history, quit, reopened, a fourth stroke:
// Animate > Export Timelapse... replays the restored steps and the new one
// into a timelapse of Original and four strokes, and the canvas keeps
// showing the document (with the fourth stroke) while and after it does.
TEST(SavedHistoryReopen, ExportTimelapseReplaysTheRestoredHistory)
{
    test::qtApp();
    ProgramHome home;
    persistHistory(home);
    const fs::path file = writeSpriteFile(home);
    runAndQuit(file, [](Script& script, ProgramRun& run) {
        script.add("three strokes", [&] {
            for (int i = 0; i < 3; ++i) run.stroke(i * 40.0 - 100.0);
            return true;
        });
        script.add("three steps", [&] { return run.state->historyManager().entryCount() == 3; });
        saveWithCtrlS(script, run);
    });
    ASSERT_EQ(savedHistoryEntries(file), 3);

    runAndQuit(
        file,
        [](Script& script, ProgramRun& run) {
            script.add("the history comes back", [&] { return run.state->historyManager().entryCount() == 3; });
            script.add("a fourth stroke", [&] {
                run.stroke(30.0);
                return true;
            });
            script.add("its step", [&] { return run.state->historyManager().entryCount() == 4; });
            script.add("the canvas shows it", [&] { return canvasShowsDocument(run); });
            script.add("Animate > Export Timelapse...", [&] {
                QAction* item = run.app->menus()->action("animate.exportTimelapse");
                if (!item || !item->isEnabled()) return false;
                item->trigger();
                return true;
            });
            script.add("the replay is over", [&] { return !run.state->currentOperation(); });
            script.add("the canvas still shows the document", [&] { return canvasShowsDocument(run); });
            script.add("the dialog opens", [&] { return shownTimelapseDialog(run) != nullptr; });
            script.add("with Original and the four strokes", [&] {
                EXPECT_EQ(shownTimelapseDialog(run)->model().frameCount(), 5u);
                EXPECT_EQ(run.state->historyManager().currentIndex(), 4);
                EXPECT_TRUE(canvasShowsDocument(run));
                return true;
            });
        },
        SaveCheckResponse::discard);
}

// The picture the document shows in its first frame, all layers composited.
std::vector<std::uint8_t> shownPicture(const ProgramRun& run)
{
    return flattenFrame(0, run.state->shownArtwork());
}

void clickPaletteSwatch(Script& script, ProgramRun& run, int index)
{
    script.add("a click on a Palette swatch", [&run, index] {
        auto* view = run.app->mainWindow().findChild<PaletteGridView*>();
        if (!view) return false;
        view->model().clickSwatch(index, {});
        return true;
    });
}

// A drag from (dx, dy) view pixels off the canvas's middle, by `by`.
void drag(Script& script, ProgramRun& run, const std::string& name, QPointF offset, QPointF by)
{
    script.add(name, [&run, offset, by] {
        const QPointF from = run.middle(offset.x(), offset.y());
        run.drag(from, by);
        return true;
    });
}

// One edit between two pencil strokes, saved with the history, closed and
// reopened: every edit that changes the document is kept with the file (the
// pixels, the selection, a name, visibility), one that changes nothing of it
// (a colour picked) is left out without ending the run, so undo reaches the
// first stroke exactly and then the picture as it was opened. Before the
// save the History panel says that nothing is left out where undo would
// stop, and after reopening it says the same.
TEST(SavedHistoryReopen, AnEditBetweenTwoStrokesKeepsBothStrokesUndoable)
{
    test::qtApp();
    using Edit = std::function<void(Script&, ProgramRun&)>;
    const struct {
        const char* name;
        Edit edit;
        std::vector<std::string> kept; // the steps the reopened history lists
    } cases[] = {
        {"a Palette swatch", [](Script& script, ProgramRun& run) { clickPaletteSwatch(script, run, 3); },
            {"Pencil Stroke", "Pencil Stroke"}},
        {"Select All, Deselect",
            [](Script& script, ProgramRun& run) {
                pressKeys(script, run, "Ctrl+A", Qt::Key_A, Qt::ControlModifier);
                pressKeys(script, run, "Ctrl+D", Qt::Key_D, Qt::ControlModifier);
            },
            {"Pencil Stroke", "Select All", "Deselect", "Pencil Stroke"}},
        {"a rename",
            [](Script& script, ProgramRun& run) {
                script.add("Rename Layer", [&run] {
                    auto* panel = run.app->mainWindow().findChild<LayersPanel*>();
                    return panel && panel->controller() && panel->controller()->renameLayer(0, "Ink");
                });
            },
            {"Pencil Stroke", "Rename Layer", "Pencil Stroke"}},
        {"Hide Layer, Show Layer",
            [](Script& script, ProgramRun& run) {
                script.add("the eye, twice", [&run] {
                    EditorSession& session = run.app->windows().front()->session();
                    return toggleLayerVisibility(session, 0) && toggleLayerVisibility(session, 0);
                });
            },
            {"Pencil Stroke", "Hide Layer", "Show Layer", "Pencil Stroke"}},
        {"Transform",
            [](Script& script, ProgramRun& run) {
                pressKeys(script, run, "Ctrl+T", Qt::Key_T, Qt::ControlModifier);
                // The piece is the one row of the first stroke: pressed on that
                // row's middle a quarter along (its middle holds the pivot and
                // the handles of its long sides, its edges scale), and moved
                // to the left of where the second stroke goes, which must
                // paint pixels of its own.
                script.add("a drag of the lifted stroke", [&run] {
                    DocumentWindow& window = *run.app->windows().front();
                    SessionCanvas* canvas = window.canvasFor(window.session().id());
                    if (!canvas || !canvas->input()) return false;
                    const Rect r = canvas->input()->canvasRect();
                    const double zoom = r.size.width / run.state->shownArtwork().width;
                    const QPointF stroke = run.middle(12, -20);
                    const double row = std::floor((stroke.y() - r.minY()) / zoom);
                    const QPointF from(stroke.x(), r.minY() + (row + 0.5) * zoom);
                    run.drag(from, QPointF(-60, 40));
                    return true;
                });
                pressKeys(script, run, "Return", Qt::Key_Return, Qt::NoModifier);
                pressKeys(script, run, "B", Qt::Key_B, Qt::NoModifier);
            },
            {"Pencil Stroke", "Transform", "Pencil Stroke"}},
        {"Move",
            [](Script& script, ProgramRun& run) {
                pressKeys(script, run, "V", Qt::Key_V, Qt::NoModifier);
                drag(script, run, "a drag of the layer", {24, -20}, {-60, 40});
                pressKeys(script, run, "B", Qt::Key_B, Qt::NoModifier);
            },
            {"Pencil Stroke", "Move", "Pencil Stroke"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramHome home;
        persistHistory(home);
        const fs::path file = writeSpriteFile(home);
        std::vector<std::uint8_t> opened, afterFirst, saved;
        std::vector<std::string> live;
        runAndQuit(file, [&](Script& script, ProgramRun& run) {
            script.add("the first stroke", [&] {
                opened = shownPicture(run);
                run.stroke(-20);
                return true;
            });
            script.add("its step", [&] {
                if (run.state->historyManager().entryCount() != 1) return false;
                afterFirst = shownPicture(run);
                return true;
            });
            c.edit(script, run);
            script.add("the second stroke", [&] {
                run.stroke(20);
                return true;
            });
            script.add("its step, and the panel's note", [&] {
                if (run.steps().empty() || run.steps().back() != "Pencil Stroke" || run.steps().size() < 3)
                    return false;
                live = run.steps();
                EXPECT_EQ(notKeptNote(run), std::nullopt);
                return true;
            });
            saveWithCtrlS(script, run);
            script.add("what was saved", [&] {
                saved = shownPicture(run);
                return true;
            });
        });
        ASSERT_FALSE(live.empty());
        EXPECT_NE(afterFirst, opened);
        EXPECT_NE(saved, afterFirst);
        EXPECT_EQ(savedHistoryEntries(file), std::int64_t(c.kept.size()));

        runAndQuit(
            file,
            [&](Script& script, ProgramRun& run) {
                script.add("the saved history is read", [&] { return run.state->historyManager().entryCount() > 0; });
                script.add("as the panel said", [&] {
                    EXPECT_EQ(run.steps(), c.kept);
                    EXPECT_EQ(notKeptNote(run), std::nullopt);
                    EXPECT_EQ(shownPicture(run), saved);
                    return true;
                });
                for (std::size_t i = 1; i < c.kept.size(); ++i)
                    pressKeys(script, run, "Ctrl+Z", Qt::Key_Z, Qt::ControlModifier);
                script.add("at the first stroke", [&] {
                    EXPECT_EQ(run.state->historyManager().currentIndex(), 1);
                    EXPECT_EQ(shownPicture(run), afterFirst);
                    return true;
                });
                pressKeys(script, run, "Ctrl+Z", Qt::Key_Z, Qt::ControlModifier);
                script.add("at the picture as it was opened", [&] {
                    EXPECT_EQ(run.state->historyManager().currentIndex(), 0);
                    EXPECT_EQ(shownPicture(run), opened);
                    return true;
                });
            },
            SaveCheckResponse::discard);
    }
}

// A saved history this version cannot bring back (one an earlier version
// wrote, which names nothing it left out) is not this version's to replace:
// opened and closed unchanged, with Ctrl+W or Ctrl+Q, it stays on disk byte
// for byte, so the note comes back on every opening and the earlier
// version still finds its steps; a save writes this version's history in
// its place.
TEST(SavedHistoryReopen, AnEarlierVersionsHistoryStaysUntilASaveReplacesIt)
{
    test::qtApp();
    ProgramHome home;
    persistHistory(home);
    const fs::path file = writeSpriteFile(home);
    runAndQuit(file, [](Script& script, ProgramRun& run) {
        script.add("three strokes", [&] {
            for (int i = 0; i < 3; ++i) run.stroke(i * 40.0 - 40.0);
            return true;
        });
        script.add("three steps", [&] { return run.state->historyManager().entryCount() == 3; });
        saveWithCtrlS(script, run);
    });
    // As the earlier version wrote it: the same steps, and no note.
    const fs::path history = HistoryDiskStore::historyFilePath(HistoryDiskStore::documentIDForFile(file));
    auto earlier = HistoryFileFormat::decodeFile(history);
    ASSERT_EQ(earlier.entries.size(), 3u);
    earlier.header.notKept.reset();
    earlier.header.documentDigest.reset();
    writeBytes(history, HistoryFileFormat::encode(earlier.header, earlier.entries));
    const Bytes written = fileBytes(history);

    const std::string note = "Not kept with the file: the steps an earlier version saved. Undo and redo stop at it.";
    for (const QuitBy by : {QuitBy::ctrlW, QuitBy::ctrlQ}) {
        SCOPED_TRACE(by == QuitBy::ctrlW ? "Ctrl+W" : "Ctrl+Q");
        runAndQuit(
            file,
            [&](Script& script, ProgramRun& run) {
                script.add("the note", [&] { return notKeptNote(run) == note; });
                script.add("no step, the document clean", [&] {
                    EXPECT_EQ(run.state->historyManager().entryCount(), 0);
                    EXPECT_FALSE(run.state->isDirty());
                    return true;
                });
            },
            std::nullopt, by);
        EXPECT_EQ(fileBytes(history), written);
    }

    // Edited and undone, so unchanged when it closes (nothing to ask): still
    // not this version's to touch.
    runAndQuit(file, [&](Script& script, ProgramRun& run) {
        script.add("the note", [&] { return notKeptNote(run) == note; });
        // Stroked once: a step that retries until the stroke's step lands
        // would stroke again while the first one folds.
        script.add("a stroke", [&] {
            run.stroke(100);
            return true;
        });
        script.add("its step", [&] { return run.state->historyManager().entryCount() == 1; });
        pressKeys(script, run, "Ctrl+Z", Qt::Key_Z, Qt::ControlModifier);
        script.add("undone", [&] { return run.state->historyManager().currentIndex() == 0 && !run.state->isDirty(); });
    });
    EXPECT_EQ(fileBytes(history), written);

    runAndQuit(file, [&](Script& script, ProgramRun& run) {
        script.add("the note", [&] { return notKeptNote(run) == note; });
        // Stroked once: a step that retries until the stroke's step lands
        // would stroke again while the first one folds.
        script.add("a stroke", [&] {
            run.stroke(100);
            return true;
        });
        script.add("its step", [&] { return run.state->historyManager().entryCount() == 1; });
        saveWithCtrlS(script, run);
    });
    const auto replaced = HistoryFileFormat::decodeFile(history);
    EXPECT_TRUE(replaced.header.notKept.has_value());
    EXPECT_EQ(replaced.entries.size(), 1u);
}

// ---- Steps that name the cels they write ----------------------------------------------

const PixelColor squareRed {255, 0, 0, 255};
const PixelColor squareBlue {0, 0, 255, 255};

// "Frames.frn": 16 x 16, two frames, layers Base and Paint (active); Paint
// holds a red 4 x 4 square at (2, 2) in frame 1 and a blue one at (9, 9) in
// frame 2; frame 1 shown.
fs::path writeTwoSquaresFile(ProgramHome& home)
{
    Artwork art = Artwork::make(16, 16);
    art.layers[0].name = "Base";
    art.addLayer("Paint");
    art.insertFrame(1, 100);
    for (int f = 0; f < 2; ++f) {
        art.activeFrameIndex = f;
        for (int l = 0; l < 2; ++l) {
            Trace cel;
            cel.image = PixelBuffer(16, 16);
            art.frames[std::size_t(f)].traces[art.layers[std::size_t(l)].id] = cel;
        }
        const int at = f == 0 ? 2 : 9;
        for (int y = at; y < at + 4; ++y)
            for (int x = at; x < at + 4; ++x) art.setPixel(1, x, y, f == 0 ? squareRed : squareBlue);
    }
    art.activeFrameIndex = 0;
    art.activeLayerIndex = 1;
    const fs::path file = home.file("Frames.frn");
    writeBytes(file, ArtworkFileCodec::standard().encode(art));
    return file;
}

// Where a colour lies on the named layer in a frame, in canvas pixels.
struct Patch {
    int count = 0;
    IntPoint min {1 << 20, 1 << 20};
    friend bool operator==(const Patch&, const Patch&) = default;
};

std::ostream& operator<<(std::ostream& out, const Patch& p)
{
    return out << p.count << " pixels from (" << p.min.x << ", " << p.min.y << ")";
}

Patch patchOf(const Artwork& art, const std::string& layer, int frame, PixelColor color)
{
    Patch patch;
    const auto l = std::find_if(art.layers.begin(), art.layers.end(), [&](const auto& x) { return x.name == layer; });
    if (l == art.layers.end() || frame >= int(art.frames.size())) return patch;
    const Trace* cel = art.frames[std::size_t(frame)].trace(l->id);
    if (!cel) return patch;
    const int px = int(cel->position.x), py = int(cel->position.y);
    for (int y = 0; y < cel->image.height(); ++y)
        for (int x = 0; x < cel->image.width(); ++x)
            if (cel->image.pixelColor(x, y) == color) {
                ++patch.count;
                patch.min = {std::min(patch.min.x, x + px), std::min(patch.min.y, y + py)};
            }
    return patch;
}

// Frame 1 and frame 2 of Paint hold these squares, and nothing else.
void expectSquares(const Artwork& art, IntPoint red, const char* when)
{
    SCOPED_TRACE(when);
    EXPECT_EQ(patchOf(art, "Paint", 0, squareRed), (Patch {16, red}));
    EXPECT_EQ(patchOf(art, "Paint", 0, squareBlue).count, 0);
    EXPECT_EQ(patchOf(art, "Paint", 1, squareBlue), (Patch {16, {9, 9}}));
    EXPECT_EQ(patchOf(art, "Paint", 1, squareRed).count, 0);
    for (int f = 0; f < 2; ++f) EXPECT_EQ(patchOf(art, "Base", f, squareRed).count, 0);
}

// The frame header click of the window's timeline, as a click on frame `frame` + 1 makes it.
void clickFrameHeader(Script& script, PieceRun& run, int frame)
{
    script.add("a click on frame " + std::to_string(frame + 1) + " in the timeline", [&run, frame] {
        auto* timeline = run.app->mainWindow().findChild<TimelineWidget*>();
        if (!timeline) return false;
        timeline->controller().handleFrameHeaderClick(frame, {});
        return run.state->shownArtwork().activeFrameIndex == frame;
    });
}

void pieceKeys(
    Script& script, PieceRun& run, const std::string& name, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    script.add(name, [&run, key, modifiers] {
        QTest::keyClick(run.canvas, key, modifiers);
        return true;
    });
}

// A press on canvas pixel `from`, a drag to `to` and a release there.
void dragPixels(const PieceRun& run, IntPoint from, IntPoint to)
{
    run.mouse(QEvent::MouseButtonPress, run.at(from.x, from.y), Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        run.mouse(QEvent::MouseMove, run.at(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4),
            Qt::NoButton, Qt::LeftButton);
    run.mouse(QEvent::MouseButtonRelease, run.at(to.x, to.y), Qt::LeftButton, Qt::NoButton);
}

// Opens the file with its canvas zoomed, runs the steps `add` adds, saves
// with Ctrl+S when asked to and quits with Ctrl+Q (Don't Save for the rest).
void runPieces(const fs::path& file, bool save, const std::function<void(Script&, PieceRun&)>& add)
{
    PieceRun run;
    Script script;
    openPieces(script, run, file);
    add(script, run);
    if (save) {
        pieceKeys(script, run, "Ctrl+S", Qt::Key_S, Qt::ControlModifier);
        script.add("saved", [&] { return !run.state->isSaving() && !run.state->isDirty(); });
    }
    script.add("Ctrl+Q", [&] {
        QTimer::singleShot(0, [&] { QTest::keyClick(run.canvas, Qt::Key_Q, Qt::ControlModifier); });
        return true;
    });
    if (!save) {
        script.add("the unsaved-changes prompt, if any", [&] {
            if (auto* prompt = run.app->mainWindow().findChild<SaveCheckDialog*>(); prompt && !prompt->answer())
                prompt->respond(SaveCheckResponse::discard);
            return false; // the run ends with the quit
        });
    }
    const int status = runScript(script, {file.string()}, run.app);
    EXPECT_EQ(script.failure(), "");
    EXPECT_EQ(status, 0);
}

// Ctrl+T on frame 1, the red square dragged by (5, 6), then frame 2 shown
// in the timeline, applied (Return) before or while pending. However the
// playhead stands, the step lands on frame 1 and its undo and redo write
// frame 1 only: frame 2's blue square is never touched, and the file says so.
TEST(TransformStep, WritesTheFrameItWasMadeOnWhereverThePlayheadStands)
{
    test::qtApp();
    for (const bool pending : {false, true}) {
        SCOPED_TRACE(pending ? "frame 2 clicked while the transform is pending" : "applied, then frame 2 clicked");
        ProgramHome home;
        const fs::path file = writeTwoSquaresFile(home);
        runPieces(file, true, [pending](Script& script, PieceRun& run) {
            script.add("zoomed in on the small squares", [&run] {
                DocumentWindow& window = *run.app->windows().front();
                CanvasViewModel& model = window.session().canvasViewModel();
                model.zoomLevel = 32;
                model.flushDisplayState();
                run.canvas->syncRendererViewState();
                return true;
            });
            liftWithCtrlT(script, run);
            script.add("the square dragged by (5, 6)", [&run] {
                // Pixel (4, 4): the one press inside so small a box that no handle takes.
                dragPixels(run, {4, 4}, {9, 10});
                const TransformTool& tool = run.tools().transformTool;
                EXPECT_EQ(tool.translateOffset, (Point {5, 6}));
                EXPECT_EQ(tool.scaleX, 1);
                EXPECT_EQ(tool.scaleY, 1);
                return true;
            });
            if (!pending) pieceKeys(script, run, "Return", Qt::Key_Return);
            clickFrameHeader(script, run, 1);
            script.add("the transform is applied on frame 1", [&run] {
                EXPECT_FALSE(run.tools().transformTool.isActive());
                EXPECT_EQ(run.state->historyManager().entryCount(), 1);
                expectSquares(run.state->shownArtwork(), {7, 8}, "applied");
                return true;
            });
            if (pending) pieceKeys(script, run, "Return", Qt::Key_Return);
            pieceKeys(script, run, "Ctrl+Z", Qt::Key_Z, Qt::ControlModifier);
            script.add("undone on frame 1 only", [&run] {
                EXPECT_EQ(run.state->historyManager().currentIndex(), 0);
                EXPECT_EQ(run.state->shownArtwork().activeFrameIndex, 1);
                expectSquares(run.state->shownArtwork(), {2, 2}, "undone");
                return true;
            });
            pieceKeys(script, run, "Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            script.add("redone on frame 1 only", [&run] {
                expectSquares(run.state->shownArtwork(), {7, 8}, "redone");
                return true;
            });
        });
        expectSquares(ArtworkFileCodec::standard().decode(fileBytes(file)), {7, 8}, "saved");
    }
}

// Canvas rows of a frame's picture: the columns painted on row y.
std::vector<int> paintedColumns(const Artwork& art, int y)
{
    const std::vector<std::uint8_t> picture = flattenFrame(art.activeFrameIndex, art);
    std::vector<int> columns;
    for (int x = 0; x < art.width; ++x)
        if (picture[(std::size_t(y) * std::size_t(art.width) + std::size_t(x)) * 4 + 3] != 0) columns.push_back(x);
    return columns;
}

int paintedInPicture(const Artwork& art)
{
    const std::vector<std::uint8_t> picture = flattenFrame(art.activeFrameIndex, art);
    int painted = 0;
    for (std::size_t i = 3; i < picture.size(); i += 4) painted += picture[i] != 0;
    return painted;
}

std::vector<int> columnsFrom(int first, int last)
{
    std::vector<int> out;
    for (int x = first; x <= last; ++x) out.push_back(x);
    return out;
}

// The two strokes as drawn: the first moved right by the align, the second where it was drawn.
void expectBothStrokes(const Artwork& art, const char* when)
{
    SCOPED_TRACE(when);
    EXPECT_EQ(paintedColumns(art, 5), columnsFrom(23, 31));
    EXPECT_EQ(paintedColumns(art, 18), columnsFrom(6, 14));
    EXPECT_EQ(paintedInPicture(art), 18);
}

// 32 x 32: a pencil stroke on row 5 over x 6...14, Move ▸ align right (the
// cel moves to (17, 0)), a stroke on row 18 over x 6...14, which grows the
// cel to cover the canvas. Three undos give the empty canvas back and three
// redos both strokes where they were drawn; saved with the history and
// reopened, the same.
TEST(StrokePastAMovedCel, UndoAndRedoGiveBackTheCelItGrewFromAlsoAfterReopening)
{
    test::qtApp();
    ProgramHome home;
    persistHistory(home);
    const fs::path file = home.file("Pieces.frn");
    writeBytes(file, ArtworkFileCodec::standard().encode(Artwork::make(32, 32)));
    const auto undoRedo = [](Script& script, PieceRun& run) {
        for (int i = 0; i < 3; ++i) pieceKeys(script, run, "Ctrl+Z", Qt::Key_Z, Qt::ControlModifier);
        script.add("three undos: the empty canvas", [&run] {
            const Artwork& art = run.state->shownArtwork();
            EXPECT_EQ(run.state->historyManager().currentIndex(), 0);
            EXPECT_EQ(paintedInPicture(art), 0);
            EXPECT_EQ(art.activeCelPosition(0), (Point {0, 0}));
            EXPECT_EQ(art.layers[0].width, 32);
            return true;
        });
        for (int i = 0; i < 3; ++i)
            pieceKeys(script, run, "Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        script.add("three redos: both strokes", [&run] {
            expectBothStrokes(run.state->shownArtwork(), "redone");
            return true;
        });
    };
    runPieces(file, true, [&](Script& script, PieceRun& run) {
        pieceKeys(script, run, "B", Qt::Key_B);
        script.add("a stroke on row 5", [&run] {
            dragPixels(run, {6, 5}, {14, 5});
            return true;
        });
        script.add("its step", [&run] { return run.state->historyManager().entryCount() == 1; });
        pieceKeys(script, run, "V", Qt::Key_V);
        script.add("Move ▸ align right", [&run] {
            auto* button = run.app->mainWindow().findChild<QToolButton*>(QStringLiteral("align.horizontal.right.fill"));
            if (!button || !button->isVisible()) return false;
            button->click();
            return run.state->historyManager().entryCount() == 2;
        });
        script.add("the cel at (17, 0)", [&run] {
            return run.state->shownArtwork().activeCelPosition(0) == Point {17, 0};
        });
        pieceKeys(script, run, "B", Qt::Key_B);
        script.add("a stroke on row 18", [&run] {
            dragPixels(run, {6, 18}, {14, 18});
            return run.state->historyManager().entryCount() == 3;
        });
        script.add("both strokes, the cel grown", [&run] {
            const Artwork& art = run.state->shownArtwork();
            expectBothStrokes(art, "drawn");
            EXPECT_EQ(art.activeCelPosition(0), (Point {0, 0}));
            EXPECT_EQ(art.layers[0].width, 49);
            return true;
        });
        undoRedo(script, run);
    });
    expectBothStrokes(ArtworkFileCodec::standard().decode(fileBytes(file)), "saved");
    ASSERT_EQ(savedHistoryEntries(file), 3);

    runPieces(file, false, [&](Script& script, PieceRun& run) {
        script.add("the history comes back", [&run] { return run.state->historyManager().entryCount() == 3; });
        undoRedo(script, run);
    });
}

// ---- Undo back to the saved state ------------------------------------------------

// Ctrl+Z back to where the file was saved, or opened with its saved
// history, leaves nothing to save: the document is clean, a redo past that
// place makes it dirty again, and the quit asks nothing.
TEST(UndoToTheSavedState, LeavesTheDocumentCleanAndTheQuitAsksNothing)
{
    test::qtApp();
    ProgramHome home;
    persistHistory(home);
    const fs::path file = home.file("Pieces.frn");
    writeBytes(file, ArtworkFileCodec::standard().encode(Artwork::make(32, 32)));
    const auto run = [&](const std::function<void(Script&, PieceRun&)>& add) {
        PieceRun piece;
        Script script;
        openPieces(script, piece, file);
        add(script, piece);
        script.add("Ctrl+Q", [&] {
            QTimer::singleShot(0, [&] { QTest::keyClick(piece.canvas, Qt::Key_Q, Qt::ControlModifier); });
            return true;
        });
        script.add("no unsaved-changes prompt", [&] {
            if (auto* prompt = piece.app->mainWindow().findChild<SaveCheckDialog*>(); prompt && !prompt->answer()) {
                ++piece.prompts;
                prompt->respond(SaveCheckResponse::discard);
            }
            return false; // the run ends with the quit
        });
        const int status = runScript(script, {file.string()}, piece.app);
        EXPECT_EQ(script.failure(), "");
        EXPECT_EQ(status, 0);
        EXPECT_EQ(piece.prompts, 0);
    };
    // Each key, then the index and dirty flag it must leave.
    const auto keyThen = [](Script& script, PieceRun& piece, const char* name, Qt::KeyboardModifiers modifiers,
                             std::int64_t index, bool dirty) {
        pieceKeys(script, piece, name, Qt::Key_Z, modifiers);
        script.add(std::string(name) + (dirty ? ": dirty" : ": clean"), [&piece, index, dirty] {
            return piece.state->historyManager().currentIndex() == index && piece.state->isDirty() == dirty;
        });
    };
    const Qt::KeyboardModifiers undo = Qt::ControlModifier, redo = Qt::ControlModifier | Qt::ShiftModifier;

    run([&](Script& script, PieceRun& piece) {
        pieceKeys(script, piece, "B", Qt::Key_B);
        script.add("a stroke on row 5", [&piece] {
            dragPixels(piece, {6, 5}, {14, 5});
            return true;
        });
        script.add("its step", [&piece] { return piece.state->historyManager().entryCount() == 1; });
        pieceKeys(script, piece, "Ctrl+S", Qt::Key_S, Qt::ControlModifier);
        script.add("saved", [&piece] { return !piece.state->isSaving() && !piece.state->isDirty(); });
        script.add("a stroke on row 10", [&piece] {
            dragPixels(piece, {6, 10}, {14, 10});
            return piece.state->historyManager().entryCount() == 2 && piece.state->isDirty();
        });
        keyThen(script, piece, "Ctrl+Z", undo, 1, false);
        keyThen(script, piece, "Ctrl+Shift+Z", redo, 2, true);
        keyThen(script, piece, "Ctrl+Z again", undo, 1, false);
    });
    EXPECT_GT(paintedPixels(file), 0);
    ASSERT_EQ(savedHistoryEntries(file), 2);
    const Bytes saved = fileBytes(file);

    run([&](Script& script, PieceRun& piece) {
        script.add("the history comes back",
            [&piece] { return piece.state->historyManager().entryCount() == 2 && !piece.state->isDirty(); });
        keyThen(script, piece, "Ctrl+Shift+Z", redo, 2, true);
        keyThen(script, piece, "Ctrl+Z", undo, 1, false);
        keyThen(script, piece, "Ctrl+Z again", undo, 0, true);
        keyThen(script, piece, "Ctrl+Shift+Z", redo, 1, false);
    });
    EXPECT_EQ(fileBytes(file), saved);
}

// Ctrl+S pressed the moment a stroke ends, before the event loop has run
// again: the file holds the stroke and the document is clean.
TEST(SaveRightAfterAStroke, TheFileHoldsTheStrokeAndTheDocumentIsClean)
{
    test::qtApp();
    ProgramHome home;
    const fs::path file = home.file("Pieces.frn");
    writeBytes(file, ArtworkFileCodec::standard().encode(Artwork::make(32, 32)));
    runPieces(file, false, [&](Script& script, PieceRun& run) {
        pieceKeys(script, run, "B", Qt::Key_B);
        script.add("a stroke on row 5 and Ctrl+S at once", [&run] {
            dragPixels(run, {6, 5}, {14, 5});
            QTest::keyClick(run.canvas, Qt::Key_S, Qt::ControlModifier);
            return true;
        });
        script.add("saved and clean", [&run] { return !run.state->isSaving() && !run.state->isDirty(); });
    });
    EXPECT_EQ(paintedPixels(file), 9);
}

// ---- Typing on the canvas ------------------------------------------------------

std::string textOf(const ArtworkLayer& layer)
{
    std::string typed;
    if (layer.text)
        for (const auto& c : layer.text->content) typed += c.character;
    return typed;
}

// The Text tool in the program's window, typed into with key presses: the
// space bar types a space while a text is edited, between words and after
// the caret is sent to the end; the saved file holds the spaces and the
// layer takes its name from them.
TEST(TextOnTheCanvas, TheSpaceBarTypesSpacesIntoTheTextAndTheFile)
{
    test::qtApp();
    ProgramHome home;
    const fs::path file = writePiecesFile(home, false);
    const auto textLayer = [](const Artwork& art) -> const ArtworkLayer* {
        for (const auto& layer : art.layers)
            if (layer.isText) return &layer;
        return nullptr;
    };
    runPieces(file, true, [&](Script& script, PieceRun& run) {
        script.add("T", [&run] {
            QTest::keyClick(run.canvas, Qt::Key_T);
            return &run.tools().currentTool() == &run.tools().textTool;
        });
        script.add("a click on the canvas", [&run] {
            run.mouse(QEvent::MouseButtonPress, run.at(2, 20), Qt::LeftButton, Qt::LeftButton);
            run.mouse(QEvent::MouseButtonRelease, run.at(2, 20), Qt::LeftButton, Qt::NoButton);
            return true;
        });
        script.add("walk day, End, Space, x", [&run] {
            QTest::keyClicks(run.canvas, QStringLiteral("walk day"));
            QTest::keyClick(run.canvas, Qt::Key_End);
            QTest::keyClick(run.canvas, Qt::Key_Space);
            QTest::keyClick(run.canvas, Qt::Key_X);
            return true;
        });
        script.add("the text being edited", [&run, textLayer] {
            if (!run.tools().textTool.isEditing()) return false;
            const ArtworkLayer* layer = textLayer(run.state->shownArtwork());
            return layer && textOf(*layer) == "walk day x";
        });
        pieceKeys(script, run, "Ctrl+Return", Qt::Key_Return, Qt::ControlModifier);
        script.add("committed", [&run] { return !run.tools().textTool.isEditing() && run.state->isDirty(); });
    });
    const Artwork saved = ArtworkFileCodec::standard().decode(fileBytes(file));
    const ArtworkLayer* layer = textLayer(saved);
    ASSERT_TRUE(layer);
    EXPECT_EQ(textOf(*layer), "walk day x");
    EXPECT_EQ(layer->name, "walk day x");
}

} // namespace
} // namespace ferno
