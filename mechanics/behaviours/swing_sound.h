#pragma once
// SwingSound: a whoosh for a swinging body. When its object's Rigidbody2D speeds up past
// MinSpeed the Sound plays once; it can play again only after the body has slowed to half of
// that (the turn at the end of a swing), so one swing is one whoosh.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace tug {

class SwingSound : public Component {
  public:
    static void Reflect(TypeBuilder<SwingSound>& t);

    std::shared_ptr<AudioClip> Sound;
    /// Speed, m/s, at which a swing is heard.
    float MinSpeed = 2.5f;

  protected:
    void FixedUpdate() override;

  private:
    bool armed_ = true;
};

}  // namespace tug
