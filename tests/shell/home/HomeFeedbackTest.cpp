// The feedback and sign-up forms: exact request bodies, the composed
// sign-up message, outcome texts by answer, what each outcome keeps or
// resets, and that nothing is sent without a configured host.

#include "shell/home/HomeFeedback.h"

#include "base/Json.h"
#include "support/FakeWebFetcher.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using PostRecorder = test::FakeWebFetcher;

WebFetchReply status(int code) { return PostRecorder::status(code); }

// Builds the surroundings of the forms with a fixed version and system name. It keeps a pointer to
// the recorder, so the recorder has to outlive the forms built from it.
HomeFeedback::Environment env(PostRecorder& fetcher, std::string host = "updates.ferno.test")
{
    return {&fetcher, std::move(host), "2.3", "Debian GNU/Linux 12 (bookworm)"};
}

TEST(HomeFeedback, BodiesHoldExactlyTheirMembers)
{
    // The body is parsed back before checking, so spacing and member order do not matter. The size
    // check catches additional members.
    const Json feedback = parseJson(feedbackRequestBody("Bug Report", "  It crashed \n", "2.3", "Debian 12"));
    EXPECT_EQ(feedback.size(), 4u);
    EXPECT_EQ(feedback["message"], "  It crashed \n"); // untrimmed
    EXPECT_EQ(feedback["app_version"], "2.3");
    EXPECT_FALSE(feedback.contains("email"));

    // The email is trimmed here, unlike the feedback message above, and an empty version is sent
    // as "unknown".
    const Json signUp = parseJson(signUpRequestBody("  a@b \n", "", "", "Debian 12"));
    EXPECT_EQ(signUp.size(), 5u);
    EXPECT_EQ(signUp["type"], "Sign Up");
    EXPECT_EQ(signUp["email"], "a@b");
    EXPECT_EQ(signUp["app_version"], "unknown");
    // A name made of spaces counts as absent, and its whole line is left out of the message.
    EXPECT_EQ(signUpMessage(" a@b", "  ", "v"), "New sign-up for Ferno updates:\n\nEmail: a@b\n\nApp Version: v");
    EXPECT_EQ(signUpMessage("a@b", " Kim ", "v"), "New sign-up for Ferno updates:\n\nEmail: a@b\nName: Kim\n\nApp Version: v");
}

TEST(HomeFeedback, OutcomeTexts)
{
    // A reply carrying an error text stands for a request that got no answer from the server.
    WebFetchReply down;
    down.errorText = "Host updates.ferno.test not found";
    EXPECT_EQ(feedbackOutcomeText(status(200)), "Thank you! Your feedback has been sent.");
    EXPECT_EQ(signUpOutcomeText(status(200)), "You're signed up! We'll keep you posted.");
    // Only 200 counts as sent. Even 201, a success code in HTTP, is reported as a server error.
    EXPECT_EQ(feedbackOutcomeText(status(201)), "Server error (201). Please try again.");
    EXPECT_EQ(signUpOutcomeText(status(500)), "Server error (500). Please try again.");
    EXPECT_EQ(feedbackOutcomeText(down), "Failed to send: Host updates.ferno.test not found");
}

TEST(HomeFeedback, FeedbackSendsAndKeepsOrResetsTheForm)
{
    PostRecorder fetcher;
    HomeFeedback forms(env(fetcher));
    forms.feedbackText = " \n ";
    EXPECT_FALSE(forms.canSendFeedback()); // blank: Send is disabled
    // Called although the button would be disabled: the method makes the same check itself, so
    // blank text is not posted.
    forms.sendFeedback();
    EXPECT_TRUE(fetcher.posts.empty());

    forms.feedbackText = "Fill leaks";
    forms.feedbackType = "Feature Request";
    // Opened by hand, so that a later check can see the form stay open after a failure and close
    // after a success.
    forms.showFeedback = true;
    forms.sendFeedback();
    ASSERT_EQ(fetcher.posts.size(), 1u);
    EXPECT_EQ(fetcher.posts[0].url, "https://updates.ferno.test/api/feedback.php");
    EXPECT_EQ(fetcher.posts[0].contentType, "application/json");
    EXPECT_EQ(fetcher.posts[0].timeout, 60);
    EXPECT_EQ(parseJson(fetcher.posts[0].body)["type"], "Feature Request");
    // The recorder holds the reply until answer is called, which makes the state in between
    // observable.
    EXPECT_TRUE(forms.feedbackSending());
    EXPECT_FALSE(forms.canSendFeedback()); // "Sending…" while it runs

    // A failed attempt keeps the text, the type and the open form, so the user can send again
    // without retyping.
    fetcher.answer(status(201));
    EXPECT_EQ(forms.feedbackStatus, "Server error (201). Please try again.");
    EXPECT_EQ(forms.feedbackText, "Fill leaks");
    EXPECT_TRUE(forms.showFeedback);

    WebFetchReply down;
    down.errorText = "Connection refused";
    // Sends the kept text unchanged. The new outcome replaces the earlier status line.
    forms.sendFeedback();
    fetcher.answer(down);
    EXPECT_EQ(forms.feedbackStatus, "Failed to send: Connection refused");
    EXPECT_EQ(forms.feedbackType, "Feature Request");

    forms.sendFeedback();
    // Success is the one outcome that resets the form: the type returns to "Bug Report", the text
    // is emptied and the form closes.
    fetcher.answer(status(200));
    EXPECT_EQ(forms.feedbackStatus, "Thank you! Your feedback has been sent.");
    EXPECT_EQ(forms.feedbackType, "Bug Report");
    EXPECT_TRUE(forms.feedbackText.empty());
    EXPECT_FALSE(forms.showFeedback);
    EXPECT_FALSE(forms.feedbackSending());
}

TEST(HomeFeedback, SignUpAndTheUnconfiguredHost)
{
    PostRecorder fetcher;
    {
        // Lives in its own scope, so that it can be destroyed while its second request is still
        // waiting for an answer.
        HomeFeedback forms(env(fetcher));
        forms.signUpEmail = "  ";
        EXPECT_FALSE(forms.canSignUp());
        forms.signUpEmail = " kim@example.org ";
        forms.signUpName = "Kim";
        forms.sendSignUp();
        ASSERT_EQ(fetcher.posts.size(), 1u);
        EXPECT_EQ(parseJson(fetcher.posts[0].body)["email"], "kim@example.org");
        fetcher.answer(status(200));
        EXPECT_EQ(forms.signUpStatus, "You're signed up! We'll keep you posted.");
        EXPECT_TRUE(forms.signUpEmail.empty() && forms.signUpName.empty());

        // An answer after the home screen went is dropped.
        forms.signUpEmail = "x@y";
        forms.sendSignUp();
    }
    // The forms object no longer exists at this point. Nothing is asserted; the late reply simply
    // must not reach the destroyed object.
    fetcher.answer(status(200));

    // The default host never resolves: nothing is sent, and the form says so.
    HomeFeedback offline(env(fetcher, "ferno.invalid"));
    offline.feedbackText = "Hello";
    offline.sendFeedback();
    offline.signUpEmail = "a@b";
    offline.sendSignUp();
    // Both posts come from the sign-ups above, so the two offline attempts added none.
    EXPECT_EQ(fetcher.posts.size(), 2u);
    EXPECT_EQ(offline.feedbackStatus, std::string(HomeFeedback::noHostText));
    EXPECT_EQ(offline.signUpStatus, std::string(HomeFeedback::noHostText));
    // A message that could not be sent for lack of a host stays in the form, as it does after a
    // server error.
    EXPECT_EQ(offline.feedbackText, "Hello");
}

} // namespace
} // namespace ferno
