#pragma once

#ifndef Q_MOC_RUN
#include "libraries/browse/NamePrompt.h"
#endif

#include <QPointer>
#include <QWidget>

namespace ferno {

// The name prompt as a modal input dialog over a window (never over a
// popup, which a modal dialog may close and delete while it runs).
class QtNamePrompt : public NamePrompt {
public:
    explicit QtNamePrompt(QWidget* window) : window_(window) {}
    std::optional<std::string> ask(const NamePromptRequest& request) override;

private:
    QPointer<QWidget> window_;
};

} // namespace ferno
