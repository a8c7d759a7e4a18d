#pragma once
// NativeAdsAdLoader: requests native ads one at a time and pours each into the next slot still
// waiting; until the ad network starts it requests nothing.
#include "engine/core/component.h"

namespace tug {

class NativeAdsAdLoader : public Component {
  public:
    static inline NativeAdsAdLoader* instance = nullptr;

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace tug
