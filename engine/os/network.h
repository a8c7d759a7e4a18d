#pragma once
// Network reachability: whether the device has a way to the internet, and which kind.
//
// A script or test can force the answer (ForceState) on any implementation; clearing it goes
// back to the real state.
#include <functional>
#include <optional>

struct ifaddrs;

namespace tug {

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

class Network {
  public:
    virtual ~Network() = default;

    /// The forced state when one is set, else the device's.
    NetworkReachability internetReachability();
    bool isReachable() { return internetReachability() != NetworkReachability::NotReachable; }

    /// true: reachable (local-area network); false: not reachable; nullopt: the real state.
    void ForceState(std::optional<bool> reachable) { forced_ = reachable; }
    std::optional<bool> forcedState() const { return forced_; }

  protected:
    virtual NetworkReachability Probe() = 0;

  private:
    std::optional<bool> forced_;
};

/// True when `list` has an interface that is up and running, not the loopback, with an IPv4 or
/// IPv6 address that is not link-local.
bool AnyUsableInterface(const ifaddrs* list);

/// The desktop's state from its network interfaces (getifaddrs), looked at most once a second.
/// A machine with a usable interface is reported as on a local-area network.
class DesktopNetwork final : public Network {
  public:
    /// `clock` gives seconds (a steady clock by default); `probe` replaces the interface check in
    /// tests.
    explicit DesktopNetwork(std::function<double()> clock = {}, std::function<bool()> probe = {});

  protected:
    NetworkReachability Probe() override;

  private:
    std::function<double()> clock_;
    std::function<bool()> probe_;
    std::optional<double> checkedAt_;
    bool reachable_ = false;
};

/// Answers what it is told (a local-area network unless told otherwise).
class TestNetwork final : public Network {
  public:
    void setReachability(NetworkReachability value) { state_ = value; }
    int probes() const { return probes_; }

  protected:
    NetworkReachability Probe() override {
        ++probes_;
        return state_;
    }

  private:
    NetworkReachability state_ = NetworkReachability::ReachableViaLocalAreaNetwork;
    int probes_ = 0;
};

}  // namespace tug
