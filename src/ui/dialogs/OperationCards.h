#pragma once

// The bodies and frames of the editor window's operation cards (canvas
// size and scale, selection fill, stroke and modify, colour adjustments,
// replace colour, quantize, the menu effect), the palette cards and the
// notices. Each body is a small form over the card's parameters in the
// dialog state; confirming runs the card's apply, which closes it.

namespace ferno {

class CardHost;
class EditorSession;

// Gives the host a builder for every card these bodies cover.
void installOperationCards(CardHost& host, EditorSession& session);

} // namespace ferno
