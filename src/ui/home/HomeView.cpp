/*
 * Builds the home screen as a stack of two pages: the header, recent files and side column on one,
 * the New Canvas sheet on the other. Its buttons draw themselves through painter callbacks that
 * look up the theme as they paint, so the builders mostly pair a painter with a click action. The
 * recent pane is rebuilt from the loader's list when the loader reports a change, while the view
 * mode and the quick presets are read from the defaults store. Showing the screen starts the
 * loader and then informs the network features. Where an optional service is missing, the action
 * that needs it is disabled or does nothing.
 */
#include "ui/home/HomeView.h"

#include "documents/newcanvas/CanvasPreset.h"
#include "formats/PictureFiles.h"
#include "settings/AppSettings.h"
#include "settings/DefaultsStore.h"
#include "shell/FilePorts.h"
#include "shell/FontImportPanel.h"
#include "shell/home/HomeVersion.h"
#include "shell/home/QuickPresets.h"
#include "ui/dialogs/NewCanvasSheet.h"
#include "ui/home/HomeNetworkFeatures.h"
#include "ui/kit/FernoDialog.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/RgbaPicture.h"
#include "ui/kit/SharedCheckerboardView.h"
#include "ui/kit/ThemeService.h"
#include "ui/kit/ThemedArea.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

// A one-line plain-text label in a theme font and colour, following the theme.
QLabel* label(const QString& text, ThemeFont AppTheme::*font, ThemeColor AppTheme::*color, QWidget* parent,
    double opacity = 1)
{
    auto* l = new QLabel(text, parent);
    // QLabel otherwise guesses whether a text is rich, and would interpret markup in a string that
    // comes from data.
    l->setTextFormat(Qt::PlainText);
    // The callback receives pointers to theme members, not their values, and fetches the theme
    // itself. A captured font or colour would keep the look of the theme in force when the label
    // was made.
    ThemeService::follow(l, [l, font, color, opacity] {
        const AppTheme theme = kitTheme();
        l->setFont(kitFont(theme.*font));
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, kitColor(l, theme.*color, opacity));
        l->setPalette(palette);
    });
    return l;
}

// Installs the layout on the owner, which can hold just one, so call it once per widget. The
// margin goes to all four sides; callers that need unequal sides set the contents margins again
// afterwards.
QVBoxLayout* column(QWidget* owner, int spacing, int margin = 0)
{
    auto* c = new QVBoxLayout(owner);
    c->setContentsMargins(margin, margin, margin, margin);
    c->setSpacing(spacing);
    return c;
}

// Leaves the painter with no pen and with the fill as its brush. Code that draws text afterwards
// must set a pen first, since text drawn with Qt::NoPen does not appear.
void fillRounded(QPainter& p, const QRectF& r, double radius, const QColor& color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(r, radius, radius);
}

// The half-pixel inset centres the 1 px pen inside the edge pixels. The line then stays crisp on
// straight sides and is not cut off where r is the whole widget.
void strokeRounded(QPainter& p, const QRectF& r, double radius, const QColor& color)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, 1));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// Callers subtract margins and other texts from a width, which can go below zero in a narrow pane;
// that is treated as no room.
QString elided(const QFont& font, const QString& text, double width)
{
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, int(std::max(0.0, width)));
}

// The square icon button face: a symbol on controlFill.
HomeButton* iconButton(const char* symbol, int side, double iconSize, const QString& tooltip, QWidget* parent,
    bool outlined = false)
{
    // The painter keeps the symbol as a bare pointer, so pass a string literal or something else
    // that outlives the button. Enabled state is read while painting, which lets callers disable
    // the button later and get the faded icon.
    auto* b = new HomeButton(
        [symbol, iconSize, outlined](QPainter& p, const HomeButton& self) {
            const AppTheme t = kitTheme();
            const QRectF r = QRectF(self.rect());
            fillRounded(p, r, t.controlCornerRadius, kitColor(&self, t.controlFill));
            if (outlined) strokeRounded(p, r, t.controlCornerRadius, kitColor(&self, t.border));
            const double s = iconSize;
            paintTintedIcon(p, symbol, QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s),
                kitColor(&self, t.secondaryText, self.isEnabled() ? 1 : 0.4));
        },
        QSize(side, side), parent);
    b->setToolTip(tooltip);
    return b;
}

// The program's mark: a small pixel flame on the accent colour.
void paintLogo(QPainter& p, const QWidget* widget, const QRectF& r)
{
    const AppTheme t = kitTheme();
    fillRounded(p, r, t.controlCornerRadius, kitColor(widget, t.accent));
    static const char* rows[] = {
        "...#....",
        "...##...",
        "..###.#.",
        "..#####.",
        ".######.",
        ".##..##.",
        ".#....#.",
        "..####..",
    };
    // The 8 by 8 flame sits in a 12 by 12 raster with two empty cells on each side. In the 42 px
    // header logo a cell is 3.5 px, so the flame is 28 px wide and starts 7 px in.
    const double cell = r.width() / 12;
    const QPointF origin(r.x() + 2 * cell, r.y() + 2 * cell);
    p.setPen(Qt::NoPen);
    p.setBrush(kitColor(widget, t.onAccent));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (rows[y][x] == '#') p.drawRect(QRectF(origin.x() + x * cell, origin.y() + y * cell, cell, cell));
}

QImage thumbnailImage(const RgbaImage& image)
{
    return rgbaPicture(image);
}

// The same picture scaled to fit the box, centred, without smoothing.
void paintPixelPicture(QPainter& p, const QImage& picture, const QRectF& box)
{
    // A null picture would give a division by zero in the scale below, and an empty box has
    // nothing to show.
    if (picture.isNull() || box.width() <= 0 || box.height() <= 0) return;
    // The smaller ratio makes the whole picture fit, enlarging small ones too. A 32 by 16 picture
    // in a 100 by 80 box gets min(3.125, 5) = 3.125, so it is drawn 100 by 50 with 15 px free
    // above and below.
    const double scale = std::min(box.width() / picture.width(), box.height() / picture.height());
    const QSizeF size(picture.width() * scale, picture.height() * scale);
    const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
        size.height());
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(target, picture);
    p.restore();
}

// The surface of the import menu; the rows are child widgets laid over it by HomeView. It is
// larger than the surface it draws because a child widget cannot paint its shadow outside its own
// rectangle.
class ImportMenuView : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme t = kitTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // These insets, 16 at the sides and 24 below, are repeated in the menu's layout margins
        // and in placeImportMenu. Change them together, or the rows and the button's edges no
        // longer line up with the surface.
        const QRectF r = QRectF(rect()).adjusted(16, 0, -16, -24);
        paintSoftShadow(p, r, t.containerCornerRadius, 16, 0.35, 8);
        // The window colour goes underneath because controlFill may be translucent, and the page
        // below would then show through the menu.
        fillRounded(p, r, t.containerCornerRadius, kitColor(this, t.windowBackground));
        fillRounded(p, r, t.containerCornerRadius, kitColor(this, t.controlFill));
        strokeRounded(p, r, t.containerCornerRadius, kitColor(this, t.border));
    }
};

// Catches a click over the Start block while the import menu is open.
class DismissLayer : public QWidget {
public:
    // A plain, unpainted widget, so the block below stays visible while its clicks land here.
    DismissLayer(std::function<void()> dismiss, QWidget* parent) : QWidget(parent), dismiss_(std::move(dismiss)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // An accepted press is not passed on to the parent widget.
        event->accept();
        if (dismiss_) dismiss_();
    }

private:
    std::function<void()> dismiss_;
};

// Used both by HomeTileGrid::tileHeight and by the tile painter in makeRecentTile, which must
// agree or the text no longer fits the tile.
constexpr int tilePadding = 8;

} // namespace

// ---- HomeButton ------------------------------------------------------------------

HomeButton::HomeButton(Painter paint, QSize size, QWidget* parent)
    : QAbstractButton(parent), paint_(std::move(paint)), size_(size)
{
    // A width of 0 means the layout decides the width; a positive width is fixed. The height is
    // fixed in both cases, so a caller that wants a freely sized button, as the tiles and the
    // empty state's background do, has to lift the limits afterwards.
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setMinimumSize(size.width() > 0 ? size.width() : 0, size.height());
    if (size.width() > 0) setFixedWidth(size.width());
    setFixedHeight(size.height());
}

// Changes the stored size and asks the layout to look again. The fixed limits from the constructor
// stay as they are, so a new height here does not by itself resize the button.
void HomeButton::setHint(QSize size)
{
    size_ = size;
    updateGeometry();
}

void HomeButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The painter gets the button itself and reads hover, pressed, checked and enabled state from
    // it, which is why a change of state needs no more than update().
    if (paint_) paint_(p, *this);
}

void HomeButton::enterEvent(QEnterEvent* event)
{
    // Set before the callback, so a handler that asks the button finds the new state.
    hovered_ = true;
    if (onHover) onHover(true);
    update();
    QAbstractButton::enterEvent(event);
}

void HomeButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    if (onHover) onHover(false);
    update();
    QAbstractButton::leaveEvent(event);
}

// ---- HomeTileGrid ----------------------------------------------------------------

HomeTileGrid::HomeTileGrid(QWidget* parent) : QWidget(parent)
{
    // Layouts consult heightForWidth only when the size policy says that height depends on width;
    // without this the grid would not grow as columns drop away.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Takes over the given tiles and discards the old ones, also when the new list is empty. The old
// ones go through deleteLater because a rebuild can start from a click, and the widget concerned
// must survive until its handler returns.
void HomeTileGrid::setTiles(std::vector<QWidget*> tiles)
{
    for (QWidget* old : tiles_) old->deleteLater();
    tiles_ = std::move(tiles);
    for (QWidget* tile : tiles_) {
        tile->setParent(this);
        // No layout manages the tiles, and a child given to a parent that is already visible stays
        // hidden until it is shown.
        tile->show();
    }
    place();
    updateGeometry();
}

// Finds how many columns fit and how wide each becomes. The extra gap in the sum stands for the
// one the last column does not need: with a minimum of 100 and a gap of 10, a width of 320 gives
// 330 / 110 = 3 columns of (320 - 20) / 3 = 100.
std::pair<int, int> HomeTileGrid::columns(int width)
{
    const int count = std::max(1, (width + gap) / (minColumn + gap));
    // Clamping means a very narrow grid keeps one column at the minimum width and overflows, while
    // a wide one may leave space free at the right.
    const int each = std::clamp((width - gap * (count - 1)) / count, minColumn, maxColumn);
    return {count, each};
}

// Adds up the same parts the tile painter draws from top to bottom: padding, a 5:4 picture, 9 px,
// the name, 3 px, the detail line, padding. A column 166 px wide has a picture 150 by 120. Change
// this together with makeRecentTile.
int HomeTileGrid::tileHeight(int columnWidth)
{
    const AppTheme t = kitTheme();
    const int picture = int(std::lround((columnWidth - 2 * tilePadding) / 1.25));
    const int name = QFontMetrics(kitFont(t.headingFont)).height();
    const int detail = QFontMetrics(kitFont(t.valueFont)).height();
    return tilePadding + picture + 9 + name + 3 + detail + tilePadding;
}

int HomeTileGrid::heightForWidth(int width) const
{
    if (tiles_.empty()) return 0;
    const auto [count, each] = columns(width);
    // Rounds up, so a part-filled last row counts: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows,
    // with two gaps between them.
    const int rows = int((tiles_.size() + std::size_t(count) - 1) / std::size_t(count));
    // 18 below the last row.
    return rows * tileHeight(each) + (rows - 1) * gap + 18;
}

// Before the first layout the width can be tiny, so the height is worked out for at least one
// column of minimum width.
QSize HomeTileGrid::sizeHint() const { return {minColumn, heightForWidth(std::max(width(), minColumn))}; }

void HomeTileGrid::resizeEvent(QResizeEvent*) { place(); }

// Sets the tiles row by row from the current width. It runs on a resize and after setTiles, as
// either can change the number of rows.
void HomeTileGrid::place()
{
    const auto [count, each] = columns(width());
    const int height = tileHeight(each);
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const int col = int(i % std::size_t(count));
        const int row = int(i / std::size_t(count));
        tiles_[i]->setGeometry(col * (each + gap), row * (height + gap), each, height);
    }
    // The minimum height makes the holder inside the scroll area grow past the viewport, and that
    // is what gives the grid its scrolling range.
    setMinimumHeight(heightForWidth(width()));
}

// ---- HomeView ------------------------------------------------------------------

HomeView::HomeView(Services services, Handlers handlers, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), handlers_(std::move(handlers))
{
    // The fallback file system has to be in place before the loader receives it on the next line.
    // The recents, worker and scheduler pointers are dereferenced there without a test, so callers
    // must supply them.
    if (!services_.files) services_.files = std::make_shared<LocalRecentFileSystem>();
    loader_ = std::make_unique<RecentWorkLoader>(
        *services_.recents, services_.files, *services_.worker, *services_.scheduler, services_.home);
    // Comes before buildMain, because the header and the side column look at network_ once, while
    // they are built, to decide what to offer.
    if (services_.makeNetworkFeatures) network_ = services_.makeNetworkFeatures();
    if (network_) network_->releasesChanged = [this] { refreshVersion(); };

    auto* root = column(this, 0);
    root->addWidget(makeThemedDivider(Qt::Horizontal, this));
    // The order of the two pages matters: startNewArtwork selects index 1, and leaveNewArtwork and
    // onCreate select index 0.
    stack_ = new QStackedWidget(this);
    stack_->addWidget(buildMain());
    stack_->addWidget(buildNewArtworkView());
    root->addWidget(stack_, 1);

    // The import menu and its click-catcher lie above the side column.
    importMenu_ = new ImportMenuView(this);
    auto* menuColumn = column(importMenu_, 2);
    // Room for the shadow, which hangs below and around the surface.
    menuColumn->setContentsMargins(16 + 6, 6, 16 + 6, 24 + 6);
    // Makes one menu row that closes the menu and then runs its action. The row is returned so
    // that the caller can disable it.
    const auto addRow = [this, menuColumn](const char* icon, double scale, const QString& title,
                            std::function<void()> action) {
        auto* row = new HomeButton(
            [icon, scale, title](QPainter& p, const HomeButton& self) {
                const AppTheme t = kitTheme();
                const double alpha = self.isEnabled() ? 1 : 0.4;
                if (self.isHovered() && self.isEnabled())
                    fillRounded(p, QRectF(self.rect()), t.controlCornerRadius, kitColor(&self, t.rowHoverFill));
                const double s = t.panelIconSize * scale;
                // Icons of different scales are centred in a column 18 px wide starting at 10, so
                // the titles line up at x = 38. The title's width leaves 10 px free at the right:
                // 38 + 10 = 48.
                const QRectF iconBox(10 + (18 - s) / 2, (self.height() - s) / 2, s, s);
                paintTintedIcon(p, icon, iconBox, kitColor(&self, t.primaryText, alpha));
                p.setFont(kitFont(t.headingFont));
                p.setPen(kitColor(&self, t.primaryText, alpha));
                p.drawText(QRectF(10 + 18 + 10, 0, self.width() - 48, self.height()), Qt::AlignVCenter | Qt::AlignLeft,
                    title);
            },
            QSize(0, 9 + QFontMetrics(kitFont(kitTheme().headingFont)).height() + 9), importMenu_);
        // The menu closes first because an action may open a file panel that holds up this
        // handler, and the menu would hang open behind it. Nothing may follow action(): the home
        // screen can be gone when it returns.
        connect(row, &QAbstractButton::clicked, this, [this, action = std::move(action)] {
            importMenuOpen_ = false;
            placeImportMenu();
            action();
        });
        menuColumn->addWidget(row);
        importRows_.push_back(row);
        return row;
    };
    HomeButton* sheetRow = addRow("square.grid.3x3", 1.0, QStringLiteral("Sprite Sheet..."), [this] { importSpriteSheet(); });
    // The handler is looked at just once, here; one set later would not enable the row.
    if (!handlers_.onImportSpriteSheet) {
        sheetRow->setEnabled(false);
        sheetRow->setToolTip(QStringLiteral("Not available yet"));
    }
    addRow("image.or.animation", 1.3, QStringLiteral("Image / Animation..."), [this] { importImage(); });
    addRow("textformat", 1.0, QStringLiteral("Font..."), [this] { importFont(); });
    importMenu_->hide();
    dismissLayer_ = new DismissLayer(
        [this] {
            importMenuOpen_ = false;
            placeImportMenu();
        },
        this);
    dismissLayer_->hide();

    // Connected after both pages are built, since rebuildRecent uses the widgets made by
    // buildRecentPane.
    recentWatch_ = ScopedConnection(loader_->changed, loader_->changed.connect([this] { rebuildRecent(); }));
    if (services_.settings)
        settingsWatch_ = ScopedConnection(services_.settings->changed,
            services_.settings->changed.connect([this](AppSettings::Property property) {
                // The entry painters read this setting as they paint, so a repaint is enough and
                // the tiles and rows need not be made again.
                if (property == AppSettings::Property::showRecentFilePath)
                    for (HomeButton* entry : recentEntries_) entry->update();
            }));
    // Connecting reports nothing by itself, so the first state of the pane and the version line
    // are set by hand.
    rebuildRecent();
    refreshVersion();
}

HomeView::~HomeView()
{
    // The handlers use the widgets and the entry list, so the connections are cut before the
    // members start to go.
    recentWatch_.reset();
    settingsWatch_.reset();
}

QString HomeView::versionText() const
{
    // The qualified name is needed: inside the class, versionText alone would find this method and
    // not the free function. Without network features the text is made with no newest release.
    return QString::fromStdString(ferno::versionText(network_ ? network_->newestReleaseVersion() : std::nullopt));
}

void HomeView::refreshVersion()
{
    // The label does not exist until buildHeader has run, and the network features may report a
    // change before that.
    if (version_) version_->setText(versionText());
}

bool HomeView::recentListMode() const
{
    // Read from the store at each call, with no copy kept here. Without a store the answer is
    // false, which means thumbnails.
    return services_.defaults && services_.defaults->boolean(recentViewModeKey);
}

const std::vector<RecentFile>& HomeView::recentFiles() const { return loader_->files(); }

QWidget* HomeView::buildMain()
{
    auto* main = new QWidget(this);
    auto* c = column(main, 0);
    c->addWidget(buildHeader());
    c->addWidget(makeThemedDivider(Qt::Horizontal, main));
    auto* body = new QWidget(main);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The recent pane has the stretch factor, so it takes up changes in window width while the
    // side column keeps its fixed width.
    row->addWidget(buildRecentPane(), 1);
    row->addWidget(makeThemedDivider(Qt::Vertical, body));
    row->addWidget(buildSideColumn());
    c->addWidget(body, 1);
    return main;
}

QWidget* HomeView::buildHeader()
{
    auto* header = new ThemedArea(&AppTheme::panelBackground, this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(28, 18, 28, 18);
    row->setSpacing(14);
    auto* identity = new QHBoxLayout;
    identity->setSpacing(int(kitTheme().controlSpacing));
    auto* logo = new HomeButton([](QPainter& p, const HomeButton& self) { paintLogo(p, &self, QRectF(self.rect())); },
        QSize(42, 42), header);
    // The logo borrows HomeButton for its painter alone; letting the mouse pass through keeps it
    // from acting as a button.
    logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    identity->addWidget(logo);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(label(QStringLiteral("Ferno"), &AppTheme::headingFont, &AppTheme::primaryText, header));
    titles->addWidget(label(QStringLiteral("Pixel art and animation, made for Linux"), &AppTheme::captionFont,
        &AppTheme::secondaryText, header));
    // Starts out empty; refreshVersion fills it at the end of the constructor.
    version_ = label(QString(), &AppTheme::captionFont, &AppTheme::secondaryText, header, 0.75);
    QFont small = version_->font();
    small.setCapitalization(QFont::SmallCaps);
    version_->setFont(small);
    titles->addWidget(version_);
    identity->addLayout(titles);
    row->addLayout(identity);
    row->addStretch(1);
    struct HeaderButton {
        const char* symbol;
        QString tooltip;
        void (HomeNetworkFeatures::*show)(QWidget*);
    };
    // Each entry names a member function of the network features, so one loop can connect the
    // three buttons. The call goes through the virtual method of the actual object.
    const HeaderButton buttons[] = {
        {"doc.text", QStringLiteral("Release Notes"), &HomeNetworkFeatures::showReleaseNotes},
        {"bell.badge", QStringLiteral("Sign Up for Updates"), &HomeNetworkFeatures::showSignUp},
        {"envelope", QStringLiteral("Send Feedback"), &HomeNetworkFeatures::showFeedback},
    };
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(8);
    for (const HeaderButton& spec : buttons) {
        HomeButton* b = iconButton(spec.symbol, 30, kitTheme().minorIconSize + 4, spec.tooltip, header, true);
        if (network_) {
            // The member pointer is copied into the lambda because the table is a local array that
            // ends with this function. The home screen passes itself as the dialogs' host.
            connect(b, &QAbstractButton::clicked, this, [this, show = spec.show] { (network_.get()->*show)(this); });
        } else {
            b->setEnabled(false);
            b->setToolTip(spec.tooltip + QStringLiteral(": Not available yet"));
        }
        buttonRow->addWidget(b);
        headerButtons_.push_back(b);
    }
    row->addLayout(buttonRow);
    return header;
}

QWidget* HomeView::buildRecentPane()
{
    auto* pane = new QWidget(this);
    auto* c = column(pane, 14, 24);
    auto* headerRow = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(label(QStringLiteral("Recent Work"), &AppTheme::headingFont, &AppTheme::primaryText, pane));
    titles->addWidget(
        label(QStringLiteral("Pick up where you left off."), &AppTheme::captionFont, &AppTheme::secondaryText, pane));
    headerRow->addLayout(titles);
    headerRow->addStretch(1);
    // The two buttons share a holder, so rebuildRecent can hide both at once when there are no
    // recent files.
    recentButtons_ = new QWidget(pane);
    auto* buttons = new QHBoxLayout(recentButtons_);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    viewSwitch_ = new HomeButton(
        [this](QPainter& p, const HomeButton& self) {
            const AppTheme t = kitTheme();
            const QRectF r = QRectF(self.rect());
            fillRounded(p, r, t.controlCornerRadius, kitColor(&self, t.controlFill));
            const double s = t.minorIconSize + 4;
            // Shows the view a click would switch to, not the one in use: the grid symbol while
            // the list is on screen.
            paintTintedIcon(p, recentListMode() ? "square.grid.2x2" : "list.bullet",
                QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s), kitColor(&self, t.secondaryText));
        },
        QSize(26, 26), recentButtons_);
    connect(viewSwitch_, &QAbstractButton::clicked, this, [this] { setRecentListMode(!recentListMode()); });
    buttons->addWidget(viewSwitch_);
    clear_ = iconButton("xmark", 26, kitTheme().minorIconSize + 2, QStringLiteral("Clear Recent Files"), recentButtons_);
    connect(clear_, &QAbstractButton::clicked, this, [this] { clearRecent(); });
    buttons->addWidget(clear_);
    headerRow->addWidget(recentButtons_);
    c->addLayout(headerRow);

    // The order in which pages are added is relied on by rebuildRecent: 0 is the empty state, 1
    // the thumbnail grid, 2 the list.
    recentContent_ = new QStackedWidget(pane);
    // The empty state.
    auto* empty = new QWidget(recentContent_);
    auto* emptyColumn = column(empty, 10);
    emptyColumn->addStretch(1);
    auto* emptyIcon = new HomeButton(
        [](QPainter& p, const HomeButton& self) {
            const AppTheme t = kitTheme();
            const double s = t.standardIconSize + 12;
            paintTintedIcon(p, "rectangle.stack.badge.plus",
                QRectF((self.width() - s) / 2, (self.height() - s) / 2, s, s), kitColor(&self, t.secondaryText, 0.45));
        },
        QSize(0, int(kitTheme().standardIconSize + 12)), empty);
    emptyIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    emptyColumn->addWidget(emptyIcon);
    auto* emptyText = label(QStringLiteral("No recent files"), &AppTheme::headingFont, &AppTheme::secondaryText, empty);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyText);
    const QString createText = QStringLiteral("Create New Artwork");
    const QFont caption = kitFont(kitTheme().captionFont);
    emptyCreate_ = new HomeButton(
        [createText](QPainter& p, const HomeButton& self) {
            const AppTheme t = kitTheme();
            fillRounded(p, QRectF(self.rect()), t.controlCornerRadius, kitColor(&self, t.controlFill));
            p.setFont(kitFont(t.captionFont));
            p.setPen(kitColor(&self, t.primaryText));
            p.drawText(QRectF(self.rect()), Qt::AlignCenter, createText);
        },
        QSize(QFontMetrics(caption).horizontalAdvance(createText) + 24, QFontMetrics(caption).height() + 14), empty);
    // Reuses the size last asked for. After a 32 by 32 preset this button returns to the 32 by 32
    // sheet, whereas New Artwork in the side column starts again without a size.
    connect(emptyCreate_, &QAbstractButton::clicked, this, [this] { startNewArtwork(initialCanvasSize_); });
    emptyColumn->addWidget(emptyCreate_, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    auto* emptyBox = new HomeButton(
        [](QPainter& p, const HomeButton& self) {
            const AppTheme t = kitTheme();
            fillRounded(p, QRectF(self.rect()), t.containerCornerRadius, kitColor(&self, t.contentBackground));
        },
        QSize(0, 0), recentContent_);
    emptyBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The constructor fixed the height at 0, so the minimum and the maximum are both released here
    // and the policy lets the background fill the page.
    emptyBox->setMinimumHeight(0);
    emptyBox->setMaximumHeight(QWIDGETSIZE_MAX);
    emptyBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* emptyStack = new QWidget(recentContent_);
    auto* emptyGrid = new QGridLayout(emptyStack);
    emptyGrid->setContentsMargins(0, 0, 0, 0);
    emptyGrid->addWidget(emptyBox, 0, 0);
    emptyGrid->addWidget(empty, 0, 0);
    // Background and content share one grid cell, so their stacking order decides which is seen;
    // the content must be on top.
    empty->raise();
    recentContent_->addWidget(emptyStack);

    gridScroll_ = new QScrollArea(recentContent_);
    gridScroll_->setFrameShape(QFrame::NoFrame);
    gridScroll_->setWidgetResizable(true);
    gridScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridScroll_->viewport()->setAutoFillBackground(false);
    auto* gridHolder = new QWidget;
    auto* gridColumn = column(gridHolder, 0);
    grid_ = new HomeTileGrid(gridHolder);
    gridColumn->addWidget(grid_);
    gridColumn->addStretch(1);
    // QScrollArea::setWidget switches on the holder's background fill, so switching it off has to
    // come after this call. The same holds for the list's holder.
    gridScroll_->setWidget(gridHolder);
    // The pane's own background shows through.
    gridHolder->setAutoFillBackground(false);
    recentContent_->addWidget(gridScroll_);

    listScroll_ = new QScrollArea(recentContent_);
    listScroll_->setFrameShape(QFrame::NoFrame);
    listScroll_->setWidgetResizable(true);
    listScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listScroll_->viewport()->setAutoFillBackground(false);
    auto* listHolder = new QWidget;
    listRows_ = column(listHolder, 2);
    listRows_->setContentsMargins(0, 0, 0, 18);
    // This stretch keeps a short list at the top and stays the last item for good. rebuildRecent
    // clears down to it and inserts rows in front of it.
    listRows_->addStretch(1);
    listScroll_->setWidget(listHolder);
    listHolder->setAutoFillBackground(false);
    recentContent_->addWidget(listScroll_);
    c->addWidget(recentContent_, 1);
    return pane;
}

// Makes one thumbnail tile. The painter captures copies of the texts and the picture, not the
// RecentFile, because the loader's list can change while the tile is still on screen.
QWidget* HomeView::makeRecentTile(const RecentFile& file)
{
    const QImage picture = file.thumbnail ? thumbnailImage(*file.thumbnail) : QImage();
    const QString name = QString::fromStdString(file.name);
    const QString path = QString::fromStdString(file.relativePath);
    const QString dims = file.dimensions ? QString::fromStdString(*file.dimensions) : QString();
    const std::string symbol = recentWork::entrySymbol(file.url);
    AppSettings* settings = services_.settings;
    auto* tile = new HomeButton(
        [picture, name, path, dims, symbol, settings](QPainter& p, const HomeButton& self) {
            const AppTheme t = kitTheme();
            const bool hover = self.isHovered();
            const QRectF r = QRectF(self.rect());
            fillRounded(p, r, t.containerCornerRadius, kitColor(&self, hover ? t.rowHoverFill : t.panelBackground));
            strokeRounded(p, r, t.containerCornerRadius, kitColor(&self, hover ? t.border : t.separator));
            const double w = r.width() - 2 * tilePadding;
            // The same 5:4 picture height as in HomeTileGrid::tileHeight; the name and detail
            // lines are placed from its bottom edge.
            const QRectF area(tilePadding, tilePadding, w, std::round(w / 1.25));
            QPainterPath clip;
            clip.addRoundedRect(area, t.containerCornerRadius, t.containerCornerRadius);
            // The clip rounds the corners of what is drawn next. The restore further down is
            // needed before the name and details, which lie outside the clipped area and would
            // vanish.
            p.save();
            p.setClipPath(clip);
            p.fillRect(area, kitColor(&self, t.contentBackground));
            if (!picture.isNull()) {
                const CheckerboardColors colors = checkerboardColors(AppSettings::shared(), t);
                paintCheckerboard(p, area, 6, kitColor(&self, colors.light), kitColor(&self, colors.dark));
                paintPixelPicture(p, picture, area.adjusted(10, 10, -10, -10));
            } else {
                // With no thumbnail, or none yet, the tile shows a file symbol on a gradient, with
                // the dimensions below it when they are known.
                QLinearGradient gradient(area.topLeft(), area.bottomRight());
                gradient.setColorAt(0, kitColor(&self, t.controlFill));
                gradient.setColorAt(1, kitColor(&self, t.contentBackground));
                p.fillRect(area, gradient);
                const double s = t.standardIconSize + 10;
                const QFont value = kitFont(t.valueFont);
                // Counts the 8 px gap along with the text, so symbol and text are centred as one
                // group; without dimensions the symbol alone is centred.
                const double textH = dims.isEmpty() ? 0 : QFontMetrics(value).height() + 8;
                const double top = area.center().y() - (s + textH) / 2;
                paintTintedIcon(p, symbol, QRectF(area.center().x() - s / 2, top, s, s),
                    kitColor(&self, t.secondaryText));
                if (!dims.isEmpty()) {
                    p.setFont(value);
                    p.setPen(kitColor(&self, t.secondaryText));
                    p.drawText(QRectF(area.x(), top + s + 8, area.width(), textH), Qt::AlignHCenter | Qt::AlignTop, dims);
                }
            }
            p.restore();
            const QFont heading = kitFont(t.headingFont);
            const double nameTop = area.bottom() + 9;
            const double nameH = QFontMetrics(heading).height();
            p.setFont(heading);
            p.setPen(kitColor(&self, t.primaryText));
            p.drawText(QRectF(tilePadding, nameTop, w, nameH), Qt::AlignLeft | Qt::AlignVCenter, elided(heading, name, w));
            // A running left edge: the dimensions move it on by their width plus 6, and the path
            // is shortened to the room that is left. Without dimensions the path starts at the
            // padding.
            double x = tilePadding;
            const double detailTop = nameTop + nameH + 3;
            const QFont value = kitFont(t.valueFont);
            const double detailH = QFontMetrics(value).height();
            if (!dims.isEmpty()) {
                p.setFont(value);
                p.setPen(kitColor(&self, t.secondaryText));
                p.drawText(QRectF(x, detailTop, w, detailH), Qt::AlignLeft | Qt::AlignVCenter, dims);
                x += QFontMetrics(value).horizontalAdvance(dims) + 6;
            }
            // Read while painting, so the repaint asked for by the settings watcher picks up a
            // change. With no settings object the path is shown.
            if (!settings || settings->showRecentFilePath()) {
                const QFont caption = kitFont(t.captionFont);
                p.setFont(caption);
                p.setPen(kitColor(&self, t.secondaryText, 0.75));
                const double room = tilePadding + w - x;
                p.drawText(QRectF(x, detailTop, room, detailH), Qt::AlignLeft | Qt::AlignVCenter,
                    elided(caption, path, room));
            }
        },
        QSize(HomeTileGrid::minColumn, HomeTileGrid::tileHeight(HomeTileGrid::minColumn)));
    // The grid sizes its tiles.
    tile->setMinimumSize(0, 0);
    // The constructor fixed the tile at the minimum column size; lifting both limits lets
    // HomeTileGrid::place set its geometry freely.
    tile->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    tile->setToolTip(path);
    // Copied for the click handler, which can run long after the reference to the entry has ended.
    const std::filesystem::path url = file.url;
    connect(tile, &QAbstractButton::clicked, this, [this, url] { openFile(url); });
    return tile;
}

// The list form of an entry: a symbol, the name over the path, and the dimensions at the right. As
// in the tile, the painter owns copies of its data.
QWidget* HomeView::makeRecentRow(const RecentFile& file)
{
    const QString name = QString::fromStdString(file.name);
    const QString path = QString::fromStdString(file.relativePath);
    const QString dims = file.dimensions ? QString::fromStdString(*file.dimensions) : QString();
    const std::string symbol = recentWork::entrySymbol(file.url);
    AppSettings* settings = services_.settings;
    auto* row = new HomeButton(
        [name, path, dims, symbol, settings](QPainter& p, const HomeButton& self) {
            const AppTheme t = kitTheme();
            const QRectF r = QRectF(self.rect());
            if (self.isHovered()) fillRounded(p, r, 5, kitColor(&self, t.rowHoverFill));
            const QRectF square(10, (r.height() - 32) / 2, 32, 32);
            fillRounded(p, square, 4, kitColor(&self, t.controlFill));
            paintTintedIcon(p, symbol, square.adjusted(9, 9, -9, -9), kitColor(&self, t.secondaryText));
            const QFont value = kitFont(t.valueFont);
            // The right limit for the texts, moved left once the dimensions are drawn. In a row
            // 300 px wide with dimensions 40 px wide it goes from 290 to 240; the texts start at
            // 52, which leaves 188 px for the name.
            double right = r.width() - 10;
            if (!dims.isEmpty()) {
                const double dw = QFontMetrics(value).horizontalAdvance(dims);
                p.setFont(value);
                p.setPen(kitColor(&self, t.secondaryText));
                p.drawText(QRectF(right - dw, 0, dw, r.height()), Qt::AlignVCenter | Qt::AlignRight, dims);
                right -= dw + 10;
            }
            const double x = square.right() + 10;
            QFont subheadline = kitSystemFont(12, QFont::Medium);
            const QFont caption = kitFont(t.captionFont);
            const bool showPath = !settings || settings->showRecentFilePath();
            const double nameH = QFontMetrics(subheadline).height();
            // Includes the 2 px between the lines. It is 0 when the path is hidden, so the name
            // alone is then centred in the row.
            const double pathH = showPath ? QFontMetrics(caption).height() + 2 : 0;
            const double top = (r.height() - nameH - pathH) / 2;
            p.setFont(subheadline);
            p.setPen(kitColor(&self, t.primaryText));
            p.drawText(QRectF(x, top, right - x, nameH), Qt::AlignLeft | Qt::AlignVCenter,
                elided(subheadline, name, right - x));
            if (showPath) {
                p.setFont(caption);
                p.setPen(kitColor(&self, t.secondaryText));
                p.drawText(QRectF(x, top + nameH + 2, right - x, pathH - 2), Qt::AlignLeft | Qt::AlignVCenter,
                    elided(caption, path, right - x));
            }
        },
        QSize(0, 44));
    row->setMinimumWidth(0);
    row->setMaximumWidth(QWIDGETSIZE_MAX);
    const std::filesystem::path url = file.url;
    connect(row, &QAbstractButton::clicked, this, [this, url] { openFile(url); });
    return row;
}

// Refills the recent pane from the loader's list and the stored view mode. It runs at start, on
// the loader's changed signal and after a switch of view, and makes the entries anew instead of
// updating them.
void HomeView::rebuildRecent()
{
    const std::vector<RecentFile>& files = loader_->files();
    // Cleared first, since these pointers refer to widgets about to be discarded and the settings
    // watcher walks the list.
    recentEntries_.clear();
    recentButtons_->setVisible(!files.empty());
    viewSwitch_->setToolTip(recentListMode() ? QStringLiteral("Show as thumbnails") : QStringLiteral("Show as file list"));
    viewSwitch_->update();
    // Both views are built from the same entries; only one shows.
    while (listRows_->count() > 1) {
        // takeAt hands over the layout item but not the widget, so both need disposing of: the
        // item now, the widget once control is back in the event loop.
        QLayoutItem* item = listRows_->takeAt(0);
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    if (files.empty()) {
        // Drops the tiles of the previous list as well, so no stale entries stay behind the empty
        // page.
        grid_->setTiles({});
        recentContent_->setCurrentIndex(0);
        return;
    }
    const bool list = recentListMode();
    // Only the view in use gets entries; the grid is emptied here, and the rows were removed above
    // for either mode.
    if (list) {
        grid_->setTiles({});
        int at = 0;
        for (const RecentFile& file : files) {
            auto* row = static_cast<HomeButton*>(makeRecentRow(file));
            // Inserting by a rising index keeps the loader's order and leaves the stretch at the
            // end.
            listRows_->insertWidget(at++, row);
            recentEntries_.push_back(row);
        }
    } else {
        std::vector<QWidget*> tiles;
        for (const RecentFile& file : files) {
            auto* tile = static_cast<HomeButton*>(makeRecentTile(file));
            tiles.push_back(tile);
            recentEntries_.push_back(tile);
        }
        grid_->setTiles(std::move(tiles));
    }
    recentContent_->setCurrentIndex(list ? 2 : 1);
}

QWidget* HomeView::buildSideColumn()
{
    auto* side = new ThemedArea(&AppTheme::panelBackground, this);
    side->setFixedWidth(sideColumnWidth);
    auto* c = column(side, 18, 18);
    // Kept as a member because placeImportMenu covers exactly this block with the click-catcher.
    startBlock_ = buildStartSection();
    startBlock_->setParent(side);
    c->addWidget(startBlock_);

    auto* presets = new QWidget(side);
    auto* presetColumn = column(presets, 10);
    auto* presetHeader = new QHBoxLayout;
    presetHeader->addWidget(label(QStringLiteral("Quick Presets"), &AppTheme::headingFont, &AppTheme::secondaryText, presets));
    presetHeader->addStretch(1);
    chooser_ = iconButton("ellipsis", 22, kitTheme().minorIconSize + 2, QStringLiteral("Choose Quick Presets"), presets);
    connect(chooser_, &QAbstractButton::clicked, this, [this] { showQuickPresetPicker(); });
    presetHeader->addWidget(chooser_);
    presetColumn->addLayout(presetHeader);
    auto* rows = new QWidget(presets);
    presetRows_ = column(rows, 6);
    presetColumn->addWidget(rows);
    c->addWidget(presets);
    // Needs presetRows_, which was set just above.
    rebuildQuickPresets();

    // The What's New block, when the network features are there.
    whatsNewSlot_ = new QWidget(side);
    auto* slotColumn = column(whatsNewSlot_, 10);
    // The features may decline and return null. The slot is then hidden, not just left empty, so
    // that it takes no spacing in the column.
    QWidget* whatsNew = network_ ? network_->makeWhatsNewBlock(whatsNewSlot_) : nullptr;
    if (whatsNew) slotColumn->addWidget(whatsNew);
    whatsNewSlot_->setVisible(whatsNew != nullptr);
    c->addWidget(whatsNewSlot_);
    c->addStretch(1);
    return side;
}

QWidget* HomeView::buildStartSection()
{
    auto* block = new QWidget(this);
    auto* c = column(block, 10);
    c->addWidget(label(QStringLiteral("Start"), &AppTheme::headingFont, &AppTheme::secondaryText, block));
    const int headingH = QFontMetrics(kitFont(kitTheme().headingFont)).height();
    const int iconSide = int(kitTheme().standardIconSize);
    newArtwork_ = new HomeButton(
        [](QPainter& p, const HomeButton& self) {
            const AppTheme t = kitTheme();
            const bool pressed = self.isDown();
            // One pixel is left free at the bottom for the shadow, which is the same shape moved
            // down by one.
            const QRectF r = QRectF(self.rect()).adjusted(0, 0, 0, -1);
            p.setOpacity(pressed ? 0.96 : 1);
            // The shadow, one point down.
            fillRounded(p, r.translated(0, 1), t.containerCornerRadius, QColor(0, 0, 0, pressed ? 31 : 56));
            // Three strengths of the accent: 0.78 while pressed, 1.0 under the pointer and 0.9 at
            // rest. Pressed is tested first, as a pressed button is normally hovered too.
            fillRounded(p, r, t.containerCornerRadius,
                kitColor(&self, t.accent, pressed ? 0.78 : (self.isHovered() ? 1.0 : 0.9)));
            QLinearGradient edge(r.topLeft(), r.bottomLeft());
            edge.setColorAt(0, kitColor(&self, t.onAccent, pressed ? 0.28 : 0.46));
            edge.setColorAt(1, kitColor(&self, t.onAccent, pressed ? 0.10 : 0.22));
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QBrush(edge), 1));
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), t.containerCornerRadius, t.containerCornerRadius);
            const double s = t.standardIconSize;
            paintTintedIcon(p, "artwork.plus", QRectF(14, (r.height() - s) / 2, s, s), kitColor(&self, t.onAccent));
            p.setFont(kitFont(t.headingFont));
            p.setPen(kitColor(&self, t.onAccent));
            p.drawText(QRectF(14 + s + 10, 0, r.width(), r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                QStringLiteral("New Artwork"));
        },
        QSize(0, 12 + std::max(headingH, iconSide) + 12), block);
    newArtwork_->setMaximumWidth(QWIDGETSIZE_MAX);
    // No size is passed, so the sheet keeps its own starting values.
    connect(newArtwork_, &QAbstractButton::clicked, this, [this] { startNewArtwork(std::nullopt); });
    c->addWidget(newArtwork_);
    // Builds the two quieter buttons, Open and Import. The outer lambda captures by reference and
    // is used just within this function, while the painter it creates outlives the function and
    // therefore captures by value.
    const auto secondary = [&](const char* symbol, const QString& text, bool chevron) {
        auto* b = new HomeButton(
            [symbol, text, chevron](QPainter& p, const HomeButton& self) {
                const AppTheme t = kitTheme();
                const QRectF r = QRectF(self.rect());
                fillRounded(p, r, t.containerCornerRadius, kitColor(&self, t.controlFill, 0.75));
                strokeRounded(p, r, t.containerCornerRadius, kitColor(&self, t.border));
                const double s = t.standardIconSize;
                const double icon = t.panelIconSize;
                // The smaller icon is centred in a box of the standard icon size, so icons and
                // texts line up with those of the New Artwork button above.
                paintTintedIcon(p, symbol, QRectF(14 + (s - icon) / 2, (r.height() - icon) / 2, icon, icon),
                    kitColor(&self, t.primaryText));
                p.setFont(kitFont(t.headingFont));
                p.setPen(kitColor(&self, t.primaryText));
                p.drawText(QRectF(14 + s + 10, 0, r.width(), r.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
                if (chevron)
                    paintTintedIcon(p, "chevron.down", QRectF(r.width() - 14 - 10, (r.height() - 10) / 2, 10, 10),
                        kitColor(&self, t.secondaryText));
            },
            QSize(0, 10 + std::max(headingH, iconSide) + 10), block);
        b->setMaximumWidth(QWIDGETSIZE_MAX);
        c->addWidget(b);
        return b;
    };
    open_ = secondary("folder", QStringLiteral("Open"), false);
    connect(open_, &QAbstractButton::clicked, this, [this] { presentOpenPanel(); });
    import_ = secondary("square.and.arrow.down", QStringLiteral("Import..."), true);
    connect(import_, &QAbstractButton::clicked, this, [this] { toggleImportMenu(); });
    return block;
}

// Builds the frame of the second page, a bar with a back button over an empty slot. The sheet
// itself is made by startNewArtwork when it is first needed.
QWidget* HomeView::buildNewArtworkView()
{
    newArtworkView_ = new QWidget(this);
    auto* c = column(newArtworkView_, 0);
    auto* bar = new ThemedArea(&AppTheme::panelBackground, newArtworkView_);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(18, 10, 18, 10);
    row->setSpacing(int(kitTheme().controlSpacing));
    back_ = new HomeButton(
        [](QPainter& p, const HomeButton& self) {
            const AppTheme t = kitTheme();
            const QRectF r = QRectF(self.rect());
            fillRounded(p, r, t.controlCornerRadius, kitColor(&self, t.controlFill));
            const double s = t.minorIconSize + 4;
            paintTintedIcon(p, "chevron.left", QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s),
                kitColor(&self, t.primaryText));
        },
        QSize(28, 28), bar);
    back_->setToolTip(QStringLiteral("Back to Home"));
    // Going back leaves the sheet in the slot, so its state can be found again if the same size is
    // opened next.
    connect(back_, &QAbstractButton::clicked, this, [this] { leaveNewArtwork(); });
    row->addWidget(back_);
    const int side = int(kitTheme().standardIconSize + 4);
    auto* icon = new HomeButton(
        [](QPainter& p, const HomeButton& self) {
            paintTintedIcon(p, "artwork.plus", QRectF(self.rect()), kitColor(&self, kitTheme().accent));
        },
        QSize(side, side), bar);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    row->addWidget(label(QStringLiteral("New Artwork"), &AppTheme::headingFont, &AppTheme::primaryText, bar));
    row->addStretch(1);
    c->addWidget(bar);
    c->addWidget(makeThemedDivider(Qt::Horizontal, newArtworkView_));
    auto* slot = new QWidget(newArtworkView_);
    sheetSlot_ = column(slot, 0);
    c->addWidget(slot, 1);
    return newArtworkView_;
}

// Makes the preset buttons again from the stored choice. It runs while the side column is built
// and after each click in the picker, so the column behind the dialog follows at once. Without a
// defaults store no presets are shown.
void HomeView::rebuildQuickPresets()
{
    for (HomeButton* b : presetButtons_) b->deleteLater();
    presetButtons_.clear();
    if (!services_.defaults) return;
    const QFont caption = kitFont(kitTheme().captionFont);
    for (const CanvasPreset* preset : QuickPresetChoice(*services_.defaults).presets()) {
        const QString name = QString::fromStdString(preset->name);
        const QString size = QString::fromStdString(quickPresets::sizeText(*preset));
        auto* b = new HomeButton(
            [name, size](QPainter& p, const HomeButton& self) {
                const AppTheme t = kitTheme();
                const QRectF r = QRectF(self.rect());
                fillRounded(p, r, t.controlCornerRadius, kitColor(&self, t.contentBackground));
                const QRectF arrow(r.width() - 8 - 22, (r.height() - 22) / 2, 22, 22);
                fillRounded(p, arrow, t.controlCornerRadius, kitColor(&self, t.controlFill));
                const double s = t.minorIconSize + 2;
                paintTintedIcon(p, "arrow.right", QRectF(arrow.center().x() - s / 2, arrow.center().y() - s / 2, s, s),
                    kitColor(&self, t.secondaryText));
                // The texts are fitted from the right. In a row 200 px wide the arrow box starts
                // at 170 and right is 162; a size text 50 px wide moves right to 104, and the name
                // gets 104 - 8 = 96 px.
                double right = arrow.left() - 8;
                // A preset named after its size would otherwise show the same text twice.
                if (size != name) {
                    const QFont value = kitFont(t.valueFont);
                    const double w = QFontMetrics(value).horizontalAdvance(size);
                    p.setFont(value);
                    p.setPen(kitColor(&self, t.secondaryText));
                    p.drawText(QRectF(right - w, 0, w, r.height()), Qt::AlignVCenter | Qt::AlignRight, size);
                    right -= w + 8;
                }
                const QFont font = kitFont(t.captionFont);
                p.setFont(font);
                p.setPen(kitColor(&self, t.primaryText));
                p.drawText(QRectF(8, 0, right - 8, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                    elided(font, name, right - 8));
            },
            QSize(0, 6 + std::max(22, QFontMetrics(caption).height()) + 6));
        b->setMaximumWidth(QWIDGETSIZE_MAX);
        b->setToolTip(QString::fromStdString(quickPresets::tooltip(*preset)));
        // The numbers are copied, so the click does not depend on the preset object.
        const std::pair<int, int> dims(preset->width, preset->height);
        connect(b, &QAbstractButton::clicked, this, [this, dims] { startNewArtwork(dims); });
        presetRows_->addWidget(b);
        presetButtons_.push_back(b);
    }
}

// Opens the dialog that chooses the quick presets. Each click is stored straight away, so there is
// no confirm action and Done has nothing to save. Returns null when the defaults store or the
// scheduler is missing.
FernoDialog* HomeView::showQuickPresetPicker()
{
    if (!services_.defaults || !services_.scheduler) return nullptr;
    auto* body = new QWidget;
    auto* c = column(body, 14);
    auto* intro = label(QStringLiteral("Pick up to %1 presets to show on the Home screen.").arg(int(quickPresets::limit)),
        &AppTheme::captionFont, &AppTheme::secondaryText, body);
    intro->setWordWrap(true);
    c->addWidget(intro);
    // Shared, because the click handlers made in the loop below outlive this call and each needs
    // the complete list of rows, including those added after it.
    auto rows = std::make_shared<std::vector<std::pair<const CanvasPreset*, HomeButton*>>>();
    DefaultsStore* store = services_.defaults;
    // Sets all rows from the stored names, since one click can change whether others may still be
    // chosen. setChecked does not emit clicked, so this cannot set off the click handler again.
    const auto refreshRows = [rows, store] {
        const auto names = QuickPresetChoice(*store).names();
        for (const auto& [preset, button] : *rows) {
            const auto state = quickPresets::pickerRow(names, *preset);
            button->setEnabled(!state.disabled);
            button->setChecked(state.selected);
            button->update();
        }
    };
    const QFont caption = kitFont(kitTheme().captionFont);
    const QFont value = kitFont(kitTheme().valueFont);
    for (PresetCategory category : allPresetCategories) {
        std::vector<const CanvasPreset*> members;
        for (const CanvasPreset& preset : CanvasPreset::all())
            if (preset.category == category) members.push_back(&preset);
        // A category without presets gets no heading.
        if (members.empty()) continue;
        auto* block = new QWidget(body);
        auto* bc = column(block, 6);
        // The length is passed along because rawValue gives data and size, and the data need not
        // end in a zero.
        bc->addWidget(label(QString::fromUtf8(rawValue(category).data(), qsizetype(rawValue(category).size())),
            &AppTheme::headingFont, &AppTheme::secondaryText, block));
        for (const CanvasPreset* preset : members) {
            const QString name = QString::fromStdString(preset->name);
            const QString subtitle = preset->subtitle ? QString::fromStdString(*preset->subtitle) : QString();
            const QString size = QString::fromStdString(quickPresets::sizeText(*preset));
            // Must match the painter's sum: the name, plus 1 px and a second line if there is a
            // subtitle. Otherwise the two lines would not fit the fixed row height.
            const int textH = QFontMetrics(caption).height() + (subtitle.isEmpty() ? 0 : 1 + QFontMetrics(value).height());
            auto* b = new HomeButton(
                [name, subtitle, size](QPainter& p, const HomeButton& self) {
                    const AppTheme t = kitTheme();
                    const QRectF r = QRectF(self.rect());
                    const bool selected = self.isChecked();
                    // A disabled row is drawn at 0.4.
                    p.setOpacity(self.isEnabled() ? 1.0 : 0.4);
                    fillRounded(p, r, t.controlCornerRadius,
                        selected ? kitColor(&self, t.accent, 0.1) : kitColor(&self, t.contentBackground));
                    const double s = t.standardIconSize;
                    paintTintedIcon(p, selected ? "checkmark.square.fill" : "square", QRectF(8, (r.height() - s) / 2, s, s),
                        kitColor(&self, selected ? t.accent : t.secondaryText));
                    const QFont valueFont = kitFont(t.valueFont);
                    const double sw = QFontMetrics(valueFont).horizontalAdvance(size);
                    p.setFont(valueFont);
                    p.setPen(kitColor(&self, t.secondaryText));
                    p.drawText(QRectF(r.width() - 8 - sw, 0, sw, r.height()), Qt::AlignVCenter | Qt::AlignRight, size);
                    const QFont nameFont = kitFont(t.captionFont);
                    const double x = 8 + s + 10;
                    const double nameH = QFontMetrics(nameFont).height();
                    const double subH = subtitle.isEmpty() ? 0 : QFontMetrics(valueFont).height() + 1;
                    const double top = (r.height() - nameH - subH) / 2;
                    p.setFont(nameFont);
                    p.setPen(kitColor(&self, t.primaryText));
                    // The 16 px are the 8 px margin at the right plus 8 px before the size text.
                    // With a row of 400, an icon of 16 and a size text of 50, the name runs from
                    // 34 to 334 and the size starts at 342.
                    p.drawText(QRectF(x, top, r.width() - x - sw - 16, nameH), Qt::AlignVCenter | Qt::AlignLeft, name);
                    if (!subtitle.isEmpty()) {
                        p.setFont(valueFont);
                        p.setPen(kitColor(&self, t.secondaryText));
                        p.drawText(QRectF(x, top + nameH + 1, r.width() - x - sw - 16, subH - 1),
                            Qt::AlignVCenter | Qt::AlignLeft, subtitle);
                    }
                },
                QSize(0, 6 + std::max(int(kitTheme().standardIconSize), textH) + 6), block);
            b->setMaximumWidth(QWIDGETSIZE_MAX);
            b->setCheckable(true);
            b->setProperty("presetName", name);
            // The click toggles the stored choice; the row shows it.
            connect(b, &QAbstractButton::clicked, this, [this, store, preset, refreshRows] {
                // Qt has already flipped the button's checked state by now; refreshRows then sets
                // it from the store, so a toggle that was not taken does not leave a false tick.
                QuickPresetChoice(*store).toggle(preset->name);
                refreshRows();
                rebuildQuickPresets();
            });
            bc->addWidget(b);
            rows->emplace_back(preset, b);
        }
        c->addWidget(block);
    }
    // Has to wait until the rows exist; run any earlier it would find an empty list.
    refreshRows();
    FernoDialogOptions options;
    options.icon = QStringLiteral("square.grid.2x2");
    options.title = QStringLiteral("Quick Presets");
    options.confirmLabel = QStringLiteral("Done");
    options.maxWidth = 460;
    options.maxHeight = 520;
    options.scrollableBody = true;
    return FernoDialog::open(this, std::move(options), body, *services_.scheduler);
}

// Shows the New Canvas sheet for a size, or with its own defaults when none is given. The existing
// sheet is reused if its size matches and replaced if not.
void HomeView::startNewArtwork(std::optional<std::pair<int, int>> size)
{
    initialCanvasSize_ = size;
    // Asked for at each call, because the clipboard may have changed since the sheet was last
    // shown.
    const auto clipboardSize
        = services_.clipboardImageSize ? services_.clipboardImageSize() : std::optional<std::pair<double, double>>();
    // No size counts as 64 by 64 here, so New Artwork followed by a 64 by 64 preset keeps the same
    // sheet, while a 32 by 32 preset gives 32x32 and a new one.
    const QString identity = QStringLiteral("%1x%2").arg(size ? size->first : 64).arg(size ? size->second : 64);
    if (!sheet_ || identity != sheetIdentity_) {
        if (sheet_) {
            sheetSlot_->removeWidget(sheet_);
            // Deletion is deferred, so the sheet is taken out of the layout first and does not
            // share the slot with its successor.
            sheet_->deleteLater();
        }
        NewCanvasSheet::Services sheetServices;
        sheetServices.scheduler = services_.scheduler;
        sheetServices.notifications = services_.notifications;
        sheetServices.palettes = services_.palettes;
        sheetServices.filePanel = services_.filePanel;
        sheetServices.clipboardImageSize = clipboardSize;
        sheetServices.defaults = services_.defaults;
        NewCanvasSheet::Options options;
        if (size) {
            options.initialWidth = size->first;
            options.initialHeight = size->second;
        }
        sheet_ = new NewCanvasSheet(std::move(sheetServices), options, nullptr);
        // A part of the home screen, not a window of its own.
        sheet_->setWindowFlags(Qt::Widget);
        sheet_->setWindowModality(Qt::NonModal);
        sheet_->setMinimumSize(0, 0);
        sheet_->setParent(sheetSlot_->parentWidget());
        sheetSlot_->addWidget(sheet_);
        sheetIdentity_ = identity;
        // The sheet's callbacks hold a guarded pointer, so a call that arrives after the home
        // screen is gone does nothing.
        QPointer<HomeView> self(this);
        sheet_->onCreate = [self](Artwork artwork, std::optional<std::string> name) {
            if (!self) return;
            // The screen returns to its main page before the artwork is handed over. The handler
            // comes last, as what it does with the home screen is up to its owner.
            self->showNewArtwork_ = false;
            self->stack_->setCurrentIndex(0);
            if (self->handlers_.onCreate) self->handlers_.onCreate(std::move(artwork), std::move(name));
        };
        sheet_->onCancel = [self] {
            if (self) self->leaveNewArtwork();
        };
    } else {
        // A reused sheet was given an earlier clipboard size, so it is told the present one.
        sheet_->setClipboardImageSize(clipboardSize);
    }
    // Needed because setParent hides a widget, and the new sheet was reparented above.
    sheet_->show();
    showNewArtwork_ = true;
    // The sheet can be opened from a preset while the import menu is up, and the menu floats above
    // both pages.
    importMenuOpen_ = false;
    placeImportMenu();
    stack_->setCurrentIndex(1);
}

// Switches pages and nothing more; the sheet stays for startNewArtwork to reuse.
void HomeView::leaveNewArtwork()
{
    showNewArtwork_ = false;
    stack_->setCurrentIndex(0);
}

// Lets the person pick a file and opens it like a recent one. It serves both Open and the Image /
// Animation row of the import menu.
void HomeView::presentOpenPanel()
{
    if (!services_.filePanel) return;
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::open;
    request.extensions = openableFileExtensions();
    request.filterName = pictureFilterName;
    // run gives back its result directly, and the home screen may be destroyed while the panel is
    // up, so the guard is tested before any member is touched again.
    QPointer<HomeView> self(this);
    const auto chosen = services_.filePanel->run(request);
    if (self && chosen) openFile(*chosen);
}

// The one way to open a file from here, shared by tiles, rows and the file panel. The loader is
// stopped before the handler starts reading, and the next showing of the screen starts it again.
void HomeView::openFile(const std::filesystem::path& file)
{
    // The pictures of the other files wait: the disk is the person's now.
    loader_->stop();
    if (handlers_.onOpenFile) handlers_.onOpenFile(file);
}

void HomeView::toggleImportMenu()
{
    // While the menu is open the click-catcher covers the Import button as well, so a second click
    // there closes the menu through the catcher and not through this method.
    importMenuOpen_ = !importMenuOpen_;
    placeImportMenu();
}

void HomeView::importImage() { presentOpenPanel(); }

void HomeView::importSpriteSheet()
{
    if (handlers_.onImportSpriteSheet) handlers_.onImportSpriteSheet();
}

void HomeView::importFont()
{
    if (!services_.filePanel || !services_.fonts) return;
    // The callback takes the toast centre and not the home screen, so it can report even if this
    // widget has gone. The toast centre must outlive the import.
    ToastCenter* toasts = services_.toasts;
    presentFontImportPanel(*services_.filePanel, *services_.fonts, [toasts](const FontImportResult& result) {
        if (toasts) reportFontImportResult(*toasts, result);
    });
}

// Stores the mode and rebuilds, because only the view in use has entries. Without a store nothing
// is remembered and the thumbnails stay.
void HomeView::setRecentListMode(bool list)
{
    if (services_.defaults) services_.defaults->set(recentViewModeKey, list);
    rebuildRecent();
}

// Nothing is redrawn here; the pane follows when the loader announces its change.
void HomeView::clearRecent() { loader_->clear(); }

// Brings the menu and its click-catcher in line with importMenuOpen_; code that changes the flag
// must call this afterwards. Early calls, such as a resize before the menu is built, return at
// once.
void HomeView::placeImportMenu()
{
    if (!importMenu_ || !import_ || !startBlock_) return;
    if (!importMenuOpen_) {
        importMenu_->hide();
        dismissLayer_->hide();
        return;
    }
    const QPoint at = import_->mapTo(this, QPoint(0, 0));
    const int width = import_->width();
    // Widened by the shadow's 16 px on both sides so that the visible surface matches the button:
    // for one at x = 20 and 200 wide, the widget starts at 4 and is 232 wide, and its surface
    // spans 20 to 220.
    importMenu_->setGeometry(at.x() - 16, at.y() + 44, width + 32, importMenu_->sizeHint().height());
    // Covers the Start block alone, so a click elsewhere, for example on a recent file, still
    // reaches its target.
    dismissLayer_->setGeometry(QRect(startBlock_->mapTo(this, QPoint(0, 0)), startBlock_->size()));
    dismissLayer_->show();
    // The catcher is raised first and the menu after it. The other way round, the catcher would
    // take the clicks wherever the two overlap.
    dismissLayer_->raise();
    importMenu_->show();
    importMenu_->raise();
}

void HomeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; those do not reload the list.
    if (event->spontaneous()) return;
    // Each time the home screen comes on screen.
    loader_->load();
    // Follows load(), keeping to the order HomeNetworkFeatures states for this call.
    if (network_) network_->appeared();
}

void HomeView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // An open menu is placed by coordinates and not by a layout, so it has to be moved along with
    // the button it hangs from.
    placeImportMenu();
}

// Paints the ground that shows wherever child widgets do not fill their own background, such as
// the recent pane and its scroll areas.
void HomeView::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), kitColor(this, kitTheme().windowBackground)); }

} // namespace ferno
