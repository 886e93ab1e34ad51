/*
 * Asks the user about a font that a document names but the program lacks, and installs that
 * question on the shared FontManager. The installed resolver makes a QtMissingFontPrompt for each
 * call and passes it to resolveMissingFonts() with the shared fonts and toasts. The prompt's
 * answers come from a message box and, for a font file, from the panel it was given.
 */
#include "app/QtMissingFontPrompt.h"

#include "kit/ToastCenter.h"
#include "shell/FilePorts.h"
#include "shell/FontImportPanel.h"
#include "text/FontManager.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace ferno {

namespace {

QString text(const std::string& s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

MissingFontPrompt::Choice QtMissingFontPrompt::askAbout(const FontRef& missing)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QStringLiteral("Ferno"));
    box.setText(text(missingFontText::message(missing)));
    box.setInformativeText(QString::fromUtf8(missingFontText::informative));
    // One role for all three keeps them in this order on every desktop.
    QPushButton* locate = box.addButton(QString::fromUtf8(missingFontText::locateButton), QMessageBox::ActionRole);
    QPushButton* substitute
        = box.addButton(QString::fromUtf8(missingFontText::substituteButton), QMessageBox::ActionRole);
    QPushButton* rasterize
        = box.addButton(QString::fromUtf8(missingFontText::rasterizeButton), QMessageBox::ActionRole);
    locate->setObjectName(QStringLiteral("missingFontLocate"));
    substitute->setObjectName(QStringLiteral("missingFontSubstitute"));
    rasterize->setObjectName(QStringLiteral("missingFontRasterize"));
    box.setDefaultButton(locate);
    // Escape or closing the box counts as substituting, so dismissing the question never opens a
    // file panel or rasterizes text.
    box.setEscapeButton(substitute);
    box.exec();
    if (box.clickedButton() == locate) return Choice::locate;
    if (box.clickedButton() == rasterize) return Choice::rasterize;
    return Choice::substituteDefault; // any other response
}

// Changes only the message and the button's label; the accepted file types stay those of the font
// import panel.
FilePanelRequest QtMissingFontPrompt::locateRequest(const FontRef& missing)
{
    // The font import panel's files, with a message naming the font.
    FilePanelRequest request = fontImportPanelRequest();
    request.message = missingFontText::panelMessage(missing);
    request.prompt = missingFontText::panelPrompt;
    return request;
}

std::optional<std::filesystem::path> QtMissingFontPrompt::locateFontFile(const FontRef& missing)
{
    return panel_.run(locateRequest(missing));
}

void installMissingFontResolver(FilePanel* panel)
{
    FontManager& fonts = FontManager::shared();
    if (!panel) {
        fonts.missingFontsResolver = nullptr;
        return;
    }
    // The resolver keeps the bare pointer, so the panel must live until the resolver is replaced
    // or removed with a null panel.
    fonts.missingFontsResolver = [panel](Artwork& artwork, const std::vector<FontRef>& missing) {
        QtMissingFontPrompt prompt(*panel);
        return resolveMissingFonts(artwork, missing, {FontManager::shared(), prompt, ToastCenter::shared()});
    };
}

} // namespace ferno
