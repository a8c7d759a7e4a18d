// HttpClient in a browser: each GET goes through the browser (emscripten's fetch, which runs
// on the page's own event loop), so no thread and no socket of ours is needed. The browser
// answers between frames; Poll hands the finished requests to their callbacks on the next frame,
// as the desktop client does.
//
// Requests to another origin need that server's permission (its CORS headers); a refused or
// unreachable request reports status 0 with an error, as a failed connection does on the desktop.
#include <emscripten/fetch.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "engine/time/time.h"
#include "sdk/http/http_client.h"

namespace tug {
namespace {

constexpr unsigned short kAbortedByClose = static_cast<unsigned short>(-1);

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// "Name: value\r\n" lines as the browser gives them.
void ParseHeaders(const std::string& text, HttpHeaders& out) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (const auto colon = line.find(':'); colon != std::string::npos) {
            std::size_t valueStart = colon + 1;
            while (valueStart < line.size() && line[valueStart] == ' ') ++valueStart;
            out.Add(line.substr(0, colon), line.substr(valueStart));
        }
        start = end + 1;
    }
}

}  // namespace

struct HttpClient::Transfer {
    RequestId id = 0;
    emscripten_fetch_t* fetch = nullptr;  // while the browser works on it
    Callback callback;
    HttpResponse response;
    std::size_t maxBody = 0;
    double timeoutSeconds = 0.0;
    double startedAt = 0.0;
    double clockDeadline = -1.0;
    bool done = false;

    static void OnFinished(emscripten_fetch_t* fetch) {
        if (fetch->status == kAbortedByClose) return;  // our own Cancel: nobody is told
        auto* t = static_cast<Transfer*>(fetch->userData);
        t->Take(fetch);
        t->fetch = nullptr;
        t->done = true;
        emscripten_fetch_close(fetch);
    }

    void Take(emscripten_fetch_t* f) {
        HttpResponse& r = response;
        if (f->status == 0) {
            r.status = 0;
            r.timedOut = SteadySeconds() - startedAt >= timeoutSeconds - 0.05;
            r.error = r.timedOut ? "timed out"
                                 : "no response (network down, or refused by the browser's "
                                   "cross-origin rules)";
            return;
        }
        if (f->numBytes > maxBody) {
            r.error = "response body longer than " + std::to_string(maxBody) + " bytes";
            return;
        }
        r.status = f->status;
        r.body.assign(f->data, static_cast<std::size_t>(f->numBytes));
        if (const std::size_t length = emscripten_fetch_get_response_headers_length(f);
            length > 0) {
            std::string text(length + 1, '\0');
            emscripten_fetch_get_response_headers(f, text.data(), text.size());
            text.resize(std::strlen(text.c_str()));
            ParseHeaders(text, r.headers);
        }
    }
};

struct HttpClient::Impl {
    Clock* clock = nullptr;
    RequestId nextId = 1;
    std::vector<std::unique_ptr<Transfer>> transfers;

    static void Abort(Transfer& t) {
        if (t.fetch != nullptr) emscripten_fetch_close(t.fetch);
        t.fetch = nullptr;
    }
};

std::vector<HttpClient::Impl*>& HttpClient::LiveClients() {
    static auto* clients = new std::vector<Impl*>();
    return *clients;
}

HttpClient::HttpClient(Clock* clock) : impl_(std::make_unique<Impl>()) {
    impl_->clock = clock;
    LiveClients().push_back(impl_.get());
}

HttpClient::~HttpClient() {
    std::erase(LiveClients(), impl_.get());
    for (auto& t : impl_->transfers) Impl::Abort(*t);
}

HttpClient::RequestId HttpClient::Get(const std::string& url, const HttpRequestOptions& options,
                                      Callback callback) {
    auto t = std::make_unique<Transfer>();
    t->id = impl_->nextId++;
    t->callback = std::move(callback);
    t->maxBody = options.maxBodyBytes;
    t->timeoutSeconds = std::max(options.timeoutSeconds, 0.001);
    t->startedAt = SteadySeconds();
    if (impl_->clock != nullptr) t->clockDeadline = impl_->clock->Now() + t->timeoutSeconds;
    const RequestId id = t->id;

    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        t->response.error = "only http and https addresses can be fetched: " + url;
        t->done = true;
    } else {
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "GET");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = static_cast<unsigned long>(t->timeoutSeconds * 1000.0);
        attr.userData = t.get();
        attr.onsuccess = &Transfer::OnFinished;
        attr.onerror = &Transfer::OnFinished;
        t->fetch = emscripten_fetch(&attr, url.c_str());
        if (t->fetch == nullptr) {
            t->response.error = "the browser refused the request for " + url;
            t->done = true;
        }
    }
    impl_->transfers.push_back(std::move(t));
    return id;
}

void HttpClient::Poll() {
    std::vector<std::unique_ptr<Transfer>> finished;
    const double now = impl_->clock != nullptr ? impl_->clock->Now() : 0.0;
    for (auto it = impl_->transfers.begin(); it != impl_->transfers.end();) {
        Transfer& t = **it;
        if (!t.done && t.clockDeadline >= 0.0 && now >= t.clockDeadline) {
            Impl::Abort(t);
            t.response = HttpResponse{};
            t.response.timedOut = true;
            t.response.error = "timed out";
            t.done = true;
        }
        if (t.done) {
            finished.push_back(std::move(*it));
            it = impl_->transfers.erase(it);
        } else {
            ++it;
        }
    }
    // Callbacks run last: they may start new requests or cancel others.
    for (auto& t : finished) {
        if (t->callback) t->callback(t->response);
    }
}

// The browser delivers answers only between frames: there is nothing to wait on here.
void HttpClient::WaitForActivity(int) {}

bool HttpClient::Cancel(RequestId id) {
    auto it = std::find_if(impl_->transfers.begin(), impl_->transfers.end(),
                           [id](const auto& t) { return t->id == id; });
    if (it == impl_->transfers.end() || (*it)->done) return false;
    Impl::Abort(**it);
    impl_->transfers.erase(it);
    return true;
}

std::size_t HttpClient::pending() const {
    return impl_->transfers.size();
}

// Only fixed-step runs settle the network, and those run on the desktop.
void HttpClient::SettleAll() {}

bool HttpClient::AnyPending() {
    for (const Impl* client : LiveClients()) {
        if (!client->transfers.empty()) return true;
    }
    return false;
}

}  // namespace tug
