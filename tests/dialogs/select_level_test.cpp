// The level list: the items and ad slots built from the catalogue, locking and the selected
// colour, picking a level under the white screen, and scrolling the list with the real pointer.
#include <spdlog/fmt/fmt.h>

#include "engine/core/template.h"
#include "engine/input/input_system.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/ui/ui.h"
#include "game/game_manager.h"
#include "game/level_manager.h"
#include "game/user_data.h"
#include "popups/dialogs/popup_select_level.h"
#include "tests/dialogs/dialog_fixture.h"

namespace tug::PopupSystem {
namespace {

// Supplies the level and game managers the list needs, a catalogue of chosen length, and two
// readers of the built content. A test sets the catalogue, HighestLevel and LevelSelected before
// OpenList, because the items take their lock and colour when the list opens.
class SelectLevelTest : public DialogFixture {
  protected:
    SelectLevelTest() {
        // GameManager and UserData hold static state that outlives the world, so it is cleared
        // here and again in the destructor; otherwise a pick in one test would be the starting
        // selection of the next.
        GameManager::ResetState();
        UserData::Data = User{};
        GameObject* levels = GameObject::Create("LevelManager");
        levelManager = levels->AddComponent<LevelManager>();
        GameManager::Status = GameStatus::Continue;  // no level starts before a pick
        GameObject* game = GameObject::Create("GameManager");
        GameObject* root = GameObject::Create("LevelRoot");
        game->AddComponent<GameManager>()->RootTransform = root->transform();
    }
    ~SelectLevelTest() override {
        GameManager::ResetState();
        UserData::Data = User{};
    }

    /// `count` levels "L1".."Ln", each a start screen and a playing field, with a real icon.
    void UseCatalogue(int count) {
        auto catalogue = std::make_shared<LevelSO>();
        for (int i = 1; i <= count; ++i) {
            Level level;
            // Doubled braces come out of fmt as single ones, so for i = 2 this parses an object
            // named L2 with an active Start and an inactive Field.
            level.LevelPrefab =
                Template::Parse(fmt::format(R"({{"name": "L{0}", "children": [{{"name": "Start"}},
                               {{"name": "Field", "active": false}}]}})",
                                            i),
                                fmt::format("L{}", i));
            level.LevelName = fmt::format("Name L{}", i);
            // Cycles through three icons: level 3 gets level_03 and level 4 is back at level_01.
            level.LevelIcon = fmt::format("icons/level_0{}", 1 + (i - 1) % 3);
            catalogue->Levels.push_back(level);
        }
        // Replaces the whole catalogue, so a test may call this again between openings to change
        // the length.
        levelManager->Data = catalogue;
    }

    // The second of stepping lets the opening settle. The returned pointer is good only while the
    // popup lives: once it is hidden and its closing has run, it is destroyed, and the list must
    // be opened again.
    PopupSelectLevel* OpenList() {
        PopupSelectLevel* popup = PopupSelectLevel::Get();
        popup->Open();
        world.Step(1.0);
        return popup;
    }

    /// The content from the top: the level numbers, "ad" for a slot, "soon" for coming soon.
    static std::string Layout(const PopupSelectLevel* popup) {
        // Follows the order of the children, so a misplaced slot changes the string as surely as a
        // missing one. A child of no known kind becomes "?" and an inactive slot "hidden-ad",
        // which makes either fail a comparison instead of being skipped.
        std::string out;
        for (Transform* child : popup->RectContent->children()) {
            if (!out.empty()) out += ' ';
            if (auto* item = child->gameObject()->GetComponent<LevelItem>()) {
                out += std::to_string(item->level);
            } else if (child->gameObject()->GetComponent<NativeAds>() != nullptr) {
                out += child->gameObject()->activeSelf() ? "ad" : "hidden-ad";
            } else if (child == popup->comingSoonItem.get()) {
                out += "soon";
            } else {
                out += "?";
            }
        }
        return out;
    }

    // Null when the list has no item for that level, so callers that look up a level in doubt
    // check the result first.
    static LevelItem* ItemOf(const PopupSelectLevel* popup, int level) {
        for (Transform* child : popup->RectContent->children()) {
            auto* item = child->gameObject()->GetComponent<LevelItem>();
            if (item != nullptr && item->level == level) return item;
        }
        return nullptr;
    }

    LevelManager* levelManager = nullptr;
};

TEST_F(SelectLevelTest, TenLevelsWithHighestFourInterleaveAdsAndLockThePastLevels) {
    UseCatalogue(10);
    UserData::Data.HighestLevel = 4;
    GameManager::LevelSelected = 2;
    PopupSelectLevel* popup = OpenList();
    ASSERT_TRUE(popup->IsShowed());

    // A slot follows each level whose zero-based index is a multiple of 3, except index 0: indices
    // 3, 6 and 9 are levels 4, 7 and 10. That gives the three slots counted next.
    EXPECT_EQ(Layout(popup), "1 2 3 4 ad 5 6 7 ad 8 9 10 ad soon");
    ASSERT_EQ(popup->nativeAds.size(), 3u);
    for (const Ref<NativeAds>& slot : popup->nativeAds) {
        ASSERT_TRUE(slot);
        EXPECT_TRUE(slot->IsWaiting()) << "each slot starts with its placeholder";
    }
    for (int level = 1; level <= 10; ++level) {
        LevelItem* item = ItemOf(popup, level);
        ASSERT_NE(item, nullptr) << level;
        // The highest level itself is open, so with 4 reached the first locked item is level 5.
        const bool open = level <= 4;
        EXPECT_EQ(item->TextLevel->text(), std::to_string(level));
        EXPECT_EQ(item->Button->interactable(), open) << level;
        ASSERT_NE(item->iconObject(), nullptr) << level;
        // Comparing two truths checks both directions: a locked icon has the tint and an open one
        // does not.
        EXPECT_EQ(item->ImageIcon->color == LevelItem::kLockedIconTint, !open) << level;
        const Color background = item->ImageBackground->color;
        // The selected colour takes the place of the open or locked one, so this item is left out
        // of the general rule.
        if (level == 2) {
            EXPECT_EQ(background, item->selectColor);
        } else {
            EXPECT_EQ(background == item->disableColor, !open) << level;
        }
    }
    // The template's colours are the palette's, not the code's defaults.
    EXPECT_NE(ItemOf(popup, 5)->ImageBackground->color, ItemOf(popup, 4)->ImageBackground->color);
}

TEST_F(SelectLevelTest, TheSelectedLockedLevelIsColouredButStaysLockedAndTinted) {
    UseCatalogue(10);
    UserData::Data.HighestLevel = 4;
    // Beyond the highest level, so selection and locking meet in one item: selection decides the
    // background, while the button and the icon still follow the lock.
    GameManager::LevelSelected = 6;
    PopupSelectLevel* popup = OpenList();
    LevelItem* six = ItemOf(popup, 6);
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(six->ImageBackground->color, six->selectColor);
    EXPECT_FALSE(six->Button->interactable());
    EXPECT_EQ(six->ImageIcon->color, LevelItem::kLockedIconTint);
    // The icon's own pictures are darkened with it.
    for (Graphic* g : six->iconObject()->GetComponentsInChildren<Graphic>(true)) {
        EXPECT_EQ(g->color.r, 0.0f) << g->name();
        EXPECT_LE(g->color.a, 0.5f) << g->name();
    }
}

TEST_F(SelectLevelTest, ShortCataloguesEndWithTheRightSlots) {
    struct Case {
        int levels;
        const char* layout;
    };
    const Case cases[] = {
        {3, "1 2 3 soon"},
        {4, "1 2 3 4 ad soon"},  // an ad after the last level when its index is a multiple of 3
        {0, "soon"},
    };
    // Each pass hides its popup and lets the closing finish, so the next layout comes from a new
    // opening with the new catalogue.
    for (const Case& c : cases) {
        UseCatalogue(c.levels);
        PopupSelectLevel* popup = OpenList();
        EXPECT_EQ(Layout(popup), c.layout) << c.levels << " levels";
        popup->Hide(nullptr);
        world.Step(1.0);
    }
}

TEST_F(SelectLevelTest, EachOpeningStartsFromAnEmptyList) {
    UseCatalogue(5);
    PopupSelectLevel* popup = OpenList();
    popup->Close();
    world.Step(1.0);
    EXPECT_TRUE(manager->popupStacks.empty());
    EXPECT_EQ(AdsManager::forceAdsPosition, "close_level");
    popup = OpenList();
    EXPECT_EQ(Layout(popup), "1 2 3 4 ad 5 soon");
    popup->Open();  // again while it is up: built anew, not twice
    world.Step(1.0);
    EXPECT_EQ(Layout(popup), "1 2 3 4 ad 5 soon");
    // The slot list has to be emptied along with the content; if reopening only appended to it,
    // this would be 2.
    EXPECT_EQ(popup->nativeAds.size(), 1u);
}

TEST_F(SelectLevelTest, PickingALevelLoadsItAtTheWhitePeakAndClosesTheList) {
    UseCatalogue(10);
    UserData::Data.HighestLevel = 4;
    // Differs from the level picked below, so the moment LevelSelected changes can be seen.
    GameManager::LevelSelected = 4;
    PopupSelectLevel* popup = OpenList();
    // The raw pointer dangles once the popup is destroyed, whereas the Ref turns null, so the
    // checks after the pick go through it.
    const Ref<PopupSelectLevel> ref = popup;
    const int clicks = Clicks();

    ItemOf(popup, 3)->Button->Press();
    EXPECT_EQ(Clicks() - clicks, 1);
    EXPECT_EQ(AdsManager::forceAdsPosition, "select_level");
    EXPECT_TRUE(manager->whiteMask->gameObject()->activeSelf()) << "no interstitial: white at once";
    // 29 frames and then one more make 30, or 0.5 s at 60 frames a second. Checking on both sides
    // of the last frame pins the load to the white peak, neither earlier nor later.
    world.StepFrames(29);
    EXPECT_EQ(GameManager::LevelSelected, 4);
    EXPECT_TRUE(ref->IsShowed());
    world.StepFrames(1);  // 0.5 s after the click: full white
    EXPECT_EQ(GameManager::LevelSelected, 3);
    GameManager* game = GameManager::Get();
    ASSERT_NE(game->LevelObject(), nullptr);
    EXPECT_EQ(game->CurrentLevel.LevelName, "Name L3");
    EXPECT_FALSE(game->isBonusLevel);
    EXPECT_FALSE(ref->IsShowed()) << "hidden under the white mask";
    world.Step(1.0);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(manager->whiteMask->gameObject()->activeSelf());

    // A locked item does not react.
    popup = OpenList();
    const int before = Clicks();
    // Level 7 is above the highest level 4. The full second outlasts the half second a pick needs
    // to take effect, so an unchanged selection means that none was started.
    ItemOf(popup, 7)->Button->Press();
    world.Step(1.0);
    EXPECT_EQ(Clicks(), before);
    EXPECT_EQ(GameManager::LevelSelected, 3);
}

TEST_F(SelectLevelTest, TheListScrollsWithTheWheelAndByDragging) {
    // Sets the size that the pointer positions below rely on: (540, 960) is the exact middle of
    // this screen.
    Screen::SetSize(1080, 1920);
    auto& input = world.AddSystem<InputSystem>();
    world.AddSystem<UISystem>();
    GameObject* eye = GameObject::Create("Main Camera");
    eye->setTag("MainCamera");
    eye->AddComponent<Camera>();
    eye->transform()->setPosition({0.0f, 0.0f, -10.0f});
    manager->UpdateCanvasCamera();
    UseCatalogue(10);
    PopupSelectLevel* popup = OpenList();
    RectTransform* content = popup->RectContent.get();
    ASSERT_GT(content->size().y, 1200.0f) << "the laid-out list is taller than its view";
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0.0f);

    const Vector2 middle{540.0f, 960.0f};
    input.source().Move(middle);
    world.StepFrames(1);
    input.source().Scroll(-2.0f);  // two notches towards the user: further down the list
    world.StepFrames(1);
    // Two notches move the content by 120, so one notch is worth 60 units; a positive offset means
    // further down the list.
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 120.0f);

    input.source().Press(middle);
    world.StepFrames(1);
    // Ten moves of 30 add up to 300 on top of the 120 from the wheel, so following the pointer in
    // full would end at 420. The check asks only for more than 300, which leaves room for a first
    // stretch that does not scroll.
    for (int i = 1; i <= 10; ++i) {
        input.source().Move({middle.x, middle.y + 30.0f * i});  // upward: the list follows
        world.StepFrames(1);
    }
    input.source().Release();
    world.StepFrames(1);
    EXPECT_GT(content->anchoredPosition.y, 300.0f);
    const int clicks = Clicks();
    world.Step(1.0);
    EXPECT_EQ(Clicks(), clicks) << "a drag is not a click on the item under it";
    // This test sets no selection, so 0 means that the drag picked nothing, even after the second
    // in which a pick would have landed.
    EXPECT_EQ(GameManager::LevelSelected, 0);
}

}  // namespace
}  // namespace tug::PopupSystem
