#pragma once

// The moc cannot parse the id type's headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "base/Signal.h"
#include "platform/image/RgbaImage.h"
#include "panels/preview/PreviewPanelModel.h"
#include "ui/kit/ElidedLabel.h"
#endif

#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace ferno {

class CanvasViewModel;
class DocumentState;
class EditorSession;
class FocusHolder;
class PanelIconButton;

// A document's whole picture beside its canvas, at a zoom of its own: the
// composites the canvas publishes, live below a megapixel (when the
// preferences allow), else on Refresh; the rectangle the canvas shows; a
// drag that moves the picture or, linked, pans the canvas; the playback
// speed. The docked panel follows the window's focused document; the
// floating canvas window shows one document.
class PreviewPanel : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPanel(FocusHolder& focus, QWidget* parent = nullptr);
    // Without a view model the picture is the panel's own composite of the
    // active frame, redone after every change.
    PreviewPanel(std::shared_ptr<DocumentState> document, CanvasViewModel* canvasViewModel, QWidget* parent = nullptr);
    ~PreviewPanel() override;

    // The picture shown now.
    const QImage& picture();
    PreviewPanelModel* model() const { return model_.get(); }
    QWidget* imageArea() const { return area_; }
    QLabel* sizeLabel() const { return size_; }
    QLabel* zoomLabel() const { return zoom_; }
    QAbstractButton* refreshButton() const;
    QAbstractButton* viewportButton() const;
    QAbstractButton* linkButton() const;
    QAbstractButton* zoomInButton() const;
    QAbstractButton* zoomOutButton() const;
    QAbstractButton* fitButton() const;
    QToolButton* speedButton() const { return speed_; }

    // The image area appeared (the fit, the first picture, the demand).
    void areaShown();
    void areaHidden();
    void refreshComposite();
    void fitToPanel();
    // Why no picture shows: its memory was not there.
    const std::optional<std::string>& pictureWarning() const { return warning_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void setSource(std::shared_ptr<DocumentState> document, CanvasViewModel* model);
    void liveConditionChanged();
    void compositeArrived();
    void takeImage(const std::shared_ptr<const RgbaImage>& image);
    void showWithoutMemory();
    void syncToolbar();
    // The zoom controls beside the others, or on a row of their own below
    // them when the panel is too narrow for one row.
    void arrangeToolbar();
    int canvasWidth() const;
    int canvasHeight() const;

    FocusHolder* focus_ = nullptr;
    std::shared_ptr<EditorSession> session_;
    std::shared_ptr<DocumentState> document_;
    CanvasViewModel* canvas_ = nullptr;
    std::unique_ptr<PreviewPanelModel> model_;
    QImage picture_;
    std::optional<std::string> warning_;
    bool stale_ = true; // the own composite, without a view model
    long long shownArea_ = -1;
    bool fitted_ = false;
    std::optional<std::uint64_t> throttle_;

    QWidget* area_ = nullptr;
    QWidget* bar_ = nullptr;
    QHBoxLayout* topRow_ = nullptr;
    QHBoxLayout* zoomRow_ = nullptr;
    QWidget* zoomGroup_ = nullptr;
    QWidget* zoomSeparator_ = nullptr;
    ElidedLabel* size_ = nullptr;
    QLabel* zoom_ = nullptr;
    PanelIconButton* refresh_ = nullptr;
    PanelIconButton* viewport_ = nullptr;
    PanelIconButton* link_ = nullptr;
    PanelIconButton* zoomIn_ = nullptr;
    PanelIconButton* zoomOut_ = nullptr;
    PanelIconButton* fit_ = nullptr;
    QToolButton* speed_ = nullptr;
    std::vector<ScopedConnection> watches_;
    ScopedConnection focusWatch_;
    ScopedConnection settingsWatch_;

    friend class PreviewImageArea;
};

} // namespace ferno
