// The first three shipped levels: their catalogue entries and icons load, every level template builds without a
// complaint and has the shape the level loop relies on, its start object starts it, and each
// level is won by its moves (and not while left alone).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/content.h"
#include "engine/core/content_error.h"
#include "engine/core/template.h"
#include "engine/log/log.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/level_manager.h"
#include "game/play.h"
#include "game/user_data.h"
#include "mechanics/drag/draggable_object.h"
#include "mechanics/drag/draggable_object_no_reback.h"
#include "mechanics/drag/rotate_by_drag.h"
#include "tests/level_loop/level_loop_fixture.h"

namespace tug::testing {
namespace {

/// The first three entries of the shipped catalogue, read from its document so that the later
/// levels (built from other modules, checked by the level suite) are not loaded here.
std::shared_ptr<LevelSO> LoadCatalogue() {
    auto catalogue = std::make_shared<LevelSO>();
    // The path starts at the source directory given at build time, so the working directory does
    // not matter.
    const nlohmann::json doc =
        ReadJsonFile(std::filesystem::path(TUG_SOURCE_DIR) / "content/levels/catalogue.json");
    // Both limits are needed: a catalogue with fewer than three entries gives a shorter list,
    // which the size check in the first test reports, instead of a read past the end.
    for (std::size_t i = 0; i < 3 && i < doc["Levels"].size(); ++i) {
        const nlohmann::json& entry = doc["Levels"][i];
        Level level;
        // Every entry must have a LevelPrefab. A missing name or icon becomes an empty string and
        // is left for the tests to notice.
        level.LevelPrefab = Template::Load(entry["LevelPrefab"].get<std::string>());
        level.LevelName = entry.value("LevelName", "");
        level.LevelIcon = entry.value("LevelIcon", "");
        catalogue->Levels.push_back(std::move(level));
    }
    return catalogue;
}

/// Every object below `root` (inactive ones too) with `tag`.
std::vector<GameObject*> Tagged(GameObject* root, const std::string& tag) {
    std::vector<GameObject*> out;
    // An explicit stack replaces recursion. The root itself is tested too, and later children come
    // out before earlier ones, so callers should not rely on the order of the result.
    std::vector<Transform*> open{root->transform()};
    while (!open.empty()) {
        Transform* t = open.back();
        open.pop_back();
        if (t->gameObject()->CompareTag(tag)) out.push_back(t->gameObject());
        for (Transform* child : t->children()) open.push_back(child);
    }
    return out;
}

// A null object counts as not below, so an ASSERT_TRUE on this also guards the dereferences that
// follow it.
bool IsBelow(const GameObject* object, const GameObject* root) {
    return object != nullptr && object->transform()->IsChildOf(root->transform());
}

using LevelContentTest = LevelLoopTest;

TEST_F(LevelContentTest, TheCatalogueOpensWithTheThreeFirstLevelsTheirNamesAndIcons) {
    auto catalogue = LoadCatalogue();
    // Fatal, because the loop below indexes three entries.
    ASSERT_EQ(catalogue->Levels.size(), 3u);
    const std::vector<std::string> names{"Into the basket", "Trapdoor", "Tip the wheel"};
    for (std::size_t i = 0; i < 3; ++i) {
        const Level& level = catalogue->Levels[i];
        EXPECT_EQ(level.LevelName, names[i]);
        ASSERT_TRUE(level.LevelPrefab);
        // The file number is the index plus one: entry 0 must come from a source containing
        // "level_01".
        EXPECT_EQ(level.LevelPrefab->sourceName().find("level_0" + std::to_string(i + 1)) !=
                      std::string::npos,
                  true)
            << level.LevelPrefab->sourceName();
        EXPECT_EQ(level.LevelIcon, "icons/level_0" + std::to_string(i + 1));
        // Started before the load so that complaints from both loading and instantiating the icon
        // are caught.
        LogCapture log;
        std::shared_ptr<const Template> icon;
        EXPECT_NO_THROW(icon = Template::Load(level.LevelIcon)) << level.LevelIcon;
        ASSERT_TRUE(icon);
        GameObject* built = Instantiate(*icon, nullptr);
        EXPECT_NE(built, nullptr);
        // The streamed message is evaluated only on failure, when there is at least one line, so
        // front() is not called on an empty list.
        EXPECT_TRUE(log.lines().empty()) << level.LevelIcon << ": " << log.lines().front().text;
    }
}

// Runs a test once per shipped level. The parameter is the level number, counted from 1, and each
// test starts with that level live on its start screen.
class EachLevel : public LevelLoopTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        auto catalogue = LoadCatalogue();
        ASSERT_TRUE(catalogue);
        // Replaces the fixture's default of 1 and must come before ShowGameplay, so that the level
        // built is the one under test.
        GameManager::LevelSelected = GetParam();
        LogCapture log;
        BuildGameplay(catalogue);
        ShowGameplay();
        world.StepFrames(1);
        for (const LogLine& line : log.lines()) {
            // Lines below Warning are allowed; a warning or anything more severe fails the test.
            EXPECT_LT(line.level, LogLevel::Warning) << line.text;
        }
        level = game->LevelObject();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // level without checking it.
        ASSERT_NE(level, nullptr);
    }
    GameObject* level = nullptr;
};

TEST_P(EachLevel, HasTheShapeTheLevelLoopReliesOn) {
    GameObject* start = LevelChild(0);
    GameObject* field = LevelChild(1);
    EXPECT_TRUE(start->activeSelf());
    EXPECT_FALSE(field->activeSelf());

    Play* play = Play::Get();
    ASSERT_TRUE(IsBelow(play->gameObject(), start)) << "the start object is on the start screen";
    EXPECT_EQ(play->StartGameplay.get(), start);
    EXPECT_EQ(play->Gameplay.get(), field);
    ASSERT_TRUE(IsBelow(play->Open.get(), level));
    ASSERT_TRUE(IsBelow(play->End.get(), level));
    EXPECT_TRUE(play->Open->activeSelf());
    EXPECT_FALSE(play->End->activeSelf());
    EXPECT_NE(play->GetComponent<Collider2D>(), nullptr) << "the start object takes touches";

    const std::vector<GameObject*> help = Tagged(level, "Help object");
    // Levels 2 and 3 need exactly one hint object. It sits under the playing field, and its first
    // child starts inactive.
    if (GetParam() == 1) {
        EXPECT_TRUE(help.empty()) << "level 1 has no hint";
    } else {
        ASSERT_EQ(help.size(), 1u);
        ASSERT_GT(help[0]->transform()->childCount(), 0);
        EXPECT_FALSE(help[0]->transform()->GetChild(0)->gameObject()->activeSelf())
            << "the hint waits to be shown";
        EXPECT_TRUE(IsBelow(help[0], field));
    }
    EXPECT_FALSE(Tagged(field, "Draggable").empty()) << "something for the goal to count";
}

TEST_P(EachLevel, ItsStartObjectStartsItWithoutAComplaint) {
    LogCapture log;
    Play* play = Play::Get();
    // The tap goes through the pointer input at the place where the start object stands, so its
    // collider is exercised too, not just its handler.
    Tap(play->transform()->position().xy());
    world.Step(1.0);
    EXPECT_TRUE(LevelChild(1)->activeSelf());
    EXPECT_FALSE(LevelChild(0)->activeSelf());
    EXPECT_EQ(camera->transform()->position(), Play::kCameraRest);
    world.Step(2.0);  // let everything settle under physics
    for (const LogLine& line : log.lines()) EXPECT_LT(line.level, LogLevel::Warning) << line.text;
    for (auto* body : LevelChild(1)->GetComponentsInChildren<Rigidbody2D>()) {
        const Vector3 at = body->transform()->position();
        // With the view centred on x 0, its half-width is 540 / 192 = 2.8125 units, so 2.9 lets a
        // body's centre pass the edge by less than 0.1.
        EXPECT_LT(std::abs(at.x), 2.9f) << body->name() << " stays in view";
        EXPECT_GT(at.y, -3.6f) << body->name() << " rests above the ground";
    }
    // World time since the tap is now 1 + 2 + 13 = 16, long enough to show that the goal does not
    // fill by itself.
    world.Step(13.0);
    EXPECT_FALSE(headerComplete->activeSelf()) << "left alone, the level is not won";
    EXPECT_EQ(UserData::Data.HighestLevel, 1);
}

// The generator turns the parameter into a readable test name such as "Level2"; GoogleTest needs
// these names to be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Levels, EachLevel, ::testing::Values(1, 2, 3),
                         [](const auto& param) { return "Level" + std::to_string(param.param); });

TEST_F(LevelContentTest, TheLevelsTogetherUseBothDragsAndTheWheel) {
    auto catalogue = LoadCatalogue();
    ASSERT_TRUE(catalogue);
    int springBack = 0, stay = 0, spin = 0;
    for (const Level& entry : catalogue->Levels) {
        // Built straight from the template, with no game manager, so the playing field stays
        // inactive. That is why the searches below pass true to include inactive objects.
        GameObject* built = Instantiate(*entry.LevelPrefab, nullptr);
        springBack +=
            static_cast<int>(built->GetComponentsInChildren<DraggableObject>(true).size());
        stay +=
            static_cast<int>(built->GetComponentsInChildren<DraggableObjectNoReback>(true).size());
        spin += static_cast<int>(built->GetComponentsInChildren<RotateByDrag>(true).size());
    }
    // The counts are summed over all three levels, so no single level has to contain every kind.
    EXPECT_GT(springBack, 0);
    EXPECT_GT(stay, 0);
    EXPECT_GT(spin, 0);
}

// ---- each level can be won by hand ----

class LevelSolution : public EachLevel {
  protected:
    // Starts the level and waits in two steps: the first for the switch to the playing field, the
    // second for the bodies to settle, so that positions read afterwards are usable as drag
    // starts.
    void Begin() {
        Tap(Play::Get()->transform()->position().xy());
        world.Step(1.0);
        ASSERT_TRUE(LevelChild(1)->activeSelf());
        world.Step(0.5);
    }
    // Gives the current world position on each call. The name must belong to an object that Find
    // can reach from the playing field, as the result is used unchecked.
    Vector3 Where(const char* name) const {
        return LevelChild(1)->transform()->Find(name)->position();
    }
    /// The ball lies in the basket between walls at `left` and `right`.
    void ExpectBallInBasket(float left, float right) const {
        const Vector3 ball = Where("Ball");
        EXPECT_GT(ball.x, left);
        EXPECT_LT(ball.x, right);
        EXPECT_LT(ball.y, -2.8f) << "ball at " << ball.x << ", " << ball.y;
    }
};

TEST_P(LevelSolution, TheBallEndsInTheBasket) {
    Begin();
    switch (GetParam()) {
        case 1:  // drag the ball over the basket and let go
            // The release point x 1.5 is midway between the walls at 0.75 and 2.25, and y -1.2 is
            // well above the -2.8 that the ball must sink below.
            Drag(Where("Ball").xy(), {1.5f, -1.2f}, 40, 40);
            world.Step(3.0);
            ExpectBallInBasket(0.75f, 2.25f);
            break;
        case 2:  // pull the lid down and away; the ball drops through the gap
            Drag(Where("Lid").xy(), {0.0f, -0.4f}, 20, 20);
            // The lid's position is read again because it starts to spring back once the first
            // drag lets go.
            Drag(Where("Lid").xy(), {-1.8f, -0.4f}, 30, 30);
            world.Step(3.0);
            ExpectBallInBasket(-0.75f, 0.75f);
            EXPECT_NEAR(Where("Lid").x, 0.0f, 0.05f) << "the lid springs back";
            EXPECT_NEAR(Where("Lid").y, 0.8f, 0.05f) << Where("Lid").x;
            break;
        case 3: {  // the crate off the basket, then a swipe to the right over the wheel
            Drag(Where("Crate").xy(), {1.6f, -2.6f}, 40, 40);
            world.Step(1.0);
            // The swipe is made in pixels, not world units: 12 moves of 10 pixels cover 120
            // pixels, or 120 / 192 = 0.625 units, to the right of the wheel's middle.
            const Vector2 middle = ScreenOf({0.0f, 0.0f});
            input->source().Press(middle);
            world.StepFrames(1);
            for (int i = 1; i <= 12; ++i) {
                input->source().Move(middle + Vector2{10.0f * static_cast<float>(i), 0.0f});
                world.StepFrames(1);
            }
            input->source().Release();
            world.Step(4.0);
            ExpectBallInBasket(-2.72f, -1.0f);
            break;
        }
        // A level number added to the suite needs its own case above, or it fails here.
        default:
            FAIL() << "no solution for level " << GetParam();
    }
    // The goal zone has counted the ball: the level closes under the white screen.
    world.Step(3.0);
    EXPECT_TRUE(headerComplete->activeSelf()) << "the completion screen is up";
    EXPECT_TRUE(Play::Get()->End->activeSelf());
    EXPECT_EQ(GameManager::LevelSelected, GetParam() + 1);
    // The highest level moves up by one from its stored value, whichever level was played: winning
    // level 3 here gives 2, while LevelSelected becomes 4.
    EXPECT_EQ(UserData::Data.HighestLevel, 2) << "a fresh store's highest level 1, advanced once";
    EXPECT_EQ(GameManager::Status, GameStatus::New);
}

// A derived fixture does not inherit the parameters of EachLevel, so this suite needs its own
// list.
INSTANTIATE_TEST_SUITE_P(Levels, LevelSolution, ::testing::Values(1, 2, 3),
                         [](const auto& param) { return "Level" + std::to_string(param.param); });

}  // namespace
}  // namespace tug::testing
