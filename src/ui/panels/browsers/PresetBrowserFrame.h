#pragma once

#include <QLabel>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QHBoxLayout;
class QPainter;
class QScrollArea;
class QVBoxLayout;

namespace ferno {

class BrowserSearchField;
class BrowserTab;
class DefaultsStore;

// The frame every preset browser shares: a live search field, the "Browse"
// and "Library" tabs (their value kept in the defaults under the browser's
// key), a scrolling list of titled sections and a footer of buttons. The
// owner fills the list; it is told whenever the search or the tab changes.
class PresetBrowserFrame : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString placeholder;
        std::string tabKey;
        DefaultsStore* defaults = nullptr;
        // A docked panel: square corners, no outline.
        bool isPanel = false;
        int listSpacing = 4;
        QMargins listPadding {12, 10, 12, 10};
        // The list lies on the tabs' fill (else on the control fill at half).
        bool listOnTabFill = false;
    };

    explicit PresetBrowserFrame(Options options, QWidget* parent = nullptr);

    QString searchText() const { return search_; }
    std::int64_t tab() const { return tab_; }
    void setTab(std::int64_t tab);

    BrowserSearchField* searchField() const { return searchField_; }
    BrowserTab* browseTab() const { return browse_; }
    BrowserTab* libraryTab() const { return library_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QHBoxLayout* headerRow() const { return header_; }
    QHBoxLayout* footerRow() const { return footer_; }
    QWidget* listContent() const { return content_; }

    // Puts a widget between the list and the footer's divider.
    void addBelowList(QWidget* widget);

    // Replaces the list's widgets. The old ones go on the next turn, so a
    // row may rebuild the list from inside its own click; one that is in the
    // new list too stays as it is, shown, so a drag in it goes on.
    void setListWidgets(const std::vector<QWidget*>& widgets);

    // The shown widgets of one kind in the list, in list order (by object
    // name too when one is given), and the shown section titles.
    template <class W> std::vector<W*> shownInList(const QString& name = {}) const
    {
        std::vector<W*> out;
        for (W* w : content_->findChildren<W*>(name))
            if (!w->isHidden()) out.push_back(w);
        return out;
    }
    std::vector<QString> sectionTitles() const;

    std::function<void()> onChanged;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Options options_;
    QString search_;
    std::int64_t tab_ = 0;
    BrowserSearchField* searchField_;
    BrowserTab* browse_;
    BrowserTab* library_;
    QScrollArea* scroll_;
    QWidget* content_;
    QVBoxLayout* list_;
    QVBoxLayout* column_;
    QHBoxLayout* header_;
    QHBoxLayout* footer_;
};

// A section title of a browser's list: bold caption, secondary colour,
// padded 10 left and right and 4 on top.
QLabel* browserSectionHeader(const QString& title, QWidget* parent = nullptr);

// The looks every browser row shares: the name (semibold when chosen), the
// small monospaced count beside it, the favourite star's orange and the
// card behind (accent at 20 % when chosen, a faint primary tint otherwise).
QFont browserRowNameFont(bool chosen);
QFont browserRowDetailFont();
QColor browserFavoriteColor();
void paintBrowserRowCard(QPainter& painter, const QWidget* row, bool chosen);

// "Done" of a popover browser: the semibold caption on the accent, with a bevel.
class BrowserDoneButton : public QWidget {
    Q_OBJECT
public:
    BrowserDoneButton(std::function<void()> action, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> action_;
};

// A painted row that knows the rectangles of its small buttons: a click in
// one runs its action, a click elsewhere the row's own.
struct RowButton {
    QRectF rect;
    std::function<void()> action;
};

} // namespace ferno
