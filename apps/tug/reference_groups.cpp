// The groups of docs/components.md and the readable names of value types the registry only
// knows by their C++ name. Every type content may name must be in one group here, or
// `tug validate --reference` fails naming it.
#include "apps/tug/reference.h"

#include "engine/core/reflect.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/physics2d.h"
#include "engine/ui/layout.h"
#include "engine/ui/selectable.h"

namespace tug {

const std::vector<ReferenceGroup>& ReferenceGroups() {
    static const std::vector<ReferenceGroup> groups = {
        {"Start screen", {"Play"}},
        {"Drag", {"DraggableObjectNoReback", "DraggableObject", "RotateByDrag", "LineDrawer"}},
        {"Goal detectors", {"DraggableConditionDetector", "ParticleConditionDetector"}},
        {"Sticking and breakable joints", {"Stick", "Stickable", "FixedStick"}},
        {"Water", {"WaterEmitter", "WaterSpawner", "WaterDrain", "WaterPool", "WaterDrop"}},
        {"Screen fitting", {"Environment", "CanvasAutoScale", "BackgroundFiller", "CameraAuto"}},
        {"Level behaviours",
         {"Level24Catch", "Level25Rope", "Level26Arrow", "Level26Bow", "CowEatGrass", "Level27Push",
          "GiraffeEatGrass", "DisableInLevel", "Level29Detect", "Spawn", "Pants", "TextAnim",
          "DelayDisplay", "FirstStep", "MoveTransform", "TestOnMouse"}},
        {"Feedback",
         {"ImpactFeedback", "AnimalReaction", "FingerHint", "HangingToy", "SwingSound", "PopIn"}},
        {"Physics: bodies and colliders",
         {"Rigidbody2D", "BoxCollider2D", "CircleCollider2D", "PolygonCollider2D",
          "CapsuleCollider2D", "EdgeCollider2D"}},
        {"Physics: joints",
         {"TargetJoint2D", "SpringJoint2D", "DistanceJoint2D", "FixedJoint2D", "HingeJoint2D",
          "SliderJoint2D"}},
        {"Rendering",
         {"Camera", "SpriteRenderer", "SpriteMask", "LineRenderer", "MeshFilter", "MeshRenderer",
          "ParticleSystem", "SkeletonAnimation", "Animator", "ModelOutline"}},
        {"Interface widgets",
         {"Canvas", "CanvasScaler", "CanvasGroup", "Image", "RawImage", "Text", "Button", "Slider",
          "ScrollRect", "Mask", "RectMask2D", "LayoutElement", "HorizontalLayoutGroup",
          "VerticalLayoutGroup", "GridLayoutGroup", "ContentSizeFitter", "Physics2DRaycaster",
          "Selectable", "ButtonScale"}},
        {"Screens and game flow",
         {"Global", "ScreenManager", "LoadingUIManager", "HomeManager", "HomeUIManager",
          "FlashManager", "GameManager", "GameUIManager", "LevelManager", "UserData", "SettingData",
          "BackKey"}},
        {"Popups",
         {"PopupManager", "BasePopup", "PopupPause", "PopupSelectLevel", "LevelItem",
          "PopupSettings", "ButtonSettings", "PopupTest", "PopupNoInternet",
          "PopupInternetConnection", "InternetDetector", "ToastView"}},
        {"Rating", {"RateManager", "RateUs", "VeskRate", "ReviewClient"}},
        {"Sound",
         {"SoundManager", "PlaySound", "PlaySoundWhenCollide", "MusicOnEnable", "AudioSource"}},
        {"Effects and pools",
         {"EffectManager", "Effect", "PoolManager", "ObjectPool", "PoolElement", "AutoDespawn",
          "ColoredParticleSystem"}},
        {"Services and ads",
         {"FirebaseManager", "RemoteConfigControl", "GDPRManager", "AdsManager", "AppOpenAdManager",
          "GoogleMobileAdsManager", "NativeAds", "NativeAdsAdLoader", "AnalyticsManager",
          "FacebookMgr", "NotificationManager", "TimeFromToGoogle"}},
        {"Developer overlays and probes", {"FPSDisplay", "RenderStatsScript", "SandboxProbe"}},
    };
    return groups;
}

namespace {

using nlohmann::json;
using PS = ParticleSystem;

json Doc(const MinMaxCurve& c) {
    if (c.mode == MinMaxCurve::Mode::Constant) return FieldDoc<float>::Value(c.constantMin);
    return {FieldDoc<float>::Value(c.constantMin), FieldDoc<float>::Value(c.constantMax)};
}
json Doc(const MinMaxGradient& g) {
    if (g.mode == MinMaxGradient::Mode::Color) return FieldDoc<Color>::Value(g.colorMin);
    return {FieldDoc<Color>::Value(g.colorMin), FieldDoc<Color>::Value(g.colorMax)};
}
template <class T>
json Doc(const T& v) {
    return FieldDoc<T>::Value(v);
}

}  // namespace

const std::map<std::string, ReadableType>& ReferenceTypeNames() {
    static const std::map<std::string, ReadableType> names = {
        {"ParticleSystem::MainModule",
         {"main module (object)",
          [] {
              const PS::MainModule m;
              return json{{"duration", Doc(m.duration)},
                          {"looping", Doc(m.looping)},
                          {"startDelay", Doc(m.startDelay)},
                          {"startLifetime", Doc(m.startLifetime)},
                          {"startSpeed", Doc(m.startSpeed)},
                          {"startSize", Doc(m.startSize)},
                          {"startColor", Doc(m.startColor)},
                          {"gravityModifier", Doc(m.gravityModifier)},
                          {"simulationSpace", Doc(m.simulationSpace)},
                          {"simulationSpeed", Doc(m.simulationSpeed)},
                          {"useUnscaledTime", Doc(m.useUnscaledTime)},
                          {"maxParticles", Doc(m.maxParticles)},
                          {"playOnAwake", Doc(m.playOnAwake)}};
          }}},
        {"ParticleSystem::EmissionModule",
         {"emission module (object)",
          [] {
              const PS::EmissionModule m;
              return json{{"enabled", Doc(m.enabled)},
                          {"rateOverTime", Doc(m.rateOverTime)},
                          {"bursts", Doc(m.bursts)}};
          }}},
        {"ParticleSystem::ShapeModule",
         {"shape module (object)",
          [] {
              const PS::ShapeModule m;
              return json{{"enabled", Doc(m.enabled)},  {"shapeType", Doc(m.shapeType)},
                          {"angle", Doc(m.angle)},      {"radius", Doc(m.radius)},
                          {"boxSize", Doc(m.boxSize)},  {"position", Doc(m.position)},
                          {"rotation", Doc(m.rotation)}};
          }}},
        {"ParticleSystem::ColorOverLifetimeModule",
         {"colour-over-lifetime module (object)",
          [] {
              const PS::ColorOverLifetimeModule m;
              return json{{"enabled", Doc(m.enabled)},
                          {"startColor", Doc(m.startColor)},
                          {"endColor", Doc(m.endColor)}};
          }}},
        {"ParticleSystem::SizeOverLifetimeModule",
         {"size-over-lifetime module (object)",
          [] {
              const PS::SizeOverLifetimeModule m;
              return json{{"enabled", Doc(m.enabled)},
                          {"startMultiplier", Doc(m.startMultiplier)},
                          {"endMultiplier", Doc(m.endMultiplier)}};
          }}},
        {"ParticleSystem::TriggerModule",
         {"trigger module (object)",
          [] {
              const PS::TriggerModule m;
              return json{{"enabled", Doc(m.enabled)}, {"colliders", Doc(m.colliders)}};
          }}},
        // Value types of other components.
        {"ValueEvent<float>",
         {"event (list of calls, given the new value)", [] { return json::array(); }}},
        {"ValueEvent<tug::Vector2>",
         {"event (list of calls, given the new position)", [] { return json::array(); }}},
        {"ObjectPool::Preload",
         {"preload entry ({\"prefab\": template, \"count\": n})", [] { return json(); }}},
        {"ModelOutline::ListVector3",
         {"normals ({\"data\": [[x, y, z], ...]})", [] { return json(); }}},
        {"ColorBlock",
         {"state colours (object)",
          [] {
              const ColorBlock c;
              return json{{"normalColor", Doc(c.normalColor)},
                          {"highlightedColor", Doc(c.highlightedColor)},
                          {"pressedColor", Doc(c.pressedColor)},
                          {"selectedColor", Doc(c.selectedColor)},
                          {"disabledColor", Doc(c.disabledColor)},
                          {"colorMultiplier", Doc(c.colorMultiplier)},
                          {"fadeDuration", Doc(c.fadeDuration)}};
          }}},
        {"JointMotor2D",
         {"motor {\"motorSpeed\", \"maxMotorTorque\"}",
          [] {
              const JointMotor2D m;
              return json{{"motorSpeed", Doc(m.motorSpeed)},
                          {"maxMotorTorque", Doc(m.maxMotorTorque)}};
          }}},
        {"JointAngleLimits2D",
         {"angle limits {\"min\", \"max\"}",
          [] {
              const JointAngleLimits2D l;
              return json{{"min", Doc(l.min)}, {"max", Doc(l.max)}};
          }}},
        {"JointTranslationLimits2D",
         {"translation limits {\"min\", \"max\"}",
          [] {
              const JointTranslationLimits2D l;
              return json{{"min", Doc(l.min)}, {"max", Doc(l.max)}};
          }}},
        {"Prefab",
         {"template (a template path, or a reference to an object of the document)",
          [] { return json(); }}},
        {"AnimatorController", {"controller ({\"clips\": [clip paths]})", [] { return json(); }}},
        {"RectOffset",
         {"padding [left, right, top, bottom]",
          [] {
              const RectOffset p;
              return json{p.left, p.right, p.top, p.bottom};
          }}},
    };
    return names;
}

}  // namespace tug
