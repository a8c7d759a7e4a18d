#pragma once
// HttpClient: HTTP GET requests over libcurl's multi interface, driven from the frame.
//
// Nothing here blocks and no thread of our own is started: `Get` only queues the transfer, and
// `Poll` (called once a frame) moves every transfer on as far as it can without waiting and
// delivers the finished ones to their callbacks, on the caller's thread. An address that never
// answers costs one Poll call per frame until the request's timeout ends it.
//
// HTTPS certificates and host names are always verified.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tug {

class Clock;

/// Response headers in arrival order, looked up without regard to case.
class HttpHeaders {
  public:
    void Add(std::string name, std::string value);
    /// The first header of that name (any case), or nullopt.
    std::optional<std::string> Get(std::string_view name) const;
    bool Contains(std::string_view name) const { return Get(name).has_value(); }
    const std::vector<std::pair<std::string, std::string>>& all() const { return headers_; }
    void Clear() { headers_.clear(); }

  private:
    std::vector<std::pair<std::string, std::string>> headers_;
};

struct HttpResponse {
    /// The status code of the final response (200, 404...); 0 when no response arrived.
    long status = 0;
    HttpHeaders headers;
    std::string body;
    /// Empty when the transfer completed (whatever the status); otherwise what went wrong.
    std::string error;
    bool timedOut = false;

    /// True when a response arrived.
    bool completed() const { return error.empty(); }
};

struct HttpRequestOptions {
    /// Bound on the whole transfer, in seconds.
    double timeoutSeconds = 10.0;
    /// Bound on making the connection, in seconds; never more than `timeoutSeconds`.
    double connectTimeoutSeconds = 5.0;
    /// Largest body kept, in bytes; a longer response fails with an error.
    std::size_t maxBodyBytes = 4 * 1024 * 1024;
};

class HttpClient {
  public:
    using RequestId = std::uint64_t;
    using Callback = std::function<void(const HttpResponse&)>;

    /// `clock`, when given, also bounds every request by its own time (seconds from Now()), so
    /// a test can end a request by stepping the clock; libcurl's own bound always applies too.
    explicit HttpClient(Clock* clock = nullptr);
    /// Drops every unfinished request without calling its callback.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Queues a GET of `url` (http or https only). The callback runs from a later Poll, once.
    RequestId Get(const std::string& url, const HttpRequestOptions& options, Callback callback);
    RequestId Get(const std::string& url, double timeoutSeconds, Callback callback) {
        HttpRequestOptions options;
        options.timeoutSeconds = timeoutSeconds;
        return Get(url, options, std::move(callback));
    }

    /// Moves transfers on without waiting and runs the callbacks of the finished ones.
    void Poll();
    /// Waits up to `maxMilliseconds` for network activity (for tools and tests that have no frame
    /// loop; the game never calls it).
    void WaitForActivity(int maxMilliseconds);
    /// Drops a request; its callback never runs. False when it already finished.
    bool Cancel(RequestId id);
    std::size_t pending() const;

    /// Blocks until every transfer of every client has finished on the network (answered,
    /// failed or past its own timeout, counted in real time), without running any callback: the
    /// next Poll delivers them. A fixed-step run calls it before each frame, so a request ends on
    /// the same frame however long the server takes, and the run repeats exactly.
    static void SettleAll();
    /// True while any client has a request whose callback has not run yet.
    static bool AnyPending();

  private:
    struct Transfer;
    struct Impl;
    /// Every live client, for SettleAll; clients live and die on the main thread.
    static std::vector<Impl*>& LiveClients();
    std::unique_ptr<Impl> impl_;
};

}  // namespace tug
