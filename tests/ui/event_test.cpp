// The UI event system: buttons, blocking by canvas groups and canvases, the order of pointer
// events, the drag threshold and clicking a button by path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d_system.h"
#include "engine/render/camera.h"
#include "tests/ui/ui_fixture.h"

namespace tug {
namespace {

using testing::UIWorldTest;

/// Writes every pointer event it gets as "<object> <event>".
class EventRecorder : public Component,
                      public IPointerDownHandler,
                      public IPointerUpHandler,
                      public IPointerEnterHandler,
                      public IPointerExitHandler,
                      public IPointerClickHandler,
                      public IBeginDragHandler,
                      public IDragHandler,
                      public IEndDragHandler {
  public:
    void OnPointerDown(PointerEventData&) override { Add("down"); }
    void OnPointerUp(PointerEventData&) override { Add("up"); }
    void OnPointerEnter(PointerEventData&) override { Add("enter"); }
    void OnPointerExit(PointerEventData&) override { Add("exit"); }
    void OnPointerClick(PointerEventData&) override { Add("click"); }
    void OnBeginDrag(PointerEventData&) override { Add("begin-drag"); }
    // Keeps the movement as well as the name, so a test can check how far each drag event says the
    // pointer went.
    void OnDrag(PointerEventData& e) override {
        Add("drag");
        deltas.push_back(e.delta);
    }
    void OnEndDrag(PointerEventData&) override { Add("end-drag"); }

    // Not owned. It must be set before the first event arrives, because Add writes through it
    // without a check; EventTest::Recorder does that. Recorders that share one journal show the
    // order of events across objects.
    std::vector<std::string>* journal = nullptr;
    std::vector<Vector2> deltas;

  private:
    void Add(const char* what) { journal->push_back(name() + " " + what); }
};

// Gives each test a canvas and one journal that its recorders share.
class EventTest : public UIWorldTest {
  protected:
    void SetUp() override {
        // An override replaces the base version, so it has to be called by hand, and before the
        // canvas is made.
        UIWorldTest::SetUp();
        canvas = MakeCanvas();
    }
    // Takes any component of the object to watch, so an image, a button or a bare transform will
    // do.
    EventRecorder* Recorder(Component* on) {
        auto* r = on->gameObject()->AddComponent<EventRecorder>();
        r->journal = &journal;
        return r;
    }
    Canvas* canvas = nullptr;
    std::vector<std::string> journal;
};

TEST_F(EventTest, AButtonClicksOnPressAndReleaseOverIt) {
    int clicks = 0;
    MakeButton(canvas->transform(), "Play", {0, 0}, {300, 120}, &clicks);
    world.StepFrames(1);
    // Off centre but inside: the button reaches 150 to each side and 60 up and down from the
    // middle.
    Tap(At({100, 40}));
    EXPECT_EQ(clicks, 1);

    Press(At({0, 0}));  // released off the button: no click
    Move(At({0, 400}));
    Release();
    EXPECT_EQ(clicks, 1);

    Press(At({0, 400}));  // pressed elsewhere, released on it: no click either
    Move(At({0, 0}));
    Release();
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventTest, ANotInteractableButtonDoesNotClick) {
    int clicks = 0;
    Button* button = MakeButton(canvas->transform(), "Play", {0, 0}, {300, 120}, &clicks);
    button->setInteractable(false);
    world.StepFrames(1);
    Tap(At({0, 0}));
    EXPECT_EQ(clicks, 0);
    button->setInteractable(true);
    // The same tap now works, so the flag alone held the first one back.
    Tap(At({0, 0}));
    EXPECT_EQ(clicks, 1);
}

// Separates two things a group can do: with interactable off its widgets don't react, yet they
// still stop the pointer from reaching what lies behind.
TEST_F(EventTest, AGroupThatIsNotInteractableIsHitButItsButtonsIgnoreThePointer) {
    int back = 0;
    int front = 0;
    MakeButton(canvas->transform(), "Back", {0, 0}, {300, 120}, &back);
    RectTransform* panel = MakeRect(canvas->transform(), "Panel", {0, 0}, {600, 600});
    auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
    group->interactable = false;
    // Lies exactly over the back button and comes later in the tree, so it is the one hit.
    MakeButton(panel, "Front", {0, 0}, {300, 120}, &front);
    world.StepFrames(1);
    Tap(At({0, 0}));
    EXPECT_EQ(front, 0);
    EXPECT_EQ(back, 0);  // the front button is still hit: nothing goes through
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
}

TEST_F(EventTest, AGroupThatBlocksRaycastsStopsThePointerAndOneThatDoesNotLetsItThrough) {
    int clicks = 0;
    MakeButton(canvas->transform(), "Play", {0, 0}, {300, 120}, &clicks);
    // A full-screen invisible mask above the button, as the game blocks touches.
    UI::Image* mask = MakeImage(canvas->transform(), "MaskBlock", {0, 0}, {0, 0});
    auto* maskRect = mask->rectTransform();
    maskRect->anchorMin = {0, 0};
    // Anchors in opposite corners with a size of zero stretch the mask over the whole canvas.
    maskRect->anchorMax = {1, 1};
    // Being fully transparent does not take an image out of hit testing.
    mask->color = Color::clear();
    auto* group = mask->gameObject()->AddComponent<CanvasGroup>();
    world.StepFrames(1);

    Tap(At({0, 0}));
    EXPECT_EQ(clicks, 0);
    // The group's flag covers the image on its own object too, so the tap falls through to the
    // button.
    group->blocksRaycasts = false;
    Tap(At({0, 0}));
    EXPECT_EQ(clicks, 1);
    group->blocksRaycasts = true;
    Tap(At({0, 0}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventTest, AHigherCanvasCoversALowerOneWhateverTheOrderOfCreation) {
    int clicks = 0;
    // Made after the fixture's canvas but sorted below it, so creation order and sorting order
    // disagree.
    Canvas* popup = MakeCanvas("Popup", -1);
    MakeImage(popup->transform(), "Cover", {0, 0}, {1080, 1920});
    MakeButton(canvas->transform(), "Play", {0, 0}, {300, 120}, &clicks);
    world.StepFrames(1);
    Tap(At({0, 0}));
    EXPECT_EQ(clicks, 1);  // the popup canvas sorts below
    // The new order must count for the very next tap, without building anything again.
    popup->sortingOrder = 10;
    Tap(At({0, 0}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventTest, EventsGoToTheFirstHandlerUpTheChain) {
    int clicks = 0;
    Button* button = MakeButton(canvas->transform(), "Play", {0, 0}, {300, 120}, &clicks);
    UI::Image* label = MakeImage(button->transform(), "Icon", {0, 0}, {100, 100});
    world.StepFrames(1);
    Tap(At({0, 0}));  // lands on the icon, a child without handlers
    EXPECT_EQ(clicks, 1);
    // With the icon out of hit testing the tap lands on the button's own image, and the count
    // rises just as before.
    label->raycastTarget = false;
    Tap(At({0, 0}));
    EXPECT_EQ(clicks, 2);
}

// Follows one press from entering the panel to leaving it. The drag starts once the pointer is
// more than the threshold away from where it was pressed, here at 12.
TEST_F(EventTest, PointerEventsInOrderWithTheDragThreshold) {
    UI::Image* panel = MakeImage(canvas->transform(), "Panel", {0, 0}, {800, 800});
    EventRecorder* recorder = Recorder(panel);
    world.StepFrames(1);

    Move(At({0, 0}));
    Press(At({0, 0}));
    Move(At({6, 0}));  // under the 10 px threshold: no drag yet
    EXPECT_EQ(journal, (std::vector<std::string>{"Panel enter", "Panel down"}));
    // This one move produces both begin-drag and the first drag.
    Move(At({12, 0}));
    Move(At({12, 0}));  // held still: no drag event
    Move(At({20, 5}));
    Release();
    Move(At({0, 600}));  // leaves the panel
    // The press was not taken over by another object, so the release still clicks.
    EXPECT_EQ(journal, (std::vector<std::string>{"Panel enter", "Panel down", "Panel begin-drag",
                                                 "Panel drag", "Panel drag", "Panel up",
                                                 "Panel click", "Panel end-drag", "Panel exit"}));
    // A delta counts from the last pointer position, not from the press: 12 - 6 = 6 for the first
    // drag, then (20, 5) - (12, 0) = (8, 5).
    EXPECT_EQ(recorder->deltas, (std::vector<Vector2>{{6, 0}, {8, 5}}));
}

// The button takes the press but handles no drags, so the drag goes up to the list. As another
// object now owns the gesture, the release must not click.
TEST_F(EventTest, ADragTakenByAParentCancelsTheClick) {
    UI::Image* list = MakeImage(canvas->transform(), "List", {0, 0}, {800, 800});
    Recorder(list);
    int clicks = 0;
    MakeButton(list->transform(), "Item", {0, 0}, {300, 120}, &clicks);
    world.StepFrames(1);
    Press(At({0, 0}));
    // 30 is well past the threshold of 10.
    Move(At({0, 30}));
    Release();
    EXPECT_EQ(clicks, 0);
    ASSERT_FALSE(journal.empty());
    // The pointer hits the item, but its parents count as entered too.
    EXPECT_EQ(journal.front(), "List enter");
    EXPECT_NE(std::find(journal.begin(), journal.end(), "List begin-drag"), journal.end());
    // The press stopped at the button, the first handler on the way up, so the list did not see
    // it.
    EXPECT_EQ(std::find(journal.begin(), journal.end(), "List down"), journal.end());
}

// From the centre, the inner image reaches 100 and the outer one 400, so 300 lies in the outer
// image alone and 600 in neither.
TEST_F(EventTest, EnterAndExitFollowThePointerAcrossNestedObjects) {
    UI::Image* outer = MakeImage(canvas->transform(), "Outer", {0, 0}, {800, 800});
    UI::Image* inner = MakeImage(outer->transform(), "Inner", {0, 0}, {200, 200});
    Recorder(outer);
    Recorder(inner);
    world.StepFrames(1);
    Move(At({300, 0}));  // outer only
    Move(At({0, 0}));    // into inner: outer stays entered
    Move(At({300, 0}));  // back out of inner
    Move(At({0, 600}));  // off both
    EXPECT_EQ(journal,
              (std::vector<std::string>{"Outer enter", "Inner enter", "Inner exit", "Outer exit"}));
}

TEST_F(EventTest, AFingerExitsWhenItLifts) {
    UI::Image* panel = MakeImage(canvas->transform(), "Panel", {0, 0}, {800, 800});
    Recorder(panel);
    world.StepFrames(1);
    // Goes to the input source directly to mark the press as a touch, then steps a frame by hand
    // so that the UI sees it.
    input->source().Press(At({0, 0}), /*touch=*/true);
    world.StepFrames(1);
    Release();
    // The exit comes without any move: a lifted finger is nowhere, unlike a mouse, which stays
    // over the panel after a release.
    EXPECT_EQ(journal, (std::vector<std::string>{"Panel enter", "Panel down", "Panel up",
                                                 "Panel click", "Panel exit"}));
}

TEST_F(EventTest, ButtonTintFollowsItsState) {
    Button* button = MakeButton(canvas->transform(), "Play", {0, 0}, {300, 120}, nullptr);
    // Without a fade the tint changes at once and can be compared exactly.
    button->colors.fadeDuration = 0.0f;
    Graphic* graphic = button->GetComponent<Graphic>();
    world.StepFrames(1);
    EXPECT_EQ(graphic->tintColor(), button->colors.normalColor);
    Press(At({0, 0}));
    EXPECT_EQ(button->currentSelectionState(), SelectionState::Pressed);
    EXPECT_EQ(graphic->tintColor(), button->colors.pressedColor);
    Release();
    // The mouse is still over the button after the release, so it goes back to Highlighted and not
    // to normal.
    EXPECT_EQ(button->currentSelectionState(), SelectionState::Highlighted);
    EXPECT_EQ(graphic->tintColor(), button->colors.highlightedColor);

    // A fade takes fadeDuration seconds of unscaled time, also when the game is paused.
    button->colors.fadeDuration = 0.5f;
    Time::setTimeScale(0.0f);
    button->setInteractable(false);
    // Half of the 0.5 second fade, so the alpha must lie strictly between its start and its end.
    world.Step(0.25);
    const Color half = graphic->tintColor();
    EXPECT_GT(half.a, button->colors.disabledColor.a);
    EXPECT_LT(half.a, button->colors.highlightedColor.a);
    // Now 0.55 seconds in all, past the end, so the tint must rest exactly on the disabled colour.
    world.Step(0.3);
    EXPECT_EQ(graphic->tintColor(), button->colors.disabledColor);
    // The time scale is set through a static call and not on this test's objects, so it is put
    // back.
    Time::setTimeScale(1.0f);
}

// ClickButton must do what a player's press would do and refuse where a player could not press,
// giving the reason in error.
TEST_F(EventTest, ClickByPathPressesTheButtonLikeThePointer) {
    int clicks = 0;
    Button* button = MakeButton(canvas->transform(), "Play", {0, 0}, {300, 120}, &clicks);
    auto* recorder = Recorder(button);
    world.StepFrames(1);
    std::string error;
    EXPECT_TRUE(ClickButton("Canvas/Play", &error)) << error;
    EXPECT_EQ(clicks, 1);
    // The recorder sits beside the Button on one object, and both get the events. No enter is
    // sent, since no pointer moves there.
    EXPECT_EQ(journal, (std::vector<std::string>{"Play down", "Play up", "Play click"}));
    (void)recorder;

    EXPECT_FALSE(ClickButton("Canvas/Nothing", &error));
    EXPECT_EQ(error, "no active object at Canvas/Nothing");
    EXPECT_FALSE(ClickButton("Canvas", &error));
    EXPECT_EQ(error, "Canvas has no Button");
    // What a player could not press is not clicked either.
    UI::Image* cover = MakeImage(canvas->transform(), "MaskBlock", {0, 0}, {1080, 1920});
    EXPECT_FALSE(ClickButton("Canvas/Play", &error));
    EXPECT_EQ(error, "the button 'Play' is covered by 'MaskBlock'");
    // Once the cover lets raycasts through, the button counts as reachable again.
    cover->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_TRUE(ClickButton("Canvas/Play", &error)) << error;
    EXPECT_EQ(clicks, 2);
    button->setInteractable(false);
    EXPECT_FALSE(ClickButton("Canvas/Play", &error));
    EXPECT_EQ(error, "the button 'Play' is not interactable");
    button->gameObject()->SetActive(false);
    // An inactive object is refused as well; the unchanged count below shows that no click slipped
    // through.
    EXPECT_FALSE(ClickButton("Canvas/Play", &error));
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventTest, AButtonDestroyedByItsOwnClickEndsTheEventCleanly) {
    int clicks = 0;
    Button* button = MakeButton(canvas->transform(), "Close", {0, 0}, {300, 120}, &clicks);
    // A Ref turns false once its object is gone, so the test can ask about the button after its
    // destruction, where the raw pointer must no longer be used.
    Ref<GameObject> object(button->gameObject());
    // Destroys the object while its own click is still being handled, so the event code must not
    // rely on it afterwards.
    button->onClick.AddListener([object] { Destroy(object.get()); });
    world.StepFrames(1);
    Tap(At({0, 0}));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(object);
    Tap(At({0, 0}));  // nothing there any more
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
}

// Objects in the world get the same events as widgets when the camera has a raycaster, in the same
// order and with deltas in screen pixels.
TEST_F(EventTest, ACameraWithAPhysicsRaycasterSendsUIEventsToColliders) {
    world.AddSystem<Physics2DSystem>();
    GameObject* eye = GameObject::Create("Main Camera");
    eye->setTag("MainCamera");
    eye->transform()->setPosition({0, 0, -10});
    eye->AddComponent<Camera>()->orthographicSize = 5.0f;  // 192 px per unit on 1920
    eye->AddComponent<Physics2DRaycaster>();
    // Left at the origin, where the camera looks, so the middle of the screen hits it.
    GameObject* wheel = GameObject::Create("Wheel");
    wheel->AddComponent<BoxCollider2D>();
    EventRecorder* recorder = Recorder(wheel->transform());
    world.StepFrames(1);

    Press(At({0, 0}));
    Move(At({15, 0}));
    // 40 px is about 0.21 units at 192 px per unit, so the pointer is still on the wheel at the
    // release.
    Move(At({40, 0}));
    Release();
    EXPECT_EQ(journal, (std::vector<std::string>{"Wheel enter", "Wheel down", "Wheel begin-drag",
                                                 "Wheel drag", "Wheel drag", "Wheel up",
                                                 "Wheel click", "Wheel end-drag"}));
    // The first move passes the threshold at once, so its whole 15 px are reported; the second
    // adds 40 - 15 = 25.
    EXPECT_EQ(recorder->deltas, (std::vector<Vector2>{{15, 0}, {25, 0}}));

    // A widget over it takes the pointer first.
    journal.clear();
    MakeImage(canvas->transform(), "Cover", {0, 0}, {400, 400});
    world.StepFrames(1);
    Tap(At({0, 0}));
    // The cover has no recorder and writes nothing. The wheel learns that the pointer left it and
    // gets no press.
    EXPECT_EQ(journal, (std::vector<std::string>{"Wheel exit"}));
}

TEST_F(UIWorldTest, WithoutAnInputSystemTheUIWarnsOnce) {
    // A second world beside the fixture's own, given a UISystem but no InputSystem.
    TestWorld bare;
    Screen::SetSize(1080, 1920);
    bare.AddSystem<UISystem>();
    // Starts after the system was added, so the warning counted here is one logged while stepping.
    LogCapture log;
    bare.StepFrames(3);
    // Three frames and one warning: it must not be repeated on each frame.
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "no InputSystem"), 1);
}

}  // namespace
}  // namespace tug
