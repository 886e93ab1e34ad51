/*
 * Lays out a row of icon buttons whose clicks go straight to the palette model, and copies the
 * model's state back onto the delete and lock buttons. It subscribes to nothing, so whoever owns
 * it has to call refresh() after the model changes.
 */
#include "ui/panels/palette/PaletteToolbar.h"

#include "ui/kit/KitStyle.h"
#include "ui/timeline/HintButton.h"

#include <QHBoxLayout>

namespace ferno {

PaletteToolbar::PaletteToolbar(PaletteGridModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setObjectName(QStringLiteral("paletteToolbar"));
    const AppTheme theme = kitTheme();
    const double side = theme.standardIconSize;
    const QColor secondary = kitColor(this, theme.secondaryText);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    new_ = new HintButton(QStringLiteral("new.palette"), QStringLiteral("New from Current"), side,
        [this] { model_.newFromCurrent(); }, this);
    delete_ = new HintButton(QStringLiteral("trash"), QStringLiteral("Delete selected swatch"), side,
        [this] { model_.deleteSelected(); }, this);
    row->addWidget(new_);
    row->addWidget(delete_);
    // Decided once, at construction. Without the callback fromImage_ stays null, which is why the
    // colour loop below tests each pointer.
    if (model_.hasCreateFromImage()) {
        fromImage_ = new HintButton(QStringLiteral("photo.on.rectangle"), QStringLiteral("Create palette from image"),
            side, [this] { model_.createFromImage(); }, this);
        row->addWidget(fromImage_);
    }
    row->addStretch(1);
    lock_ = new HintButton(QStringLiteral("unlocked"), QString::fromLatin1(PaletteGridModel::lockTooltip(false)), side,
        [this] { model_.pressLock(); }, this);
    row->addWidget(lock_);
    for (HintButton* b : {new_, delete_, fromImage_, lock_})
        if (b) b->setBaseColor(secondary);
    // Comes last because it uses delete_ and lock_, which have no value until they are created
    // above.
    refresh();
}

void PaletteToolbar::refresh()
{
    // Nothing chosen: dimmed; the erase cell: refused at full colour.
    delete_->setHintDisabled(model_.deleteLooksDimmed());
    // An empty optional means there is no lock state to show: the button is hidden and keeps its
    // previous icon and hint.
    const auto locked = model_.activePaletteLocked();
    lock_->setVisible(locked.has_value());
    if (!locked) return;
    lock_->setIconName(QString::fromLatin1(*locked ? "locked" : "unlocked"));
    lock_->setHint(QString::fromLatin1(PaletteGridModel::lockTooltip(*locked)));
}

} // namespace ferno
