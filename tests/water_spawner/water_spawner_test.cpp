// WaterSpawner over the water kit in a headless world with the fixed-step clock: pouring on
// start or when called, pouring anew, moving the spout, hiding and showing with its object, and
// a level replayed from the start leaving no water of the attempt before.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/template.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/math/random.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics2d_system.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/testing/world_test.h"
#include "engine/water/water_emitter.h"
#include "mechanics/water/water_spawner.h"

namespace tug {
namespace {

/// A level-like tree: a field holding a spout 3 m up and a marker 2 m to its right. `spout`
/// holds the spout's own settings.
std::string LevelJson(const std::string& spout) {
    // `spout` is pasted unchecked into the "components" array, so it must be one or more JSON
    // objects separated by commas.
    return R"({"name": "Level", "children": [
      {"name": "Field", "children": [
        {"name": "Spout", "transform": {"position": [0, 3]}, "components": [)" +
           spout + R"(]},
        {"name": "Other", "transform": {"position": [2, 3]}}
      ]}]})";
}

// A rate of 0 releases all 30 drops at once, and without gravity or speed they stay near the
// spout, so positions can be checked after a while.
constexpr const char* kBlock =
    R"({"type": "WaterEmitter", "dropCount": 30, "emissionRate": 0, "nozzleWidth": 0.6,
        "gravityScale": 0, "initialVelocity": [0, 0]})";
// 60 drops at 20 per second flow for three seconds, so tests that look earlier find the stream
// still running.
constexpr const char* kStream =
    R"({"type": "WaterEmitter", "dropCount": 60, "emissionRate": 20, "gravityScale": 0,
        "initialVelocity": [0, -0.5], "spread": 0})";

class WaterSpawnerTest : public WorldTest {
  protected:
    void SetUp() override {
        RegisterPhysicsTypes();
        RegisterWaterSpawnerTypes();
        world.AddSystem<Physics2DSystem>();
        Random::InitState(3);
    }

    // Builds a level and points `level` and `spawner_` at it. An earlier level is not destroyed
    // here; a test that replays must do that first. The spawner follows the emitter in the
    // component list.
    GameObject* Level(const std::string& emitter, bool playOnAwake) {
        const std::string spawner = std::string(R"({"type": "WaterSpawner", "PlayOnAwake": )") +
                                    (playOnAwake ? "true" : "false") + "}";
        // The fixture keeps a share in the parsed template, so it stays alive as long as the test
        // does.
        templates_.push_back(Template::Parse(LevelJson(emitter + ", " + spawner), "level"));
        level = Instantiate(*templates_.back());
        spawner_ = level->transform()->Find("Field/Spout")->GetComponent<WaterSpawner>();
        return level;
    }
    WaterSpawner* spawner() const { return spawner_; }
    WaterEmitter* emitter() const { return spawner_->GetComponent<WaterEmitter>(); }
    GameObject* Field() const { return level->transform()->Find("Field")->gameObject(); }

    /// Drop objects anywhere in the loaded scenes, and how many of them are switched on.
    static int DropsInWorld(bool activeOnly = false) {
        // The engine call asks whether to include inactive objects, hence the negation.
        return static_cast<int>(FindObjectsOfType<WaterDrop>(!activeOnly).size());
    }
    std::vector<Vector2> LivePositions() const {
        std::vector<Vector2> out;
        emitter()->pool()->LivePositions(out);
        return out;
    }

    GameObject* level = nullptr;
    // Dangles from the moment the level is destroyed until Level() is called again, and emitter()
    // goes through it.
    WaterSpawner* spawner_ = nullptr;
    std::vector<std::shared_ptr<const Template>> templates_;
};

TEST_F(WaterSpawnerTest, PlayOnAwakePoursBeforeTheFirstFrame) {
    Level(kBlock, true);
    // The JSON does not set this field, so the spawner must have found the emitter on its own
    // object.
    EXPECT_EQ(spawner()->Spawner.get(), emitter());
    EXPECT_FALSE(emitter()->hasPool()) << "nothing pours while the level is being built";
    world.StepFrames(1);
    EXPECT_EQ(emitter()->aliveCount(), 30);
    for (Vector2 p : LivePositions()) EXPECT_NEAR(p.y, 3.0f, 1.0f) << "a block at the spout";
}

// A level shrunk to fit a narrow screen pours water at its own scale: drops and nozzle shrink
// with it, each drop keeps its mass and the launch speed scales as the level's gravity does;
// pouring again at another scale starts from the authored values, not from the last pour.
TEST_F(WaterSpawnerTest, TheWaterTakesTheScaleOfItsLevel) {
    Level(kStream, false);
    const float radius = emitter()->dropRadius;
    const float nozzle = emitter()->nozzleWidth;
    const float density = emitter()->density;
    for (float scale : {0.8f, 0.5f, 1.0f}) {
        level->transform()->setLocalScale({scale, scale, 0.0f});
        spawner()->Play();
        EXPECT_FLOAT_EQ(emitter()->dropRadius, radius * scale) << scale;
        EXPECT_FLOAT_EQ(emitter()->nozzleWidth, nozzle * scale) << scale;
        EXPECT_FLOAT_EQ(emitter()->density * scale * scale, density) << scale;
        EXPECT_FLOAT_EQ(emitter()->initialVelocity.y, -0.5f * scale) << scale;
    }
}

TEST_F(WaterSpawnerTest, WithoutPlayOnAwakeWaterWaitsForPlayCalledByName) {
    Level(kBlock, false);
    world.Step(0.5);
    EXPECT_EQ(emitter()->aliveCount(), 0);
    // The delay is 0.5 s: at 0.4 s nothing may have happened, and at 0.6 s the whole block is out.
    spawner()->Invoke("Play", 0.5f);
    world.Step(0.4);
    EXPECT_EQ(emitter()->aliveCount(), 0);
    world.Step(0.2);
    EXPECT_EQ(emitter()->aliveCount(), 30);
}

TEST_F(WaterSpawnerTest, PlayingAgainDiscardsTheOldWaterAndPoursFromWhereTheSpoutIsNow) {
    Level(kStream, true);
    world.Step(1.0);
    const int poured = emitter()->aliveCount();
    // One second at 20 per second gives about 20 drops; 18 leaves a little slack. Forty more are
    // due, so Play interrupts a running stream.
    ASSERT_GE(poured, 18);
    ASSERT_TRUE(emitter()->isEmitting());

    spawner()->Move(level->transform()->Find("Field/Other"));
    EXPECT_EQ(spawner()->transform()->position(), (Vector3{2, 3, 0}));
    spawner()->Play();
    // Checked without a step, so Play must take back the old drops itself and release none of the
    // new stream yet.
    EXPECT_EQ(emitter()->aliveCount(), 0) << "the old water is gone at once";
    EXPECT_EQ(emitter()->poolSize(), 60);
    world.Step(0.5);
    EXPECT_GT(emitter()->aliveCount(), 5);
    // About 10 drops after half a second. Had the old stream gone on, there would be some 30.
    EXPECT_LT(emitter()->aliveCount(), poured) << "a fresh stream, not the old one going on";
    for (Vector2 p : LivePositions()) EXPECT_NEAR(p.x, 2.0f, 0.3f);
    EXPECT_EQ(DropsInWorld(), 60) << "one pool, rebuilt in place";
}

TEST_F(WaterSpawnerTest, MoveFromDataFindsTheObjectBesideTheSpout) {
    Level(kBlock, false);
    const TypeInfo* type = TypeRegistry::Find("WaterSpawner");
    const MethodInfo* move = type->FindMethod("Move");
    ASSERT_NE(move, nullptr);
    // Calls Move as data would, through the type registry and with a plain string. "Other" is a
    // sibling of the spout, so the name must be looked up beside it and not among its children.
    move->call(*spawner(), std::string("Other"));
    EXPECT_EQ(spawner()->transform()->position(), (Vector3{2, 3, 0}));

    // Starts after the successful move, so the one expected line can only stem from the unknown
    // name, which must leave the spout where it is.
    LogCapture log;
    move->call(*spawner(), std::string("Nowhere"));
    EXPECT_EQ(spawner()->transform()->position(), (Vector3{2, 3, 0}));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find("Nowhere"), std::string::npos) << log.lines()[0].text;
}

TEST_F(WaterSpawnerTest, SwitchingTheFieldOffHidesTheWaterAtOnceAndOnShowsItInPlace) {
    Level(kBlock, true);
    world.Step(0.5);
    const std::vector<Vector2> before = LivePositions();
    ASSERT_EQ(before.size(), 30u);

    Field()->SetActive(false);
    // No frame has run since the switch, so hiding must happen within SetActive.
    EXPECT_EQ(DropsInWorld(true), 0) << "every drop object off";
    // The hidden drops are given a second in which they must not move. The comparison below is by
    // index and relies on a stable order.
    world.Step(1.0);

    Field()->SetActive(true);
    EXPECT_EQ(DropsInWorld(true), 30);
    const std::vector<Vector2> after = LivePositions();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_NEAR(after[i].x, before[i].x, 1e-4f);
        EXPECT_NEAR(after[i].y, before[i].y, 1e-4f);
    }
}

TEST_F(WaterSpawnerTest, ShowingAndHidingBeforeThePoolExistsIsHarmless) {
    // Capturing starts before the level is built, so a warning during construction would be caught
    // too.
    LogCapture log;
    Level(kBlock, false);
    Field()->SetActive(false);
    Field()->SetActive(true);
    Field()->SetActive(false);
    EXPECT_FALSE(emitter()->hasPool());
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;

    // Poured while hidden (an event fires with the field off): the water waits, hidden.
    spawner()->Play();
    // The drops count as out although their objects are off; switching the field on then shows
    // them without another Play.
    EXPECT_EQ(emitter()->aliveCount(), 30);
    EXPECT_EQ(DropsInWorld(true), 0);
    Field()->SetActive(true);
    EXPECT_EQ(DropsInWorld(true), 30);
}

TEST_F(WaterSpawnerTest, AReplayedLevelPoursFreshWaterAndNoneOfTheLastAttemptRemains) {
    Level(kStream, true);
    world.Step(2.0);
    // Two seconds at 20 per second is about 40 drops, so there is plenty of water that could be
    // left behind.
    ASSERT_GT(emitter()->aliveCount(), 30);

    Destroy(level);
    world.StepFrames(1);
    EXPECT_EQ(DropsInWorld(), 0) << "the drops went with their level";

    // Replaces the pointers to the destroyed level, after which emitter() may be used again.
    Level(kStream, true);
    world.StepFrames(2);
    EXPECT_EQ(DropsInWorld(), 60) << "the new level's pool only";
    // Two frames of 1/60 s at 20 per second release less than one drop on average; a carried-over
    // stream would show dozens.
    EXPECT_LE(emitter()->aliveCount(), 2) << "a fresh stream has just begun";
}

}  // namespace
}  // namespace tug
