/*
 * Replays a scale-up tween on every enable, using the scale recorded once in Awake as its end
 * value, and puts that scale back on disable so an interrupted pop leaves no shrunken object.
 */
#include "mechanics/behaviours/pop_in.h"

#include "audio/sound_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/tween/shortcuts.h"

namespace tug {

TUG_COMPONENT(PopIn, Component)

void PopIn::Reflect(TypeBuilder<PopIn>& t) {
    t.field("Sound", &PopIn::Sound).field("Seconds", &PopIn::Seconds);
}

void PopIn::Awake() {
    restScale_ = transform()->localScale();
}

void PopIn::OnEnable() {
    if (Sound) SoundManager::Get()->PlaySfxRewind(Sound);
    pop_.Kill();
    transform()->setLocalScale(restScale_ * 0.01f);
    pop_ = DOScale(transform(), restScale_, Seconds)
               .SetEase(Ease::OutBack, 1.9f)
               .SetUpdate(true)
               .SetLink(gameObject());
}

void PopIn::OnDisable() {
    // The tween must stop before the scale is reset.
    pop_.Kill();
    transform()->setLocalScale(restScale_);
}

}  // namespace tug
