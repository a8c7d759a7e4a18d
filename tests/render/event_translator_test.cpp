/*
 * Feeds hand-built SDL events to a translator and checks which platform events come out, then
 * drives a headless window with injected events. Since a translator remembers its sizes and which
 * finger or mouse press holds the pointer, sizes are set before events go in, and the events of a
 * case form an ordered sequence. Positions are expected in drawable pixels, whether they start as
 * window points or as touch fractions. The window test needs no display: its events are pushed by
 * hand and its state is checked after polling.
 */
#include "engine/platform/sdl_event_translator.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/screen.h"
#include "engine/platform/window.h"

namespace tug {
namespace {

SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// Positions are in window points. The which value tells an ordinary mouse, 0 here, from
// SDL_TOUCH_MOUSEID, which marks mouse events SDL makes from touches.
SDL_Event Button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Motion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives touch positions as fractions of the window, so they scale by the full drawable size:
// 0.5 and 0.25 become 540 and 480 on 1080 x 1920.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// The whole-number y drops the fraction, 1.5 becoming 1, so a test expecting 1.5 passes only when
// preciseY is read.
SDL_Event Wheel(float y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = y;
    e.wheel.y = static_cast<Sint32>(y);
    e.wheel.direction = direction;
    return e;
}

// When reported is false the other two fields are not compared; the table fills them with Quit and
// an empty position.
struct Expected {
    bool reported;
    PlatformEventType type;
    Vector2 position;
};

struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<Expected> expected;  // one per event
};

class Translator : public ::testing::Test {
  protected:
    // A HiDPI window: 540 x 960 points drawn on 1080 x 1920 pixels.
    void SetUp() override { translator.SetSizes(540, 960, 1080, 1920); }
    SdlEventTranslator translator;
};

TEST_F(Translator, MapsSdlEventsToPlatformEvents) {
    using T = PlatformEventType;
    // Mouse positions double, as 1080 / 540 = 2, so (100, 200) becomes (200, 400). In the finger
    // case, finger 7 holds the pointer until it lifts; only then does finger 8, ignored until now,
    // get a PointerDown. SDL_Event{SDL_QUIT} sets the union's first member, the type.
    const std::vector<Case> cases = {
        {"window close and quit both quit",
         {Window(SDL_WINDOWEVENT_CLOSE), SDL_Event{SDL_QUIT}},
         {{true, T::Quit, {}}, {true, T::Quit, {}}}},
        {"focus and visibility",
         {Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_FOCUS_GAINED),
          Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_RESTORED),
          Window(SDL_WINDOWEVENT_MOVED)},
         {{true, T::FocusLost, {}},
          {true, T::FocusGained, {}},
          {true, T::Minimized, {}},
          {true, T::Restored, {}},
          {false, T::Quit, {}}}},
        {"phone background and foreground",
         {SDL_Event{SDL_APP_DIDENTERBACKGROUND}, SDL_Event{SDL_APP_DIDENTERFOREGROUND}},
         {{true, T::Minimized, {}}, {true, T::Restored, {}}}},
        {"mouse press, move and release in drawable pixels",
         {Button(SDL_MOUSEBUTTONDOWN, 100, 200), Motion(110, 210),
          Button(SDL_MOUSEBUTTONUP, 120, 220)},
         {{true, T::PointerDown, {200, 400}},
          {true, T::PointerMove, {220, 420}},
          {true, T::PointerUp, {240, 440}}}},
        {"only the left button is the pointer",
         {Button(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT),
          Button(SDL_MOUSEBUTTONUP, 1, 1, SDL_BUTTON_MIDDLE)},
         {{false, T::Quit, {}}, {false, T::Quit, {}}}},
        {"mouse copies of touches are ignored",
         {Button(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
          Motion(6, 6, SDL_TOUCH_MOUSEID)},
         {{false, T::Quit, {}}, {false, T::Quit, {}}}},
        {"first finger drives the pointer, a second finger is ignored",
         {Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f),
          Finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f), Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f),
          Finger(SDL_FINGERUP, 8, 0.2f, 0.2f), Finger(SDL_FINGERUP, 7, 1.0f, 1.0f),
          Finger(SDL_FINGERDOWN, 8, 0.0f, 0.0f)},
         {{true, T::PointerDown, {540, 480}},
          {false, T::Quit, {}},
          {false, T::Quit, {}},
          {true, T::PointerMove, {540, 960}},
          {false, T::Quit, {}},
          {true, T::PointerUp, {1080, 1920}},
          {true, T::PointerDown, {0, 0}}}},
        {"touches copied from the mouse are ignored",
         {Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)},
         {{false, T::Quit, {}}}},
        {"a finger while the mouse is held is ignored",
         {Button(SDL_MOUSEBUTTONDOWN, 10, 10), Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f),
          Button(SDL_MOUSEBUTTONUP, 10, 10)},
         {{true, T::PointerDown, {20, 20}}, {false, T::Quit, {}}, {true, T::PointerUp, {20, 20}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The held pointer is kept between events, so each case needs its own translator: the
        // two-finger case ends with finger 8 still down, which would spoil the cases after it.
        SdlEventTranslator fresh;
        fresh.SetSizes(540, 960, 1080, 1920);
        ASSERT_EQ(c.events.size(), c.expected.size());
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            SCOPED_TRACE(i);
            PlatformEvent out;
            bool reported = fresh.Translate(c.events[i], out);
            EXPECT_EQ(reported, c.expected[i].reported);
            // The contents of out are compared only when an event was both produced and expected;
            // a mismatch has already been recorded above.
            if (!reported || !c.expected[i].reported) continue;
            EXPECT_EQ(out.type, c.expected[i].type) << PlatformEventTypeName(out.type) << " vs "
                                                    << PlatformEventTypeName(c.expected[i].type);
            EXPECT_EQ(out.position, c.expected[i].position);
        }
    }
}

TEST_F(Translator, ResizeReportsTheDrawableSize) {
    translator.SetSizes(600, 800, 1200, 1600);
    PlatformEvent out;
    // The built event carries no size of its own, so 1200 x 1600 must come from the last SetSizes
    // call.
    ASSERT_TRUE(translator.Translate(Window(SDL_WINDOWEVENT_SIZE_CHANGED), out));
    EXPECT_EQ(out.type, PlatformEventType::Resized);
    EXPECT_EQ(out.width, 1200);
    EXPECT_EQ(out.height, 1600);
}

TEST_F(Translator, KeysCarryTheirNameAndRepeat) {
    PlatformEvent out;
    ASSERT_TRUE(translator.Translate(Key(SDL_KEYDOWN, SDLK_ESCAPE), out));
    EXPECT_EQ(out.type, PlatformEventType::Key);
    EXPECT_TRUE(out.keyDown);
    EXPECT_EQ(out.key, "Escape");
    ASSERT_TRUE(translator.Translate(Key(SDL_KEYDOWN, SDLK_F11, 1), out));
    EXPECT_EQ(out.key, "F11");
    EXPECT_TRUE(out.repeat);
    // The same out is reused, so the release has to overwrite keyDown, which was true after the
    // first press.
    ASSERT_TRUE(translator.Translate(Key(SDL_KEYUP, SDLK_a), out));
    EXPECT_FALSE(out.keyDown);
    EXPECT_EQ(out.key, "A");
}

TEST_F(Translator, WheelFollowsTheDeviceDirection) {
    PlatformEvent out;
    ASSERT_TRUE(translator.Translate(Wheel(1.5f), out));
    EXPECT_FLOAT_EQ(out.wheelDelta, 1.5f);
    // A flipped direction turns the sign round, and a movement of zero yields no event.
    ASSERT_TRUE(translator.Translate(Wheel(2.0f, SDL_MOUSEWHEEL_FLIPPED), out));
    EXPECT_FLOAT_EQ(out.wheelDelta, -2.0f);
    EXPECT_FALSE(translator.Translate(Wheel(0.0f), out));
}

TEST(HeadlessWindow, OpensNothingAndReportsItsSizeAndInjectedEvents) {
    WindowOptions options;
    options.headless = true;
    options.width = 1080;
    options.height = 2400;
    // The builder function above is also called Window, but a name before :: is looked up only
    // among types and namespaces, so this finds the class.
    auto window = Window::Create(options);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->headless());
    EXPECT_EQ(window->sdlWindow(), nullptr);
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 2400);
    EXPECT_FALSE(window->WaitEvents(1000));  // returns at once: nothing can arrive

    std::vector<PlatformEvent> events;
    window->PushEvent({.type = PlatformEventType::FocusLost});
    window->PushEvent({.type = PlatformEventType::Resized, .width = 720, .height = 1280});
    EXPECT_TRUE(window->WaitEvents(0));
    window->PollEvents(events);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(window->paused());
    EXPECT_EQ(window->drawableWidth(), 720);
    EXPECT_EQ(Screen::height(), 1280);

    // Regained focus does not lift the pause once the window is minimised as well; the Restored
    // that follows does.
    window->PushEvent({.type = PlatformEventType::FocusGained});
    window->PushEvent({.type = PlatformEventType::Minimized});
    window->PollEvents(events);
    EXPECT_TRUE(window->paused());
    window->PushEvent({.type = PlatformEventType::Restored});
    window->PushEvent({.type = PlatformEventType::Quit});
    window->PollEvents(events);
    EXPECT_FALSE(window->paused());
    EXPECT_TRUE(window->quitRequested());
    // Polling replaces the list's contents, so with nothing queued the two events of the last poll
    // are gone.
    window->PollEvents(events);
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace tug
