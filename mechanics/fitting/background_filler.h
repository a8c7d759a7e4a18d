#pragma once
// BackgroundFiller: stretches its background sprite over the whole visible area when created,
// and publishes BalanceRatio, the scale by which every level is shrunk on screens narrower than
// 9:16 (the game manager applies it to each level it starts).
#include <optional>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/math/vector.h"
#include "engine/render/sprite_renderer.h"

namespace tug {

class BackgroundFiller : public Component {
  public:
    /// Width over height of the screen the game is designed for (9:16).
    static constexpr float kDesignAspect = 0.5625f;
    /// Screen aspect / 9:16 once a filler was created on a narrower screen; empty until then.
    /// Shared by the whole program; cleared only by a refit on a screen that has become wider.
    static inline std::optional<float> BalanceRatio;

    /// The sprite renderer on the same object, taken when created.
    Ref<SpriteRenderer> spriteRenderer;
    /// Half the visible width and height, world units.
    Vector2 screenSize{};

    /// Fits to the screen as it is now. A screen that changed since the last fit gives the
    /// ratio afresh: empty again on a screen as wide as 9:16 or wider.
    void Fit();

    void Awake() override;

  private:
    int screenWidth_ = 0;
    int screenHeight_ = 0;
};

}  // namespace tug
