#pragma once

// The port through which core code asks a web service for a small document
// (one plain GET) or sends it a small JSON body (one POST), the answer
// handed back on the main thread. The program's implementation sits on Qt
// Network; tests hand in a fake.

#include <cstddef>
#include <functional>
#include <string>

namespace ferno {

struct WebFetchRequest {
    std::string url;
    // Bodies longer than this are not read to the end: the fetch stops and
    // reports tooLarge.
    std::size_t maxBodyBytes = std::size_t(1) << 20;
    // Seconds until a fetch that has not finished gives up.
    double timeout = 30;
};

// One POST of a body of bytes with "Content-Type: <contentType>".
struct WebPostRequest {
    std::string url;
    std::string body;
    std::string contentType = "application/json";
    // The answer's body is read no further than this.
    std::size_t maxBodyBytes = std::size_t(64) << 10;
    double timeout = 60;
};

struct WebFetchReply {
    enum class Outcome {
        received, // a whole answer: status and body below
        failed, // no answer: refused, unreachable, a transport or TLS error
        tooLarge, // the body went past maxBodyBytes; nothing of it is kept
        timedOut,
    };
    Outcome outcome = Outcome::failed;
    int status = 0; // the HTTP status of a received answer
    std::string body;
    // Why a fetch that got no answer failed, in plain words (never a secret
    // of the request); empty for a received answer.
    std::string errorText;

    bool isSuccess() const { return outcome == Outcome::received && status >= 200 && status <= 299; }
};

class WebFetcher {
public:
    using Done = std::function<void(WebFetchReply)>;
    virtual ~WebFetcher() = default;
    // Starts the fetch; done runs once, later, on the main thread, unless
    // the fetcher is destroyed first. Main thread only.
    virtual void get(WebFetchRequest request, Done done) = 0;
    // The same for one POST.
    virtual void post(WebPostRequest request, Done done) = 0;
};

} // namespace ferno
