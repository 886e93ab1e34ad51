#pragma once

// The strip of canvas view controls under the canvas: the artwork's size
// and colour mode at the left; at the right the rulers, tile preview,
// cursor snap and grid switches (three with right-click menus), the mirror
// symbol while the view is mirrored, and the grid size popover. It follows
// the window's focused document and reads its facts again on every
// document change.

#include "base/Signal.h"
#include "canvas/UtilitiesBarModel.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace ferno {

class AnchoredPopupHost;
class AppSettings;
class BarIconButton;
class FocusHolder;
class FocusedDocumentWatch;
class ReadoutText;
class PanelInstructionsButton;
class Scheduler;

class UtilitiesBar : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* gridPopupID = "customGridSize";

    UtilitiesBar(FocusHolder& focus, AppSettings& settings, Scheduler& scheduler, QWidget* parent = nullptr);
    ~UtilitiesBar() override;

    // The focused document's switches and menus; none without a document.
    UtilitiesBarModel* model() const { return model_.get(); }
    AnchoredPopupHost& popups() const { return *popups_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    void refreshFacts();
    void refreshSwitches();
    void syncGridPopover();
    QWidget* makeGridPopover();

    AppSettings& settings_;
    Scheduler& scheduler_;
    std::unique_ptr<FocusedDocumentWatch> watch_;
    std::unique_ptr<UtilitiesBarModel> model_;
    AnchoredPopupHost* popups_ = nullptr;
    ReadoutText* size_ = nullptr;
    ReadoutText* divider_ = nullptr;
    ReadoutText* colorMode_ = nullptr;
    BarIconButton* rulers_ = nullptr;
    BarIconButton* tile_ = nullptr;
    BarIconButton* mirror_ = nullptr;
    PanelInstructionsButton* instructions_ = nullptr;
    BarIconButton* snap_ = nullptr;
    BarIconButton* grid_ = nullptr;
    std::vector<ScopedConnection> watches_;
    std::vector<ScopedConnection> modelWatches_;
};

} // namespace ferno
