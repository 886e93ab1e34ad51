#pragma once

// The home screen's two forms that post to the maker's web service
// ("/api/feedback.php"): feedback (a type and a message) and the sign-up
// for update news (an address and an optional name). Each form's state,
// its request body and the outcome text its alert shows.

#include "base/Signal.h"
#include "platform/WebFetcher.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ferno {

inline constexpr std::string_view feedbackPath = "/api/feedback.php";
inline constexpr std::array<std::string_view, 3> feedbackTypes = {"Bug Report", "Feature Request", "General Feedback"};

// White space and line breaks off both ends.
std::string trimmedText(std::string_view text);

// The request bodies: compact JSON objects of text members.
std::string feedbackRequestBody(
    std::string_view type, std::string_view message, std::string_view appVersion, std::string_view osVersion);
std::string signUpMessage(std::string_view email, std::string_view name, std::string_view appVersion);
std::string signUpRequestBody(
    std::string_view email, std::string_view name, std::string_view appVersion, std::string_view osVersion);

// The alert texts of an answer: 200 is success, any other status a server
// error, no answer a failure with its reason.
std::string feedbackOutcomeText(const WebFetchReply& reply);
std::string signUpOutcomeText(const WebFetchReply& reply);

class HomeFeedback {
public:
    struct Environment {
        WebFetcher* fetcher = nullptr;
        std::string host; // the maker's web service
        std::string appVersion; // "unknown" when empty
        std::string osVersion; // the platform's own words
    };
    explicit HomeFeedback(Environment environment);
    ~HomeFeedback();
    HomeFeedback(const HomeFeedback&) = delete;
    HomeFeedback& operator=(const HomeFeedback&) = delete;

    // Told on every change of the state below.
    Signal<> changed;

    // Feedback form.
    bool showFeedback = false;
    std::string feedbackText;
    std::string feedbackType {feedbackTypes[0]};
    bool feedbackSending() const { return feedbackSending_; }
    std::optional<std::string> feedbackStatus; // the "Feedback" alert while present
    bool canSendFeedback() const;
    void sendFeedback();

    // Sign-up form.
    bool showSignUp = false;
    std::string signUpEmail;
    std::string signUpName;
    bool signUpSending() const { return signUpSending_; }
    std::optional<std::string> signUpStatus; // the "Updates" alert while present
    bool canSignUp() const;
    void sendSignUp();

    // The state was edited by a form: tell the watchers.
    void edited() { changed(); }

    static constexpr std::string_view sendingLabel = "Sending…";
    static constexpr std::string_view noHostText
        = "Failed to send: no web service is set up for this copy of Ferno.";

private:
    struct Alive {};
    std::optional<std::string> endpoint() const;
    void post(std::string body, std::function<void(const WebFetchReply&)> landed);
    void handleFeedbackResponse(const WebFetchReply& reply);
    void handleSignUpResponse(const WebFetchReply& reply);

    Environment env_;
    bool feedbackSending_ = false;
    bool signUpSending_ = false;
    std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();
};

} // namespace ferno
