/*
 * Runs the home screen's two forms, feedback and sign-up, from the check that they can be sent to
 * the text their alerts show. Each send method tests its form, looks for an endpoint, sets its
 * sending flag, signals the change and hands a JSON body to a shared post step. The reply comes
 * back to that form's handler, which clears the flag, sets the status text and, on a 200, empties
 * and closes the form. The two forms keep separate flags and texts, so one can be under way while
 * the other is edited or sent.
 */
#include "shell/home/HomeFeedback.h"

#include "base/Json.h"
#include "shell/home/ReleaseNotesStore.h" // webServiceUrl

#include <charconv>

namespace ferno {

namespace {

// Tests the six characters by hand, so the result doesn't depend on the locale and a negative char
// from UTF-8 text is harmless.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string orUnknown(std::string_view version) { return version.empty() ? "unknown" : std::string(version); }

std::string statusText(const WebFetchReply& reply)
{
    char buffer[16];
    const int code = reply.outcome == WebFetchReply::Outcome::received ? reply.status : 0;
    // to_chars writes no terminating zero, so the returned end bounds the text; 16 characters are
    // ample for an int.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, code).ptr;
    return "Server error (" + std::string(buffer, end) + "). Please try again.";
}

// An empty result means that an answer arrived, whatever its status; callers must still look at
// the status.
std::optional<std::string> transportFailure(const WebFetchReply& reply)
{
    if (reply.outcome == WebFetchReply::Outcome::received) return std::nullopt;
    const std::string why = reply.errorText.empty() ? std::string("The server could not be reached.") : reply.errorText;
    return "Failed to send: " + why;
}

} // namespace

std::string trimmedText(std::string_view text)
{
    // The range is half open: text of blanks alone brings from up to to, and the result is empty.
    std::size_t from = 0, to = text.size();
    while (from < to && isBlank(text[from])) ++from;
    while (to > from && isBlank(text[to - 1])) --to;
    return std::string(text.substr(from, to - from));
}

std::string feedbackRequestBody(
    std::string_view type, std::string_view message, std::string_view appVersion, std::string_view osVersion)
{
    return dumpJson(JsonObjectWriter()
                        .set("type", std::string(type))
                        .set("message", std::string(message))
                        .set("app_version", orUnknown(appVersion))
                        .set("os_version", std::string(osVersion))
                        .take());
}

// The name line appears only when something is left after trimming: a name of three spaces gives
// the same message as an empty one.
std::string signUpMessage(std::string_view email, std::string_view name, std::string_view appVersion)
{
    std::string message = "New sign-up for Ferno updates:\n\nEmail: " + trimmedText(email);
    const std::string trimmedName = trimmedText(name);
    if (!trimmedName.empty()) message += "\nName: " + trimmedName;
    message += "\n\nApp Version: " + orUnknown(appVersion);
    return message;
}

std::string signUpRequestBody(
    std::string_view email, std::string_view name, std::string_view appVersion, std::string_view osVersion)
{
    // The address goes out twice, inside the readable message and as its own member; the name
    // travels only in the message.
    return dumpJson(JsonObjectWriter()
                        .set("type", std::string("Sign Up"))
                        .set("message", signUpMessage(email, name, appVersion))
                        .set("email", trimmedText(email))
                        .set("app_version", orUnknown(appVersion))
                        .set("os_version", std::string(osVersion))
                        .take());
}

std::string feedbackOutcomeText(const WebFetchReply& reply)
{
    if (auto failed = transportFailure(reply)) return *failed;
    // Only 200 counts as success, so a 204 reads "Server error (204). Please try again."
    return reply.status == 200 ? "Thank you! Your feedback has been sent." : statusText(reply);
}

std::string signUpOutcomeText(const WebFetchReply& reply)
{
    if (auto failed = transportFailure(reply)) return *failed;
    return reply.status == 200 ? "You're signed up! We'll keep you posted." : statusText(reply);
}

HomeFeedback::HomeFeedback(Environment environment)
    : env_(std::move(environment))
{
}

HomeFeedback::~HomeFeedback() = default;

// Empty without a fetcher as well as when the host yields no address, so one test covers both
// before a send.
std::optional<std::string> HomeFeedback::endpoint() const
{
    if (!env_.fetcher) return std::nullopt;
    return webServiceUrl(env_.host, feedbackPath);
}

bool HomeFeedback::canSendFeedback() const { return !feedbackSending_ && !trimmedText(feedbackText).empty(); }
bool HomeFeedback::canSignUp() const { return !signUpSending_ && !trimmedText(signUpEmail).empty(); }

// The caller must have found endpoint() non-empty, since it is dereferenced here unchecked.
void HomeFeedback::post(std::string body, std::function<void(const WebFetchReply&)> landed)
{
    WebPostRequest request;
    request.url = *endpoint();
    request.body = std::move(body);
    // The landed callbacks hold a plain this. The weak pointer expires with alive_, which this
    // object alone owns, so a reply that lands after destruction is dropped.
    env_.fetcher->post(std::move(request), [weak = std::weak_ptr<Alive>(alive_), landed = std::move(landed)](WebFetchReply reply) {
        if (weak.lock()) landed(reply); // the home screen may be gone
    });
}

void HomeFeedback::sendFeedback()
{
    if (!canSendFeedback()) return;
    if (!endpoint()) {
        // Nothing can be sent from this copy: said, not dropped.
        feedbackStatus = std::string(noHostText);
        changed();
        return;
    }
    // Set before the signal, so that watchers already see canSendFeedback() false and a second
    // press returns early.
    feedbackSending_ = true;
    changed();
    post(feedbackRequestBody(feedbackType, feedbackText, env_.appVersion, env_.osVersion),
        [this](const WebFetchReply& reply) { handleFeedbackResponse(reply); });
}

void HomeFeedback::handleFeedbackResponse(const WebFetchReply& reply)
{
    feedbackSending_ = false;
    feedbackStatus = feedbackOutcomeText(reply);
    // Any other outcome leaves the text, the type and the open form as they were, ready for
    // another try.
    if (reply.outcome == WebFetchReply::Outcome::received && reply.status == 200) {
        feedbackText.clear();
        feedbackType = std::string(feedbackTypes[0]);
        showFeedback = false;
    }
    changed();
}

void HomeFeedback::sendSignUp()
{
    if (!canSignUp()) return;
    if (!endpoint()) {
        signUpStatus = std::string(noHostText);
        changed();
        return;
    }
    signUpSending_ = true;
    changed();
    post(signUpRequestBody(signUpEmail, signUpName, env_.appVersion, env_.osVersion),
        [this](const WebFetchReply& reply) { handleSignUpResponse(reply); });
}

void HomeFeedback::handleSignUpResponse(const WebFetchReply& reply)
{
    // Cleared on failure too, otherwise the form could never be sent again.
    signUpSending_ = false;
    signUpStatus = signUpOutcomeText(reply);
    if (reply.outcome == WebFetchReply::Outcome::received && reply.status == 200) {
        signUpEmail.clear();
        signUpName.clear();
        showSignUp = false;
    }
    changed();
}

} // namespace ferno
