/*
 * Queues permission requests and settles them together when an answer arrives. Request adds to the
 * pending list, Update polls Answer while anything is pending, and Deliver records the status and
 * runs the callbacks. An absent answer leaves the requests waiting for a later Update.
 */
#include "engine/os/notification_permission.h"

namespace tug {

const char* PermissionStatusName(PermissionStatus status) {
    switch (status) {
        case PermissionStatus::NotRequested:
            return "NotRequested";
        case PermissionStatus::RequestPending:
            return "RequestPending";
        case PermissionStatus::Granted:
            return "Granted";
        case PermissionStatus::Denied:
            return "Denied";
    }
    return "?";
}

std::shared_ptr<const PermissionRequest> NotificationPermissions::Request(
    std::function<void(PermissionStatus)> callback) {
    auto request = std::make_shared<PermissionRequest>();
    request->callback_ = std::move(callback);
    pending_.push_back(request);
    // Runs after the request is queued, so an answer delivered from within it would reach this
    // request too.
    OnRequest();
    return request;
}

void NotificationPermissions::Update() {
    if (pending_.empty()) return;
    if (const auto answer = Answer()) Deliver(*answer);
}

void NotificationPermissions::Deliver(PermissionStatus status) {
    if (status == PermissionStatus::RequestPending || status == PermissionStatus::NotRequested) {
        return;  // not an answer
    }
    status_ = status;
    // Callbacks may ask again; those requests wait for the next answer.
    auto answered = std::move(pending_);
    // A moved-from vector has no guaranteed contents, so it is cleared before callbacks can add to
    // it.
    pending_.clear();
    for (const auto& request : answered) {
        request->status_ = status;
        // Moving the callback out means it runs once and the request no longer keeps its captures
        // alive.
        if (auto callback = std::move(request->callback_)) callback(status);
    }
}

std::optional<PermissionStatus> TestNotificationPermissions::Answer() {
    if (held_) return std::nullopt;
    return answer_;
}

}  // namespace tug
