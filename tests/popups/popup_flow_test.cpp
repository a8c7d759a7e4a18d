// Showing, hiding and queuing popups, frame by frame on the fixed-step clock (60 frames a
// second). Test popups: A shows in 0.3 s and hides in 0.5 s (18 and 30 frames), B in 0.25 s and
// 0.2 s (15 and 12 frames); the overlay fades in 0.25 s (15 frames).
#include <string>
#include <vector>

#include "tests/popups/popup_fixture.h"

namespace tug::PopupSystem {
namespace {

using PopupFlowTest = PopupFixture;

TEST_F(PopupFlowTest, ShowingBHidesAAndKeepsBsContentHiddenForAsHideClip) {
    PopupA* a = PopupA::Get();
    ShowAndSettle(a);
    // A Ref turns false once its object is destroyed, which the raw pointer cannot tell. After
    // that point `a` must not be used.
    const Ref<PopupA> aRef = a;
    std::vector<BasePopup*> opened;
    // Subscribed after A has settled, so the list can receive B's opening but not A's.
    manager->EvtPopupOpen.Subscribe(1, [&](BasePopup* p) { opened.push_back(p); });
    PopupB* b = PopupB::Get();
    int bShown = 0;

    b->Show(false, false, [&] { ++bShown; });
    EXPECT_FALSE(a->IsShowed());
    EXPECT_EQ(a->animator->currentStateName(), "PopupAHide");
    EXPECT_TRUE(b->IsShowed()) << "a waiting popup counts as shown";
    EXPECT_FALSE(ContentActive(b));
    // A leaves the stack as soon as it starts to hide, not when its clip ends.
    EXPECT_EQ(manager->popupStacks, (std::vector<Ref<BasePopup>>{b}));
    EXPECT_TRUE(opened.empty()) << "B has not started its show animation yet";

    // One frame short of A's 30-frame hide clip: B has neither its content nor an animator state
    // yet.
    world.StepFrames(29);
    EXPECT_TRUE(aRef) << "A is still playing its hide clip";
    EXPECT_FALSE(ContentActive(b));
    EXPECT_EQ(b->animator->currentStateName(), "");

    world.StepFrames(1);  // 0.5 s: A is destroyed, then B animates in
    EXPECT_FALSE(aRef);
    EXPECT_TRUE(ContentActive(b));
    EXPECT_EQ(b->animator->currentStateName(), "PopupBShow");
    EXPECT_EQ(opened, (std::vector<BasePopup*>{b}));
    EXPECT_EQ(IndexOf(Overlay()), IndexOf(b) - 1) << "the overlay sits directly under B";

    // B's 15 frames count from the moment A was destroyed, not from the call to Show, so the
    // callback comes 45 frames after that call.
    world.StepFrames(14);
    EXPECT_EQ(bShown, 0);
    world.StepFrames(1);
    EXPECT_EQ(bShown, 1);

    world.Step(1.0);
    EXPECT_EQ(manager->popupStacks, (std::vector<Ref<BasePopup>>{b}));
    EXPECT_TRUE(manager->hasPopupShowing);
    // The two children are the overlay and B.
    EXPECT_EQ(Root()->childCount(), 2);
    EXPECT_EQ(IndexOf(Overlay()), IndexOf(b) - 1);
    EXPECT_TRUE(OverlayActive());
    EXPECT_FLOAT_EQ(OverlayAlpha(), manager->transparentAmount);
    EXPECT_EQ(bShown, 1);
}

TEST_F(PopupFlowTest, ReshowingAShownPopupRestartsItsShowAndKeepsItsCallbacks) {
    PopupA* a = PopupA::Get();
    int first = 0;
    int second = 0;
    a->Show(true, false, [&] { ++first; });
    // A's show clip of 0.3 s ends here. The six further frames let it rest, so the next Show
    // replays a finished clip.
    world.StepFrames(18);
    EXPECT_EQ(first, 1);
    world.StepFrames(6);

    // This call differs from the first in all three arguments. The click is played and the clip
    // restarts, but the overlay rule and the callback given here are not taken over.
    a->Show(false, true, [&] { ++second; });
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(a->animator->currentStateName(), "PopupAShow");
    EXPECT_EQ(a->animator->stateTime(), 0.0f);
    EXPECT_TRUE(a->animator->isPlaying());
    EXPECT_EQ(IndexOf(Overlay()), IndexOf(a) - 1);

    // The replay takes the full 18 frames again, counted from the second Show.
    world.StepFrames(17);
    EXPECT_EQ(first, 1);
    world.StepFrames(1);
    EXPECT_EQ(first, 2) << "the stored callback runs again at the end of the replay";
    world.Step(2.0);
    EXPECT_EQ(second, 0) << "the new callback is dropped";

    // The overlay rule of the first show stays: a click on the overlay still closes it.
    Overlay()->GetComponent<Button>()->Press();
    EXPECT_FALSE(a->IsShowed());
    EXPECT_EQ(Clicks(), 2);
}

// Two clocks run here. A's hide keeps the one started by its own Hide and ends after 10 + 20 = 30
// frames, while B waits 30 frames from its own Show. For the 10 frames between the two ends, A is
// gone and B's content is still hidden.
TEST_F(PopupFlowTest, ShowingBDuringAsHideDropsAsCallbackAndStillWaitsAsWholeHideClip) {
    PopupA* a = PopupA::Get();
    ShowAndSettle(a);
    const Ref<PopupA> aRef = a;
    int aHidden = 0;
    // This callback is lost: B's Show hides A a second time without a callback, and that replaces
    // it.
    a->Hide([&] { ++aHidden; });
    world.StepFrames(10);

    PopupB* b = PopupB::Get();
    b->Show(false, false, nullptr);
    EXPECT_EQ(manager->popupStacks, (std::vector<Ref<BasePopup>>{b})) << "A is off the stack";

    world.StepFrames(20);  // A's own hide ends 30 frames after its Hide
    EXPECT_FALSE(aRef);
    EXPECT_EQ(aHidden, 0) << "hidden again with no callback, which replaced it";
    EXPECT_FALSE(ContentActive(b));

    // 20 + 9 = 29 frames since B's Show, so its content is due on the next one.
    world.StepFrames(9);
    EXPECT_FALSE(ContentActive(b));
    world.StepFrames(1);  // 0.5 s after B's show
    EXPECT_TRUE(ContentActive(b));
    world.Step(2.0);
    EXPECT_EQ(aHidden, 0);
    EXPECT_TRUE(manager->hasPopupShowing);
}

TEST_F(PopupFlowTest, AHideCallbackRunsAfterTheDestructionAndBeforeTheOverlayIsReplaced) {
    struct Case {
        const char* name;
        bool animated;
        int framesToDestroy;
    };
    for (const Case& c : {Case{"hide clip", true, 30}, Case{"no animator", false, 0}}) {
        SCOPED_TRACE(c.name);
        // One side is cast because the two popup types have no common type of their own; the other
        // then converts to BasePopup as well.
        BasePopup* popup = c.animated ? static_cast<BasePopup*>(PopupA::Get()) : PopupPlain::Get();
        ShowAndSettle(popup);
        const Ref<BasePopup> ref = popup;
        std::vector<std::string> order;
        manager->EvtPopupClose.Subscribe(7, [&](BasePopup* closed) {
            EXPECT_EQ(closed, ref.get());
            order.push_back("close event");
        });
        popup->Hide([&] {
            order.push_back("callback");
            EXPECT_FALSE(ref) << "the popup is destroyed first";
            // The one child left is the overlay.
            EXPECT_EQ(Root()->childCount(), 1);
            EXPECT_TRUE(manager->hasPopupShowing) << "the overlay is not re-placed yet";
        });
        // Without an animator the close event, the destruction and the callback all happen inside
        // Hide, so there is no frame to step and the order is already complete.
        if (c.framesToDestroy > 0) {
            world.StepFrames(c.framesToDestroy - 1);
            EXPECT_TRUE(order.empty());
            world.StepFrames(1);
        }
        EXPECT_EQ(order, (std::vector<std::string>{"close event", "callback"}));
        EXPECT_FALSE(manager->hasPopupShowing);
        // The handler refers to `order` and `ref`, which end with this pass, so it must be removed
        // before the next one closes a popup.
        manager->EvtPopupClose.Unsubscribe(7);
        world.Step(1.0);
    }
}

TEST_F(PopupFlowTest, AHideCallbackGivenWhileNotShownIsClearedByTheNextShow) {
    PopupB* b = PopupB::Get();
    int stale = 0;
    // Hiding a popup that is not shown leaves it usable and does not run the callback, either now
    // or when a later hide completes.
    b->Hide([&] { ++stale; });
    EXPECT_FALSE(b->IsShowed());
    ShowAndSettle(b);
    b->Hide();
    world.Step(1.0);
    EXPECT_EQ(stale, 0);
}

TEST_F(PopupFlowTest, TheLastCloseFadesTheOverlayOutAndThenDeactivatesIt) {
    PopupB* b = PopupB::Get();
    ShowAndSettle(b);
    ASSERT_TRUE(OverlayActive());
    ASSERT_FLOAT_EQ(OverlayAlpha(), 0.6f);

    b->Hide();
    // B's hide clip lasts 12 frames, so it is one frame from its end and the overlay still belongs
    // to it.
    world.StepFrames(11);
    EXPECT_TRUE(manager->hasPopupShowing);
    world.StepFrames(1);  // 0.2 s: B is destroyed and the fade starts
    EXPECT_FALSE(manager->hasPopupShowing) << "false from the start of the fade";
    EXPECT_TRUE(OverlayActive());
    // The fade has barely begun: the alpha started at 0.6 and runs down to 0 over 15 frames.
    EXPECT_GT(OverlayAlpha(), 0.5f);

    // The frame that destroyed B counts as the first of the fade. With these 13 it makes 14, and
    // the next frame is the fifteenth, which ends it.
    world.StepFrames(13);
    EXPECT_TRUE(OverlayActive());
    EXPECT_GT(OverlayAlpha(), 0.0f);
    world.StepFrames(1);  // fadeTweenTime (15 frames) after the fade began
    EXPECT_FLOAT_EQ(OverlayAlpha(), 0.0f);
    EXPECT_FALSE(OverlayActive());
    EXPECT_TRUE(manager->popupStacks.empty());
}

TEST_F(PopupFlowTest, APopupShownDuringTheLastClosesFadeKeepsItsOverlay) {
    PopupPlain* first = PopupPlain::Get();
    ShowAndSettle(first);
    first->Hide();  // no animator: gone at once, the overlay starts fading out
    ASSERT_FALSE(manager->hasPopupShowing);
    // A third of the 15-frame fade-out. Left running, it would reach 0 and deactivate the overlay
    // 10 frames into the next popup's show.
    world.StepFrames(5);

    PopupPlain* next = PopupPlain::Get();
    int shown = 0;
    next->Show(false, false, [&] { ++shown; });
    // Long enough for both the new fade-in and the end of the old fade-out, had it not been
    // stopped.
    world.Step(1.0);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(OverlayActive()) << "the earlier fade-out must not switch the overlay off";
    EXPECT_FLOAT_EQ(OverlayAlpha(), 0.6f);
}

TEST_F(PopupFlowTest, AnOverlayClickClosesOnlyAPopupShownClosableByTheOverlay) {
    for (bool closable : {true, false}) {
        SCOPED_TRACE(closable ? "closable" : "not closable");
        PopupA* a = PopupA::Get();
        ShowAndSettle(a, closable);
        const Ref<PopupA> ref = a;
        const int clicks = Clicks();

        Overlay()->GetComponent<Button>()->Press();
        EXPECT_EQ(Clicks(), clicks + (closable ? 1 : 0));
        // A closable popup stops counting as shown at the click itself, although its hide clip
        // plays for another 30 frames.
        EXPECT_EQ(a->IsShowed(), !closable);
        world.Step(1.0);
        EXPECT_EQ(static_cast<bool>(ref), !closable);
        // No handler is left on the overlay event in either case: the popup that closed has given
        // up its own, and the one that cannot close this way has none.
        EXPECT_EQ(manager->EvtTouchOverlay.count(), 0);
        // The popup that ignored the click is still open, so it is closed by hand to let the last
        // click below find nothing to hide.
        if (!closable) {
            a->Hide();
            world.Step(1.0);
        }

        // A click while the overlay fades out after the last popup does nothing.
        Overlay()->GetComponent<Button>()->Press();
        EXPECT_EQ(Clicks(), clicks + (closable ? 1 : 0));
        world.Step(1.0);
    }
}

TEST_F(PopupFlowTest, APopupWithoutClipsIsShownWhenTheOverlayHasFadedInAndHiddenAtOnce) {
    for (bool withAnimator : {false, true}) {
        SCOPED_TRACE(withAnimator ? "animator, no clips" : "no animator");
        // Must come before Get, since Awake reads the lengths when the popup is built. The default
        // of -1 for both makes no clips, so the popup has an animator with nothing to play.
        PopupA::lengths = {};
        BasePopup* popup =
            withAnimator ? static_cast<BasePopup*>(PopupA::Get()) : PopupPlain::Get();
        int shown = 0;
        popup->Show(false, false, [&] { ++shown; });
        EXPECT_TRUE(ContentActive(popup));
        // With no show clip, the overlay's fade-in of 15 frames decides when the show is complete.
        world.StepFrames(14);
        EXPECT_EQ(shown, 0);
        world.StepFrames(1);  // the overlay's 0.25 s fade-in completes
        EXPECT_EQ(shown, 1);

        const Ref<BasePopup> ref = popup;
        popup->Hide();
        // No hide clip means no wait: the popup is destroyed before Hide returns.
        EXPECT_FALSE(ref);
        EXPECT_FALSE(manager->hasPopupShowing);
        world.Step(1.0);
    }
}

TEST_F(PopupFlowTest, AQueuedPopupWaitsDeactivatedOnceAndShowsWhenTheCurrentOneHasClosed) {
    PopupA* a = PopupA::Get();
    ShowAndSettle(a);
    PopupB* b = PopupB::Get();
    int firstQueue = 0;
    int secondQueue = 0;
    // A is showing, so B is deactivated and put in the queue. The second call adds no second entry
    // but does replace the callback.
    b->Queue(
        true, [&] { ++firstQueue; }, false);
    b->Queue(
        true, [&] { ++secondQueue; }, false);
    EXPECT_FALSE(b->gameObject()->activeSelf());
    EXPECT_EQ(manager->popupQueue.size(), 1u) << "queued twice, queued once";
    EXPECT_FALSE(b->IsShowed());
    // Counted after both Queue calls, so the one extra click found later belongs to B's turn.
    const int clicks = Clicks();

    a->Hide();
    world.StepFrames(29);
    EXPECT_FALSE(b->gameObject()->activeSelf());
    world.StepFrames(1);  // A finishes hiding: B takes its turn
    EXPECT_TRUE(b->gameObject()->activeSelf());
    EXPECT_TRUE(b->IsShowed());
    EXPECT_TRUE(ContentActive(b)) << "nothing left to wait for";
    EXPECT_EQ(Clicks(), clicks + 1) << "a queued popup plays the click when shown";
    EXPECT_TRUE(manager->popupQueue.empty());

    // B's 15 show frames start when its turn comes, in the same frame in which A finished hiding.
    world.StepFrames(14);
    EXPECT_EQ(secondQueue, 0);
    world.StepFrames(1);
    EXPECT_EQ(secondQueue, 1);
    EXPECT_EQ(firstQueue, 0) << "the second Queue replaced the callback";

    Overlay()->GetComponent<Button>()->Press();
    EXPECT_TRUE(b->IsShowed()) << "a queued popup never closes by the overlay";
}

TEST_F(PopupFlowTest, AQueueCallbackRunsBeforeTheCallbackOfTheLaterShow) {
    PopupA* a = PopupA::Get();
    ShowAndSettle(a);
    PopupB* b = PopupB::Get();
    std::vector<std::string> order;
    b->Queue(
        false, [&] { order.push_back("queue"); }, false);
    ASSERT_FALSE(b->gameObject()->activeSelf());

    // Queue deactivated the popup, so it is made active again before it is shown directly, ahead
    // of its turn.
    b->gameObject()->SetActive(true);
    b->Show(false, false, [&] { order.push_back("show"); });
    world.StepFrames(30 + 15);  // A's hide clip, then B's show clip
    // Guards the two index reads below. It allows more entries than two, since just the order of
    // the first two matters here.
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "queue");
    EXPECT_EQ(order[1], "show");
}

TEST_F(PopupFlowTest, TheOrderedPopupTakesTheTurnAndTheNextOneWaitsForIt) {
    PopupB* b = PopupB::Get();
    b->Queue(false, nullptr, false);
    EXPECT_EQ(manager->CurrentOrderPopup, Ref<BasePopup>(b));
    EXPECT_TRUE(b->IsShowed()) << "nothing was showing: shown at once";
    EXPECT_EQ(Clicks(), 1);
    world.Step(1.0);

    // B already holds the turn, so ordering it again goes straight to another show. Any other
    // popup would be queued while B is showing, as C is below.
    manager->OderPopup(b, false, nullptr, false);
    EXPECT_TRUE(b->gameObject()->activeSelf()) << "the ordered popup is shown again, not queued";
    EXPECT_TRUE(manager->popupQueue.empty());

    PopupC* c = PopupC::Get();
    c->Queue(false, nullptr, false);
    EXPECT_FALSE(c->gameObject()->activeSelf());
    b->Hide();
    // B's hide clip of 0.2 s. In its last frame B is destroyed and C is taken from the queue.
    world.StepFrames(12);
    EXPECT_TRUE(c->IsShowed());
    // C is shown from the queue and does not become the ordered popup in B's place.
    EXPECT_FALSE(manager->CurrentOrderPopup) << "none once the ordered popup is destroyed";
}

TEST_F(PopupFlowTest, ChangeSortOrderMovesThePopupAndMinusOneChangesNothing) {
    PopupA* a = PopupA::Get();
    PopupB* b = PopupB::Get();
    ASSERT_EQ(Root()->childCount(), 3);  // the overlay, A, B
    EXPECT_EQ(a->SortOrder(), 1) << "its position when created";
    EXPECT_EQ(b->SortOrder(), 2);

    a->ChangeSortOrder(-1);
    EXPECT_EQ(IndexOf(a), 1);
    EXPECT_EQ(a->SortOrder(), 1);

    a->ChangeSortOrder(0);
    EXPECT_EQ(IndexOf(a), 0);
    EXPECT_EQ(a->SortOrder(), 0);

    // The requested number is kept as it is while the position is limited: among three children 40
    // lands at index 2, yet SortOrder still gives 40.
    a->ChangeSortOrder(40);
    EXPECT_EQ(IndexOf(a), 2) << "past the last child: placed last";
    EXPECT_EQ(a->SortOrder(), 40);

    // B's own order is still 2 from its creation, although A's moves have put it at index 1. Show
    // makes the order 3, which is past the last child, so B goes to index 2.
    b->Show(false, false, nullptr);
    EXPECT_EQ(b->SortOrder(), 3) << "one past its own order when shown";
    EXPECT_EQ(IndexOf(b), 2);
}

TEST_F(PopupFlowTest, GetBuildsOnePopupUnderTheRootAndAFreshOneOnceItIsDestroyed) {
    PopupA* a = PopupA::Get();
    EXPECT_EQ(PopupA::Get(), a);
    EXPECT_EQ(a->transform()->parent(), Root());
    EXPECT_EQ(IndexOf(a), Root()->childCount() - 1);
    EXPECT_FALSE(a->IsShowed());
    // The id is kept because a new popup could be given the address of the destroyed one, which
    // would make a comparison of pointers meaningless.
    const std::uint64_t firstId = a->instanceId();

    ShowAndSettle(a);
    a->Hide();
    world.Step(1.0);
    PopupA* fresh = PopupA::Get();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->instanceId(), firstId);
    EXPECT_FALSE(fresh->IsShowed());
}

TEST_F(PopupFlowTest, GetKeepsAnActiveInstanceFoundInTheScenes) {
    // The index depends on how many templates the manager holds before the fixture adds its own.
    // If that number changes, the component lookup below finds no PopupA and the assertion stops
    // the test.
    GameObject* placed = Instantiate(*manager->prefabs[1]);  // PopupA's template, top level
    PopupA* found = placed->GetComponent<PopupA>();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(PopupA::Get(), found);
    EXPECT_EQ(Root()->childCount(), 1) << "nothing built under the popup root";
}

TEST_F(PopupFlowTest, APopupDestroyedBeforeTheOverlayFadedInNeverReportsItsShow) {
    PopupPlain* plain = PopupPlain::Get();
    int plainShown = 0;
    plain->Show(false, false, [&] { ++plainShown; });
    // The popup has no show clip, so its callback waits for the 15-frame fade-in and is still
    // pending when B takes over at frame 5.
    world.StepFrames(5);
    PopupB::Get()->Show(false, false, nullptr);  // hides and destroys the plain popup at once
    // B's own show would complete in this time, so a callback left over from the destroyed popup
    // would have had its chance to run.
    world.Step(1.0);
    EXPECT_EQ(plainShown, 0);
}

TEST_F(PopupFlowTest, PopupsRunOnRealTimeWhileTheGameIsPaused) {
    // Stops scaled time. The clips go on because the fixture's templates set the animator to
    // UnscaledTime, and the waits and callbacks must keep to real time too.
    Time::setTimeScale(0.0f);
    PopupA* a = PopupA::Get();
    int shown = 0;
    a->Show(false, false, [&] { ++shown; });
    world.StepFrames(18);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(a->animator->isPlaying()) << "the clip ran to its end on unscaled time";

    PopupB* b = PopupB::Get();
    b->Show(false, false, nullptr);
    // The wait for A's hide clip also takes its usual 30 frames while the game is paused.
    world.StepFrames(30);
    EXPECT_TRUE(ContentActive(b));
    Time::setTimeScale(1.0f);
}

TEST_F(PopupFlowTest, SequenceHidePopupAndCloseAllPopupHideTheTopPopup) {
    // Returns whether there was a popup to hide, so an empty stack gives false.
    EXPECT_FALSE(manager->SequenceHidePopup()) << "nothing to hide";
    EXPECT_FALSE(manager->hasPopupShowing);

    PopupB* b = PopupB::Get();
    ShowAndSettle(b);
    EXPECT_TRUE(manager->SequenceHidePopup());
    EXPECT_FALSE(b->IsShowed());
    world.Step(1.0);
    EXPECT_FALSE(manager->hasPopupShowing);

    PopupA* a = PopupA::Get();
    ShowAndSettle(a);
    const Ref<PopupA> ref = a;
    manager->CloseAllPopup();
    EXPECT_FALSE(a->IsShowed());
    // 15 frames complete the overlay's fade, but A's hide clip needs 30. The fade therefore
    // started with the call, not after A was destroyed as in an ordinary last close.
    world.StepFrames(15);
    EXPECT_FALSE(OverlayActive()) << "the overlay fades out at once, under the hiding popup";
    world.Step(1.0);
    EXPECT_FALSE(ref);
}

TEST_F(PopupFlowTest, WithoutTheDefaultTransparencyTheOverlayFadesOutOnShow) {
    // Set before Show, which then fades the overlay out. The show cannot rely on a fade-in to
    // complete, so its callback comes from B's 0.25 s clip.
    manager->usingDefaultTransparent = false;
    PopupB* b = PopupB::Get();
    int shown = 0;
    b->Show(false, false, [&] { ++shown; });
    world.Step(1.0);
    EXPECT_EQ(shown, 1) << "a show clip still completes the show";
    EXPECT_FALSE(OverlayActive());
    // This tells whether a popup is open, not whether the overlay is visible, so it stays true
    // with the overlay inactive.
    EXPECT_TRUE(manager->hasPopupShowing);
}

}  // namespace
}  // namespace tug::PopupSystem
