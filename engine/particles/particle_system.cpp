/*
 * Simulates and draws a component's particles and reads its settings from JSON. LateUpdate hands
 * the frame's time to Step, which ages and moves the live particles, emits new ones from the rate
 * and the bursts, and then looks for particles that have entered a trigger collider; Draw turns
 * the list into one batch of triangles. Playback rests on three flags: `emitting_` while new
 * particles are due, `playing_` until the last one has died, and `paused_`, which halts Step.
 * Positions and velocities are in local or world space according to main.simulationSpace, so code
 * that reads them has to convert.
 */
#include "engine/particles/particle_system.h"

// Index
//   [SECTION] values drawn per particle
//   [SECTION] playback
//   [SECTION] simulation
//   [SECTION] emission shapes
//   [SECTION] trigger
//   [SECTION] drawing
//   [SECTION] registration and data forms

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/random.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d_system.h"
#include "engine/time/time.h"

namespace tug {

// ---- [SECTION] values drawn per particle ----

float MinMaxCurve::Evaluate() const {
    // A constant lives in `constantMin`; `constantMax` is ignored in this mode.
    if (mode == Mode::Constant) return constantMin;
    // The bounds are sorted first, so a curve given as 3 and 1 still draws between 1 and 3.
    return Random::Range(std::min(constantMin, constantMax), std::max(constantMin, constantMax));
}

Color MinMaxGradient::Evaluate() const {
    if (mode == Mode::Color) return colorMin;
    // One random number serves all channels, so the result lies on the line between the two
    // colours rather than mixing each channel separately.
    return Color::Lerp(colorMin, colorMax, Random::value());
}

// Grows the list as needed and leaves the gap empty: setting index 3 on an empty list makes four
// entries, the first three without a collider. Entries from kMaxColliders on are stored, but
// TestTriggers does not look at them.
void ParticleSystem::TriggerModule::SetCollider(int index, Collider2D* collider) {
    if (index < 0) return;
    if (static_cast<std::size_t>(index) >= colliders.size()) {
        colliders.resize(static_cast<std::size_t>(index) + 1);
    }
    colliders[static_cast<std::size_t>(index)] = collider;
}

Collider2D* ParticleSystem::TriggerModule::GetCollider(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= colliders.size()) return nullptr;
    return colliders[static_cast<std::size_t>(index)].get();
}

// ---- [SECTION] playback ----

TUG_COMPONENT(ParticleSystem, Renderer)

void ParticleSystem::Play() {
    // After a pause this only resumes: loop time, start delay and emission debt carry on where
    // they were.
    if (paused_) {
        paused_ = false;
        return;
    }
    // A system that is still emitting is left alone. One that has stopped emitting but still has
    // live particles starts over, and those particles stay.
    if (playing_ && emitting_) return;
    playing_ = true;
    emitting_ = true;
    loopTime_ = 0.0f;
    // The start delay is waited out once per start, not again on each loop.
    delayLeft_ = std::max(0.0f, main.startDelay);
    emitDebt_ = 0.0;
}

void ParticleSystem::Stop(ParticleSystemStopBehavior behavior) {
    emitting_ = false;
    paused_ = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) Clear();
    // With particles still alive `playing_` stays true, and Step clears it when the last one dies.
    if (particles_.empty()) playing_ = false;
}

void ParticleSystem::Pause() {
    // Particles made by Emit can be alive while nothing is playing, and those can be paused too.
    if (playing_ || !particles_.empty()) paused_ = true;
}

void ParticleSystem::Clear() {
    particles_.clear();
    entered_.clear();
    // While still emitting, the system keeps playing and simply refills from empty.
    if (!emitting_) playing_ = false;
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    // The transform is read once for the whole group, so every particle of one call starts from
    // the same placement.
    const Affine2 toWorld = WorldAffine(*transform());
    for (int i = 0; i < count; ++i) EmitOne(toWorld);
}

void ParticleSystem::Simulate(float seconds) {
    // Long spans go in frame-sized pieces, so gravity and triggers behave as in a real run.
    constexpr float kPiece = 1.0f / 30.0f;
    // The last piece is whatever remains: 0.05 s becomes one step of 1/30 s and one of about 0.017
    // s. A paused system is not advanced, because Step returns at once.
    while (seconds > 0.0f) {
        const float dt = std::min(seconds, kPiece);
        Step(dt);
        seconds -= dt;
    }
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    if (main.playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    Renderer::OnDisable();
    // The particles go as well, so enabling again starts empty, and by itself only with
    // playOnAwake.
    Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
}

void ParticleSystem::LateUpdate() {
    Step(main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

// ---- [SECTION] simulation ----

Vector2 ParticleSystem::GravityInSpace(const Affine2& toWorld) const {
    if (main.gravityModifier == 0.0f) return {};
    // Used when there is no current world or it has no physics system; otherwise the physics
    // scene's own gravity replaces it.
    Vector2 g{0.0f, -9.81f};
    if (World* world = World::CurrentOrNull()) {
        if (Physics2DSystem* physics = Physics2DSystem::Find(*world))
            g = physics->scene().gravity();
    }
    g *= main.gravityModifier;
    if (main.simulationSpace == ParticleSystemSimulationSpace::World) return g;
    // Local particles are drawn through the transform, so gravity goes through its inverse.
    return toWorld.Inverse().ApplyVector(g);
}

// Advances the system by one time step. Emission comes after the movement, so a new particle is
// first aged and moved in the next step. The trigger test comes last, so it sees the new particles
// as well.
void ParticleSystem::Step(float dt) {
    if (paused_ || !(dt > 0.0f)) return;
    if (!playing_ && particles_.empty()) return;
    // A negative speed counts as 0. At 0 the step ends here, before the trigger test, so
    // `entered_` keeps the positions of the last full step.
    dt *= std::max(0.0f, main.simulationSpeed);
    if (!(dt > 0.0f)) return;

    const Affine2 toWorld = WorldAffine(*transform());
    const Vector2 gravity = GravityInSpace(toWorld);

    // Age and move; the dead are swapped out (the order of particles is not kept).
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.remainingLifetime -= dt;
        if (p.remainingLifetime <= 0.0f) {
            // `i` is not advanced, because the particle moved into this place has not been aged
            // yet. When the dead one is itself the last, it is copied onto itself and removed.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        // Velocity first, then position with the new velocity. From rest under 9.81 downwards, the
        // first step of 1/30 s already moves a particle by about 0.011.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }

    if (playing_ && emitting_) {
        float span = dt;
        if (delayLeft_ > 0.0f) {
            // Only the part of the step after the delay emits: with 0.02 s of delay left and a
            // step of 0.05 s, `span` becomes 0.03 s. If the delay takes the whole step, `span` is
            // 0 and the loop below is skipped.
            const float waited = std::min(span, delayLeft_);
            delayLeft_ -= waited;
            span -= waited;
        }
        // Code can set any duration, and the loop below takes off one duration per pass. The floor
        // makes each pass use up real time, so it ends.
        const float duration = std::max(main.duration, 0.05f);
        float from = loopTime_;
        // `to` may lie beyond the end of the loop. With a duration of 1, `loopTime_` 0.9 and a
        // span of 0.3, the first pass emits for 0.9 to 1.0; `to` then becomes 0.2, the second pass
        // emits for 0 to 0.2, and `loopTime_` ends at 0.2.
        float to = loopTime_ + span;
        while (span > 0.0f) {
            const float end = std::min(to, duration);
            if (emission.enabled) {
                // The debt carries the fraction of a particle from step to step, so low rates
                // still emit: 10 per second adds about 0.167 per frame at 60 frames a second, and
                // every sixth frame owes one.
                emitDebt_ += static_cast<double>(emission.rateOverTime.Evaluate()) *
                             static_cast<double>(end - from);
                // A hair of slack, so 10 per second over 60 frames of 1/60 s makes 10.
                const int owed = static_cast<int>(std::floor(emitDebt_ + 1e-6));
                if (owed > 0) {
                    // Because of the slack, `owed` can be slightly more than the debt (0.9999999
                    // counts as 1), which would leave a negative remainder.
                    emitDebt_ = std::max(0.0, emitDebt_ - owed);
                    // Particles refused because the system is full count as paid, so no backlog
                    // pours out once there is room.
                    for (int k = 0; k < owed; ++k) EmitOne(toWorld);
                }
                EmitBursts(from, end);
            }
            if (to < duration) {
                loopTime_ = to;
                break;
            }
            if (!main.looping) {
                // Only emission ends here; the living particles go on until they die, and then
                // `playing_` is cleared below.
                loopTime_ = duration;
                emitting_ = false;
                break;
            }
            to -= duration;
            from = 0.0f;
            loopTime_ = 0.0f;
            // A step that ends exactly on the loop's end stops here. The next step starts at 0 and
            // fires the bursts due at time 0.
            if (!(to > 0.0f)) break;
        }
    }
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;

    TestTriggers();
}

// Fires the bursts due in the span from `from` up to but not including `to`, so one that falls on
// the border of two steps fires once.
void ParticleSystem::EmitBursts(float from, float to) {
    for (const Burst& burst : emission.bursts) {
        const int cycles = std::max(1, burst.cycleCount);
        for (int c = 0; c < cycles; ++c) {
            // A burst at 0.5 with 3 cycles 0.25 apart is due at 0.5, 0.75 and 1.0; in a loop of
            // duration 1 the last is not fired, since Step never passes a `to` beyond the
            // duration. With an interval of 0 all cycles fire together.
            const float at =
                burst.time + static_cast<float>(c) * std::max(0.0f, burst.repeatInterval);
            if (at >= from && at < to) Emit(burst.count);
        }
    }
}

// ---- [SECTION] emission shapes ----

namespace {

// Positive degrees turn from the x axis towards the y axis: (0, 1) turned by 90 becomes (-1, 0).
Vector2 Rotate(Vector2 v, float degrees) {
    const float r = degrees * Mathf::Deg2Rad;
    const float c = std::cos(r);
    const float s = std::sin(r);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

}  // namespace

// Adds one particle, or nothing when maxParticles is reached. Place and direction are worked out
// in the system's own space first, and converted at the end if the simulation runs in world space.
// Without a shape, particles start at the origin and head along +y.
void ParticleSystem::EmitOne(const Affine2& toWorld) {
    if (static_cast<int>(particles_.size()) >= main.maxParticles) return;
    Vector2 position{};
    Vector2 direction{0.0f, 1.0f};
    if (shape.enabled) {
        switch (shape.shapeType) {
            case ParticleSystemShapeType::Cone: {
                // Across the base; the farther out, the more the direction leans outwards.
                const float u = Random::Range(-1.0f, 1.0f);
                const float lean = shape.radius > 0.0f ? u : Random::Range(-1.0f, 1.0f);
                position = {u * std::max(0.0f, shape.radius), 0.0f};
                // The minus sign makes the lean point outwards: at the right edge (`u` = 1) with
                // an angle of 25, the direction turns 25 degrees towards +x.
                direction = Rotate({0.0f, 1.0f}, -lean * shape.angle);
                break;
            }
            case ParticleSystemShapeType::Circle: {
                const float angle = Random::Range(0.0f, 2.0f * Mathf::PI);
                // The square root spreads particles evenly over the area. Without it they would
                // crowd the centre; with it a quarter of them fall within half the radius, which
                // is a quarter of the disc.
                const float r = std::max(0.0f, shape.radius) * std::sqrt(Random::value());
                direction = {std::cos(angle), std::sin(angle)};
                position = direction * r;
                break;
            }
            case ParticleSystemShapeType::Box:
                // Only the position is random here; the direction keeps its default of +y until
                // the shape's rotation is applied.
                position = {Random::Range(-0.5f, 0.5f) * shape.boxSize.x,
                            Random::Range(-0.5f, 0.5f) * shape.boxSize.y};
                break;
        }
        // Turned before the offset is added, so the shape rotates about its own centre and
        // `shape.position` is not affected.
        if (shape.rotation != 0.0f) {
            position = Rotate(position, shape.rotation);
            direction = Rotate(direction, shape.rotation);
        }
        position += shape.position;
    }

    Particle p;
    const float speed = main.startSpeed.Evaluate();
    // A drawn lifetime of 0 or less becomes 0.0001 s, so `startLifetime` is never 0.
    p.startLifetime = std::max(1e-4f, main.startLifetime.Evaluate());
    p.remainingLifetime = p.startLifetime;
    p.startSize = std::max(0.0f, main.startSize.Evaluate());
    p.startColor = main.startColor.Evaluate();
    if (main.simulationSpace == ParticleSystemSimulationSpace::World) {
        p.position = toWorld.Apply(position);
        // Brought back to length 1 so that the transform's scale does not change the speed. A
        // scale that flattens the direction to nothing falls back to +y.
        Vector2 worldDirection = toWorld.ApplyVector(direction);
        const float length = worldDirection.magnitude();
        worldDirection = length > 0.0f ? worldDirection / length : Vector2{0.0f, 1.0f};
        p.velocity = worldDirection * speed;
        // Draw does not apply the transform to world-space particles, so its scale goes into the
        // size now. Scaling the object later leaves particles already emitted as they are.
        p.startSize *= toWorld.uniformScale();
    } else {
        p.position = position;
        p.velocity = direction * speed;
    }
    // Reserves on the first particle only, and at most 256 places: a limit of 5000 starts with 256
    // and grows when needed.
    if (particles_.capacity() == 0) {
        particles_.reserve(static_cast<std::size_t>(std::clamp(main.maxParticles, 1, 256)));
    }
    particles_.push_back(p);
}

Vector2 ParticleSystem::WorldPosition(const Particle& particle) const {
    if (main.simulationSpace == ParticleSystemSimulationSpace::World) return particle.position;
    return WorldAffine(*transform()).Apply(particle.position);
}

Color ParticleSystem::CurrentColor(const Particle& particle) const {
    if (!colorOverLifetime.enabled) return particle.startColor;
    // The lifetime colour multiplies the start colour rather than replacing it, so white leaves
    // the particle's own colour as it is.
    return particle.startColor * Color::Lerp(colorOverLifetime.startColor,
                                             colorOverLifetime.endColor, particle.normalizedAge());
}

float ParticleSystem::CurrentSize(const Particle& particle) const {
    if (!sizeOverLifetime.enabled) return particle.startSize;
    const float t = particle.normalizedAge();
    // Multipliers of 1 and 0 give half the start size at a normalizedAge of 0.5.
    return particle.startSize *
           (sizeOverLifetime.startMultiplier +
            (sizeOverLifetime.endMultiplier - sizeOverLifetime.startMultiplier) * t);
}

// ---- [SECTION] trigger ----

void ParticleSystem::TestTriggers() {
    // Emptied before the early returns, so a step without hits does not leave the previous step's
    // positions behind.
    entered_.clear();
    if (!trigger.enabled || trigger.colliders.empty() || particles_.empty()) return;
    std::size_t count = trigger.colliders.size();
    if (count > static_cast<std::size_t>(TriggerModule::kMaxColliders)) {
        // The flag limits this to one warning per system instead of one per step.
        if (!warnedColliders_) {
            warnedColliders_ = true;
            Log::Warningf(
                "PARTICLES: '{}' lists {} trigger colliders; only the first {} are tested", name(),
                count, TriggerModule::kMaxColliders);
        }
        // Each tested collider needs its own bit in the 32-bit `insideMask`.
        count = TriggerModule::kMaxColliders;
    }
    // The colliders that can be hit this frame, by their bit.
    std::array<const Collider2D*, TriggerModule::kMaxColliders> live{};
    bool any = false;
    for (std::size_t i = 0; i < count; ++i) {
        const Collider2D* c = trigger.colliders[i].get();
        if (c != nullptr && c->isActiveAndEnabled()) {
            live[i] = c;
            any = true;
        }
    }
    if (!any) {
        // With nothing to be inside of, the masks are forgotten. A particle that is still there
        // when a collider is switched on again then counts as entering.
        for (Particle& p : particles_) p.insideMask = 0;
        return;
    }
    const bool world = main.simulationSpace == ParticleSystemSimulationSpace::World;
    const Affine2 toWorld = WorldAffine(*transform());
    for (Particle& p : particles_) {
        const Vector2 at = world ? p.position : toWorld.Apply(p.position);
        std::uint32_t inside = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (live[i] != nullptr && live[i]->OverlapPoint(at)) inside |= 1u << i;
        }
        // Only bits that are new count: going from 01 to 11 is an entry, going from 11 to 01 is
        // not. Entering two colliders in one step still adds the position once.
        if ((inside & ~p.insideMask) != 0) entered_.push_back(at);
        p.insideMask = inside;
    }
    // Raised after the walk: a listener may emit, clear or switch the trigger off.
    if (!entered_.empty()) OnParticleTrigger.Invoke();
}

// ---- [SECTION] drawing ----

namespace {

constexpr int kMaxSegments = 16;

/// Unit circle points for 6, 8, 12 and 16 segments, counter-clockwise from angle 0.
const Vector2* UnitCircle(int segments) {
    // Built on the first call and kept. Rows for fewer than 16 segments have unused points at the
    // end, so callers must stay within the count they asked for.
    static const auto tables = [] {
        std::array<std::array<Vector2, kMaxSegments>, 4> t{};
        const int counts[4] = {6, 8, 12, 16};
        for (int k = 0; k < 4; ++k) {
            for (int i = 0; i < counts[k]; ++i) {
                const double angle = 2.0 * 3.14159265358979323846 * i / counts[k];
                t[k][i] = {static_cast<float>(std::cos(angle)),
                           static_cast<float>(std::sin(angle))};
            }
        }
        return t;
    }();
    switch (segments) {
        case 6:
            return tables[0].data();
        case 8:
            return tables[1].data();
        case 12:
            return tables[2].data();
        // Covers 16 segments; a count without a table of its own would get this one too, so new
        // counts in SegmentsFor need a table here.
        default:
            return tables[3].data();
    }
}

/// Particles are small: a few segments keep them round without paying for big circles.
int SegmentsFor(float pixelRadius) {
    if (pixelRadius < 3.0f) return 6;
    if (pixelRadius < 8.0f) return 8;
    if (pixelRadius < 16.0f) return 12;
    return kMaxSegments;
}

}  // namespace

void ParticleSystem::Draw(RenderContext& context) {
    if (particles_.empty()) return;
    const bool world = main.simulationSpace == ParticleSystemSimulationSpace::World;
    // World-space particles need only the view's matrix; local ones go through the object's
    // transform first, so they follow it when it moves.
    const Affine2 m =
        world ? context.worldToPixels() : context.worldToPixels() * WorldAffine(*transform());
    const float scale = m.uniformScale();
    Color tint = Color::white();
    if (auto material = sharedMaterial()) tint = material->color();

    // Sized for the worst case once, then written in place and cut to what was used.
    GeometryBatch& batch = context.batch();
    const bool quads = renderMode == ParticleSystemRenderMode::Quad;
    const std::size_t n = particles_.size();
    // A circle takes at most 17 vertices and 48 indices, so 100 particles reserve 1700 and 4800.
    // The sizing has to come before the raw pointers are taken, and nothing may resize the vectors
    // while those are in use.
    batch.vertices.resize(n * (quads ? 4 : kMaxSegments + 1));
    batch.indices.resize(n * (quads ? 6 : kMaxSegments * 3));
    Vertex* v = batch.vertices.data();
    int* index = batch.indices.data();
    int base = 0;
    for (const Particle& p : particles_) {
        const float radius = 0.5f * CurrentSize(p) * scale;
        // Also skips a NaN radius. Skipped particles write nothing and leave `base` alone, so the
        // indices stay in step with the vertices.
        if (!(radius > 0.0f)) continue;
        const Vector2 c = m.Apply(p.position);
        const Color32 colour = (CurrentColor(p) * tint).to32();
        if (colour.a == 0) continue;
        if (quads) {
            *v++ = {{c.x - radius, c.y - radius}, colour, {0.0f, 0.0f}};
            *v++ = {{c.x + radius, c.y - radius}, colour, {1.0f, 0.0f}};
            *v++ = {{c.x + radius, c.y + radius}, colour, {1.0f, 1.0f}};
            *v++ = {{c.x - radius, c.y + radius}, colour, {0.0f, 1.0f}};
            // Two triangles that share the diagonal from corner 0 to corner 2.
            for (int k : {0, 1, 2, 0, 2, 3}) *index++ = base + k;
            base += 4;
            continue;
        }
        const int segments = SegmentsFor(radius);
        // A circle is a fan: one centre vertex at `base`, then the ring. All of them use the
        // middle of the texture, so only the colour shows.
        const Vector2* ring = UnitCircle(segments);
        *v++ = {c, colour, {0.5f, 0.5f}};
        for (int i = 0; i < segments; ++i) {
            *v++ = {{c.x + ring[i].x * radius, c.y + ring[i].y * radius}, colour, {0.5f, 0.5f}};
        }
        // The modulo closes the ring: with 6 segments the last triangle is `base`, `base + 6`,
        // `base + 1`.
        for (int i = 0; i < segments; ++i) {
            *index++ = base;
            *index++ = base + 1 + i;
            *index++ = base + 1 + (i + 1) % segments;
        }
        base += segments + 1;
    }
    // Cuts off the places left by skipped particles and by circles with fewer than 16 segments.
    batch.vertices.resize(static_cast<std::size_t>(v - batch.vertices.data()));
    batch.indices.resize(static_cast<std::size_t>(index - batch.indices.data()));
    context.Submit(batch);
}

// ---- [SECTION] registration and data forms ----

namespace {

// The names are registered as a side effect of initialising this constant.
const bool kEnumNames = [] {
    EnumNames<ParticleSystemSimulationSpace>::Register(
        {{"Local", ParticleSystemSimulationSpace::Local},
         {"World", ParticleSystemSimulationSpace::World}});
    EnumNames<ParticleSystemShapeType>::Register({{"Cone", ParticleSystemShapeType::Cone},
                                                  {"Circle", ParticleSystemShapeType::Circle},
                                                  {"Box", ParticleSystemShapeType::Box}});
    EnumNames<ParticleSystemRenderMode>::Register(
        {{"Circle", ParticleSystemRenderMode::Circle}, {"Quad", ParticleSystemRenderMode::Quad}});
    return true;
}();

struct Key {
    const char* name;
    std::function<void(const nlohmann::json&)> read;
};

/// Reads an object whose keys are the given fields; any other key stops the load.
void ReadFields(const nlohmann::json& j, LoadContext& ctx, const char* what,
                std::initializer_list<Key> keys) {
    if (!j.is_object()) {
        ctx.Fail(std::string("wrong type: expected the ") + what + " module as an object" +
                 detail::Got(j));
    }
    // Walks the keys present in the JSON, so a field that is not mentioned keeps the value it
    // already had.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const Key* found = nullptr;
        for (const Key& k : keys) {
            if (it.key() == k.name) found = &k;
        }
        // Opened before the lookup result is used, so an unknown key and an error inside the
        // field's reader are both raised within this key's scope.
        LoadContext::Scope scope(ctx, it.key());
        if (found == nullptr) {
            std::string known;
            for (const Key& k : keys) known += (known.empty() ? "" : ", ") + std::string(k.name);
            // The read below needs `found`, so this relies on Fail not returning.
            ctx.Fail("unknown field '" + it.key() + "' in " + what + " (" + known + ")");
        }
        found->read(it.value());
    }
}

// Pairs a key with a reader for its type. The reader holds references to `target` and `ctx`, so a
// Key must not outlive them; ReadFields is done with its keys before it returns.
template <class T>
Key Field(const char* name, T& target, LoadContext& ctx) {
    return {name,
            [&target, &ctx](const nlohmann::json& v) { FieldCodec<T>::Read(v, target, ctx); }};
}

}  // namespace

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    (void)kEnumNames;
    // Stop goes through a lambda because it takes a parameter, and a member pointer would not
    // carry the default value. Called by name it therefore always uses the default behaviour.
    t.field("main", &ParticleSystem::main)
        .field("emission", &ParticleSystem::emission)
        .field("shape", &ParticleSystem::shape)
        .field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
        .field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
        .field("trigger", &ParticleSystem::trigger)
        .field("renderMode", &ParticleSystem::renderMode)
        .field("OnParticleTrigger", &ParticleSystem::OnParticleTrigger)
        .method("Play", &ParticleSystem::Play)
        .method("Stop", [](ParticleSystem& ps) { ps.Stop(); })
        .method("Pause", &ParticleSystem::Pause)
        .method("Clear", &ParticleSystem::Clear)
        .method("Emit", &ParticleSystem::Emit);
}

void RegisterParticleTypes() {
    (void)kEnumNames;
    TUG_USE_TYPE(ParticleSystem);
}

void FieldCodec<MinMaxCurve>::Read(const nlohmann::json& j, MinMaxCurve& out, LoadContext& ctx) {
    // A plain 5 is a constant and [1, 3] draws between the two; an array of another length or with
    // non-numbers fails.
    if (j.is_number()) {
        out = MinMaxCurve(j.get<float>());
        return;
    }
    if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
        out = MinMaxCurve(j[0].get<float>(), j[1].get<float>());
        return;
    }
    ctx.Fail("wrong type: expected a number or [min, max]" + detail::Got(j));
}

void FieldCodec<MinMaxGradient>::Read(const nlohmann::json& j, MinMaxGradient& out,
                                      LoadContext& ctx) {
    // Two colours are an array of two colour values; anything else is one colour.
    if (j.is_array() && j.size() == 2 && !j[0].is_number()) {
        Color a = Color::white();
        Color b = Color::white();
        {
            LoadContext::Scope s(ctx, std::size_t{0});
            FieldCodec<Color>::Read(j[0], a, ctx);
        }
        {
            LoadContext::Scope s(ctx, std::size_t{1});
            FieldCodec<Color>::Read(j[1], b, ctx);
        }
        // Assigned after both colours have been read, so `out` never holds half a gradient.
        out = MinMaxGradient(a, b);
        return;
    }
    Color c = Color::white();
    FieldCodec<Color>::Read(j, c, ctx);
    out = MinMaxGradient(c);
}

void FieldCodec<ParticleSystem::MainModule>::Read(const nlohmann::json& j,
                                                  ParticleSystem::MainModule& out,
                                                  LoadContext& ctx) {
    ReadFields(
        j, ctx, "main",
        {Field("duration", out.duration, ctx), Field("looping", out.looping, ctx),
         Field("startDelay", out.startDelay, ctx), Field("startLifetime", out.startLifetime, ctx),
         Field("startSpeed", out.startSpeed, ctx), Field("startSize", out.startSize, ctx),
         Field("startColor", out.startColor, ctx),
         Field("gravityModifier", out.gravityModifier, ctx),
         Field("simulationSpace", out.simulationSpace, ctx),
         Field("simulationSpeed", out.simulationSpeed, ctx),
         Field("useUnscaledTime", out.useUnscaledTime, ctx),
         Field("maxParticles", out.maxParticles, ctx), Field("playOnAwake", out.playOnAwake, ctx)});
    // Checked on the finished module, so the limits hold for values that were already there as
    // well as for those just read.
    if (out.maxParticles < 0) ctx.Fail("main: maxParticles must be 0 or more");
    if (out.duration <= 0.0f) ctx.Fail("main: duration must be above 0");
}

void FieldCodec<ParticleSystem::Burst>::Read(const nlohmann::json& j, ParticleSystem::Burst& out,
                                             LoadContext& ctx) {
    ReadFields(j, ctx, "burst",
               {Field("time", out.time, ctx), Field("count", out.count, ctx),
                Field("cycleCount", out.cycleCount, ctx),
                Field("repeatInterval", out.repeatInterval, ctx)});
}

void FieldCodec<ParticleSystem::EmissionModule>::Read(const nlohmann::json& j,
                                                      ParticleSystem::EmissionModule& out,
                                                      LoadContext& ctx) {
    ReadFields(j, ctx, "emission",
               {Field("enabled", out.enabled, ctx), Field("rateOverTime", out.rateOverTime, ctx),
                Field("bursts", out.bursts, ctx)});
}

void FieldCodec<ParticleSystem::ShapeModule>::Read(const nlohmann::json& j,
                                                   ParticleSystem::ShapeModule& out,
                                                   LoadContext& ctx) {
    ReadFields(j, ctx, "shape",
               {Field("enabled", out.enabled, ctx), Field("shapeType", out.shapeType, ctx),
                Field("angle", out.angle, ctx), Field("radius", out.radius, ctx),
                Field("boxSize", out.boxSize, ctx), Field("position", out.position, ctx),
                Field("rotation", out.rotation, ctx)});
}

void FieldCodec<ParticleSystem::ColorOverLifetimeModule>::Read(
    const nlohmann::json& j, ParticleSystem::ColorOverLifetimeModule& out, LoadContext& ctx) {
    ReadFields(j, ctx, "colorOverLifetime",
               {Field("enabled", out.enabled, ctx), Field("startColor", out.startColor, ctx),
                Field("endColor", out.endColor, ctx)});
}

void FieldCodec<ParticleSystem::SizeOverLifetimeModule>::Read(
    const nlohmann::json& j, ParticleSystem::SizeOverLifetimeModule& out, LoadContext& ctx) {
    ReadFields(
        j, ctx, "sizeOverLifetime",
        {Field("enabled", out.enabled, ctx), Field("startMultiplier", out.startMultiplier, ctx),
         Field("endMultiplier", out.endMultiplier, ctx)});
}

void FieldCodec<ParticleSystem::TriggerModule>::Read(const nlohmann::json& j,
                                                     ParticleSystem::TriggerModule& out,
                                                     LoadContext& ctx) {
    ReadFields(j, ctx, "trigger",
               {Field("enabled", out.enabled, ctx), Field("colliders", out.colliders, ctx)});
}

void FieldCodec<ParticleSystem::TriggerModule>::Clone(ParticleSystem::TriggerModule& out,
                                                      const ParticleSystem::TriggerModule& source,
                                                      const CloneContext& ctx) {
    // Copies field by field, so a field added to TriggerModule has to be added here as well, or
    // clones lose it.
    out.enabled = source.enabled;
    CloneField(out.colliders, source.colliders, ctx);
}

}  // namespace tug
