/*
 * Registers the UI components for reflection and answers the questions other UI code asks about
 * canvases, scaling and groups. Enabled canvases keep themselves in one shared list, which they
 * join in OnEnable and leave in OnDisable or the destructor. Queries on a nested canvas climb the
 * transform chain and read the root's values, which the UISystem fills in at layout. The scaler
 * turns a covered pixel size into one scale factor, and the group walk folds alpha and input
 * switches from an object upward.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/sorting_layer.h"
#include "engine/ui/ui_kinds.h"
#include "engine/ui/ui_system.h"

namespace tug {
namespace {

// The lambda runs once, when this constant is initialized; the bool only gives the registrations a
// place to happen.
const bool kNames = [] {
    EnumNames<RenderMode>::Register({{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                     {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera}});
    EnumNames<CanvasScaleMode>::Register(
        {{"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
         {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize}});
    EnumNames<ScreenMatchMode>::Register(
        {{"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
         {"Expand", ScreenMatchMode::Expand},
         {"Shrink", ScreenMatchMode::Shrink}});
    return true;
}();

// A function-local static is built on first use, so the list exists whichever canvas asks for it
// first.
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

// Incremented before use, so the first enabled canvas gets 1 and 0 stays the value of one never
// enabled.
std::uint64_t gEnableSerial = 0;

}  // namespace

TUG_COMPONENT(Canvas, Component)
TUG_COMPONENT(CanvasScaler, Component)
TUG_COMPONENT(CanvasGroup, Component)

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    (void)kNames;
    // Only the settings are registered. Scale, pixel rectangle and enable state are worked out at
    // run time.
    t.field("renderMode", &Canvas::renderMode)
        .field("worldCamera", &Canvas::worldCamera)
        .field("planeDistance", &Canvas::planeDistance)
        .field("sortingOrder", &Canvas::sortingOrder)
        .field("sortingLayerName", &Canvas::sortingLayerName)
        .field("overrideSorting", &Canvas::overrideSorting);
}

void CanvasScaler::Reflect(TypeBuilder<CanvasScaler>& t) {
    (void)kNames;
    t.field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .field("scaleFactor", &CanvasScaler::scaleFactor)
        .field("referenceResolution", &CanvasScaler::referenceResolution)
        .field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& t) {
    t.field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

// ---- Canvas ----

Canvas::Canvas() = default;

Canvas::~Canvas() {
    // Covers a canvas destroyed while still listed, which would otherwise leave a dangling pointer
    // in the registry.
    if (listed_) std::erase(Registry(), this);
}

void Canvas::Awake() {
    if (rectTransform() == nullptr) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    // The flag keeps a canvas from being listed twice, and pushing at the back keeps the list in
    // enable order.
    if (!listed_) {
        Registry().push_back(this);
        listed_ = true;
    }
    // A canvas that is disabled and enabled again gets a new, higher serial and so counts as the
    // latest.
    enableSerial_ = ++gEnableSerial;
}

void Canvas::OnDisable() {
    if (listed_) {
        std::erase(Registry(), this);
        listed_ = false;
    }
}

const std::vector<Canvas*>& Canvas::allCanvases() {
    return Registry();
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform()->parent(); t != nullptr; t = t->parent()) {
        if (ui_detail::Find<Canvas>(t->gameObject(), ui_detail::kCanvas) != nullptr) return false;
    }
    return true;
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    for (Transform* t = transform()->parent(); t != nullptr; t = t->parent()) {
        // No early exit here: the last canvas found on the way up is the topmost one.
        if (auto* c = ui_detail::Find<Canvas>(t->gameObject(), ui_detail::kCanvas)) root = c;
    }
    return const_cast<Canvas*>(root);
}

float Canvas::scaleFactor() const {
    return rootCanvas()->scaleFactor_;
}

Rect Canvas::pixelRect() const {
    return rootCanvas()->pixelRect_;
}

int Canvas::sortingLayerValue() const {
    return SortingLayer::GetLayerValueFromName(sortingLayerName);
}

Camera* Canvas::eventCamera() const {
    const Canvas* root = rootCanvas();
    // The root's mode decides, so a nested canvas's own renderMode and worldCamera have no effect
    // here.
    if (root->renderMode != RenderMode::ScreenSpaceCamera) return nullptr;
    Camera* camera = root->worldCamera.get();
    // A missing or inactive camera gives null, the same answer as in overlay mode.
    return camera != nullptr && camera->isActiveAndEnabled() ? camera : nullptr;
}

RectTransform* Canvas::rectTransform() const {
    return ui_detail::AsRect(transform());
}

void Canvas::ForceUpdateCanvases() {
    if (UISystem* ui = UISystem::Current()) ui->Layout();
}

// ---- CanvasScaler ----

float CanvasScaler::ComputeScaleFactor(Vector2 size) const {
    if (uiScaleMode == CanvasScaleMode::ConstantPixelSize) {
        return scaleFactor > 0.0f ? scaleFactor : 1.0f;
    }
    // Both sizes must be positive: a zero reference would divide by zero, and the logarithms below
    // need ratios above zero.
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || size.x <= 0.0f ||
        size.y <= 0.0f) {
        return 1.0f;
    }
    const float byWidth = size.x / referenceResolution.x;
    const float byHeight = size.y / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::MatchWidthOrHeight: {
            // A blend on a log scale: halfway between 2x wider and 2x taller is 1x, not 1.25x.
            const float match = Mathf::Clamp01(matchWidthOrHeight);
            // Covering 1600x600 with a reference of 800x600 gives ratios 2 and 1; a match of 0.5
            // yields exp(ln 2 / 2), about 1.41.
            return std::exp(Mathf::LerpUnclamped(std::log(byWidth), std::log(byHeight), match));
        }
        case ScreenMatchMode::Expand:
            // The smaller ratio keeps the whole reference area on screen: ratios 2 and 1 give 1.
            return std::min(byWidth, byHeight);
        case ScreenMatchMode::Shrink:
            // The larger ratio lets the canvas be smaller than the reference on one axis: ratios 2
            // and 1 give 2.
            return std::max(byWidth, byHeight);
    }
    return 1.0f;
}

// ---- CanvasGroup ----

GroupState CanvasGroupsOf(const GameObject* object) {
    GroupState state;
    for (const Transform* t = object != nullptr ? object->transform() : nullptr; t != nullptr;
         t = t->parent()) {
        bool stop = false;
        for (const auto& c : t->gameObject()->components()) {
            auto* group = ui_detail::As<CanvasGroup>(c.get(), ui_detail::kCanvasGroup);
            // A disabled group is skipped entirely, so its ignoreParentGroups does not end the
            // walk either.
            if (group == nullptr || !group->enabled()) continue;
            // Two nested groups at 0.5 leave 0.25. Clamping each factor keeps the product within
            // 0..1.
            state.alpha *= Mathf::Clamp01(group->alpha);
            state.interactable = state.interactable && group->interactable;
            state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
            stop = stop || group->ignoreParentGroups;
        }
        // Checked after the inner loop, so the other groups on the same object still count before
        // the walk ends.
        if (stop) break;
    }
    return state;
}

}  // namespace tug
