#pragma once
// LoadingUIManager: the loading screen. Animates the progress bar while the screen scenes load,
// gives the app-open ad its chance, then switches to the home screen.
#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"

namespace tug {

class Slider;
class Text;

class LoadingUIManager : public Component {
  public:
    Slider* loadingVisual = nullptr;
    Text* loadingText = nullptr;

    void Awake() override;
    void Start() override;
    void Update() override;

    void AnimateLoadingBar();
    void OnDone() { isAnimated = true; }
    void InitializeScenes();
    void LoadSceneAfter(float seconds);

    bool animated() const { return isAnimated; }
    float loadDuration() const { return loadTime; }
    /// The random pause r of the current bar animation (seconds).
    float pause() const { return pause_; }
    /// The bar's tween sequence (for tests and diagnostics).
    const Sequence& bar() const { return bar_; }

    static void Reflect(TypeBuilder<LoadingUIManager>& t);

  private:
    Routine InitializingScenes();
    Routine SwitchAfter(float seconds);

    bool isAnimated = false;
    float loadTime = 0.0f;
    float defaultLoadTime = 2.0f;
    float pause_ = 0.0f;
    Sequence bar_;
};

/// The percentage text of the loading bar: "Loading {0}%" with half-to-even rounding.
std::string LoadingText(float value, float maxValue);

}  // namespace tug
