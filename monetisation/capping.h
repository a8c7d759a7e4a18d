#pragma once
// Capping: the capping record the mediation ad manager creates with itself. It holds one count,
// given at construction; the interstitial interval itself is the manager's `doneAdsInterval`.
namespace tug {

struct Capping {
    explicit Capping(int next = 0) : nextCount(next) {}
    int nextCount = 0;
};

}  // namespace tug
