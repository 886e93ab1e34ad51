#pragma once

// The bodies of the home screen's "Send Feedback" and "Sign Up for
// Updates" dialogs, bound to the forms' state in HomeFeedback: three type
// chips and a monospaced message editor; an address and a name.

#include "shell/home/HomeFeedback.h"

#include <QWidget>

#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ferno {

class FeedbackFormBody : public QWidget {
    Q_OBJECT
public:
    FeedbackFormBody(HomeFeedback& forms, QWidget* parent = nullptr);
    QPlainTextEdit* editor() const { return editor_; }
    const std::vector<QPushButton*>& chips() const { return chips_; }
    void refresh();

private:
    HomeFeedback& forms_;
    QPlainTextEdit* editor_ = nullptr;
    std::vector<QPushButton*> chips_;
    ScopedConnection watch_;
};

class SignUpFormBody : public QWidget {
    Q_OBJECT
public:
    SignUpFormBody(HomeFeedback& forms, QWidget* parent = nullptr);
    QLineEdit* emailField() const { return email_; }
    QLineEdit* nameField() const { return name_; }
    void refresh();

private:
    HomeFeedback& forms_;
    QLineEdit* email_ = nullptr;
    QLineEdit* name_ = nullptr;
    ScopedConnection watch_;
};

} // namespace ferno
