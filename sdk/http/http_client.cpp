/*
 * Runs GET requests through one libcurl multi handle per client. Get builds an easy handle whose
 * callbacks write into a heap-held Transfer and files that in the map; Poll drives the network,
 * takes finished or overdue transfers out of the map and only then calls back. The raw Transfer
 * pointers given to libcurl stay good because only the owning unique_ptr moves. Clients join a
 * shared list on construction so that SettleAll can drive them too, leaving the results for the
 * next Poll.
 */
#include "sdk/http/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <mutex>

#include "engine/time/time.h"

namespace tug {
namespace {

// Text that is all whitespace gives an empty string. The casts matter because isspace is undefined
// for negative char values.
std::string Trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(begin, end - begin));
}

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Loopback never goes through a proxy; the user's own exceptions are kept.
std::string NoProxyList() {
    std::string list = "localhost,127.0.0.1,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
            list += ',';
            list += value;
            break;
        }
    }
    return list;
}

}  // namespace

struct HttpClient::Transfer {
    RequestId id = 0;
    CURL* easy = nullptr;
    Callback callback;
    HttpResponse response;
    std::size_t maxBody = 0;
    bool bodyTooLong = false;
    // Due time on the injected clock; negative means no clock was given.
    double clockDeadline = -1.0;
    /// Past this, SettleAll stops waiting for the transfer even if libcurl has not given up.
    std::chrono::steady_clock::time_point settleDeadline;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

struct HttpClient::Impl {
    CURLM* multi = nullptr;
    Clock* clock = nullptr;
    RequestId nextId = 1;
    std::map<RequestId, std::unique_ptr<Transfer>> transfers;
    std::string noProxy = NoProxyList();

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        // Checked before appending, so the body never exceeds the limit: with maxBody 100 and 90
        // bytes held, a 20-byte chunk is refused whole and the 90 stay.
        if (t->response.body.size() + n > t->maxBody) {
            t->bodyTooLong = true;
            return 0;  // aborts the transfer
        }
        t->response.body.append(data, n);
        return n;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        const std::string_view line(data, n);
        // A new status line starts the headers of the next response (after a 100 Continue).
        if (line.starts_with("HTTP/")) {
            t->response.headers.Clear();
        } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            // Splitting at the first colon keeps later ones in the value; the blank line that ends
            // the headers has no colon and is skipped.
            t->response.headers.Add(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        }
        return n;
    }

    // The handle must leave the multi handle before it is cleaned up. The Transfer itself stays,
    // so its response can still be delivered.
    void Release(Transfer& t) {
        curl_multi_remove_handle(multi, t.easy);
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    }

    /// Moves the transfers on; true while any is still running on the network and not past its
    /// settle deadline.
    bool StillRunning(std::chrono::steady_clock::time_point now) {
        if (transfers.empty()) return false;
        int running = 0;
        curl_multi_perform(multi, &running);
        // Finished transfers stay in the map until Poll, so an empty map can't be the only test
        // for having settled.
        if (running == 0) return false;
        return std::any_of(transfers.begin(), transfers.end(),
                           [now](const auto& entry) { return now < entry.second->settleDeadline; });
    }
};

std::vector<HttpClient::Impl*>& HttpClient::LiveClients() {
    // Never destroyed: clients held by other statics may go after it at exit.
    static auto* clients = new std::vector<Impl*>();
    return *clients;
}

HttpClient::HttpClient(Clock* clock) : impl_(std::make_unique<Impl>()) {
    GlobalInit();
    impl_->multi = curl_multi_init();
    impl_->clock = clock;
    LiveClients().push_back(impl_.get());
}

HttpClient::~HttpClient() {
    std::erase(LiveClients(), impl_.get());
    // Easy handles go before the multi handle they are attached to.
    for (auto& [id, t] : impl_->transfers) impl_->Release(*t);
    curl_multi_cleanup(impl_->multi);
}

HttpClient::RequestId HttpClient::Get(const std::string& url, const HttpRequestOptions& options,
                                      Callback callback) {
    auto t = std::make_unique<Transfer>();
    t->id = impl_->nextId++;
    t->callback = std::move(callback);
    t->maxBody = options.maxBodyBytes;
    // The floor keeps a zero or negative timeout from reaching libcurl as 0, which it takes as no
    // limit. The connect bound is capped by the total: 5 s with a total of 3 s becomes 3 s.
    const double total = std::max(options.timeoutSeconds, 0.001);
    const double connect = std::clamp(options.connectTimeoutSeconds, 0.001, total);
    if (impl_->clock != nullptr) t->clockDeadline = impl_->clock->Now() + total;
    // libcurl ends the transfer at `total`; the extra second only guards against it not doing so.
    t->settleDeadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(total + 1.0));

    CURL* easy = curl_easy_init();
    t->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(total * 1000.0));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect * 1000.0));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, impl_->noProxy.c_str());
    // A redirect is handed to the callback as it came, with its 3xx status and Location header.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "tug/1");
    curl_multi_add_handle(impl_->multi, easy);

    const RequestId id = t->id;
    impl_->transfers.emplace(id, std::move(t));
    return id;
}

void HttpClient::Poll() {
    int running = 0;
    curl_multi_perform(impl_->multi, &running);

    std::vector<std::unique_ptr<Transfer>> finished;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* raw = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
        if (raw == nullptr) continue;
        // Copied now because msg is no longer valid once Release removes the handle.
        const CURLcode code = msg->data.result;
        HttpResponse& r = raw->response;
        if (code == CURLE_OK) {
            curl_easy_getinfo(raw->easy, CURLINFO_RESPONSE_CODE, &r.status);
        } else {
            r.status = 0;
            r.timedOut = code == CURLE_OPERATION_TIMEDOUT;
            // The aborted write would otherwise surface as libcurl's generic write error.
            if (raw->bodyTooLong) {
                r.error = "response body longer than " + std::to_string(raw->maxBody) + " bytes";
            } else {
                r.error = raw->errorBuffer[0] != '\0' ? raw->errorBuffer : curl_easy_strerror(code);
            }
        }
        auto node = impl_->transfers.extract(raw->id);
        impl_->Release(*node.mapped());
        finished.push_back(std::move(node.mapped()));
    }

    // Requests bounded by the injected clock.
    if (impl_->clock != nullptr) {
        // Runs after the network results, so an answer read in this Poll wins over a deadline
        // reached in the same frame. With Now() at 2 and a 10 s timeout, the first Poll at 12 or
        // later ends the request.
        const double now = impl_->clock->Now();
        for (auto it = impl_->transfers.begin(); it != impl_->transfers.end();) {
            Transfer& t = *it->second;
            if (t.clockDeadline >= 0.0 && now >= t.clockDeadline) {
                impl_->Release(t);
                // Partial headers and body are dropped, so the callback sees status 0 and the
                // error alone.
                t.response = HttpResponse{};
                t.response.timedOut = true;
                t.response.error = "timed out";
                finished.push_back(std::move(it->second));
                it = impl_->transfers.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Callbacks run last: they may start new requests or cancel others.
    for (auto& t : finished) {
        if (t->callback) t->callback(t->response);
    }
}

void HttpClient::WaitForActivity(int maxMilliseconds) {
    int fds = 0;
    curl_multi_poll(impl_->multi, nullptr, 0, std::max(maxMilliseconds, 0), &fds);
}

bool HttpClient::Cancel(RequestId id) {
    // Poll takes finished requests out of the map before calling back, so a callback can't cancel
    // another of the same batch; it gets false.
    auto it = impl_->transfers.find(id);
    if (it == impl_->transfers.end()) return false;
    impl_->Release(*it->second);
    impl_->transfers.erase(it);
    return true;
}

void HttpClient::SettleAll() {
    for (Impl* client : LiveClients()) {
        while (client->StillRunning(std::chrono::steady_clock::now())) {
            int fds = 0;
            // Short waits let the loop recheck the settle deadline even when no socket stirs.
            curl_multi_poll(client->multi, nullptr, 0, 10, &fds);
        }
    }
}

bool HttpClient::AnyPending() {
    for (const Impl* client : LiveClients()) {
        if (!client->transfers.empty()) return true;
    }
    return false;
}

std::size_t HttpClient::pending() const {
    return impl_->transfers.size();
}

}  // namespace tug
