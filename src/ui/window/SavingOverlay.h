#pragma once

#include "base/Signal.h"

#include <QRectF>
#include <QString>
#include <QWidget>

#include <memory>

namespace ferno {

class DocumentState;

// Covers a document's pane while it is being written: the pane dimmed, and
// in a centred box the word "Saving…" over a bar filled to the save's
// progress. Shown exactly while the document is saving; takes every click,
// so nothing is edited under it.
class SavingOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr double dimOpacity = 0.35;
    static constexpr int barWidth = 200;
    static constexpr int barHeight = 6;
    static constexpr int padding = 24;
    static constexpr int spacing = 12;

    // Follows the state; keeps it alive while it watches it.
    SavingOverlay(std::shared_ptr<DocumentState> state, QWidget* parent);

    static QString text() { return QStringLiteral("Saving\u2026"); }
    // Where the bar's track and its fill lie, in the overlay's coordinates.
    QRectF barRect() const;
    QRectF fillRect() const;
    double progress() const { return progress_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    QRectF boxRect() const;

    std::shared_ptr<DocumentState> state_;
    double progress_ = 0;
    ScopedConnection watch_;
};

} // namespace ferno
