/*
 * Lets trigger contacts start and drop a countdown that Update spends by frame time. After a win
 * isWin stops Update from counting, though contacts still play the sound and the effect.
 */
#include "mechanics/behaviours/giraffe_eat_grass.h"

#include "engine/time/time.h"
#include "mechanics/behaviours/win_sequence.h"

namespace tug {

TUG_COMPONENT(GiraffeEatGrass, Component)

void GiraffeEatGrass::Reflect(TypeBuilder<GiraffeEatGrass>& t) {
    t.field("playSound", &GiraffeEatGrass::playSound)
        .field("effect", &GiraffeEatGrass::effect)
        .field("isWin", &GiraffeEatGrass::isWin);
}

void GiraffeEatGrass::OnTriggerEnter2D(Collider2D* /*other*/) {
    if (PlaySound* sound = playSound.get()) sound->Play();
    if (ParticleSystem* crumbs = effect.get()) crumbs->Play();
    // Each entry sets the full time again: a second collider arriving with 0.4 s left puts it back
    // to 2 s.
    time = kEatSeconds;
}

void GiraffeEatGrass::OnTriggerExit2D(Collider2D* /*other*/) {
    if (ParticleSystem* crumbs = effect.get()) crumbs->Stop();
    time.reset();
}

void GiraffeEatGrass::Update() {
    if (isWin || !time.has_value()) return;
    *time -= Time::deltaTime();
    if (*time > 0.0f) return;
    isWin = true;
    behaviours_detail::RunWinSequence();
}

}  // namespace tug
