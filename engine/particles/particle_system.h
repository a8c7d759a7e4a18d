#pragma once
// ParticleSystem: a CPU particle system drawn through the render system.
//
//   auto* ps = object->AddComponent<ParticleSystem>();
//   ps->main.startLifetime = 1.5f;
//   ps->main.startColor = Color{1, 0.8f, 0.2f, 1};   // also at run time
//   ps->emission.rateOverTime = 0;
//   ps->emission.bursts = {{.time = 0.0f, .count = 40}};
//   ps->shape.shapeType = ParticleSystemShapeType::Circle;
//   ps->trigger.enabled = true;
//   ps->trigger.colliders = {goal};
//   ps->OnParticleTrigger.AddListener([] { ... });   // particles entered a listed collider
//   ps->Play();
//
// Modules, all plain fields (set them in code or in data):
//   main               duration, looping, startDelay, startLifetime, startSpeed, startSize,
//                      startColor, gravityModifier, simulationSpace, simulationSpeed,
//                      useUnscaledTime, maxParticles, playOnAwake
//   emission           rateOverTime (particles per second) and bursts at times with counts
//   shape              cone (angle, radius), circle (radius) or box (size) in the local xy plane
//   colorOverLifetime  a two-point gradient multiplying each particle's start colour
//   sizeOverLifetime   a two-point multiplier of each particle's start size
//   trigger            colliders whose insides raise OnParticleTrigger when particles enter
//
// Each frame (LateUpdate, after physics moved the colliders) a playing system ages and moves
// its particles, removes the dead, emits new ones (rate and bursts of the current loop), then
// tests the particles against the trigger colliders. Randomness comes from the engine's Random,
// so a fixed-step run with the same seed is the same run. The particles of one system are drawn
// as one batch of small circles or squares, sorted with the other renderers by sorting layer and
// order; the material's "_Color" tints them.
//
// Activating the object starts the system when playOnAwake is set; deactivating it stops it and
// clears its particles, so a pooled effect starts clean every time it is spawned.
#include <cstdint>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/reflect.h"
#include "engine/math/vector.h"
#include "engine/render/renderer.h"

namespace tug {

class Collider2D;

/// A value given either as one constant or as a random pick between two constants.
struct MinMaxCurve {
    enum class Mode : std::uint8_t { Constant, TwoConstants };
    MinMaxCurve() = default;
    MinMaxCurve(float value) : constantMin(value), constantMax(value) {}  // NOLINT: implicit
    MinMaxCurve(float min, float max)
        : mode(Mode::TwoConstants), constantMin(min), constantMax(max) {}

    Mode mode = Mode::Constant;
    float constantMin = 0.0f;
    float constantMax = 0.0f;

    /// The constant (the lower one in TwoConstants mode).
    float constant() const { return constantMin; }
    /// A value for a new particle (draws from Random in TwoConstants mode).
    float Evaluate() const;
    bool operator==(const MinMaxCurve&) const = default;
};

/// A colour given either as one constant or as a random pick between two colours.
struct MinMaxGradient {
    enum class Mode : std::uint8_t { Color, TwoColors };
    MinMaxGradient() = default;
    MinMaxGradient(tug::Color value) : colorMin(value), colorMax(value) {}  // NOLINT: implicit
    MinMaxGradient(tug::Color min, tug::Color max)
        : mode(Mode::TwoColors), colorMin(min), colorMax(max) {}

    Mode mode = Mode::Color;
    tug::Color colorMin = tug::Color::white();
    tug::Color colorMax = tug::Color::white();

    /// The constant colour (the first one in TwoColors mode).
    tug::Color color() const { return colorMin; }
    /// A colour for a new particle (draws from Random in TwoColors mode).
    tug::Color Evaluate() const;
    bool operator==(const MinMaxGradient&) const = default;
};

enum class ParticleSystemSimulationSpace : std::uint8_t {
    Local,  ///< particles move with the system's transform
    World,  ///< particles stay where they were emitted when the transform moves
};
enum class ParticleSystemShapeType : std::uint8_t { Cone, Circle, Box };
enum class ParticleSystemRenderMode : std::uint8_t { Circle, Quad };
enum class ParticleSystemStopBehavior : std::uint8_t { StopEmitting, StopEmittingAndClear };

/// One live particle. Position and velocity are in the simulation space (local units of the
/// system's transform, or world units).
struct Particle {
    Vector2 position{};
    Vector2 velocity{};
    float startLifetime = 1.0f;      ///< seconds
    float remainingLifetime = 1.0f;  ///< seconds
    float startSize = 1.0f;          ///< diameter, in the simulation space's units
    Color startColor = Color::white();
    /// Trigger colliders (bit per index in trigger.colliders) the particle was inside last test.
    std::uint32_t insideMask = 0;

    /// 0 when born, 1 when it dies.
    float normalizedAge() const {
        return startLifetime > 0.0f ? 1.0f - remainingLifetime / startLifetime : 1.0f;
    }
};

class ParticleSystem : public Renderer {
  public:
    struct MainModule {
        float duration = 5.0f;  ///< seconds of one loop
        bool looping = true;
        float startDelay = 0.0f;           ///< seconds after Play before the first loop begins
        MinMaxCurve startLifetime = 5.0f;  ///< seconds
        MinMaxCurve startSpeed = 5.0f;     ///< units per second
        MinMaxCurve startSize = 1.0f;      ///< diameter, units
        MinMaxGradient startColor = Color::white();
        /// Multiplies the 2D physics gravity (0 = no gravity).
        float gravityModifier = 0.0f;
        ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
        float simulationSpeed = 1.0f;
        /// Advance on unscaled time (runs while the time scale is 0).
        bool useUnscaledTime = false;
        int maxParticles = 1000;
        bool playOnAwake = true;
        bool operator==(const MainModule&) const = default;
    };

    struct Burst {
        float time = 0.0f;  ///< seconds into the loop
        int count = 10;
        int cycleCount = 1;            ///< how many times it fires in one loop
        float repeatInterval = 0.01f;  ///< seconds between its cycles
        bool operator==(const Burst&) const = default;
    };

    struct EmissionModule {
        bool enabled = true;
        MinMaxCurve rateOverTime = 10.0f;  ///< particles per second
        std::vector<Burst> bursts;
        bool operator==(const EmissionModule&) const = default;
    };

    struct ShapeModule {
        bool enabled = true;
        ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
        /// Cone: half the opening angle in degrees around the local +y axis.
        float angle = 25.0f;
        /// Cone: half the width of its base; Circle: the radius. Local units.
        float radius = 1.0f;
        /// Box: width and height, local units; particles leave along +y.
        Vector2 boxSize{1.0f, 1.0f};
        /// Offset and turn (degrees) of the shape in the local plane.
        Vector2 position{};
        float rotation = 0.0f;
        bool operator==(const ShapeModule&) const = default;
    };

    struct ColorOverLifetimeModule {
        bool enabled = false;
        Color startColor = Color::white();
        Color endColor = Color::white();
        bool operator==(const ColorOverLifetimeModule&) const = default;
    };

    struct SizeOverLifetimeModule {
        bool enabled = false;
        float startMultiplier = 1.0f;
        float endMultiplier = 1.0f;
        bool operator==(const SizeOverLifetimeModule&) const = default;
    };

    struct TriggerModule {
        bool enabled = false;
        /// At most 32 are tested; particles inside a listed collider raise OnParticleTrigger.
        std::vector<Ref<Collider2D>> colliders;
        static constexpr int kMaxColliders = 32;
        int colliderCount() const { return static_cast<int>(colliders.size()); }
        void SetCollider(int index, Collider2D* collider);
        Collider2D* GetCollider(int index) const;
    };

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    ColorOverLifetimeModule colorOverLifetime;
    SizeOverLifetimeModule sizeOverLifetime;
    TriggerModule trigger;
    ParticleSystemRenderMode renderMode = ParticleSystemRenderMode::Circle;

    /// Raised once in a frame in which particles entered a trigger collider.
    Event OnParticleTrigger;

    // ---- playback ----
    /// Starts (or resumes after Pause). A stopped system restarts its loop from the beginning;
    /// live particles stay.
    void Play();
    /// Stops emitting; the live particles finish their lives unless asked to clear.
    void Stop(ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    /// Freezes emission and particles until Play.
    void Pause();
    /// Removes every live particle.
    void Clear();
    /// Emits `count` particles now, playing or not (still capped by maxParticles).
    void Emit(int count);
    /// Advances the system by `seconds` as a frame would (for tools and tests).
    void Simulate(float seconds);

    /// Playing: emitting, or waiting for its live particles after a non-looping loop ended.
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_; }
    /// Playing and still inside its loop (or looping).
    bool isEmitting() const { return playing_ && !paused_ && emitting_; }
    /// Live particles.
    int particleCount() const { return static_cast<int>(particles_.size()); }
    /// Seconds into the current loop.
    float time() const { return loopTime_; }
    /// The live particles. Transient: do not store.
    const std::vector<Particle>& particles() const { return particles_; }
    /// Where a particle is in the world.
    Vector2 WorldPosition(const Particle& particle) const;
    /// Its colour now (start colour times the colour over lifetime).
    Color CurrentColor(const Particle& particle) const;
    /// Its diameter now, in the simulation space's units.
    float CurrentSize(const Particle& particle) const;
    /// World positions of the particles that entered a trigger collider in the last test.
    const std::vector<Vector2>& triggerEnteredPositions() const { return entered_; }

    // ---- Renderer ----
    void Draw(RenderContext& context) override;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<ParticleSystem>& t);

  protected:
    void LateUpdate() override;
    bool animating() const override { return !paused_ && (playing_ || !particles_.empty()); }

  private:
    void Step(float dt);
    void EmitBursts(float from, float to);
    void EmitOne(const Affine2& toWorld);
    void TestTriggers();
    Vector2 GravityInSpace(const Affine2& toWorld) const;

    std::vector<Particle> particles_;
    std::vector<Vector2> entered_;
    std::vector<Vector2> pixels_;  // scratch for drawing
    double emitDebt_ = 0.0;        // fractional particles owed by the rate
    float loopTime_ = 0.0f;
    float delayLeft_ = 0.0f;
    bool playing_ = false;
    bool paused_ = false;
    bool emitting_ = false;
    bool warnedColliders_ = false;
};

/// Keeps the registration of ParticleSystem (static libraries drop unreferenced ones) and the
/// names of its enumerations. Call once at start-up, before content is loaded.
void RegisterParticleTypes();

// ---- data forms ----
// A curve is a number or [min, max]; a gradient a colour or [colour, colour]; a module an object
// of its fields by name ({"duration": 2, "looping": false, ...}), every key checked.

template <>
struct FieldCodec<MinMaxCurve> {
    static void Read(const nlohmann::json& j, MinMaxCurve& out, LoadContext& ctx);
};
template <>
struct FieldCodec<MinMaxGradient> {
    static void Read(const nlohmann::json& j, MinMaxGradient& out, LoadContext& ctx);
};
template <>
struct FieldCodec<ParticleSystem::MainModule> {
    static void Read(const nlohmann::json& j, ParticleSystem::MainModule& out, LoadContext& ctx);
};
template <>
struct FieldCodec<ParticleSystem::Burst> {
    static void Read(const nlohmann::json& j, ParticleSystem::Burst& out, LoadContext& ctx);
};
template <>
struct FieldCodec<ParticleSystem::EmissionModule> {
    static void Read(const nlohmann::json& j, ParticleSystem::EmissionModule& out,
                     LoadContext& ctx);
};
template <>
struct FieldCodec<ParticleSystem::ShapeModule> {
    static void Read(const nlohmann::json& j, ParticleSystem::ShapeModule& out, LoadContext& ctx);
};
template <>
struct FieldCodec<ParticleSystem::ColorOverLifetimeModule> {
    static void Read(const nlohmann::json& j, ParticleSystem::ColorOverLifetimeModule& out,
                     LoadContext& ctx);
};
template <>
struct FieldCodec<ParticleSystem::SizeOverLifetimeModule> {
    static void Read(const nlohmann::json& j, ParticleSystem::SizeOverLifetimeModule& out,
                     LoadContext& ctx);
};
template <>
struct FieldCodec<ParticleSystem::TriggerModule> {
    static void Read(const nlohmann::json& j, ParticleSystem::TriggerModule& out, LoadContext& ctx);
    /// Colliders inside a cloned tree point at their clones.
    static void Clone(ParticleSystem::TriggerModule& out,
                      const ParticleSystem::TriggerModule& source, const CloneContext& ctx);
};

}  // namespace tug
