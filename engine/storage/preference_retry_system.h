#pragma once
// Gives the preference store its per-frame try of the changes that wait for the database (one
// locked by another process, read-only or full): at the start of each frame, before any
// component runs.
#include "engine/core/world.h"

namespace tug {

class PreferenceRetrySystem : public WorldSystem {
  public:
    void PreUpdate(World& world) override;
    /// At once while changes wait: they are tried frame by frame.
    void AddWake(const World& world, WakeTime& wake) const override;
};

}  // namespace tug
