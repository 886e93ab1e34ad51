#pragma once

#include <QWidget>

#include <optional>

namespace ferno {

// A section header of a dialog body: an upper-case caption and a thin rule
// across the rest of the width (the rule alone without a caption).
class DialogSection : public QWidget {
    Q_OBJECT
public:
    explicit DialogSection(std::optional<QString> label = std::nullopt, QWidget* parent = nullptr);

    // The caption as drawn, or empty without one.
    QString shownText() const { return label_ ? label_->toUpper() : QString(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont captionFont() const;

    std::optional<QString> label_;
};

} // namespace ferno
