#pragma once
// Canvas, CanvasScaler and CanvasGroup: where UI is drawn, at what scale, and how groups of
// widgets fade and take input.
//
// A root Canvas (one with no Canvas above it) covers the screen (ScreenSpaceOverlay) or its
// camera's viewport (ScreenSpaceCamera with a worldCamera; without one it acts as an overlay).
// Its RectTransform is a root rectangle of (covered pixels / scaleFactor) canvas units with the
// pivot in the middle; the UISystem sets it every frame before layout. In camera mode the root is
// also placed in the world planeDistance in front of the camera and scaled to fill its view, so
// the world positions of UI objects match what the camera shows.
//
// Canvases draw after the world, ordered by sorting layer, then sortingOrder, then the order
// they were enabled; overlay canvases draw above camera canvases. A nested Canvas with
// overrideSorting draws in that order too; without it, it is part of its parent canvas. A
// disabled Canvas component hides everything below it.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/math/vector.h"
#include "engine/render/affine2.h"

namespace tug {

class Camera;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

class Canvas : public Component {
  public:
    Canvas();
    ~Canvas() override;

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    /// Camera mode: the camera whose viewport the canvas fills.
    Ref<Camera> worldCamera;
    /// Camera mode: world units in front of the camera where the canvas lies.
    float planeDistance = 100.0f;
    int sortingOrder = 0;
    std::string sortingLayerName = "Default";
    /// Nested canvases: sort by this canvas's own layer and order instead of drawing as part
    /// of the parent.
    bool overrideSorting = false;

    /// Screen pixels per canvas unit (set by the CanvasScaler, 1 without one). Nested canvases
    /// report their root's.
    float scaleFactor() const;
    /// True when no Canvas sits above this one.
    bool isRootCanvas() const;
    /// The root canvas this one belongs to (itself for a root).
    Canvas* rootCanvas() const;
    /// Screen pixels (y up) the root canvas covers, as of the last UI update.
    Rect pixelRect() const;
    /// Sorting layer value of sortingLayerName.
    int sortingLayerValue() const;
    /// The camera events on this canvas are seen through (null in overlay mode).
    Camera* eventCamera() const;
    /// The RectTransform of the canvas's object.
    RectTransform* rectTransform() const;

    /// Canvas-root units to screen pixels (y up), as of the last UI update (roots only).
    const Affine2& rootToScreen() const { return rootToScreen_; }

    /// Runs the UI layout of the current World now (as the frame would before drawing).
    static void ForceUpdateCanvases();
    /// Enabled canvases on active objects, in the order they were enabled. Transient.
    static const std::vector<Canvas*>& allCanvases();

    /// Gives the object a RectTransform when it has a plain Transform.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Canvas>& t);

  private:
    friend class UISystem;
    float scaleFactor_ = 1.0f;
    Rect pixelRect_{};
    Affine2 rootToScreen_{};
    std::uint64_t enableSerial_ = 0;
    bool listed_ = false;
};

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

/// Scales a root canvas to the screen. With ScaleWithScreenSize and MatchWidthOrHeight:
///   scaleFactor = exp(lerp(ln(w / rw), ln(h / rh), matchWidthOrHeight))
/// for a covered size w x h and referenceResolution rw x rh, so 0 follows the width, 1 the
/// height, and values between blend the two on a log scale.
class CanvasScaler : public Component {
  public:
    CanvasScaleMode uiScaleMode = CanvasScaleMode::ConstantPixelSize;
    /// ConstantPixelSize: the scale used.
    float scaleFactor = 1.0f;
    Vector2 referenceResolution{800.0f, 600.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    /// 0 matches the width, 1 the height.
    float matchWidthOrHeight = 0.0f;

    /// The scale for a canvas covering `size` pixels.
    float ComputeScaleFactor(Vector2 size) const;

    static void Reflect(TypeBuilder<CanvasScaler>& t);
};

/// Fades and gates the widgets below it. Nested groups multiply alpha and combine the two
/// switches (all must allow) up to the first group with ignoreParentGroups.
class CanvasGroup : public Component {
  public:
    /// 0..1, multiplies every graphic below.
    float alpha = 1.0f;
    /// False: widgets below are hit but Buttons, Sliders and ScrollRects do not respond.
    bool interactable = true;
    /// False: graphics below are not hit; the pointer goes through to what is below them.
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static void Reflect(TypeBuilder<CanvasGroup>& t);
};

/// What the enabled CanvasGroups above `object` (itself included) allow.
struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState CanvasGroupsOf(const GameObject* object);

}  // namespace tug
