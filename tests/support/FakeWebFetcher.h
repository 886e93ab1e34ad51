#pragma once

// A web fetcher that records each GET and POST and answers them all when
// the test says so, on the test's own call.

#include "platform/WebFetcher.h"

#include <string>
#include <utility>
#include <vector>

namespace ferno::test {

struct FakeWebFetcher : WebFetcher {
    void get(WebFetchRequest request, Done done) override
    {
        gets.push_back(std::move(request));
        pending.push_back(std::move(done));
    }
    void post(WebPostRequest request, Done done) override
    {
        posts.push_back(std::move(request));
        pending.push_back(std::move(done));
    }
    void answer(const WebFetchReply& reply)
    {
        auto calls = std::move(pending);
        pending.clear();
        for (auto& done : calls) done(reply);
    }
    static WebFetchReply status(int code, std::string body = {})
    {
        WebFetchReply reply;
        reply.outcome = WebFetchReply::Outcome::received;
        reply.status = code;
        reply.body = std::move(body);
        return reply;
    }
    std::vector<WebFetchRequest> gets;
    std::vector<WebPostRequest> posts;
    std::vector<Done> pending;
};

} // namespace ferno::test
