/*
 * Builds the dither browser: a strip of levels, rows of presets and custom patterns, and a footer,
 * all inside a shared browser frame. The strip and the rows hold copies of what they show and
 * report clicks through callbacks, which the view turns into calls to the browser logic or the
 * manager. The chosen levels live outside, behind the get and set functions of selected_. A change
 * reported by the frame or by a watched signal leads to rebuild(), which makes the list widgets
 * afresh, so a row is not updated in place.
 */
#include "ui/panels/browsers/DitherBrowserView.h"

#include "libraries/DitherManager.h"
#include "libraries/browse/BrowserSearch.h"
#include "ui/kit/BrowserChrome.h"
#include "ui/kit/DitherPatternView.h"
#include "ui/kit/KitStyle.h"
#include "ui/panels/browsers/PresetBrowserFrame.h"

#include <QFontDatabase>

#include <algorithm>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>

namespace ferno {

namespace {

constexpr double padX = 8;
constexpr double padY = 4;
constexpr double headerHeight = 16;
constexpr int rowCell = 14;
LevelClickModifiers modifiersOf(Qt::KeyboardModifiers m)
{
    // Filled by position in the order shift, control, alt. All three are plain bools, so the
    // compiler would not notice a swap.
    return {m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier), m.testFlag(Qt::AltModifier)};
}

} // namespace

// ---- Level strip ---------------------------------------------------------------

DitherLevelStrip::DitherLevelStrip(std::set<int> chosen, std::function<void(int, LevelClickModifiers)> onClick, QWidget* parent)
    : QWidget(parent)
    , chosen_(std::move(chosen))
    , onClick_(std::move(onClick))
{
    setObjectName(QStringLiteral("ditherLevelStrip"));
    // Full-sized cells where there is room; a narrow docked panel squeezes them.
    setMinimumSize(12 + DitherBrowser::levelCount * 6 + 12, cellSide);
    // Equal to the width in sizeHint(): in a wider panel the strip stops growing, as its cells are
    // then full size.
    setMaximumWidth(12 + DitherBrowser::levelCount * cellSide + 12);
    setFixedHeight(cellSide);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize DitherLevelStrip::sizeHint() const { return {12 + DitherBrowser::levelCount * cellSide + 12, cellSide}; }

QRect DitherLevelStrip::cellRect(int level) const
{
    // Painting and hit testing both use this rectangle, so they agree at any width. The division
    // rounds down, and the pixels left over stay free at the right end.
    const int side = std::clamp((width() - 24) / DitherBrowser::levelCount, 6, int(cellSide));
    return {12 + level * side, (height() - side) / 2, side, side};
}

void DitherLevelStrip::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter p(this);
    const QColor accent = kitColor(this, theme.accent);
    for (int i = 0; i < DitherBrowser::levelCount; ++i) {
        const QRect cell = cellRect(i);
        const LevelCellEdges edges = levelCellEdges(chosen_, i);
        p.fillRect(cell, edges.chosen ? kitColor(this, theme.accent, 0.2) : kitColor(this, theme.controlFill));
        paintDitherPattern(p, cell, 16 - i, kitColor(this, theme.primaryText));
        const QRectF box = QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5);
        if (!edges.chosen) {
            p.setPen(QPen(kitColor(this, theme.separator), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(box);
            continue;
        }
        // A chosen cell has its top and bottom lines drawn in any case, its side lines only where
        // levelCellEdges() asks for them, so neighbouring chosen levels can read as one box.
        p.setPen(QPen(accent, 1));
        p.drawLine(box.topLeft(), box.topRight());
        p.drawLine(box.bottomLeft(), box.bottomRight());
        if (edges.left) p.drawLine(box.topLeft(), box.bottomLeft());
        if (edges.right) p.drawLine(box.topRight(), box.bottomRight());
    }
}

void DitherLevelStrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    for (int i = 0; i < DitherBrowser::levelCount; ++i)
        if (cellRect(i).contains(event->position().toPoint()) && onClick_) {
            // The callback leads to a rebuild that replaces this strip, so nothing here is touched
            // after it.
            onClick_(i, modifiersOf(event->modifiers()));
            return;
        }
}

// ---- Rows ----------------------------------------------------------------------

DitherRowView::DitherRowView(DitherPreset preset, bool active, bool favorite, QWidget* parent)
    : QWidget(parent)
    , preset_(std::move(preset))
    , active_(active)
    , favorite_(favorite)
{
    // This constructor fills preset_, the other one pattern_. Painting and clicks tell the kind of
    // row by preset_ and take pattern_ as present when it is empty.
    setObjectName(QStringLiteral("ditherPresetRow"));
    // 4 + 16 + 4 + 14 + 4 = 42, the same steps paintEvent() takes downwards; a change to one needs
    // the other.
    setFixedHeight(int(padY + headerHeight + 4 + rowCell + padY));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(int(2 * padX + DitherBrowser::levelCount * 6));
}

DitherRowView::DitherRowView(CustomDitherPattern pattern, bool active, QWidget* parent)
    : QWidget(parent)
    , pattern_(std::move(pattern))
    , active_(active)
{
    setObjectName(QStringLiteral("ditherPatternRow"));
    setFixedHeight(int(padY + headerHeight + 4 + 14 + padY));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Counted from the right edge: padding, trash, gap, star. In a row 200 wide the star starts at 162
// and the trash at 180. The star stays put when the preset is locked, since the lock is drawn in
// the trash's place.
QRectF DitherRowView::starRect() const { return {width() - padX - 12 - 6 - 12, padY + 2, 12, 12}; }

std::optional<QRectF> DitherRowView::trashRect() const
{
    // Pattern rows and locked presets have no trash. Painting and clicks both ask here, so a
    // locked preset has nothing to click for deletion.
    if (!preset_ || preset_->isLocked) return std::nullopt;
    return QRectF(width() - padX - 12, padY + 2, 12, 12);
}

void DitherRowView::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBrowserRowCard(p, this, active_);

    const QRectF header(padX, padY, width() - 2 * padX, headerHeight);
    const QString name = QString::fromStdString(preset_ ? preset_->name : pattern_->name);
    const QString detail = QString::fromStdString(preset_ ? ditherLevelCountText(*preset_) : patternSizeText(*pattern_));
    p.setFont(browserRowNameFont(active_));
    const QFontMetricsF metrics(p.font());
    // The name gives way to the count and the buttons on the right.
    const double controls = preset_ ? 12 + 6 + 12 + 6 : 18;
    // A preset's two icons and gaps take 36, a pattern's checkmark 18. In a preset row 200 wide
    // the header is 184; with a detail of 40 the name gets 184 - 36 - 40 - 6 = 102. The floor of
    // 20 keeps the width positive in a very narrow row.
    const double room = std::max(20.0, header.width() - controls - QFontMetricsF(browserRowDetailFont()).horizontalAdvance(detail) - 6);
    const QString shown = metrics.elidedText(name, Qt::ElideRight, room);
    p.setPen(kitColor(this, theme.primaryText));
    p.drawText(QRectF(header.left(), header.top(), room, header.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    p.setFont(browserRowDetailFont());
    p.setPen(kitColor(this, theme.secondaryText));
    // The detail follows the name as drawn, elided or not. `metrics` still measures in the name's
    // font, although the painter has moved on to the smaller one.
    p.drawText(QRectF(header.left() + metrics.horizontalAdvance(shown) + 6, header.top(), 160, header.height()),
        Qt::AlignLeft | Qt::AlignVCenter, detail);

    const double top = header.bottom() + 4;
    if (preset_) {
        paintTintedIcon(p, favorite_ ? "star.fill" : "star", starRect(),
            favorite_ ? browserFavoriteColor() : kitColor(this, theme.secondaryText));
        if (const auto trash = trashRect())
            paintTintedIcon(p, "trash", *trash, kitColor(this, theme.secondaryText));
        else
            paintTintedIcon(p, "locked", QRectF(width() - padX - 11, padY + 3, 10, 10), kitColor(this, theme.secondaryText, 0.6));
        // The preset's levels, emptiest on the left; its own ones bright.
        const int side = std::clamp(int((width() - 2 * padX) / DitherBrowser::levelCount), 6, rowCell);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(padX, top, DitherBrowser::levelCount * side, side), 2, 2);
        p.save();
        p.setClipPath(clip);
        // Cells lie on whole pixels, so without antialiasing their fills meet with sharp edges.
        p.setRenderHint(QPainter::Antialiasing, false);
        for (int i = 0; i < DitherBrowser::levelCount; ++i) {
            const bool in = preset_->indices.contains(i);
            const QRect cell(int(padX) + i * side, int(top), side, side);
            // The opacity covers the fill, the pattern and the outline alike, so a level outside
            // the preset fades as a whole.
            p.setOpacity(in ? 1.0 : 0.2);
            p.fillRect(cell, in ? kitColor(this, theme.accent, 0.3) : kitColor(this, theme.controlFill));
            paintDitherPattern(p, cell, i, kitColor(this, theme.primaryText));
            p.setPen(QPen(kitColor(this, theme.separator), 0.5));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(cell).adjusted(0.25, 0.25, -0.25, -0.25));
        }
        // Ends the clip, the opacity and the switched-off antialiasing together.
        p.restore();
        return;
    }
    if (active_) paintTintedIcon(p, "checkmark", QRectF(width() - padX - 12, padY + 2, 12, 12), kitColor(this, theme.accent));
    const double w = patternPreviewWidth(*pattern_, 14);
    const PatternPreviewRects rects = patternPreviewRects(*pattern_, w, 14);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(padX, top, w, 14), 2, 2);
    p.save();
    p.setClipPath(clip);
    // The preview rectangles are measured from the corner of their own box, so the painter's
    // origin moves there.
    p.translate(padX, top);
    for (const PreviewRect& r : rects.white) p.fillRect(QRectF(r.x, r.y, r.width, r.height), Qt::white);
    // The black parts are gathered in one path and filled once, which avoids pale seams where
    // antialiased rectangles meet. They must not overlap: the path's default odd-even fill would
    // leave a hole there.
    QPainterPath ink;
    for (const PreviewRect& r : rects.black) ink.addRect(r.x, r.y, r.width, r.height);
    p.fillPath(ink, Qt::black);
    p.restore();
}

void DitherRowView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    const QPointF at = event->position();
    // The clickable area reaches 3 beyond the icon. In a row 200 wide it runs from 159 to 177 for
    // the star and from 177 to 195 for the trash, so the two meet without overlapping.
    if (preset_ && starRect().adjusted(-3, -3, 3, 3).contains(at)) {
        if (onStar) onStar();
        return;
    }
    if (const auto trash = trashRect(); trash && trash->adjusted(-3, -3, 3, 3).contains(at)) {
        if (onDelete) onDelete();
        return;
    }
    // Whatever is neither star nor trash chooses the row, the lock icon included.
    if (onClick) onClick();
}

// ---- The browser -------------------------------------------------------------

DitherBrowserView::DitherBrowserView(DitherManager& manager, Binding selected, Options options, QWidget* parent)
    : QWidget(parent)
    , manager_(manager)
    , browser_(manager)
    , selected_(std::move(selected))
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("ditherBrowser"));
    PresetBrowserFrame::Options frameOptions;
    frameOptions.placeholder = QStringLiteral("Search patterns...");
    frameOptions.tabKey = BrowserTabState::ditherKey;
    frameOptions.defaults = options_.defaults;
    frameOptions.isPanel = options_.isPanel;
    frameOptions.listSpacing = 2;
    frameOptions.listPadding = QMargins(12, 6, 12, 6);
    frameOptions.listOnTabFill = true;
    frame_ = new PresetBrowserFrame(frameOptions, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(frame_);
    // A popover has a fixed size; a panel is left to follow its dock.
    if (!options_.isPanel) setFixedSize(popoverWidth, popoverHeight);

    auto* save = new BrowserFooterButton(QStringLiteral("plus"), QStringLiteral("Save Current"), QString(), frame_);
    save->setObjectName(QStringLiteral("ditherSaveCurrent"));
    auto* open = new BrowserFooterButton(QStringLiteral("folder"), QStringLiteral("Open Folder"), QString(), frame_);
    open->setObjectName(QStringLiteral("ditherOpenFolder"));
    save_ = save;
    frame_->footerRow()->addWidget(save);
    frame_->footerRow()->addStretch(1);
    frame_->footerRow()->addWidget(open);
    connect(save, &BrowserFooterButton::clicked, this, [this] { saveCurrent(); });
    connect(open, &BrowserFooterButton::clicked, this, [this] {
        // A folder that is not there yet opens nothing.
        std::error_code error;
        const auto& folder = manager_.folder();
        // With the error code passed in, is_directory() reports a failure as false instead of
        // throwing, and the click does nothing.
        if (folder && std::filesystem::is_directory(*folder, error) && options_.revealFolder) options_.revealFolder(*folder);
    });
    if (!options_.isPanel) {
        done_ = new BrowserDoneButton([this] {
            if (options_.onDone) options_.onDone();
        }, frame_);
        done_->setObjectName(QStringLiteral("ditherBrowserDone"));
        frame_->footerRow()->addWidget(done_);
    }

    frame_->onChanged = [this] { rebuild(); };
    std::vector<Signal<>*> watched {&manager_.presets.changed, &manager_.recentPresets.changed,
        &manager_.favoriteIds.changed, &manager_.customPatterns.changed, &manager_.activeCustomPattern.changed};
    // The binding's signal is optional; without it, changes of the selection made elsewhere do not
    // reach the list by themselves.
    if (selected_.changed) watched.push_back(selected_.changed);
    for (Signal<>* s : watched) watches_.emplace_back(*s, s->connect([this] { rebuild(); }));
    rebuild();
}

// Disconnects before the members and child widgets are destroyed, so that a late signal cannot
// start rebuild() on a view half gone.
DitherBrowserView::~DitherBrowserView() { watches_.clear(); }

std::vector<DitherRowView*> DitherBrowserView::rows() const { return frame_->shownInList<DitherRowView>(); }

std::vector<QString> DitherBrowserView::sectionTitles() const { return frame_->sectionTitles(); }

void DitherBrowserView::clickLevel(int level, LevelClickModifiers modifiers)
{
    const std::set<int> current = selected_.get ? selected_.get() : std::set<int> {};
    const std::set<int> next = browser_.selectLevel(current, level, modifiers);
    // Setting may already rebuild through selected_.changed; the direct call below serves a
    // binding without that signal.
    if (selected_.set) selected_.set(next);
    rebuild();
}

void DitherBrowserView::saveCurrent()
{
    if (!options_.prompt) return;
    // Copied before the prompt opens, so the levels saved are those chosen at the click.
    const std::set<int> current = selected_.get ? selected_.get() : std::set<int> {};
    // The prompt runs modally and the browser may be gone when it returns:
    // the save holds only the library.
    DitherBrowser saving(manager_);
    saving.savePatternPreset(*options_.prompt, current);
}

void DitherBrowserView::rebuild()
{
    const std::set<int> current = selected_.get ? selected_.get() : std::set<int> {};
    // The callbacks below run long after this call, and the view may be gone by then; the pointer
    // is null in that case.
    QPointer<DitherBrowserView> self(this);
    std::vector<QWidget*> widgets;
    for (const DitherBrowserSection& section : browser_.sections(frame_->searchText().toStdString(), frame_->tab())) {
        widgets.push_back(browserSectionHeader(QString::fromStdString(section.title)));
        // The section of the active levels holds the strip instead of rows. It starts from the
        // current selection, and a later change replaces it rather than altering it.
        if (section.kind == DitherBrowserSection::Kind::active) {
            strip_ = new DitherLevelStrip(current, [self](int level, LevelClickModifiers m) {
                if (self) self->clickLevel(level, m);
            });
            widgets.push_back(strip_);
            continue;
        }
        for (const DitherPreset& preset : section.presets) {
            // A preset is lit when its levels equal the chosen set exactly, so two presets with
            // the same levels are both lit.
            auto* row = new DitherRowView(preset, preset.indices == current, manager_.favoriteIds().contains(preset.id));
            // The preset is copied in, as the sections are gone by the time of a click. `self` is
            // tested again after each step because applying or setting may run handlers that close
            // the browser.
            row->onClick = [self, preset] {
                if (!self) return;
                const std::set<int> next = self->browser_.applyPreset(preset);
                if (self && self->selected_.set) self->selected_.set(next);
                if (self) self->rebuild();
            };
            // No rebuild here or on deletion: the manager's watched signals bring the list up to
            // date.
            row->onStar = [self, id = preset.id] {
                if (self) self->manager_.toggleFavorite(id);
            };
            row->onDelete = [self, preset] {
                if (self) self->manager_.deletePreset(preset);
            };
            widgets.push_back(row);
        }
        const auto& active = manager_.activeCustomPattern();
        for (const CustomDitherPattern& pattern : section.patterns) {
            // Patterns compare by id, unlike presets; with no active pattern none is lit.
            auto* row = new DitherRowView(pattern, active && active->id == pattern.id);
            row->onClick = [self, pattern] {
                if (self) self->browser_.choosePattern(pattern);
            };
            widgets.push_back(row);
        }
    }
    // The strip and rows were made without naming a parent; the frame receives the whole new list
    // at once, in section order.
    frame_->setListWidgets(widgets);
}

} // namespace ferno
