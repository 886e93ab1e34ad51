#pragma once

// The questions about a document's missing pixel fonts in the program: a
// modal message box with the three choices, and the open panel of
// "Locate…" for one .bdf, .fnt or .png file.

#include "text/MissingFontResolution.h"

class QWidget;

namespace ferno {

class FilePanel;
struct FilePanelRequest;

class QtMissingFontPrompt : public MissingFontPrompt {
public:
    explicit QtMissingFontPrompt(FilePanel& panel)
        : panel_(panel)
    {
    }

    Choice askAbout(const FontRef& missing) override;
    std::optional<std::filesystem::path> locateFontFile(const FontRef& missing) override;

    static FilePanelRequest locateRequest(const FontRef& missing);

private:
    FilePanel& panel_;
};

// Installs the program's resolver on the shared font library: documents
// read from now on ask about their missing fonts, toasts on the shared
// toast centre. Without a panel the resolver is removed.
void installMissingFontResolver(FilePanel* panel);

} // namespace ferno
