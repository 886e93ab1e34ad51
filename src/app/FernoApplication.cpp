#include "app/FernoApplication.h"

#include "app/KeyRouter.h"
#include "app/MenuBarController.h"
#include "app/QtFilePorts.h"
#include "app/SingleInstance.h"
#include "base/NotificationCenter.h"
#include "documents/DocumentCloseFlow.h"
#include "documents/DocumentState.h"
#include "formats/FernoFileDocument.h"
#include "history/HistoryDiskStore.h"
#include "platform/qt/QSettingsDefaultsStore.h"
#include "platform/qt/QtScheduler.h"
#include "platform/qt/SystemAppearance.h"
#include "settings/AppSettings.h"
#include "shell/MenuModel.h"
#include "shell/MenuStateWatch.h"
#include "shell/DocumentStateShell.h"
#include "shell/FilePorts.h"
#include "shell/PendingOpens.h"
#include "shell/QuitWalk.h"
#include "shell/RecentFiles.h"
#include "shell/ShortcutManager.h"
#include "ui/canvas/CanvasView.h"
#include "ui/canvas/DocumentCanvasHost.h"
#include "ui/kit/SaveCheckDialog.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QScreen>
#include <QUrl>

namespace ferno {

// The program's side of the menus' services.
class QtShellServices : public ShellServices {
public:
    explicit QtShellServices(FernoApplication& app) : app_(app) {}

    void openNewWindow() override { app_.openWindow().show(); }
    void closeActiveWindow() override
    {
        if (QWidget* w = QApplication::activeWindow()) w->close();
    }
    // The settings window comes with its own views; until then, nothing.
    void showSettings() override {}
    void quit() override
    {
        if (app_.confirmQuit()) QApplication::quit();
    }
    void showAbout() override
    {
        QMessageBox::about(QApplication::activeWindow(), QStringLiteral("About Ferno"),
            QStringLiteral("Ferno\nA pixel-art and animation editor for Linux."));
    }
    void openWebPage(const std::string& url) override
    {
        const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
        if (address.isValid() && address.scheme() == QLatin1String("https")) QDesktopServices::openUrl(address);
    }
    void beep() override { QApplication::beep(); }
    // Every document the menus see has its document state.
    void saveDocument(ShellDocument&) override {}

private:
    FernoApplication& app_;
};

// Quitting in the program: the kit's "Unsaved Changes" card, and the close
// flow's save (its file, or a save panel).
class QtQuitPrompts : public QuitPrompts {
public:
    QtQuitPrompts(Scheduler& scheduler, const FileMenuPorts& ports, QWidget* window)
        : scheduler_(scheduler), ports_(ports), window_(window)
    {
    }
    void commitTextEdits() override { NotificationCenter::shared().post(std::string(textToolAutoCommitNotification)); }
    void showDocument(ShellDocument&) override
    {
        if (!window_) return;
        window_->show();
        window_->raise();
        window_->activateWindow();
    }
    SaveCheckResponse askToSave(const std::string& name) override
    {
        return presentSaveCheckDialog(QString::fromStdString(name), scheduler_, window_);
    }
    SaveBeforeClose save(ShellDocument& document) override
    {
        DocumentState* state = document.documentState();
        if (!state) return SaveBeforeClose::failed;
        return saveBeforeClose(*state, closeQuestions(ports_, scheduler_, window_));
    }

    static CloseQuestions closeQuestions(const FileMenuPorts& ports, Scheduler& scheduler, QWidget* window)
    {
        CloseQuestions questions;
        questions.askToSave = [&scheduler, window](const std::string& name) {
            return presentSaveCheckDialog(QString::fromStdString(name), scheduler, window);
        };
        questions.chooseFile = [&ports](const std::filesystem::path& proposed) {
            FilePanelRequest request;
            request.kind = FilePanelRequest::Kind::save;
            request.proposedName = proposed.filename().string();
            request.folder = proposed.parent_path();
            request.extensions = {"frn"};
            request.filterName = "Ferno Document";
            return ports.panel.run(request);
        };
        questions.reportFailure = [&ports](const std::string& message) { ports.alerts.showError(message); };
        return questions;
    }

private:
    Scheduler& scheduler_;
    const FileMenuPorts& ports_;
    QWidget* window_;
};

namespace {

// The preferences must be loaded before any view reads them. Their writes
// are gathered through the scheduler.
std::unique_ptr<QtScheduler> startServices(std::shared_ptr<QSettingsDefaultsStore>& store, LaunchMode mode)
{
    auto scheduler = std::make_unique<QtScheduler>();
    store = std::make_shared<QSettingsDefaultsStore>(scheduler.get());
    AppSettings::shared().installStore(store);
    // Spill folders of documents not opened for a while go at launch.
    if (mode == LaunchMode::normal) HistoryDiskStore::cleanupOldCaches(AppSettings::shared());
    return scheduler;
}

} // namespace

FernoApplication::FernoApplication(LaunchMode mode)
    : mode_(mode)
    , scheduler_(startServices(settingsStore_, mode))
    , appearanceWatcher_(std::make_unique<SystemAppearanceWatcher>(AppSettings::shared()))
{
    NotificationCenter::shared().setScheduler(scheduler_.get());
    shortcuts_ = std::make_unique<ShortcutManager>(AppSettings::shared().store(), NotificationCenter::shared());
    ShortcutManager::installShared(shortcuts_.get());
    shortcuts_->setTargetDocument([this] { return focus_.focusedDocumentId(); });
    services_ = std::make_unique<QtShellServices>(*this);
    recentDocuments_ = std::make_unique<RecentDocuments>(AppSettings::shared().store());
    closedFiles_ = std::make_unique<RecentlyClosedFiles>();
    filePanel_ = std::make_unique<QtFilePanel>();
    clipboard_ = std::make_unique<QtImageClipboard>();
    alerts_ = std::make_unique<QtFileAlerts>();
    filePorts_ = std::make_unique<FileMenuPorts>(FileMenuPorts{*filePanel_, *clipboard_, *alerts_});
    environment_ = std::make_unique<MenuEnvironment>(MenuEnvironment{focus_, *shortcuts_, NotificationCenter::shared(),
        *services_, AppSettings::shared(), *recentDocuments_, *closedFiles_});
    environment_->files = filePorts_.get();
    // Previews run the editor without its menus and without key handling.
    if (mode_ == LaunchMode::normal) {
        menus_ = std::make_unique<MenuBarController>(*environment_);
        // Enabled states stay current while the menus are closed.
        menuWatch_ = std::make_unique<MenuStateWatch>(*environment_, *scheduler_);
        keys_ = std::make_unique<KeyRouter>(*shortcuts_);
    }
    opens_ = std::make_unique<PendingOpens>(NotificationCenter::shared(), *scheduler_);
    openWindow();
    document_ = std::make_unique<DocumentCanvasHost>(*scheduler_, NotificationCenter::shared(), AppSettings::shared());
    mainWindow().setCentralWidget(&document_->view(&mainWindow()));

    // The first window's document is the focused one the menus work on.
    documentShell_ = std::make_unique<DocumentStateShell>(document_->document());
    documentShell_->setCanvasViewModel(&document_->viewModel());
    if (menus_) focus_.setFocusedDocument(1, documentShell_.get());
    document_->mayReplace = [this] { return confirmClose(*documentShell_); };
    mainWindow().shouldClose = [this] { return confirmClose(*documentShell_); };
    DocumentState& state = document_->document();
    const auto refreshMenus = [this] {
        if (menus_) menus_->scheduleRefresh();
    };
    clipboard_->onChange = refreshMenus;
    documentConnections_.emplace_back(state.changed, state.changed.connect([this, refreshMenus](DocumentState::Property p) {
        refreshMenus();
        DocumentState& s = document_->document();
        if (p == DocumentState::Property::fileURL && s.fileURL()) recentDocuments_->note(s.fileURL()->string());
        // A background save that failed: the user is told once.
        if (p == DocumentState::Property::saveError && s.saveError()) {
            const std::string message = *s.saveError();
            s.clearSaveError();
            // Through the scheduler, which goes with this object: nothing
            // is left to fire after it.
            scheduler_->post([this, message] { alerts_->showError(message); });
        }
    }));
    // A file that cannot be opened: an alert naming it, over the window,
    // until dismissed; the document that was there stays.
    document_->onOpenFailed = [this](const std::filesystem::path& file, const std::string& reason) {
        const std::string message = "The document “" + file.filename().string() + "” couldn’t be opened.";
        scheduler_->post([this, message, reason] { alerts_->showFailure(message, reason, &mainWindow()); });
    };
    documentConnections_.emplace_back(state.historyManager().changed,
        state.historyManager().changed.connect([refreshMenus](HistoryManager::Property) { refreshMenus(); }));
    documentConnections_.emplace_back(NotificationCenter::shared().observe("pasteAsNewArtwork", [this](const Notification& n) {
        if (auto artwork = n.info<Artwork>("artwork"))
            document_->openNew(std::move(*artwork), n.info<std::string>("name").value_or("Pasted Artwork"));
    }));
}

bool FernoApplication::confirmQuit()
{
    QtQuitPrompts prompts(*scheduler_, *filePorts_, &mainWindow());
    const auto documents = [this] { return std::vector<ShellDocument*>{documentShell_.get()}; };
    if (ferno::confirmQuit(documents, prompts) != QuitReply::terminate) return false;
    // Nothing asks again on the way out.
    mainWindow().shouldClose = nullptr;
    document_->document().keepOrDropSavedHistory();
    return true;
}

bool FernoApplication::confirmClose(DocumentStateShell& document)
{
    DocumentState& state = document.state();
    if (!state.hasDocument()) return true;
    if (!confirmDocumentClose(state, QtQuitPrompts::closeQuestions(*filePorts_, *scheduler_, &mainWindow())))
        return false;
    state.keepOrDropSavedHistory();
    return true;
}

FernoApplication::~FernoApplication()
{
    // The one write at quit comes first, so no fault in the teardown below
    // can lose it.
    settingsStore_->flush();
    // Objects go before what they call. Nothing answers later launches or
    // key presses, nor refreshes the menus, once the teardown starts.
    instance_.reset();
    documentConnections_.clear();
    if (menus_) focus_.setFocusedDocument(1, nullptr);
    keys_.reset();
    menuWatch_.reset();
    menus_.reset();
    for (const auto& window : windows_) window->shouldClose = nullptr;
    // The document's canvas, with the input bridge that filters its events
    // and calls into the document, goes before the window it sits in.
    documentShell_.reset();
    document_.reset();
    windows_.clear();
    opens_.reset();
    ShortcutManager::installShared(nullptr);
    NotificationCenter::shared().setScheduler(nullptr);
    // Later changes (if any) are written at once, since the scheduler goes
    // with this object.
    settingsStore_->setScheduler(nullptr);
}

MainWindow& FernoApplication::openWindow()
{
    auto window = std::make_unique<MainWindow>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    if (menus_) menus_->attach(*window, nextWindowId_++);
    windows_.push_back(std::move(window));
    return *windows_.back();
}

void FernoApplication::finishLaunching()
{
    MainWindow& first = mainWindow();
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen && mode_ == LaunchMode::normal) {
        const QRect area = screen->availableGeometry();
        const WindowFrame frame = firstWindowFrame({double(area.x()), double(area.y()), double(area.width()),
            double(area.height())});
        first.setGeometry(int(frame.x), int(frame.y), int(frame.width), int(frame.height));
    }
    first.show();
    if (mode_ == LaunchMode::normal) opens_->finishLaunching();
}

void FernoApplication::listenForLaunches(std::unique_ptr<SingleInstance> instance)
{
    instance_ = std::move(instance);
    instance_->onOpenRequest = [this](const std::vector<std::string>& paths) {
        opens_->request(paths);
        // The running program comes forward for the files it was handed.
        if (QWidget* w = QApplication::activeWindow() ? QApplication::activeWindow() : &mainWindow()) {
            w->raise();
            w->activateWindow();
        }
    };
    instance_->listen();
}

int runFerno(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Ferno"));
    QApplication::setApplicationName(QStringLiteral("Ferno"));

    std::map<std::string, std::string> environment;
    const auto env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys()) environment[key.toStdString()] = env.value(key).toStdString();
    const LaunchMode mode = launchModeFromEnvironment(environment);
    if (mode == LaunchMode::placeholder) {
        QLabel placeholder(QString::fromUtf8(placeholderText));
        placeholder.setAlignment(Qt::AlignCenter);
        placeholder.resize(480, 240);
        placeholder.show();
        return QApplication::exec();
    }

    std::vector<std::string> files;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (!arguments[i].startsWith('-')) files.push_back(QFileInfo(arguments[i]).absoluteFilePath().toStdString());

    auto instance = std::make_unique<SingleInstance>(SingleInstance::defaultServerName());
    if (mode == LaunchMode::normal && instance->forwardToRunning(files, 500)) return 0;
    if (mode != LaunchMode::normal) instance.reset();
    return runEditor(mode, files, std::move(instance));
}

int runEditor(LaunchMode mode, const std::vector<std::string>& files, std::unique_ptr<SingleInstance> instance,
    const std::function<void(FernoApplication&)>& launched)
{
    FernoApplication app(mode);
    app.opens().request(files);
    if (instance) app.listenForLaunches(std::move(instance));
    app.finishLaunching();
    if (launched) launched(app);
    return QApplication::exec();
}

} // namespace ferno
