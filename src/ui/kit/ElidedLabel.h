#pragma once

#include <QLabel>

namespace ferno {

// A one-line label that shows as much of its text as its width holds: a
// text too long ends in "…" and shows whole as the tooltip. Its layouts may
// make it narrower than its text.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return full_; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();
    int fullTextWidth() const;

    QString full_;
};

} // namespace ferno
