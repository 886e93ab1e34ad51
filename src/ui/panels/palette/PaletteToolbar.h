#pragma once

#include "panels/palette/PaletteGridModel.h"

#include <QWidget>

namespace ferno {

class HintButton;

// The palette row at the panel's foot: New from Current, delete the
// selected swatch, a palette from the artwork's colours, and the lock.
class PaletteToolbar : public QWidget {
    Q_OBJECT
public:
    PaletteToolbar(PaletteGridModel& model, QWidget* parent = nullptr);

    void refresh();

    HintButton* newButton() const { return new_; }
    HintButton* deleteButton() const { return delete_; }
    HintButton* fromImageButton() const { return fromImage_; }
    HintButton* lockButton() const { return lock_; }

private:
    PaletteGridModel& model_;
    HintButton* new_;
    HintButton* delete_;
    HintButton* fromImage_ = nullptr;
    HintButton* lock_;
};

} // namespace ferno
