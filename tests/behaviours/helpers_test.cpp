// The small helpers levels share: Spawn, DisableInLevel, FirstStep, DelayDisplay, TextAnim, and
// the names content uses for every behaviour.
#include <gtest/gtest.h>

#include "engine/core/template.h"
#include "engine/log/log.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/time/time.h"
#include "engine/ui/text.h"
#include "game/game_manager.h"
#include "mechanics/behaviours/delay_display.h"
#include "mechanics/behaviours/disable_in_level.h"
#include "mechanics/behaviours/first_step.h"
#include "mechanics/behaviours/spawn.h"
#include "mechanics/behaviours/text_anim.h"
#include "mechanics/drag/draggable_object_no_reback.h"
#include "tests/behaviours/behaviour_fixture.h"

namespace tug::testing {
namespace {

// Runs the small level helpers on the headless screen, without a level around them. Each test
// builds its own objects, sets the component's fields, lets frames or seconds pass and then reads
// the transform, active flag, text or captured log. Timed helpers are checked on both sides of
// their due time, so a change of a delay shows up as a failure. FirstStepTest adds a marker lying
// over a draggable box, so that one press can reach both. The last test runs no frames and only
// parses content.
TEST_F(BehaviourTest, SpawnBuildsAChildAtItsPlaceUnrotatedAndGrowsItWhenAsked) {
    GameObject* spout = GameObject::Create("Spout");
    spout->transform()->setPosition({1.0f, 2.0f, 0.0f});
    spout->transform()->setEulerAngles({0.0f, 0.0f, 30.0f});
    auto* spawn = spout->AddComponent<Spawn>();
    spawn->Prefab =
        Template::Parse(R"({"name": "Drop", "transform": {"position": [5, 5]}})", "drop");

    // The prefab carries (5, 5) and the spout is turned by 30 degrees, so a child at (1, 2) with
    // no world rotation shows that neither the prefab's place nor the parent's turn gets through.
    spawn->Active();
    ASSERT_EQ(spout->transform()->childCount(), 1);
    Transform* plain = spout->transform()->GetChild(0);
    EXPECT_EQ(plain->position(), (Vector3{1.0f, 2.0f, 0.0f}));
    EXPECT_NEAR(plain->eulerAngles().z, 0.0f, 1e-3f);
    EXPECT_EQ(plain->localScale(), (Vector3{1.0f, 1.0f, 1.0f}));

    spawn->IsScale = true;
    spawn->Active();
    ASSERT_EQ(spout->transform()->childCount(), 2);
    Transform* grown = spout->transform()->GetChild(1);
    EXPECT_EQ(grown->localScale(), (Vector3{0.2f, 0.2f, 0.0f}));
    // Growth starts at 0.2 and is still under way after 1.0 s; by 2.1 s in all the scale must be
    // exactly 1 on each axis, including z, which started at 0.
    world.Step(1.0);
    EXPECT_GT(grown->localScale().x, 0.2f);
    EXPECT_LT(grown->localScale().x, 1.0f);
    world.Step(1.1);
    EXPECT_EQ(grown->localScale(), (Vector3{1.0f, 1.0f, 1.0f}));
}

// The capture is created before Active() so that the warning raised during the call is recorded.
TEST_F(BehaviourTest, SpawnWithoutAPrefabWarnsAndBuildsNothing) {
    LogCapture log;
    GameObject* spout = GameObject::Create("Spout");
    spout->AddComponent<Spawn>()->Active();
    EXPECT_EQ(spout->transform()->childCount(), 0);
    EXPECT_TRUE(log.Contains("has no Prefab"));
}

TEST_F(BehaviourTest, DisableInLevelHidesOnlyInItsLevel) {
    struct Case {
        int disableLevel;
        bool shown;
    };
    // The selected level is static state compared with each DisableLevel: only the 7 matches,
    // while 0 and -1 act as plain levels that are not this one.
    GameManager::LevelSelected = 7;
    for (const Case c : {Case{7, false}, Case{8, true}, Case{0, true}, Case{-1, true}}) {
        GameObject* thing = GameObject::Create("Thing");
        thing->AddComponent<DisableInLevel>()->DisableLevel = c.disableLevel;
        EXPECT_TRUE(thing->activeSelf()) << "nothing happens before the first frame";
        world.StepFrames(2);
        EXPECT_EQ(thing->activeSelf(), c.shown) << "DisableLevel " << c.disableLevel;
        Destroy(thing);
    }
}

// A marker of radius 0.5 at (1, 1) (world scale 1) over a free-drag box.
class FirstStepTest : public BehaviourTest {
  protected:
    FirstStepTest() {
        GameObject* box = MakeBox("Box", {1.0f, 1.0f}, {1.0f, 1.0f}, false);
        box->AddComponent<Rigidbody2D>()->setGravityScale(0.0f);
        box->AddComponent<TargetJoint2D>();
        drag = box->AddComponent<DraggableObjectNoReback>();
        GameObject* holder = GameObject::Create("Tutorial");
        // Parent scale 2 times local scale 0.5 gives the marker world scale 1. If the local scale
        // counted alone, the circle would be half as wide and the inside press below would miss
        // it.
        holder->transform()->setLocalScale({2.0f, 2.0f, 1.0f});
        marker = GameObject::Create("Marker", holder->transform());
        marker->transform()->setPosition({1.0f, 1.0f, 0.0f});
        marker->transform()->setLocalScale({0.5f, 0.5f, 1.0f});
        marker->AddComponent<FirstStep>();
        world.StepFrames(2);
    }
    DraggableObjectNoReback* drag = nullptr;
    // A Ref, since the marker is destroyed during a test: it then tests false, where a raw pointer
    // would dangle.
    Ref<GameObject> marker;
};

// The press is 0.6 from the centre, just beyond the radius of 0.5.
TEST_F(FirstStepTest, APressOutsideTheCircleKeepsIt) {
    Press({1.6f, 1.0f});
    Release();
    EXPECT_TRUE(marker);
}

// The press is sqrt(0.4² + 0.2²) = 0.45 from the centre, inside the circle, and also inside the
// box, which spans 0.5 to 1.5 on both axes. The marker must not swallow the press.
TEST_F(FirstStepTest, APressInsideRemovesItAndStillStartsTheDragUnderneath) {
    Press({1.4f, 1.2f});
    MoveTo({1.3f, 1.2f});
    EXPECT_FALSE(marker);
    EXPECT_TRUE(drag->isDragging);
    Release();
}

TEST_F(BehaviourTest, DelayDisplayPopsInTwoSecondsAfterEachEnable) {
    GameObject* badge = GameObject::CreateUI("Badge");
    badge->SetActive(false);
    // Added while the badge is inactive, so that SetActive(true) below is its first enable and the
    // two seconds count from there.
    badge->AddComponent<DelayDisplay>();
    badge->SetActive(true);
    EXPECT_EQ(badge->transform()->localScale(), (Vector3{0.0f, 0.0f, 0.0f}));
    world.Step(1.95);
    EXPECT_EQ(badge->transform()->localScale().x, 0.0f);
    world.Step(0.3);
    EXPECT_GT(badge->transform()->localScale().x, 0.5f);
    world.Step(0.3);
    EXPECT_FLOAT_EQ(badge->transform()->localScale().x, 1.0f);

    badge->SetActive(false);
    badge->SetActive(true);
    EXPECT_EQ(badge->transform()->localScale().x, 0.0f) << "a new enable starts again from 0";
    // The pop of the previous enable would be due 1.0 s after the next one. The scale still being
    // 0 at 1.95 s shows that disabling cancelled it; the new pop is complete by 2.55 s.
    world.Step(1.0);
    badge->SetActive(false);
    badge->SetActive(true);
    world.Step(1.95);
    EXPECT_EQ(badge->transform()->localScale().x, 0.0f) << "the earlier pop was dropped";
    world.Step(0.6);
    EXPECT_FLOAT_EQ(badge->transform()->localScale().x, 1.0f);
}

TEST_F(BehaviourTest, TextAnimCyclesItsStringsInGameTime) {
    GameObject* label = GameObject::CreateUI("Label");
    auto* text = label->AddComponent<Text>();
    auto* anim = label->AddComponent<TextAnim>();
    anim->_contents = {"Pull", "Pull.", "Pull.."};
    anim->_timeInterval = 0.5f;
    world.StepFrames(1);
    EXPECT_EQ(text->text(), "Pull");
    world.Step(0.5);
    EXPECT_EQ(text->text(), "Pull.");
    world.Step(0.5);
    EXPECT_EQ(text->text(), "Pull..");
    world.Step(0.5);
    EXPECT_EQ(text->text(), "Pull") << "back to the first after the last";

    // Two seconds would be four changes at 0.5 s each, which would leave "Pull." on the label, so
    // an unchanged "Pull" cannot come from a full cycle.
    Time::setTimeScale(0.0f);
    world.Step(2.0);
    EXPECT_EQ(text->text(), "Pull") << "it waits in game time";
    // The time scale is set through a static call and not on this test's objects, so it is put
    // back to normal speed here.
    Time::setTimeScale(1.0f);
}

TEST_F(BehaviourTest, TextAnimWithoutStringsWarnsInsteadOfFailing) {
    LogCapture log;
    GameObject* label = GameObject::CreateUI("Label");
    label->AddComponent<Text>()->setText("Keep");
    label->AddComponent<TextAnim>();
    world.Step(1.0);
    EXPECT_EQ(label->GetComponent<Text>()->text(), "Keep");
    EXPECT_TRUE(log.Contains("has no strings"));
}

// Object "a" is the target of the references from both objects, and the OnDone entries also name a
// component and a method to call. Parsing has to accept each type and field name; nothing is
// instantiated, so the behaviours themselves do not run.
TEST_F(BehaviourTest, ContentNamesEveryBehaviourWithItsFields) {
    auto level = Template::Parse(R"({
      "name": "Level", "children": [
        {"name": "A", "id": "a", "components": [
          {"type": "LineRenderer"}, {"type": "ParticleSystem"}, {"type": "PlaySound"},
          {"type": "CowEatGrass", "Grass": {"ref": "a"}, "OnTrigger": [], "isActive": false},
          {"type": "GiraffeEatGrass", "playSound": {"ref": "a"}, "effect": {"ref": "a"}},
          {"type": "Level24Catch", "OnDone": []},
          {"type": "Level25Rope", "anchorPoint": {"ref": "a"}},
          {"type": "Level26Bow", "bowTransform": {"ref": "a"}},
          {"type": "Level27Push", "rectTransform": {"ref": "a"},
           "OnDone": [{"ref": "a", "component": "Level27Push", "method": "Active"}]},
          {"type": "Level29Detect", "WaterSound": {"ref": "a"}, "transform2": {"ref": "a"}},
          {"type": "Spawn", "IsScale": true}]},
        {"name": "B", "components": [
          {"type": "Level26Arrow", "greenLine": {"ref": "a"}, "detect": {"ref": "a"},
           "neo": {"ref": "a"}, "OnDone": []},
          {"type": "Pants", "canHold": true,
           "OnDone": [{"ref": "a", "component": "Spawn", "method": "Active"}]},
          {"type": "DisableInLevel", "DisableLevel": 3}, {"type": "FirstStep"},
          {"type": "DelayDisplay"}, {"type": "TextAnim", "_contents": ["a"], "_timeInterval": 1},
          {"type": "MoveTransform"}, {"type": "TestOnMouse"}]}
      ]})",
                                 "every behaviour");
    EXPECT_TRUE(level);
}

}  // namespace
}  // namespace tug::testing
