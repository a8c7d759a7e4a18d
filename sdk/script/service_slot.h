#pragma once
// ServiceSlot: where the game finds one outside service. It holds the stand-in (made on first use)
// unless a test or a port installs another implementation, and it answers the stand-in's
// `sdk WORD ...` script lines while the stand-in is the one installed.
//
//   ServiceSlot<ReviewService, SimulatedReviewService>& Slot() {
//       static ServiceSlot<ReviewService, SimulatedReviewService> slot;
//       return slot;
//   }
//   ReviewService& service() { return Slot().get(); }
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sdk/script/script_hooks.h"

namespace tug {

template <class Service, class StandIn>
class ServiceSlot {
  public:
    using Make = std::function<std::unique_ptr<StandIn>()>;
    /// What the stand-in's script word runs, on the installed stand-in.
    using Run = bool (*)(StandIn& standIn, const std::vector<std::string>& words,
                         std::string& error);

    ServiceSlot() : make_([] { return std::make_unique<StandIn>(); }) {}
    explicit ServiceSlot(Make make) : make_(std::move(make)) {}

    /// The installed service; the stand-in when none was installed.
    Service& get() {
        if (!service_) service_ = make_();
        return *service_;
    }
    /// Installs `incoming` (empty: the stand-in again on next use) and returns the one it replaces.
    std::unique_ptr<Service> Install(std::unique_ptr<Service> incoming) {
        std::swap(service_, incoming);
        return incoming;
    }
    /// The installed service when it is the stand-in, else null.
    StandIn* standIn() { return dynamic_cast<StandIn*>(&get()); }

    /// Registers the script word `word`, answered by `run` while the stand-in is installed.
    void RegisterScript(const std::string& word, Run run) {
        SdkScript::Register(
            word, [this, word, run](const std::vector<std::string>& words, std::string& error) {
                StandIn* s = standIn();
                if (s == nullptr) {
                    error = word + ": the installed service is not the stand-in";
                    return false;
                }
                return run(*s, words, error);
            });
    }

  private:
    Make make_;
    std::unique_ptr<Service> service_;
};

}  // namespace tug
