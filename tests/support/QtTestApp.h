#pragma once

class QApplication;

namespace ferno::test {

// One application object for every UI test in the process (offscreen unless
// a platform is set).
QApplication& qtApp();

} // namespace ferno::test
