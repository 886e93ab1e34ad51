#pragma once

// The font open panel: one .bdf, .fnt or .png file, imported into the font
// library when the user confirms.

#include "shell/FilePorts.h"
#include "text/FontManager.h"

#include <functional>

namespace ferno {

FilePanelRequest fontImportPanelRequest();

// Runs the panel; a chosen file is imported and the outcome handed to
// `completion`. Cancelling calls nothing.
void presentFontImportPanel(
    FilePanel& panel, FontManager& fonts, const std::function<void(const FontImportResult&)>& completion);

// Shows the outcome of a panel import as a toast.
void reportFontImportResult(ToastCenter& toasts, const FontImportResult& result);

} // namespace ferno
