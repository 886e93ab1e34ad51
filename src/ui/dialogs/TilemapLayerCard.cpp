/*
 * Builds the tilemap layer card and the form inside it. The form's controls write straight to the
 * session's dialog fields; changes to the tile size or the tileset choice come back through
 * watches_ to refresh(), which works out a new TilemapLayerForm and updates the rows from it. The
 * confirm button follows along the same path, through a callback that the builder sets on the
 * form. Confirm and cancel lock the session again when they run, so they do nothing once it is
 * gone.
 */
#include "ui/dialogs/TilemapLayerCard.h"

#include "commands/TilemapCommands.h"
#include "commands/TilemapLayerForm.h"
#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/SegmentedToggle.h"
#include "ui/panels/tileset/TilemapGridPreview.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace ferno {

namespace {

QLabel* caption(const QString& text, QWidget* parent, double opacity = 1)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(kitFont(kitTheme().captionFont));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kitColor(parent, kitTheme().secondaryText, opacity));
    label->setPalette(palette);
    return label;
}

// "Label ........ control": the label in a 72-wide column, the control at
// the trailing edge.
QHBoxLayout* labelledRow(const QString& label, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto* text = caption(label, parent);
    text->setFixedWidth(72);
    row->addWidget(text);
    row->addStretch(1);
    return row;
}


// Works on a copy of the artwork taken when the card opens, while the dialog fields are read live
// by reference, so the DialogState must outlive the view. The constructor decides which optional
// rows exist; refresh() later only fills, shows or hides what was built.
class TilemapLayerFormView : public QWidget {
public:
    TilemapLayerFormView(EditorSession& session, bool isFromFile)
        : dialogs_(session.dialogs())
        , artwork_(session.document().document().artwork)
        , isFromFile_(isFromFile)
    {
        setObjectName(QStringLiteral("tilemapLayerForm"));
        const TilemapLayerForm form(TilemapFormInputs::from(dialogs_, artwork_, isFromFile_));
        const auto& pixels = dialogs_.tilemapFromFilePixels.get();
        const bool hasPicture = isFromFile_ && !pixels.empty();
        setFixedWidth(hasPicture ? 420 : 300);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);

        // Without a picture, or with a source side below 1, preview_ stays null and refresh()
        // skips it.
        if (hasPicture && form.inputs.sourceWidth >= 1 && form.inputs.sourceHeight >= 1) {
            preview_ = new TilemapGridPreview(this);
            preview_->setFixedHeight(260);
            preview_->setImage(pixels, int(form.inputs.sourceWidth), int(form.inputs.sourceHeight));
            column->addWidget(preview_);
            column->addSpacing(4);
        }

        auto* nameRow = labelledRow(QStringLiteral("Name"), this);
        name_ = new QLineEdit(toQString(dialogs_.tilemapLayerName.get()), this);
        name_->setObjectName(QStringLiteral("tilemapName"));
        name_->setFixedWidth(120);
        name_->setFont(kitFont(kitTheme().captionFont));
        // textEdited comes from the user's typing and not from setText, so the field changes only
        // on real input.
        connect(name_, &QLineEdit::textEdited, this,
            [this](const QString& text) { dialogs_.tilemapLayerName.set(text.toStdString()); });
        nameRow->addWidget(name_);
        column->addLayout(nameRow);

        if (form.showsImageRow()) {
            auto* imageRow = labelledRow(QStringLiteral("Image"), this);
            imageRow->addWidget(caption(toQString(form.imageText()), this));
            column->addLayout(imageRow);
        }

        auto* tileRow = labelledRow(QStringLiteral("Tile Size"), this);
        // The upper limits come from the source's own width and height, so the two fields can have
        // different ranges.
        tileWidth_ = new ScrubField(QStringLiteral("W"), int(dialogs_.tilemapTileWidth.get()),
            int(TilemapLayerForm::minTileSide), int(TilemapLayerForm::maxTileSide(form.inputs.sourceWidth)), 8, this);
        tileHeight_ = new ScrubField(QStringLiteral("H"), int(dialogs_.tilemapTileHeight.get()),
            int(TilemapLayerForm::minTileSide), int(TilemapLayerForm::maxTileSide(form.inputs.sourceHeight)), 8, this);
        tileWidth_->setObjectName(QStringLiteral("tileWidth"));
        tileHeight_->setObjectName(QStringLiteral("tileHeight"));
        tileWidth_->setFixedWidth(52);
        tileHeight_->setFixedWidth(52);
        connect(tileWidth_, &ScrubField::valueChanged, this, [this](int v) { dialogs_.tilemapTileWidth.set(v); });
        connect(tileHeight_, &ScrubField::valueChanged, this, [this](int v) { dialogs_.tilemapTileHeight.set(v); });
        tileRow->addWidget(tileWidth_);
        tileRow->addSpacing(4);
        tileRow->addWidget(caption(QStringLiteral("\u00D7"), this));
        tileRow->addSpacing(4);
        tileRow->addWidget(tileHeight_);
        column->addLayout(tileRow);

        // The grid row gets a widget of its own because a bare layout can't be hidden, and
        // refresh() shows or hides label, grid text and tile count as one.
        gridRow_ = new QWidget(this);
        auto* grid = labelledRow(QStringLiteral("Grid"), gridRow_);
        grid->setParent(nullptr);
        gridRow_->setLayout(grid);
        gridText_ = caption({}, gridRow_);
        gridText_->setObjectName(QStringLiteral("gridText"));
        tileCount_ = caption({}, gridRow_, 0.6);
        tileCount_->setObjectName(QStringLiteral("tileCount"));
        tileCount_->setFont(kitSystemFont(kitTheme().captionFont.size - 1));
        grid->addWidget(gridText_);
        grid->addSpacing(4);
        grid->addWidget(tileCount_);
        column->addWidget(gridRow_);

        warning_ = caption({}, this);
        warning_->setObjectName(QStringLiteral("divideWarning"));
        warning_->setFont(kitSystemFont(10));
        // The form keeps its width; a wide face wraps the warning.
        warning_->setWordWrap(true);
        column->addWidget(warning_);

        // An artwork without tilesets gets no choice at all: choice_ and tilesets_ stay null, and
        // refresh() has to test both before use.
        if (!artwork_.tilesets.empty()) {
            auto* divider = new QFrame(this);
            divider->setFrameShape(QFrame::HLine);
            divider->setFrameShadow(QFrame::Plain);
            column->addWidget(divider);
            auto* choiceRow = labelledRow(QStringLiteral("Tileset"), this);
            choice_ = SegmentedToggle::binary(
                QStringLiteral("New"), QStringLiteral("Existing"), dialogs_.tilemapUseExistingTileset.get(), this);
            choice_->setObjectName(QStringLiteral("tilesetChoice"));
            connect(choice_, &SegmentedToggle::selectedChanged, this,
                [this](int index) { dialogs_.tilemapUseExistingTileset.set(index == 1); });
            choiceRow->addWidget(choice_);
            column->addLayout(choiceRow);

            tilesets_ = new QComboBox(this);
            tilesets_->setObjectName(QStringLiteral("tilesetPicker"));
            const std::optional<Uuid> stored = dialogs_.tilemapSelectedTilesetID.get();
            // With nothing stored, the first tileset is shown as the current one. This sets what
            // the box displays and doesn't write the dialog field.
            const Uuid shown = stored.value_or(artwork_.tilesets.front().id);
            int current = -1;
            for (const Tileset& t : artwork_.tilesets) {
                // The count before the insert is the index the new item will get: if the second
                // tileset matches, one item is already there and current becomes 1.
                if (t.id == shown) current = tilesets_->count();
                tilesets_->addItem(toQString(t.name), toQString(t.id.toString()));
            }
            // A stored tileset that is gone shows as "Unknown".
            if (current < 0) {
                tilesets_->addItem(toQString(tilesetName(artwork_, shown)), toQString(shown.toString()));
                current = tilesets_->count() - 1;
            }
            tilesets_->setCurrentIndex(current);
            // Rows match artwork_.tilesets by index, which holds because artwork_ can't change
            // while the card is open. The extra "Unknown" row lies past the end: with two tilesets
            // it is row 2, the bounds test returns, and the stored id stays as it was.
            connect(tilesets_, &QComboBox::activated, this, [this](int index) {
                if (index < 0 || std::size_t(index) >= artwork_.tilesets.size()) return;
                dialogs_.tilemapSelectedTilesetID.set(artwork_.tilesets[std::size_t(index)].id);
            });
            column->addWidget(tilesets_, 0, Qt::AlignRight);
        }

        // The card is sized as it opens: rows that come and go with the tile
        // size keep their room, so the warning is never scrolled out of view.
        for (QWidget* row : {static_cast<QWidget*>(gridRow_), static_cast<QWidget*>(warning_)}) {
            QSizePolicy policy = row->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            row->setSizePolicy(policy);
        }

        // Generic because the watched fields don't share one value type: tile sizes are numbers,
        // the tileset choice is a bool. The name and the picked tileset aren't watched, since
        // nothing in refresh() depends on them.
        const auto watch = [this](auto& field) {
            watches_.emplace_back(field.changed, field.changed.connect([this] { refresh(); }));
        };
        watch(dialogs_.tilemapTileWidth);
        watch(dialogs_.tilemapTileHeight);
        watch(dialogs_.tilemapUseExistingTileset);
        // The watches report later changes only, so the first state has to be filled in here,
        // after the rows exist.
        refresh();
    }

    // Still empty while the constructor runs, so the first refresh() can't report its result; the
    // builder passes the first enabled state in the card options instead.
    std::function<void(bool)> onConfirmEnabled;

private:
    // Rebuilds the form from the current fields rather than patching it, so grid text, tile count,
    // warning and confirm state come from one set of inputs and can't disagree.
    void refresh()
    {
        const TilemapLayerForm form(TilemapFormInputs::from(dialogs_, artwork_, isFromFile_));
        tileWidth_->setValue(int(form.inputs.tileWidth));
        tileHeight_->setValue(int(form.inputs.tileHeight));
        gridRow_->setVisible(form.showsGridRow());
        gridText_->setText(toQString(form.gridText()));
        tileCount_->setText(toQString(form.tileCountText()));
        warning_->setVisible(form.showsDivideWarning());
        warning_->setText(QStringLiteral("\u26A0 ") + toQString(form.divideWarningText()));
        if (preview_) preview_->setTileSize(int(form.inputs.tileWidth), int(form.inputs.tileHeight));
        if (tilesets_) tilesets_->setVisible(dialogs_.tilemapUseExistingTileset.get());
        if (choice_) choice_->setSelected(dialogs_.tilemapUseExistingTileset.get() ? 1 : 0);
        if (onConfirmEnabled) onConfirmEnabled(form.confirmEnabled());
    }

    DialogState& dialogs_;
    const Artwork artwork_; // as the card opened: the tileset list and canvas it offers
    bool isFromFile_;
    // Null when the card has no usable picture.
    TilemapGridPreview* preview_ = nullptr;
    QLineEdit* name_ = nullptr;
    ScrubField* tileWidth_ = nullptr;
    ScrubField* tileHeight_ = nullptr;
    QWidget* gridRow_ = nullptr;
    QLabel* gridText_ = nullptr;
    QLabel* tileCount_ = nullptr;
    QLabel* warning_ = nullptr;
    // Null, like tilesets_, when the artwork had no tilesets as the card opened.
    SegmentedToggle* choice_ = nullptr;
    QComboBox* tilesets_ = nullptr;
    std::vector<ScopedConnection> watches_;
};

// Starts with the widget itself and climbs its parents. Returns null while the widget isn't inside
// a dialog, so callers must test the result.
FernoDialog* dialogAbove(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* dialog = qobject_cast<FernoDialog*>(w)) return dialog;
    return nullptr;
}

} // namespace

// The returned builder can run again for another opening; each run reads the dialog fields afresh
// and makes a new body. If the session is gone it returns content with no body and default
// options.
CardBuilder tilemapLayerCard(std::weak_ptr<EditorSession> weak, bool isFromFile)
{
    return [weak, isFromFile](DialogState& dialogs) {
        CardContent content;
        const auto session = weak.lock();
        if (!session) return content;
        const TilemapCardFrame frame = TilemapCardFrame::of(dialogs, isFromFile);
        auto* body = new TilemapLayerFormView(*session, isFromFile);
        const TilemapLayerForm form(
            TilemapFormInputs::from(dialogs, session->document().document().artwork, isFromFile));
        // The callback is stored in the body it captures, so the raw pointer can't outlive its
        // target. The dialog is looked up per call because the body has no parent at this point.
        body->onConfirmEnabled = [body](bool enabled) {
            if (FernoDialog* dialog = dialogAbove(body)) dialog->setConfirmEnabled(enabled);
        };
        content.body = body;
        content.options.title = toQString(frame.title);
        content.options.icon = toQString(frame.icon);
        content.options.confirmLabel = toQString(frame.confirmLabel);
        // Worked out from the same inputs as the form's own refresh(), so the button opens in the
        // state that later changes would give it.
        content.options.confirmEnabled = form.confirmEnabled();
        content.options.maxWidth = 480;
        content.options.scrollableBody = true;
        // Both variants share the body and differ in the commands run at the end. Cancel has a
        // command too, so closing without confirming also goes through the session's dialog state.
        if (isFromFile) {
            content.options.onConfirm = [weak] {
                if (auto s = weak.lock()) applyTilemapFromImage(*s);
            };
            content.options.onCancel = [weak] {
                if (auto s = weak.lock()) cancelTilemapFromImage(s->dialogs());
            };
        } else {
            content.options.onConfirm = [weak] {
                if (auto s = weak.lock()) confirmNewTilemapLayer(*s);
            };
            content.options.onCancel = [weak] {
                if (auto s = weak.lock()) cancelNewTilemapLayer(s->dialogs());
            };
        }
        return content;
    };
}

} // namespace ferno
