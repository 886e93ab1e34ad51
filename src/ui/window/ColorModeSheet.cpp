/*
 * Builds the body and frame of the card that changes an artwork's colour mode. Each run of the
 * builder makes one shared state object, and the mode rows, the palette browser, the dithering
 * dropdown and the OK handler all read or write it. A click on a row or a pick in the browser
 * changes that state and then runs a shared refresh step, which redraws the rows and enables or
 * disables OK. Nothing reaches the artwork until OK, which reads the choice from the state,
 * dismisses the card and passes the choice to the caller's apply function.
 */
#include "ui/window/ColorModeSheet.h"

#include "commands/ColorModeSheetRules.h"
#include "libraries/PaletteManager.h"
#include "ui/kit/FernoDialog.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/panels/browsers/PaletteBrowserView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace ferno {

namespace {

// The dropdown's indexes are positions in this array: its names are made from it in this order,
// and a chosen index is looked up in it again. Index 2, for example, is bayer4.
constexpr DitherOption ditherOptions[] = {
    DitherOption::none, DitherOption::bayer2, DitherOption::bayer4, DitherOption::bayer8};

// A mode row: the radio mark, the title and the description; a click marks it.
class ModeRow : public QWidget {
public:
    // The mode is kept as an int in the "mode" property, from which the refresh step later casts
    // it back to tell which row it is updating.
    ModeRow(ColorMode mode, std::function<void()> onClick, QWidget* parent)
        : QWidget(parent)
        , onClick_(std::move(onClick))
    {
        setObjectName(QStringLiteral("colorModeRow"));
        setProperty("mode", int(mode));
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        // The left margin of 48 leaves 16 of outer space, a 20 wide column for the radio mark and
        // a gap of 12 before the texts. The mark is painted, not laid out, so a change here has to
        // be matched in paintEvent.
        row->setContentsMargins(16 + 20 + 12, 12, 16, 12);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new QLabel(toQString(std::string(rawValue(mode))), this);
        QFont f = title->font();
        f.setWeight(QFont::Medium);
        title->setFont(f);
        description_ = new QLabel(this);
        description_->setObjectName(QStringLiteral("colorModeDescription"));
        description_->setFont(kitFont(kitTheme().captionFont));
        QPalette pal = description_->palette();
        pal.setColor(QPalette::WindowText, kitColor(description_, kitTheme().secondaryText));
        description_->setPalette(pal);
        texts->addWidget(title);
        texts->addWidget(description_);
        row->addLayout(texts, 1);
    }
    // Hides QWidget::show() for callers that hold a ModeRow; it changes what the row displays, not
    // whether it is visible.
    void show(bool marked, const std::string& description)
    {
        marked_ = marked;
        description_->setText(toQString(description));
        update();
    }
    bool isMarked() const { return marked_; }
    QLabel* description() const { return description_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = kitTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 16 wide mark starts at 18, which centres it in the column from 16 to 36. The ring is
        // inset by 1 to 14 across, and the dot by 4.5 on each side to 7 across.
        const QRectF mark(16 + 2, height() / 2.0 - 8, 16, 16);
        const QColor color = kitColor(this, marked_ ? theme.accent : theme.secondaryText);
        p.setPen(QPen(color, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(mark.adjusted(1, 1, -1, -1));
        if (marked_) {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(mark.adjusted(4.5, 4.5, -4.5, -4.5));
        }
    }
    // QWidget would ignore the press and pass it to the parent; accepting it makes this row
    // receive the matching release, where the click is decided.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that is dragged off the row before the release counts as no click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick_) onClick_();
    }

private:
    std::function<void()> onClick_;
    QLabel* description_ = nullptr;
    bool marked_ = false;
};

// Starts at the widget itself and climbs its parents; null while the widget has not been placed in
// a dialog.
FernoDialog* dialogOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* d = qobject_cast<FernoDialog*>(w)) return d;
    return nullptr;
}

} // namespace

// The sources and the apply function live in the returned builder, but are asked for the mode,
// palette and library at each run, so a reopened card starts from the artwork's values at that
// time.
CardBuilder colorModeSheetBuilder(ColorModeSheetSources sources, ColorModeApply apply)
{
    return [sources = std::move(sources), apply = std::move(apply)](DialogState& dialogs) {
        // Shared ownership keeps the state alive for as long as a row, the browser, the dropdown
        // or the OK handler still holds it. Without a source the sheet starts as RGBA with no
        // palette.
        auto state = std::make_shared<ColorModeSheetState>(ColorModeSheetState::open(
            sources.currentMode ? sources.currentMode() : ColorMode::rgba,
            sources.artworkPalette ? sources.artworkPalette() : std::nullopt));
        PaletteManager* library = sources.library ? sources.library() : nullptr;
        auto* body = new QWidget;
        body->setObjectName(QStringLiteral("colorModeSheet"));
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(1);
        // The list is shared because refresh is copied into each row's handler before the later
        // rows exist. It holds bare pointers to widgets owned by the body, so rows and handlers do
        // not keep each other alive.
        auto rows = std::make_shared<std::vector<ModeRow*>>();
        const auto refresh = [state, rows, body] {
            for (ModeRow* row : *rows) {
                const auto mode = ColorMode(row->property("mode").toInt());
                row->show(mode == state->pendingMode, state->description(mode));
            }
            // There is no dialog yet when refresh first runs below; the first state of OK
            // therefore travels in the content's options.
            if (FernoDialog* d = dialogOf(body)) d->setConfirmEnabled(state->hasChanges());
        };
        for (ColorMode mode : allColorModes) {
            auto* row = new ModeRow(mode, [state, mode, refresh] {
                state->markMode(mode);
                refresh();
            }, body);
            rows->push_back(row);
            column->addWidget(row);
            // Laid out straight after its row, so the browser and the dithering sit between
            // Indexed and whichever mode follows.
            if (mode == ColorMode::indexed && library) {
                // The library's browser, marking the picked palette (at first
                // the artwork's own); it offers no "No Palette".
                auto browser = std::make_shared<QPointer<PaletteBrowserView>>();
                PaletteBrowserView::Binding binding;
                binding.get = [state] { return state->selectedPalette; };
                binding.set = [state, refresh, browser](const std::optional<Palette>& p) {
                    if (!p) return;
                    // The state has to take the palette before the rebuild, since the browser
                    // reads its selection back through get.
                    state->pickPalette(*p);
                    refresh();
                    if (*browser) (*browser)->rebuild();
                };
                PaletteBrowserView::Options options;
                options.allowNone = false;
                options.defaults = sources.defaults;
                options.scheduler = sources.scheduler;
                auto* view = new PaletteBrowserView(*library, std::move(binding), std::move(options), body);
                view->setObjectName(QStringLiteral("colorModePaletteBrowser"));
                view->setFixedHeight(400);
                *browser = view;
                auto* holder = new QHBoxLayout;
                holder->setContentsMargins(16, 0, 16, 8);
                holder->addWidget(view);
                column->addLayout(holder);
                // Decided once while the card is built; marking another mode does not add or
                // remove the row.
                if (state->showsDithering() && sources.scheduler) {
                    auto* ditherRow = new QHBoxLayout;
                    ditherRow->setContentsMargins(16, 0, 16, 8);
                    ditherRow->setSpacing(8);
                    auto* label = new QLabel(QStringLiteral("Dithering"), body);
                    label->setFont(kitFont(kitTheme().captionFont));
                    ditherRow->addWidget(label);
                    std::vector<QString> names;
                    for (DitherOption d : ditherOptions) names.push_back(toQString(std::string(displayName(d))));
                    auto* dropdown = new StyledDropdown(names, 0, *sources.scheduler, QStringLiteral("Bayer 8\u00D78"), body);
                    dropdown->setObjectName(QStringLiteral("colorModeDither"));
                    QObject::connect(dropdown, &StyledDropdown::selectionChosen, dropdown, [state, dropdown](int i) {
                        if (i < 0 || i >= int(std::size(ditherOptions))) return;
                        state->dither = ditherOptions[i];
                        dropdown->setSelection(i);
                    });
                    ditherRow->addWidget(dropdown);
                    ditherRow->addStretch(1);
                    column->addLayout(ditherRow);
                }
            }
        }
        refresh();

        CardContent content;
        content.body = body;
        content.options.title = QStringLiteral("Color Mode");
        content.options.confirmLabel = QStringLiteral("OK");
        content.options.confirmEnabled = state->hasChanges();
        content.options.maxWidth = 440;
        content.options.scrollableBody = true;
        content.options.escapeNeedsControl = true;
        // The dialogs object is held by reference and must outlive the card. The choice is copied
        // out before the card is dismissed, and apply runs last, with the card's flag already
        // dealt with.
        content.options.onConfirm = [&dialogs, apply, state] {
            if (!state->hasChanges()) return;
            const auto choice = state->choice();
            dismissCard(DialogCard::colorMode, dialogs);
            if (apply) apply(choice.mode, choice.palette, choice.dither);
        };
        return content;
    };
}

} // namespace ferno
