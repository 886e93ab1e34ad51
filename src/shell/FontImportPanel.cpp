/*
 * Runs the font panel, imports the chosen file and hands the result to a callback, which can pass
 * it on to be shown as a toast.
 */
#include "shell/FontImportPanel.h"

#include "kit/ToastCenter.h"

namespace ferno {

FilePanelRequest fontImportPanelRequest()
{
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::open;
    request.message = "Select a pixel font (.bdf, .fnt, or .png + .json)";
    request.prompt = "Import";
    // A .json is not offered by itself: the user picks the .png.
    request.extensions = {"bdf", "fnt", "png"};
    request.filterName = "Pixel Fonts";
    return request;
}

void presentFontImportPanel(
    FilePanel& panel, FontManager& fonts, const std::function<void(const FontImportResult&)>& completion)
{
    const auto file = panel.run(fontImportPanelRequest());
    if (!file) return;
    const FontImportResult result = importFontReportingFailure(fonts, *file);
    // The completion may be empty; the import has already run by then.
    if (completion) completion(result);
}

void reportFontImportResult(ToastCenter& toasts, const FontImportResult& result)
{
    toasts.showMessage(fontImportResultMessage(result));
}

} // namespace ferno
