#pragma once

#include <QWidget>

namespace ferno {

// An invisible area that swallows wheel and trackpad scrolling whose pointer
// lies within its rectangle in its window, so it reaches no view there, not
// even one lying in front of it. Other events and other windows are not
// touched. It watches only while shown.
class ScrollEater : public QWidget {
    Q_OBJECT
public:
    explicit ScrollEater(QWidget* parent = nullptr);
    ~ScrollEater() override;

    bool isWatching() const { return watching_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void watch(bool on);
    bool watching_ = false;
};

} // namespace ferno
