/*
 * Moves a level between its start screen, play and its end state by switching its scene objects,
 * and runs the camera zoom that leads into play. A click or the bonus button reaches
 * StartTransition, which sets `play` to keep further starts out, then starts the white screen and
 * the tweens. When the size tween completes, the camera is restored and FinishTransition clears
 * the flag and swaps objects and headers.
 */
#include "game/play.h"

#include "audio/sound_manager.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween.h"
#include "game/game_ui_manager.h"
#include "mechanics/drag/line_drawer.h"
#include "popups/framework/popup_manager.h"

namespace tug {

TUG_COMPONENT(Play, Component)

namespace {
void SetActive(const Ref<GameObject>& object, bool value) {
    if (GameObject* live = object.get()) live->SetActive(value);
}
}  // namespace

void Play::Reflect(TypeBuilder<Play>& t) {
    t.field("StartGameplay", &Play::StartGameplay)
        .field("Gameplay", &Play::Gameplay)
        .field("Open", &Play::Open)
        .field("End", &Play::End)
        .method("OnPlay", &Play::OnPlay)
        .method("OnCompleteLevel", &Play::OnCompleteLevel)
        .method("PlayBonusLevel", &Play::PlayBonusLevel)
        .method("BackToStartScreen", &Play::BackToStartScreen);
}

void Play::OnMouseDown() {
    if (play || PopupSystem::PopupManager::Get()->hasPopupShowing) return;
    SoundManager::Get()->PlayClickSound();
    StartTransition(false);
}

void Play::PlayBonusLevel() {
    // No click sound is played here, because GameUIManager::OnPlayBonusLevelClick has already
    // played it.
    if (play) return;
    StartTransition(true);
}

void Play::StartTransition(bool bonus) {
    play = true;
    PopupSystem::PopupManager::Get()->WhiteScreenTranslate(kWhiteDuration, 0.0f, nullptr);

    Ref<Camera> camera = Camera::main();
    if (!camera) Log::Warning("Play: no main camera to zoom; the screens swap without it");
    float baseSize = 0.0f;
    if (camera) {
        const Vector3 at = transform()->position();
        DOMove(camera->transform(), {at.x, at.y, kCameraRest.z}, kZoomDuration)
            .SetEase(Ease::Linear);
        // The size is read before the zoom changes it, so the completion callback can restore it
        // exactly.
        baseSize = camera->orthographicSize;
    }
    // The zoom is not tied to this level: should the level go while zooming, the camera is
    // still put back.
    Ref<Play> self = this;
    // Without a camera the tween runs from kZoomSize to kZoomSize and changes nothing, but its
    // completion still starts play.
    DOTween::To([camera] { return camera ? camera->orthographicSize : kZoomSize; },
                [camera](float size) {
                    if (Camera* live = camera.get()) live->orthographicSize = size;
                },
                kZoomSize, kZoomDuration)
        .SetEase(Ease::Linear)
        .OnComplete([self, camera, baseSize, bonus] {
            if (Camera* live = camera.get()) {
                live->transform()->setPosition(kCameraRest);
                live->orthographicSize = baseSize;
            }
            // The level may have been destroyed during the zoom, so only the camera is certain to
            // be handled here.
            if (Play* controller = self.get()) controller->FinishTransition(bonus);
        });
}

void Play::FinishTransition(bool bonus) {
    play = false;
    OnPlay();
    GameUIManager* ui = GameUIManager::Get();
    if (bonus) {
        // The level header needs no hiding on this path, since OnLevelBonusStart already did it.
        ui->EnableScreenBonusLevel(false);
        ui->EnableHeaderIngame(true);
    } else {
        ui->EnableHeaderIngame(true);
        ui->EnableHeaderPanel(false);
    }
}

void Play::OnPlay() {
    SetActive(Open, true);
    SetActive(End, false);
    SetActive(StartGameplay, false);
    SetActive(Gameplay, true);
    GameUIManager::Get()->SetLevelName();
}

void Play::OnCompleteLevel() {
    SetActive(Open, false);
    SetActive(End, true);
    SetActive(StartGameplay, true);
    SetActive(Gameplay, false);
    LineDrawer::Get()->EnableLine(false);
}

// The caller has to restore the "Level N" title, because only the headers are switched here.
// Clearing `play` lets the next click start the level again.
void Play::BackToStartScreen() {
    play = false;
    SetActive(StartGameplay, true);
    SetActive(Gameplay, false);
    LineDrawer::Get()->EnableLine(false);
    GameUIManager* ui = GameUIManager::Get();
    ui->EnableHeaderIngame(false);
    ui->EnableHeaderPanel(true);
}

}  // namespace tug
