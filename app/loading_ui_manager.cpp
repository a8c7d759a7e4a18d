/*
 * Fills a progress bar while the screen scenes load, then hands over to the home screen. Start
 * launches two things side by side: the bar's tween sequence, which ends by setting isAnimated,
 * and a routine that waits for both that flag and the scene task. Only then comes the app-open ad,
 * whose callback starts the timed switch to Home.
 */
#include "app/loading_ui_manager.h"

#include "app/global.h"
#include "app/screen_manager.h"
#include "engine/core/reflect.h"
#include "engine/core/scene.h"
#include "engine/math/random.h"
#include "engine/math/vector.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "monetisation/app_open_ad_manager.h"
#include "monetisation/remote_config_control.h"

namespace tug {

TUG_COMPONENT(LoadingUIManager, Component)

void LoadingUIManager::Reflect(TypeBuilder<LoadingUIManager>& t) {
    t.field("loadingVisual", &LoadingUIManager::loadingVisual)
        .field("loadingText", &LoadingUIManager::loadingText);
}

std::string LoadingText(float value, float maxValue) {
    // Single precision, rounded half to even, as the bar has always shown it.
    float percent = maxValue > 0.0f ? value / maxValue * 100.0f : 0.0f;
    // Halves go to the even number: 0.25 of 2 is 12.5 and reads 12%.
    return "Loading " + std::to_string(Mathf::RoundToInt(percent)) + "%";
}

void LoadingUIManager::Awake() {
    Global::SetScreen(SCREEN::LOADING);
}

void LoadingUIManager::Start() {
    AnimateLoadingBar();
    InitializeScenes();
}

void LoadingUIManager::AnimateLoadingBar() {
    loadingVisual->setValue(0.0f);
    loadTime = defaultLoadTime;
    // A configured time below 1, or no config object, leaves the default of 2 seconds.
    if (RemoteConfigControl::instance != nullptr &&
        RemoteConfigControl::instance->time_load_startapp >= 1) {
        loadTime = static_cast<float>(RemoteConfigControl::instance->time_load_startapp);
    }
    loadingVisual->setMaxValue(loadTime);
    const float r = Random::Range(0.2f, 0.6f);
    pause_ = r;
    // The tween may outlive the slider, so its lambdas check a Ref instead of using the raw
    // pointer.
    Ref<Slider> slider(loadingVisual);
    auto tweenTo = [slider](float target, float duration) {
        return DOTween::To([slider] { return slider ? slider->value() : 0.0f; },
                           [slider](float v) {
                               if (slider) slider->setValue(v);
                           },
                           target, duration)
            .SetEase(Ease::OutSine);
    };
    const float max = loadingVisual->maxValue();
    bar_ = DOTween::Sequence();
    // With loadTime 2 and r 0.4 the bar reaches 0.8 in 1.2 s, rests 0.4 s, fills up in 0.8 s and
    // rests 0.4 s: 2.8 s in all.
    bar_.Append(tweenTo(r * max, 0.6f * loadTime))
        .AppendInterval(r)
        .Append(tweenTo(max, 0.4f * loadTime))
        .AppendInterval(0.4f)
        .AppendCallback([self = Ref<LoadingUIManager>(this)] {
            if (self) self->OnDone();
        });
    bar_.SetLink(gameObject());
}

void LoadingUIManager::InitializeScenes() {
    StartCoroutine(InitializingScenes());
}

Routine LoadingUIManager::InitializingScenes() {
    // A failed task also counts as completed, so the wait below ends either way.
    Task scenes = ScreenManager::Get()->Initializing();
    while (!(isAnimated && scenes.IsCompleted())) co_await NextFrame{};
    Ref<LoadingUIManager> self(this);
    AppOpenAdManager::instance->ShowAdIfAvailable([self] {
        AppOpenAdManager::instance->isStart = false;
        if (self) self->LoadSceneAfter(3.0f);
    });
}

void LoadingUIManager::LoadSceneAfter(float seconds) {
    StartCoroutine(SwitchAfter(seconds));
}

Routine LoadingUIManager::SwitchAfter(float seconds) {
    co_await WaitForSecondsRealtime{seconds};
    // Loading is unloaded at full white, before Home's root is shown; the callback holds no
    // reference to this component.
    ScreenManager::TranslateToScreen("Home", [] { SceneManager::UnloadSceneAsync("Loading"); });
}

void LoadingUIManager::Update() {
    if (loadingText != nullptr && loadingVisual != nullptr) {
        loadingText->setText(LoadingText(loadingVisual->value(), loadingVisual->maxValue()));
    }
}

}  // namespace tug
