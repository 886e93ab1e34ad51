#pragma once

// The moc cannot parse the id type's headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "base/Uuid.h"
#endif

#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;

namespace ferno {

class NotificationCenter;
class SplitPaneDragSource;

// The 22-point strip over each pane of a split tab: a grip, the document's
// name (medium weight while the pane has the focus), and a button that
// closes the split from this side. The strip but its right end is the
// pane's drag handle; without both ids it is neither clickable nor
// draggable.
class SplitPaneHeader : public QWidget {
    Q_OBJECT
public:
    SplitPaneHeader(NotificationCenter& center, QWidget* parent = nullptr);

    static constexpr int stripHeight = 22;

    void setTitle(const QString& title);
    QString title() const { return title_; }
    void setFocused(bool focused);
    bool isFocused() const { return focused_; }
    void setIds(std::optional<Uuid> tabID, std::optional<Uuid> stateID);
    // Without one the row ends in space and no button shows.
    void setOnClose(std::function<void()> onClose);

    QAbstractButton* closeButton() const;
    // None without both ids.
    SplitPaneDragSource* dragSource() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChildren();

    QString title_;
    bool focused_ = false;
    std::function<void()> onClose_;
    QAbstractButton* close_ = nullptr;
    SplitPaneDragSource* drag_ = nullptr;
    bool hasIds_ = false;
};

} // namespace ferno
