/*
 * Exercises an asynchronous HTTP client against loopback servers. Get only queues a request; its
 * callback fires later from Poll on the test's own thread, so a test stores the response in an
 * optional and polls until it is filled. Timeouts are measured on a frame clock when the client is
 * given one and in real time otherwise, and both ways are covered.
 */
#include "sdk/http/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "engine/time/time.h"
#include "tests/network_time/loopback_server.h"

namespace tug {
namespace {

using std::chrono::steady_clock;

// Polls until the response arrives or `limit` of real time passes.
std::optional<HttpResponse> PollFor(HttpClient& client, std::optional<HttpResponse>& result,
                                    std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto end = steady_clock::now() + limit;
    while (!result && steady_clock::now() < end) {
        client.Poll();
        // The second look at the result skips the wait when the Poll just above has already
        // delivered it.
        if (!result) client.WaitForActivity(20);
    }
    // On running out of time this is an empty optional, so the caller's ASSERT_TRUE fails instead
    // of the test hanging.
    return result;
}

TEST(HttpClientTest, DeliversStatusHeadersAndBodyFromPoll) {
    loopback::LoopbackHttpServer server([](httplib::Server& s) {
        s.Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Answer", "42");
            res.set_content("hello", "text/plain");
        });
        s.Get("/missing",
              [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    });
    HttpClient client;
    std::optional<HttpResponse> ok, missing;
    client.Get(server.url(), 2.0, [&](const HttpResponse& r) { ok = r; });
    client.Get(server.url("/missing"), 2.0, [&](const HttpResponse& r) { missing = r; });
    EXPECT_FALSE(ok.has_value());  // nothing is delivered before a Poll
    EXPECT_EQ(client.pending(), 2u);

    ASSERT_TRUE(PollFor(client, ok));
    // The second response may have arrived while the first was awaited; the loop then ends before
    // its first Poll.
    ASSERT_TRUE(PollFor(client, missing));
    EXPECT_TRUE(ok->completed());
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, "hello");
    // Header lookup ignores case: the server sent X-Answer.
    EXPECT_EQ(ok->headers.Get("x-answer"), "42");
    EXPECT_EQ(ok->headers.Get("CONTENT-TYPE"), "text/plain");
    EXPECT_FALSE(ok->headers.Get("x-other").has_value());
    // A 404 still counts as completed, because that flag tells whether an HTTP answer came, not
    // whether it was a success.
    EXPECT_TRUE(missing->completed());
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(client.pending(), 0u);
}

TEST(HttpClientTest, NothingListeningGivesAnErrorAndNoStatus) {
    HttpClient client;
    std::optional<HttpResponse> r;
    client.Get(loopback::UnusedLoopbackUrl(), 2.0, [&](const HttpResponse& x) { r = x; });
    ASSERT_TRUE(PollFor(client, r));
    EXPECT_FALSE(r->completed());
    EXPECT_EQ(r->status, 0);
    // A failed connection is kept apart from a timeout: no status, timedOut false, and a text in
    // error.
    EXPECT_FALSE(r->timedOut);
    EXPECT_FALSE(r->error.empty());
}

TEST(HttpClientTest, RefusesOtherSchemes) {
    HttpClient client;
    std::optional<HttpResponse> r;
    client.Get("file:///etc/hostname", 1.0, [&](const HttpResponse& x) { r = x; });
    // The refusal also arrives through the callback, so callers need no separate path for a bad
    // URL.
    ASSERT_TRUE(PollFor(client, r));
    EXPECT_FALSE(r->completed());
    EXPECT_TRUE(r->body.empty());
}

TEST(HttpClientTest, ASilentServerNeverStallsThePollAndTheClockEndsIt) {
    loopback::SilentListener silent;
    FixedStepClock clock(0.5);
    HttpClient client(&clock);
    std::optional<HttpResponse> r;
    client.Get(silent.url(), 2.0, [&](const HttpResponse& x) { r = x; });
    for (int frame = 0; frame < 3; ++frame) {
        const auto start = steady_clock::now();
        client.Poll();
        // The limit is on real time and shows that Poll returns at once rather than waiting for
        // the socket.
        EXPECT_LT(steady_clock::now() - start, std::chrono::milliseconds(100));
        clock.BeginFrame();
    }
    EXPECT_FALSE(r.has_value());  // 1.5 s of the 2 s bound have passed
    // The fourth step of 0.5 s brings the clock to the 2 s bound, and the next Poll reports the
    // timeout.
    clock.BeginFrame();
    client.Poll();
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->timedOut);
    EXPECT_FALSE(r->completed());
    EXPECT_EQ(client.pending(), 0u);
}

TEST(HttpClientTest, ASilentServerTimesOutInRealTimeWithoutAClock) {
    loopback::SilentListener silent;
    HttpClient client;
    std::optional<HttpResponse> r;
    const auto start = steady_clock::now();
    client.Get(silent.url(), 0.3, [&](const HttpResponse& x) { r = x; });
    ASSERT_TRUE(PollFor(client, r, std::chrono::seconds(3)));
    EXPECT_TRUE(r->timedOut);
    // The request's bound is 0.3 s; the wide margin up to 1.5 s allows for a slow machine.
    EXPECT_LT(steady_clock::now() - start, std::chrono::milliseconds(1500));
}

TEST(HttpClientTest, ACancelledRequestNeverCallsBack) {
    loopback::SilentListener silent;
    HttpClient client;
    bool called = false;
    const auto id = client.Get(silent.url(), 0.2, [&](const HttpResponse&) { called = true; });
    client.Poll();
    EXPECT_TRUE(client.Cancel(id));
    // The first call already removed the request, so the same id is no longer known.
    EXPECT_FALSE(client.Cancel(id));
    client.Poll();
    EXPECT_FALSE(called);
    EXPECT_EQ(client.pending(), 0u);
}

TEST(HttpClientTest, ACallbackMayStartTheNextRequest) {
    loopback::LoopbackHttpServer server([](httplib::Server& s) {
        s.Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("x", "text/plain");
        });
    });
    HttpClient client;
    std::optional<HttpResponse> second;
    client.Get(server.url(), 2.0, [&](const HttpResponse&) {
        // This starts a request from inside Poll, so the client must cope with its pending set
        // growing while it is delivering a response.
        client.Get(server.url(), 2.0, [&](const HttpResponse& r) { second = r; });
    });
    ASSERT_TRUE(PollFor(client, second));
    EXPECT_EQ(second->status, 200);
}

}  // namespace
}  // namespace tug
