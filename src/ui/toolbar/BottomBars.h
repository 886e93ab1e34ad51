#pragma once

class QWidget;

namespace ferno {

class AppSettings;
class CursorState;
class FocusHolder;
class Scheduler;

// Puts the utilities bar and, below it, the status bar into a window's
// bottom area; both follow the window's focused document.
void installBottomBars(QWidget& bottomArea, CursorState& cursor, FocusHolder& focus, AppSettings& settings,
    Scheduler& scheduler);

} // namespace ferno
