#pragma once

class QWidget;

namespace ferno {

// The dialogs, sheets and popovers that hold the keyboard while they are
// open. A surface is either a card laid over its window (a child widget) or a
// popover window of its own. While one is open, keys typed into its window
// (or into that window's floating panels) belong to it: the key routing lets
// them reach the surface's own widgets and runs no document command. When it
// closes, the keyboard goes back to the widget that had it, in the window it
// came from, so the next shortcut works without a click. Main thread only.
namespace keyboardOwner {

// The surface takes the keyboard; the widget that has it now is remembered.
// Hiding or destroying the surface releases it (giving the keyboard back).
void claim(QWidget* surface);

// The surface gives the keyboard back: the remembered widget takes it again,
// its window activated, unless the keyboard has gone elsewhere meanwhile (to
// a widget outside the surface). With giveBack false (closed by a press
// elsewhere, which puts the keyboard where it lands) nothing is moved.
void release(QWidget* surface, bool giveBack = true);

// Whether an open surface, or a modal dialog, owns the keys typed now.
bool ownsTypedKeys();

} // namespace keyboardOwner

} // namespace ferno
