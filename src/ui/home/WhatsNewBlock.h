#pragma once

// The two views of the release list: the What's New block of the home
// screen's side column (every release, its notes cut after two lines, a
// link to the release-notes page) and the Release Notes dialog's body
// (four releases with their dates, then all on request). Both only read
// the store and redraw when it changes. Web text shows as plain text.

#include "shell/home/ReleaseNotesStore.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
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
    void refresh();

private:
    ReleaseNotesStore& store_;
    std::string host_;
    std::function<void(const QString&)> openPage_;
    QPushButton* link_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    ScopedConnection watch_;
};

class ReleaseNotesBody : public QWidget {
    Q_OBJECT
public:
    // `showAll` outlives the dialog: once pressed, every release shows.
    ReleaseNotesBody(ReleaseNotesStore& store, bool& showAll, QWidget* parent = nullptr);
    void refresh();

private:
    ReleaseNotesStore& store_;
    bool& showAll_;
    QVBoxLayout* list_ = nullptr;
    ScopedConnection watch_;
};

} // namespace ferno
