/*
 * Runs a press-and-hold interaction on two flags. An accepted press clears canHold, and a release
 * plays the animation back and schedules Enable to set it again. If the forward entry completes
 * first, Closed sets closed_, after which Animate, Backward, Enable and Closed itself have no
 * further effect.
 */
#include "mechanics/behaviours/pants.h"

#include "audio/sound_manager.h"
#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/os/os.h"
#include "engine/physics/collider2d.h"
#include "game/setting_data.h"
#include "mechanics/behaviours/win_sequence.h"

namespace tug {

TUG_COMPONENT(Pants, Component)

void Pants::Reflect(TypeBuilder<Pants>& t) {
    t.field("ZipSound", &Pants::ZipSound)
        .field("FailSound", &Pants::FailSound)
        .field("OnDone", &Pants::OnDone)
        .field("canHold", &Pants::canHold)
        .method("Enable", &Pants::Enable);
}

void Pants::Awake() {
    skeletonAnimation = GetComponent<SkeletonAnimation>();
    if (!skeletonAnimation) {
        Log::Warning("Pants on '" + name() + "' has no SkeletonAnimation on its object");
    }
}

void Pants::Animate() {
    if (!canHold || closed_) return;
    SoundManager::Get()->PlaySfxRewind(ZipSound);
    canHold = false;
    TrackEntryHandle entry;
    // Without a usable skeleton the press still sounds and raises OnDone, but no entry exists to
    // lead to Closed.
    if (SkeletonAnimation* zip = skeletonAnimation.get(); zip != nullptr && zip->valid()) {
        entry = zip->SetAnimation(0, kBuckle, false);
    }
    if (entry) entry->setTimeScale(1.0f);
    OnDone.Invoke();
    if (entry) {
        Ref<Pants> self(this);
        entry->Complete += [self](TrackEntry&) {
            if (Pants* pants = self.get()) pants->Closed();
        };
    }
}

void Pants::Backward() {
    // canHold still true means no press was accepted, so there is nothing to undo.
    if (canHold || closed_) return;
    SoundManager::Get()->StopSfxSound(ZipSound);
    if (FailSound) SoundManager::Get()->PlaySfxRewind(FailSound);
    if (SkeletonAnimation* zip = skeletonAnimation.get(); zip != nullptr && zip->valid()) {
        if (TrackEntryHandle back = zip->SetAnimation(0, kBuckle, false)) back->setTimeScale(-1.0f);
    }
    // The string must match the method name registered in Reflect.
    Invoke("Enable", kRehold);
}

void Pants::Enable() {
    if (!closed_) canHold = true;
}

void Pants::Closed() {
    // Keeps the win sequence from being started twice.
    if (closed_) return;
    closed_ = true;
    // A zero time scale holds the skeleton in its closed pose.
    if (SkeletonAnimation* zip = skeletonAnimation.get()) zip->timeScale = 0.0f;
    if (Collider2D* collider = GetComponent<Collider2D>()) collider->setEnabled(false);
    if (SettingData::Get(SETTING::VIBRATE)) Os::vibration().Vibrate(kVibrationMs, -1, false);
    behaviours_detail::RunWinSequence();
}

}  // namespace tug
