/*
 * Counts down to a win from two sources that share `Count`: trigger entries and calls to Counting.
 * Both end in StartSuccess, at once for an entry and after `Delay` for a call, and the white
 * screen's callback then closes the level. `collider2ds` lets the trigger path skip repeats;
 * Counting neither reads nor fills it.
 */
#include "mechanics/detect/draggable_condition_detector.h"

#include <algorithm>

#include "audio/sound_manager.h"
#include "engine/core/game_object.h"
#include "engine/tween/tween.h"
#include "game/game_manager.h"
#include "game/game_ui_manager.h"
#include "game/haptics.h"
#include "game/play.h"
#include "mechanics/drag/line_drawer.h"
#include "popups/framework/popup_manager.h"

namespace tug {

TUG_COMPONENT(DraggableConditionDetector, Component)

void DraggableConditionDetector::Reflect(TypeBuilder<DraggableConditionDetector>& t) {
    t.field("Count", &DraggableConditionDetector::Count)
        .field("ContinueCount", &DraggableConditionDetector::ContinueCount)
        .field("Delay", &DraggableConditionDetector::Delay)
        .field("TriggerSameCondition", &DraggableConditionDetector::TriggerSameCondition)
        .field("OnTrigger", &DraggableConditionDetector::OnTrigger)
        .field("OnDone", &DraggableConditionDetector::OnDone)
        .field("OnTranslateDone", &DraggableConditionDetector::OnTranslateDone)
        .method("Counting", &DraggableConditionDetector::Counting);
}

bool DraggableConditionDetector::AlreadyCounted(const Collider2D* collider) const {
    return std::any_of(collider2ds.begin(), collider2ds.end(),
                       [collider](const Ref<Collider2D>& c) { return c.get() == collider; });
}

void DraggableConditionDetector::OnTriggerEnter2D(Collider2D* other) {
    // At 0 the zone is closed, so entries after the win change nothing. A detector set up with
    // Count 0 ignores entries from the start.
    if (other == nullptr || Count == 0) return;
    if (!TriggerSameCondition && AlreadyCounted(other)) return;
    if (!other->gameObject()->CompareTag("Draggable")) return;

    OnTrigger.Invoke();
    Haptics::Vibrate(kVibrationMs);
    // Added only after the tag check, so the list holds counted colliders and nothing else.
    collider2ds.emplace_back(other);
    Count -= 1;
    // With Count 3 and ContinueCount 1, the second arrival leaves 1 and shows the button, and the
    // third wins. Counting makes no such check.
    if (ContinueCount != 0 && Count == ContinueCount) {
        GameUIManager::Get()->EnableButtonContinue(true);
    }
    if (Count == 0) StartSuccess(true);
}

void DraggableConditionDetector::Counting() {
    Haptics::Vibrate(kVibrationMs);
    // Switched off on every call, not just the last, which is why StartSuccess(false) leaves the
    // line alone.
    LineDrawer::Get()->EnableLine(false);
    Count -= 1;
    if (Count != 0) return;
    // Only the call that brings the count from 1 to 0 schedules the win; later calls drive it
    // below 0 and change nothing else.
    Ref<DraggableConditionDetector> self(this);
    // The closing `true` makes the delay ignore the time scale, so slowed or paused game time does
    // not hold up the win.
    DOVirtual::DelayedCall(
        Delay,
        [self] {
            if (DraggableConditionDetector* detector = self.get()) detector->StartSuccess(false);
        },
        true);
}

void DraggableConditionDetector::StartSuccess(bool fromTrigger) {
    GameUIManager* ui = GameUIManager::Get();
    ui->EnableBlockMask(true);
    ui->EnableCompleteImage(true);
    OnDone.Invoke();
    Ref<DraggableConditionDetector> self(this);
    PopupSystem::PopupManager::Get()->WhiteScreenTranslate(
        kWhiteDuration, kWhiteDelay, [self, fromTrigger] {
            // A level thrown away in the meantime takes its win with it.
            DraggableConditionDetector* detector = self.get();
            if (detector == nullptr) return;
            // Raised on both paths, while the level has not yet been completed; `fromTrigger`
            // decides only about the guide line.
            detector->OnTranslateDone.Invoke();
            if (fromTrigger) LineDrawer::Get()->EnableLine(false);
            Play::Get()->OnCompleteLevel();
            GameManager::Get()->OnCompleteLevel();
            GameUIManager::Get()->OnCompleteLevel();
            SoundManager::Get()->Set(false, SoundType::Music);
        });
}

}  // namespace tug
