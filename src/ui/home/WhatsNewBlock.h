#pragma once

// The two views of the release list: the What's New block of the home
// screen's side column (every release, its notes cut after two lines, a
// link to the release-notes page) and the Release Notes dialog's body
// (four releases with their dates, then all on request). Both only read
// the store and redraw when it changes. Web text shows as plain text.
// Both build their rows as they come into view: what fills the visible
// part and a little more, then more as the list is scrolled towards its
// end, so a stored list of any length costs what is seen.

#include "shell/home/ReleaseNotesStore.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace ferno {

// "2024-03-05" as "March 5, 2024" in the user's locale (a plain day, in no
// time zone); any other text unchanged.
QString releaseDateText(const std::string& date);

class WhatsNewBlock : public QWidget {
    Q_OBJECT
public:
    // `openPage` opens an https address in the browser.
    WhatsNewBlock(ReleaseNotesStore& store, std::string host, std::function<void(const QString&)> openPage,
        QWidget* parent = nullptr);

    QPushButton* linkButton() const { return link_; }
    QScrollArea* scrollArea() const { return scroll_; }
    void refresh();

private:
    void buildMore();

    ReleaseNotesStore& store_;
    std::string host_;
    std::function<void(const QString&)> openPage_;
    QPushButton* link_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    // Where building stands: the release, its next note, the stack that
    // holds its notes (none before the release's block is made), the
    // least height built so far.
    std::size_t nextEntry_ = 0;
    std::size_t nextItem_ = 0;
    QVBoxLayout* entryStack_ = nullptr;
    double builtHeight_ = 0;
    ScopedConnection watch_;
};

class ReleaseNotesBody : public QWidget {
    Q_OBJECT
public:
    // `showAll` outlives the dialog: once pressed, every release shows.
    ReleaseNotesBody(ReleaseNotesStore& store, bool& showAll, QWidget* parent = nullptr);
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildMore();

    ReleaseNotesStore& store_;
    bool& showAll_;
    QVBoxLayout* list_ = nullptr;
    bool watchingScroll_ = false;
    // As in WhatsNewBlock, and the layout index the next row goes to.
    std::size_t nextEntry_ = 0;
    std::size_t nextItem_ = 0;
    QVBoxLayout* entryStack_ = nullptr;
    double builtHeight_ = 0;
    int insertAt_ = 0;
    ScopedConnection watch_;
};

} // namespace ferno
