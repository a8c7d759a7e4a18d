#pragma once
// TweenSystem: the World's tweens, advanced once a frame after routines and invokes.
#include "engine/core/world.h"
#include "engine/tween/tween.h"

namespace tug {

class TweenSystem final : public WorldSystem {
  public:
    /// Binds its manager as the current one for DOTween/DOVirtual while the system lives.
    TweenSystem();
    ~TweenSystem() override;

    void Animate(World& world) override;
    void AddWake(const World& world, WakeTime& wake) const override;
    TweenManager& manager() { return manager_; }

  private:
    TweenManager manager_;
    TweenManager* previous_;
};

}  // namespace tug
