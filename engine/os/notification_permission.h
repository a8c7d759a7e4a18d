#pragma once
// The permission to post notifications.
//
// A request is answered asynchronously: Request returns at once with a pending request, the
// answer arrives in a later Update (once a frame), and then the request's status changes and its
// callback runs once.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tug {

enum class PermissionStatus { NotRequested, RequestPending, Granted, Denied };

const char* PermissionStatusName(PermissionStatus status);

/// One request; its status stays RequestPending until the answer arrives.
class PermissionRequest {
  public:
    PermissionStatus status() const { return status_; }

  private:
    friend class NotificationPermissions;
    PermissionStatus status_ = PermissionStatus::RequestPending;
    std::function<void(PermissionStatus)> callback_;
};

class NotificationPermissions {
  public:
    virtual ~NotificationPermissions() = default;

    /// Asks for the permission; `callback` runs once with the answer, from a later Update.
    std::shared_ptr<const PermissionRequest> Request(
        std::function<void(PermissionStatus)> callback = {});
    /// The last answer (NotRequested before the first).
    PermissionStatus status() const { return status_; }
    /// Requests still waiting for an answer.
    int pendingRequests() const { return static_cast<int>(pending_.size()); }
    /// Delivers the answers that have arrived.
    void Update();

  protected:
    /// The answer to give now to the requests waiting, or nullopt to keep them waiting.
    virtual std::optional<PermissionStatus> Answer() = 0;
    /// Called for each new request.
    virtual void OnRequest() {}
    /// Answers every waiting request with `status`.
    void Deliver(PermissionStatus status);

  private:
    std::vector<std::shared_ptr<PermissionRequest>> pending_;
    PermissionStatus status_ = PermissionStatus::NotRequested;
};

/// The desktop always grants (on the frame after the request).
class DesktopNotificationPermissions final : public NotificationPermissions {
  protected:
    std::optional<PermissionStatus> Answer() override { return PermissionStatus::Granted; }
};

/// Answers `answer` on the next Update (Granted by default), or, while held, keeps every request
/// waiting until Hold(false) or Respond.
class TestNotificationPermissions final : public NotificationPermissions {
  public:
    void setAnswer(PermissionStatus answer) { answer_ = answer; }
    void Hold(bool held) { held_ = held; }
    /// Answers the waiting requests now, held or not.
    void Respond(PermissionStatus status) { Deliver(status); }
    int requests() const { return requests_; }

  protected:
    std::optional<PermissionStatus> Answer() override;
    void OnRequest() override { ++requests_; }

  private:
    PermissionStatus answer_ = PermissionStatus::Granted;
    bool held_ = false;
    int requests_ = 0;
};

}  // namespace tug
