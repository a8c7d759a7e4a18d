#pragma once
// NativeAds: one native-ad slot in the level list; it shows its loading placeholder until an ad is
// poured in.
#include "engine/core/component.h"

namespace tug {

class NativeAds : public Component {
  public:
    static inline NativeAds* instance = nullptr;

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace tug
