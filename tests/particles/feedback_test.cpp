// The feedback pieces in a headless world with the fixed-step clock: a hit's squash and puff,
// the home screen's hanging toy, the finger hint, the animals' reactions and the pop-in. Each
// plays for a moment and then ends, leaving nothing running.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "audio/sound_types.h"
#include "effects/pooling/effect.h"
#include "effects/pooling/pool_manager.h"
#include "effects/pooling/register_pooling_types.h"
#include "engine/core/template.h"
#include "engine/os/os.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d_system.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/world_test.h"
#include "engine/tween/tween_system.h"
#include "mechanics/behaviours/animal_reaction.h"
#include "mechanics/behaviours/behaviour_types.h"
#include "mechanics/behaviours/finger_hint.h"
#include "mechanics/behaviours/hanging_toy.h"
#include "mechanics/behaviours/impact_feedback.h"
#include "mechanics/behaviours/pop_in.h"

namespace tug {
namespace {

class FeedbackTest : public WorldTest {
  protected:
    // The content root and the registered types have to be in place before a test loads a
    // template, since the pool and effect managers come from content and are looked up by
    // component type.
    FeedbackTest() {
        world.SetContentRoot(std::filesystem::path(TUG_SOURCE_DIR) / "content");
        RegisterPoolingTypes();
        RegisterSoundTypes();
        RegisterBehaviourTypes();
        tweens = &world.AddSystem<TweenSystem>().manager();
        world.AddSystem<Physics2DSystem>();
    }

    /// Nothing animates any more: no tween is left to move anything.
    bool Still() const { return !tweens->AnyPlaying(); }

    /// A static ground whose top is at y = 0.
    static void Ground() {
        // The box is 1 high, so its centre sits half of that below its top.
        GameObject* ground = GameObject::Create("Ground");
        ground->transform()->setPosition({0, -0.5f});
        ground->AddComponent<BoxCollider2D>()->setSize({20, 1});
    }

    /// A 0.7 crate drawn Sliced at 0.7, its bottom `height` above the ground.
    static GameObject* Crate(const char* name, float x, float height) {
        GameObject* crate = GameObject::Create(name);
        // Half of the 0.7 side is 0.35, so a height of 0 makes the crate start exactly on the
        // ground, with no fall.
        crate->transform()->setPosition({x, 0.35f + height});
        auto* sprite = crate->AddComponent<SpriteRenderer>();
        // Sliced drawing follows the sprite's size field, so the drawing can be squashed while the
        // transform and the collider stay as they are.
        sprite->drawMode = SpriteDrawMode::Sliced;
        sprite->size = {0.7f, 0.7f};
        sprite->sprite = Sprite::Shape(SpriteShape::Rectangle);
        crate->AddComponent<Rigidbody2D>();
        crate->AddComponent<BoxCollider2D>()->setSize({0.7f, 0.7f});
        crate->AddComponent<ImpactFeedback>();
        return crate;
    }

    ScopedTestOs os;
    // Borrowed from the system that the world holds; it is set in the constructor and not to be
    // deleted here.
    TweenManager* tweens = nullptr;
};

TEST_F(FeedbackTest, ADroppedCrateSquashesAndPuffsForAMomentAndARestingOneNever) {
    auto* pools = Instantiate(*Template::Load("pools/PoolManager"))->GetComponent<PoolManager>();
    auto* effects =
        Instantiate(*Template::Load("effects/EffectManager"))->GetComponent<EffectManager>();
    ASSERT_NE(pools, nullptr);
    Ground();
    GameObject* dropped = Crate("Dropped", -2.0f, 1.5f);
    GameObject* resting = Crate("Resting", 2.0f, 0.0f);
    auto* squash = dropped->GetComponent<ImpactFeedback>();
    auto* sprite = dropped->GetComponent<SpriteRenderer>();

    float deepest = 0.0f;
    int puffs = 0;
    // Stops at the first frame that shows a squash, so the checks after the loop see the sprite in
    // mid-squash. Without an impact it gives up after 60 frames, and deepest is still 0.
    for (int frame = 0; frame < 60 && deepest == 0.0f; ++frame) {
        world.StepFrames(1);
        deepest = squash->squashDepth();
        // Puffs are children of the effect manager while they play, so the child count tells how
        // many are out. It is taken in the same frame as the depth, before the puff can end.
        puffs = effects->transform()->childCount();
        EXPECT_FALSE(resting->GetComponent<ImpactFeedback>()->squashing());
    }
    ASSERT_GT(deepest, 0.0f) << "the crate landed within a second";
    EXPECT_EQ(puffs, 1) << "one puff, where the dropped crate hit";
    EXPECT_LT(sprite->size.y, 0.7f) << "squashed down";
    EXPECT_GT(sprite->size.x, 0.7f) << "and out to the sides";
    EXPECT_EQ(dropped->GetComponent<BoxCollider2D>()->size(), (Vector2{0.7f, 0.7f}))
        << "the collider never changes";
    EXPECT_EQ(dropped->transform()->localScale(), (Vector3{1, 1, 1}));

    // The extra 0.05 s takes the clock past the end of the squash, so that the exact comparison of
    // the size isn't made on its last moving frame.
    world.Step(ImpactFeedback::kSquashSeconds + 0.05);
    EXPECT_FALSE(squash->squashing());
    EXPECT_EQ(sprite->size, (Vector2{0.7f, 0.7f})) << "back exactly at rest";
    EXPECT_EQ(sprite->drawMode, SpriteDrawMode::Sliced);
    // The puff lasts longer than the squash and needs this further wait before it leaves the
    // manager.
    world.Step(EffectManager::kImpactEffectTime);
    EXPECT_EQ(effects->transform()->childCount(), 0) << "the puff went back to its pool";
    EXPECT_FALSE(resting->GetComponent<ImpactFeedback>()->squashing());
    EXPECT_TRUE(Still());
}

TEST_F(FeedbackTest, ASimpleSpriteIsSquashedAsDrawnAndGivenBackItsMode) {
    Ground();
    GameObject* crate = Crate("Crate", 0.0f, 1.0f);
    auto* sprite = crate->GetComponent<SpriteRenderer>();
    sprite->drawMode = SpriteDrawMode::Simple;
    // The odd 3 by 3 is a marker: it doesn't show in Simple mode, but the feedback has to hand it
    // back unchanged, so its value is kept for the last check.
    const Vector2 field = sprite->size = {3.0f, 3.0f};  // ignored by Simple drawing
    const Vector2 native = sprite->drawnSize();
    auto* squash = crate->GetComponent<ImpactFeedback>();
    for (int frame = 0; frame < 60 && !squash->squashing(); ++frame) world.StepFrames(1);
    ASSERT_TRUE(squash->squashing());
    // Compares drawnSize, because in Simple mode the size field says nothing about what is on
    // screen.
    EXPECT_LT(sprite->drawnSize().y, native.y);
    world.Step(ImpactFeedback::kSquashSeconds + 0.05);
    EXPECT_EQ(sprite->drawMode, SpriteDrawMode::Simple);
    EXPECT_EQ(sprite->size, field);
}

TEST_F(FeedbackTest, TheHangingToySwingsBackAndForthThenHangsStill) {
    GameObject* canvas = GameObject::CreateUI("Canvas");
    GameObject* rope = GameObject::CreateUI("Rope", canvas->transform());
    auto* ropeRect = static_cast<RectTransform*>(rope->transform());
    ropeRect->anchoredPosition = {0, 40};
    ropeRect->sizeDelta = {12, 260};
    GameObject* box = GameObject::CreateUI("Weight", canvas->transform());
    // Kept inactive until Rope is set, so that the toy first becomes active with its rope in
    // place.
    box->SetActive(false);
    auto* boxRect = static_cast<RectTransform*>(box->transform());
    boxRect->anchoredPosition = {0, -110};
    auto* toy = box->AddComponent<HangingToy>();
    toy->Rope = ropeRect;
    box->SetActive(true);

    toy->Release(0.6f, 0.0f);
    EXPECT_TRUE(toy->swinging());
    // Half a period on (about 0.75 s) it is out on the other side, less far.
    world.Step(3.14159 / HangingToy::kFrequency);
    // Half a swing takes pi / kFrequency, so kFrequency is in radians per second. Released at 0.6,
    // the toy must now be on the negative side, and damping keeps it short of -0.6.
    EXPECT_LT(toy->angle(), -0.2f);
    EXPECT_GT(toy->angle(), -0.6f);
    // 280 is the distance from the rope's top to the box: the rope is centred at 40 and 260 long,
    // so its top is at 40 + 130 = 170, and 170 - (-110) = 280.
    EXPECT_NEAR(boxRect->anchoredPosition.x, 280.0f * std::sin(toy->angle()), 0.5f)
        << "the box stays on its rope's arc about the rope's top";
    // Rope and box turn by the same angle, or the box would seem to come loose from the rope's
    // end.
    EXPECT_NEAR(ropeRect->localEulerAngles().z, boxRect->localEulerAngles().z, 0.01f);

    world.Step(7.0);
    EXPECT_FALSE(toy->swinging());
    // The comparisons are exact on purpose: the toy has to snap to rest, as a swing that merely
    // fades would leave a tiny remainder and keep running.
    EXPECT_EQ(toy->angle(), 0.0f);
    EXPECT_EQ(boxRect->anchoredPosition, (Vector2{0, -110}));
    EXPECT_EQ(ropeRect->anchoredPosition, (Vector2{0, 40}));
    EXPECT_TRUE(Still());
}

TEST_F(FeedbackTest, TheFingerShowsTheMoveAFewTimesAndThenIsGone) {
    GameObject* hint = GameObject::Create("Hint");
    hint->SetActive(false);
    auto* finger = hint->AddComponent<FingerHint>();
    finger->Path = {{-1, 0}, {1, 0}};
    finger->Delay = 1.0f;
    finger->Repeats = 2;
    finger->StrokeSeconds = 0.6f;
    GameObject* shape = GameObject::Create("Finger", hint->transform());
    auto* tip = shape->AddComponent<SpriteRenderer>();
    // An alpha below 1 shows that the hint fades in to the sprite's own alpha and not to full
    // opacity.
    tip->color = Color{1, 1, 1, 0.8f};
    hint->SetActive(true);

    world.Step(0.5);
    EXPECT_FALSE(shape->activeSelf()) << "not before its delay";
    // Faded in and halfway along its stroke.
    world.Step(0.5 + FingerHint::kFadeSeconds + 0.3);
    EXPECT_TRUE(finger->showing());
    // The clock is 0.3 s past the delay and the fade-in. That is half of the 0.6 s stroke, so the
    // finger is near the middle of the path from x = -1 to x = 1.
    EXPECT_NEAR(shape->transform()->localPosition().x, 0.0f, 0.3f);
    EXPECT_NEAR(tip->color.a, 0.8f, 1e-4f);

    // One round is a fade in, the stroke, a fade out and a pause.
    const double round = 2 * FingerHint::kFadeSeconds + 0.6 + FingerHint::kPauseSeconds;
    // Two more full rounds, counted from the middle of the first, reach beyond the end of both
    // repeats.
    world.Step(2 * round);
    EXPECT_FALSE(finger->pending());
    EXPECT_FALSE(shape->activeSelf());
    EXPECT_TRUE(Still());
}

TEST_F(FeedbackTest, TheAnimalLooksAtTheFoodAndChewsItForAWhile) {
    GameObject* cow = GameObject::Create("Cow");
    cow->SetActive(false);
    cow->AddComponent<BoxCollider2D>()->setSize({1.0f, 1.0f});
    // A trigger reports the food's overlap without pushing it away, so the food can rest inside
    // the cow's box.
    cow->GetComponent<BoxCollider2D>()->setIsTrigger(true);
    GameObject* head = GameObject::Create("Head", cow->transform());
    // Head and eye lie on the negative x side, which makes this cow face left; the signs expected
    // below depend on it.
    head->transform()->setLocalPosition({-0.5f, 0.3f, 0});
    GameObject* eye = GameObject::Create("Eye", cow->transform());
    eye->transform()->setLocalPosition({-0.6f, 0.35f, 0});
    GameObject* food = GameObject::Create("Grass");
    food->transform()->setPosition({-8.0f, 0.0f});
    // Without gravity the food stays where the test puts it, so only the setPosition calls change
    // its distance.
    food->AddComponent<Rigidbody2D>()->setGravityScale(0.0f);
    food->AddComponent<CircleCollider2D>()->setRadius(0.2f);
    auto* animal = cow->AddComponent<AnimalReaction>();
    animal->Food = food->transform();
    cow->SetActive(true);

    world.Step(0.5);
    EXPECT_EQ(animal->lookTilt(), 0.0f) << "too far away to notice";
    // Offered up and to the left: the left-facing head tips up (clockwise) and the eye moves.
    food->GetComponent<Rigidbody2D>()->setPosition({-2.0f, 1.5f});
    world.Step(0.5);
    EXPECT_LT(animal->lookTilt(), -5.0f);
    // Euler angles read back as 0 to 360, so a tilt of -10 shows up as 350; adding 360 brings the
    // two together.
    EXPECT_NEAR(head->transform()->localEulerAngles().z, 360.0f + animal->lookTilt(), 0.5f);
    EXPECT_LT(eye->transform()->localPosition().x, -0.6f);

    // At the mouth: a bout of chewing, then the head is as it was.
    food->GetComponent<Rigidbody2D>()->setPosition({-0.2f, 0.0f});
    // The food's circle spans x from -0.4 to 0.0, well inside the box from -0.5 to 0.5, so the
    // next physics steps report the overlap that starts the chewing.
    world.Step(0.3);
    EXPECT_TRUE(animal->chewing());
    world.Step(animal->ChewSeconds + 0.2);
    EXPECT_FALSE(animal->chewing());
    EXPECT_EQ(head->transform()->localScale(), (Vector3{1, 1, 1}));
    EXPECT_TRUE(Still()) << "the food stays in the mouth, the chewing still ends";
}

TEST_F(FeedbackTest, ThePopInGrowsFromNothingToItsSizeEachTimeItIsShown) {
    GameObject* badge = GameObject::CreateUI("Badge");
    badge->SetActive(false);
    // Set before the first showing so that the size to return to is 2; a pop-in that always ended
    // at 1 would fail.
    badge->transform()->setLocalScale({2, 2, 1});
    auto* pop = badge->AddComponent<PopIn>();
    // The second showing proves that the pop-in again aims for the full size, and not for a scale
    // left over from the first run.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        badge->SetActive(true);
        // No frame has run since the activation, so the shrinking must happen at once; otherwise
        // the badge would flash at full size for a frame.
        EXPECT_LT(badge->transform()->localScale().x, 0.1f);
        world.Step(pop->Seconds * 0.6);
        EXPECT_GT(badge->transform()->localScale().x, 2.0f) << "past its size before it settles";
        // Together with the step above this makes 1.6 times Seconds, well past the end, where the
        // scale must be exactly the original.
        world.Step(pop->Seconds);
        EXPECT_EQ(badge->transform()->localScale(), (Vector3{2, 2, 1}));
        EXPECT_TRUE(Still());
        badge->SetActive(false);
    }
}

}  // namespace
}  // namespace tug
