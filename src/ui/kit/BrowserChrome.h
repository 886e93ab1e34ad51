#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;
class QPainterPath;

namespace ferno {

// The outline of a browser tab for a w x h rectangle: tight top corners of
// radius r and a foot flaring r beyond both sides along the bottom.
QPainterPath browserTabShape(double width, double height, double r);

// A section tab of a preset browser: filled and outlined when active, a
// hover fill when inactive; a click reports, the owner decides what is active.
class BrowserTab : public QWidget {
    Q_OBJECT
public:
    BrowserTab(const QString& title, bool active, QWidget* parent = nullptr);
    void setActive(bool active);
    bool isActive() const { return active_; }
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString title_;
    bool active_;
    bool hovering_ = false;
};

// The search field of a preset browser. Live: every edit is the search text.
// Otherwise the field edits its own text and hands it over on Return; the
// clear button and Escape empty only the field.
class BrowserSearchField : public QWidget {
    Q_OBJECT
public:
    BrowserSearchField(const QString& placeholder, bool liveSearch, QWidget* parent = nullptr);

    QString searchText() const { return searchText_; }
    QLineEdit* lineEdit() const { return edit_; }
    QToolButton* clearButton() const { return clear_; }

signals:
    void searchTextChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setSearchText(const QString& text);
    void clearField();

    bool live_;
    QString searchText_;
    QLineEdit* edit_;
    QToolButton* clear_;
};

// A footer command of a preset browser: icon and caption, tooltip the help
// text or else the caption.
class BrowserFooterButton : public QWidget {
    Q_OBJECT
public:
    BrowserFooterButton(
        const QString& icon, const QString& label, const QString& helpText = {}, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QString label() const { return label_; }
    // The caption as painted at the current width.
    QString shownLabel() const;
    // Another icon and caption (a confirmation), the icon tinted and the
    // caption drawn in the colour when it is valid.
    void setFace(const QString& icon, const QString& label, const QColor& color = {});

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString icon_;
    QString label_;
    QColor color_;
};

} // namespace ferno
