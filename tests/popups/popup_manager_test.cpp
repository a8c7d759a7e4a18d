// The popup manager built from content/resources/PopupManager.json: its layout and tuning, the
// canvas and overlay operations, the white-screen transition to the frame, and PopupTest.
#include <string>
#include <vector>

#include "engine/core/content_error.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"
#include "tests/popups/popup_fixture.h"

namespace tug::PopupSystem {
namespace {

using PopupManagerTest = PopupFixture;

TEST_F(PopupManagerTest, TheResourceBuildsANamedTopLevelManagerWithItsTuning) {
    GameObject* root = manager->gameObject();
    EXPECT_EQ(root->name(), "[PopupManager]");
    EXPECT_EQ(root->transform()->parent(), nullptr);
    EXPECT_EQ(PopupManager::Get(), manager);
    EXPECT_EQ(manager->Preload(), manager);

    EXPECT_FLOAT_EQ(manager->fadeTweenTime, 0.25f);
    EXPECT_FLOAT_EQ(manager->transparentAmount, 0.6f);
    EXPECT_TRUE(manager->usingDefaultTransparent);
    EXPECT_EQ(manager->fadeInTweenType, Ease::OutQuad);
    EXPECT_EQ(manager->fadeOutTweenType, Ease::InQuad);

    ASSERT_TRUE(manager->canvas);
    EXPECT_EQ(manager->canvas->gameObject(), root);
    EXPECT_EQ(manager->canvas->sortingOrder, 100);
    EXPECT_EQ(manager->defaultSortingOrder, 100);
    auto* scaler = root->GetComponent<CanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(scaler->uiScaleMode, CanvasScaleMode::ScaleWithScreenSize);
    EXPECT_EQ(scaler->referenceResolution, (Vector2{1080.0f, 1920.0f}));
    EXPECT_EQ(scaler->matchWidthOrHeight, 0.0f) << "matches the width";

    // The popup root holds the overlay only; the white mask is outside it, above it.
    ASSERT_TRUE(manager->parent);
    EXPECT_EQ(manager->parent->parent(), root->transform());
    EXPECT_EQ(Root()->childCount(), 1);
    ASSERT_TRUE(manager->transparent);
    EXPECT_EQ(manager->mTransparentTrans, Ref<Transform>(Overlay()->transform()));
    EXPECT_EQ(Overlay()->transform()->parent(), Root());
    EXPECT_EQ(Overlay()->color, (Color{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(OverlayActive());
    ASSERT_TRUE(manager->whiteMask);
    EXPECT_EQ(manager->whiteMask->transform()->parent(), root->transform());
    EXPECT_EQ(manager->whiteMask->color, (Color{1.0f, 1.0f, 1.0f, 0.0f}));
    EXPECT_FALSE(manager->whiteMask->gameObject()->activeSelf());

    auto* button = Overlay()->GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->onClick.GetPersistentEventCount(), 1);
    // The handler is bound through strings naming the component and the method, which the compiler
    // cannot match against the C++ names. Renaming either side alone would leave the overlay's
    // click without its target, and these checks catch that.
    const PersistentCall& call = button->onClick.persistentCalls()[0];
    EXPECT_EQ(call.target.get(), root);
    EXPECT_EQ(call.component, "PopupManager");
    EXPECT_EQ(call.method, "OnClickOverlay");

    // The manager's own close handler is subscribed; the test popup is a known template.
    EXPECT_TRUE(manager->EvtPopupClose.IsSubscribed(manager->instanceId()));
    ASSERT_FALSE(manager->prefabs.empty());
    EXPECT_EQ(manager->prefabs[0]->name(), "PopupTest");
}

TEST_F(PopupManagerTest, GetBuildsANewManagerOnceTheOldOneIsDestroyed) {
    // The id is copied out first because `manager` dangles once its game object is destroyed. A
    // new id, rather than a new address, proves that the manager was rebuilt, since the allocator
    // may hand out the same address again.
    const std::uint64_t oldId = manager->instanceId();
    DestroyImmediate(manager->gameObject());
    EXPECT_EQ(PopupManager::Existing(), nullptr);
    PopupManager* fresh = PopupManager::Get();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->instanceId(), oldId);
    EXPECT_EQ(fresh->gameObject()->name(), "[PopupManager]");
}

TEST_F(PopupManagerTest, APopupClassWithoutATemplateIsAContentError) {
    // The entry is removed by position, so this depends on the order of the list: PopupTest at 0,
    // PopupA at 1. With another order a different template would go and PopupA::Get would still
    // find its own.
    manager->prefabs.erase(manager->prefabs.begin() + 1);  // PopupA's template
    try {
        PopupA::Get();
        // Reached if Get returns normally. FAIL records the failure and returns from the test
        // instead of throwing a ContentError, so the handler below cannot swallow it.
        FAIL() << "a popup was built without a template";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("PopupA"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("prefabs"), std::string::npos) << e.what();
    }
}

TEST_F(PopupManagerTest, LoadResourceNamesTheObjectAfterTheResource) {
    auto* other = PopupManager::LoadResource<Canvas>("PopupManager");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->gameObject()->name(), "[PopupManager]");
    EXPECT_EQ(other->transform()->parent(), nullptr);
    EXPECT_THROW(PopupManager::LoadResource<Canvas>("NoSuchResource"), ContentError);
}

TEST_F(PopupManagerTest, SortingOrderAndFadeBackgroundLeaveEverythingElseAlone) {
    manager->SetSortingOrder(250);
    EXPECT_EQ(manager->canvas->sortingOrder, 250);
    manager->ResetOrder();
    EXPECT_EQ(manager->canvas->sortingOrder, 100);

    manager->EnableFadeBackground();
    EXPECT_EQ(Overlay()->color, (Color{0.0f, 0.0f, 0.0f, 0.6f}));
    EXPECT_FALSE(OverlayActive()) << "the overlay's active state is not changed";
    manager->DisableFadeBackground();
    EXPECT_EQ(Overlay()->color, (Color{0.0f, 0.0f, 0.0f, 0.0f}));

    // Every popup that finishes hiding puts the default order back.
    PopupB* b = PopupB::Get();
    ShowAndSettle(b);
    // 300 is set after the popup has settled, so the 100 read at the end must come from the hide
    // and not from a default that was simply left in place.
    manager->SetSortingOrder(300);
    b->Hide();
    world.Step(1.0);
    EXPECT_EQ(manager->canvas->sortingOrder, 100);
}

TEST_F(PopupManagerTest, UpdateCanvasCameraPointsTheCanvasAtTheMainCamera) {
    GameObject* holder = GameObject::Create("Main Camera");
    holder->setTag("MainCamera");
    auto* camera = holder->AddComponent<Camera>();
    manager->UpdateCanvasCamera();
    EXPECT_EQ(manager->canvas->worldCamera.get(), camera);
}

TEST_F(PopupManagerTest, OnSettingClickRunsTheRegisteredOpener) {
    // The opener is registered through a static call, not on one manager. Null clears it, and
    // OnSettingClick then logs a warning instead of calling anything.
    PopupManager::SetSettingsOpener(nullptr);  // the dialogs register the real one
    {
        LogCapture log;
        manager->OnSettingClick();
        EXPECT_EQ(log.CountContaining(LogLevel::Warning, "no settings popup"), 1);
    }
    int opened = 0;
    PopupManager::SetSettingsOpener([&] { ++opened; });
    manager->OnSettingClick();
    EXPECT_EQ(opened, 1);
    // The lambda holds a reference to the local `opened`; leaving it registered would let a later
    // OnSettingClick write to a dead stack variable.
    PopupManager::SetSettingsOpener(nullptr);
}

class WhiteScreenTest : public PopupFixture {
  protected:
    UI::Image* Mask() const { return manager->whiteMask.get(); }
    bool MaskActive() const { return Mask()->gameObject()->activeSelf(); }
    float MaskAlpha() const { return Mask()->color.a; }
};

// At 60 frames a second the 1 s duration gives two fades of 0.5 s (30 frames each), with a 0.1 s
// hold (6 frames) between them: 30 + 6 + 30 = 66 frames, or 1.1 s. The callback belongs to the end
// of the first fade, at frame 30, while the mask is opaque.
TEST_F(WhiteScreenTest, OneSecondWithoutDelayFadesHoldsAndFadesBackIn1Point1Seconds) {
    int completed = 0;
    // -1 lies outside the alpha range, so a callback that did not run cannot pass for one that saw
    // full white.
    float alphaAtCompletion = -1.0f;
    manager->WhiteScreenTranslate(1.0f, 0.0f, [&] {
        ++completed;
        alphaAtCompletion = MaskAlpha();
    });
    EXPECT_TRUE(MaskActive());
    EXPECT_EQ(IndexOf(Mask()), manager->transform()->childCount() - 1) << "drawn above all";

    world.StepFrames(15);
    EXPECT_NEAR(MaskAlpha(), 0.5f, 1e-4f) << "linear";
    world.StepFrames(14);
    EXPECT_EQ(completed, 0);
    world.StepFrames(1);  // 0.5 s
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(alphaAtCompletion, 1.0f) << "the screen is fully white at the callback";

    world.StepFrames(6);  // the 0.1 s hold
    EXPECT_FLOAT_EQ(MaskAlpha(), 1.0f);
    world.StepFrames(15);
    EXPECT_NEAR(MaskAlpha(), 0.5f, 1e-4f);
    world.StepFrames(14);
    EXPECT_TRUE(MaskActive());
    world.StepFrames(1);  // 1.1 s in all
    EXPECT_FALSE(MaskActive());
    EXPECT_FLOAT_EQ(MaskAlpha(), 0.0f);
    EXPECT_EQ(completed, 1);
}

TEST_F(WhiteScreenTest, ADelayOfTwoSecondsComesFirst) {
    int completed = 0;
    manager->WhiteScreenTranslate(1.0f, 2.0f, [&] { ++completed; });
    EXPECT_TRUE(MaskActive()) << "activated at once, transparent while it waits";
    // Two seconds are 120 frames, and the rest is shifted by that much: the callback comes at
    // frame 120 + 30 = 150 and the mask goes inactive at 120 + 66 = 186.
    world.StepFrames(120);
    EXPECT_NEAR(MaskAlpha(), 0.0f, 1e-4f);
    world.StepFrames(15);
    EXPECT_NEAR(MaskAlpha(), 0.5f, 1e-4f);
    world.StepFrames(14);
    EXPECT_EQ(completed, 0);
    world.StepFrames(1);  // 2.5 s
    EXPECT_EQ(completed, 1);
    world.StepFrames(35);
    EXPECT_TRUE(MaskActive());
    world.StepFrames(1);  // 3.1 s
    EXPECT_FALSE(MaskActive());
}

// The second transition starts at frame 10, while the first is still fading in. Each keeps its own
// timing, so the first calls back at frame 30 and the second at 10 + 30 = 40.
TEST_F(WhiteScreenTest, ASecondTransitionDoesNotStopTheFirst) {
    std::vector<int> completed;
    manager->WhiteScreenTranslate(1.0f, 0.0f, [&] { completed.push_back(1); });
    world.StepFrames(10);
    manager->WhiteScreenTranslate(1.0f, 0.0f, [&] { completed.push_back(2); });
    world.StepFrames(20);
    EXPECT_EQ(completed, (std::vector<int>{1}));
    world.StepFrames(10);
    EXPECT_EQ(completed, (std::vector<int>{1, 2}));
    EXPECT_TRUE(manager->transitionSquences.IsActive());
}

TEST_F(WhiteScreenTest, TheMaskCoversAPopupShownMeanwhile) {
    manager->WhiteScreenTranslate(1.0f, 0.0f, nullptr);
    PopupB* b = PopupB::Get();
    b->Show(false, false, nullptr);
    EXPECT_NE(b->transform()->parent(), Mask()->transform()->parent());
    // Sibling indexes can be compared because the mask and the popup root share a parent. The
    // higher index draws later, so the mask covers whatever hangs under the popup root.
    EXPECT_GT(IndexOf(Mask()), IndexOf(Root())) << "the mask draws after the popup root";
}

TEST_F(PopupManagerTest, PopupTestOpensClosableWithItsShowClipOnTheContent) {
    PopupTest* popup = PopupTest::Get();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->animator);
    ASSERT_TRUE(popup->showAnimationClip);
    ASSERT_TRUE(popup->hideAnimationClip);
    EXPECT_TRUE(popup->animator->HasState(popup->showAnimationClip->name));
    EXPECT_TRUE(popup->animator->HasState(popup->hideAnimationClip->name));
    Transform* content = popup->transform()->GetChild(0);
    auto* group = content->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    auto* title = content->GetComponentInChildren<Text>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Popup test");

    int opened = 0;
    manager->EvtPopupOpen.Subscribe(3, [&](BasePopup* p) { opened += p == popup ? 1 : 0; });
    popup->Open();
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(popup->canCloseWithOverlay);
    // No frame has run since Open, so the first pose must be applied inside that call. Waiting for
    // the next step would leave the content at its own scale and alpha until then.
    EXPECT_FLOAT_EQ(content->localScale().x, 0.8f) << "the clip's first pose shows at once";
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);

    world.Step(popup->showAnimationClip->length);
    EXPECT_FLOAT_EQ(content->localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);

    // `popup` is a raw pointer and will dangle after the hide, so the Ref is what can still be
    // tested; it turns false once the object is destroyed.
    const Ref<PopupTest> ref = popup;
    Overlay()->GetComponent<Button>()->Press();
    EXPECT_EQ(Clicks(), 2);
    EXPECT_FALSE(popup->IsShowed());
    // Adding 0.5 before the cast rounds to the nearest frame. Without it a product such as 14.9999
    // would be cut to 14, and the checks on the last two frames would be one off.
    const int hideFrames = static_cast<int>(popup->hideAnimationClip->length * 60.0f + 0.5f);
    world.StepFrames(hideFrames - 1);
    EXPECT_TRUE(ref);
    world.StepFrames(1);
    EXPECT_FALSE(ref);
    EXPECT_NE(PopupTest::Get(), nullptr) << "a fresh one is built";
}

}  // namespace
}  // namespace tug::PopupSystem
