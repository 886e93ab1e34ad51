#pragma once

// The frame values of the editor window's inline cards: icon, confirm
// label and its enable rule, sizes, whether the body scrolls, help topic
// and the secondary button. The views build their dialog frames from these.

#include "editor/DialogCards.h"

#include <optional>
#include <string>

namespace ferno {

struct CardFrame {
    std::string icon;
    std::string confirmLabel = "Apply";
    double maxWidth = 480;
    std::optional<double> idealWidth;
    std::optional<double> idealHeight;
    std::optional<double> maxHeight;
    bool scrollableBody = true;
    std::string helpTopic; // empty: none
    std::string secondaryLabel; // empty: none
};

// The frame of a card as the dialog state has it now (the menu effect card
// follows its pending effect's kind).
CardFrame cardFrame(DialogCard card, const DialogState& dialogs);

// Whether the card's confirm button is enabled now: Stroke Selection needs
// an edge, New Palette a name that is not blank, Import Sprite Sheet frame
// sizes of at least 1 (its grid count is the sprite-sheet card's own);
// every other card always.
bool cardConfirmEnabled(DialogCard card, const DialogState& dialogs);

} // namespace ferno
