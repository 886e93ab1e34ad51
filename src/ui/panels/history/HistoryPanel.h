#pragma once

#ifndef Q_MOC_RUN
#include "base/Signal.h"
#include "panels/history/HistoryPanelModel.h"
#endif

#include <QWidget>

#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;
class QScrollArea;

namespace ferno {

class ElidedLabel;

class EditorSession;
class FocusHolder;

// The History panel: the focused document's undo steps, oldest listed at the
// top, a click jumping to a step; below, the position, the storage use when
// asked for, the timelapse buttons and Clear History (which asks first).
class HistoryPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 22;

    explicit HistoryPanel(FocusHolder& focus, QWidget* parent = nullptr);
    ~HistoryPanel() override;

    HistoryPanelModel* model() const { return model_.get(); }
    QWidget* list() const { return list_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QLabel* positionLabel() const;
    QLabel* notKeptLabel() const { return notKept_; }
    QAbstractButton* recordButton() const { return record_; }
    QAbstractButton* exportButton() const { return export_; }
    QAbstractButton* clearButton() const { return clear_; }
    // Asks before the whole history goes; a dialog unless replaced (tests).
    std::function<bool(const QString& question)> confirmClear;

private:
    void follow(const std::shared_ptr<EditorSession>& session);
    void refresh();
    void centreCurrentRow();

    FocusHolder& focus_;
    std::shared_ptr<EditorSession> session_;
    std::unique_ptr<HistoryPanelModel> model_;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QLabel* position_ = nullptr;
    ElidedLabel* memory_ = nullptr;
    QLabel* notKept_ = nullptr;
    QAbstractButton* record_ = nullptr;
    QAbstractButton* export_ = nullptr;
    QAbstractButton* clear_ = nullptr;
    std::vector<ScopedConnection> watches_;
    ScopedConnection focusWatch_;
};

} // namespace ferno
