// Screens authored in data: every widget's fields read from a template, wired events, and a
// bad field stopping the load with its place.
#include <gtest/gtest.h>

#include "engine/core/content_error.h"
#include "engine/core/template.h"
#include "tests/ui/ui_fixture.h"

namespace tug {

/// Counts calls of its method "Hit", as a button wired in data would make them.
class UiProbe : public Component {
  public:
    // Data and persistent calls look methods up by these strings, so they must match the "method"
    // entries in kScreen and the "Hit" passed to AddPersistentCall below.
    static void Reflect(TypeBuilder<UiProbe>& t) {
        t.method("Hit", &UiProbe::Hit).method("Set", &UiProbe::Set);
    }
    void Hit() { ++hits; }
    void Set(float v) { last = v; }
    int hits = 0;
    // Starts at a value that no call in this file passes, so reading -1 would mean that Set has
    // not run.
    float last = -1.0f;
};
// The template and AddPersistentCall name this type by the string "UiProbe"; a rename of the class
// has to reach those strings too.
TUG_COMPONENT(UiProbe, Component)

namespace {

using testing::UIWorldTest;

// A canvas whose Panel stacks a button, a slider, a title and a scrolling list. Two kinds of link
// are used: "path" names an object from below the root, as in "Panel/Volume/Fill", and "ref" names
// an object by its "id". The probe comes last in the text, so the refs to it point forward and
// can't be resolved while reading straight through. The slider's value of 20 lies above its
// maximum on purpose.
constexpr const char* kScreen = R"json({
  "name": "Screen",
  "rect": {},
  "components": [
    {"type": "Canvas", "sortingOrder": 3, "sortingLayerName": "UI"},
    {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
     "referenceResolution": [1080, 1920], "matchWidthOrHeight": 1}
  ],
  "children": [
    {"name": "Panel",
     "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
     "components": [
       {"type": "CanvasGroup", "alpha": 0.5, "blocksRaycasts": true},
       {"type": "VerticalLayoutGroup", "padding": [10, 10, 10, 10], "spacing": 4,
        "childAlignment": "MiddleCenter", "childControlWidth": false,
        "childForceExpandWidth": false, "childForceExpandHeight": false}
     ],
     "children": [
       {"name": "Play", "rect": {"sizeDelta": [300, 120]},
        "components": [
          {"type": "Image", "sprite": {"shape": "RoundedRectangle", "cornerRadius": 0.2},
           "color": "#33AAFF", "imageType": "Sliced"},
          {"type": "Button", "colors": {"pressedColor": "#808080", "fadeDuration": 0},
           "onClick": [{"ref": "probe", "component": "UiProbe", "method": "Hit"}]},
          {"type": "LayoutElement", "preferredHeight": 120}
        ]},
       {"name": "Volume", "rect": {"sizeDelta": [400, 40]},
        "components": [
          {"type": "Image", "raycastTarget": true},
          {"type": "Slider", "minValue": 0, "maxValue": 10, "wholeNumbers": true, "value": 20,
           "fillRect": {"path": "Panel/Volume/Fill"}, "direction": "LeftToRight",
           "onValueChanged": [{"ref": "probe", "component": "UiProbe", "method": "Set",
                               "arg": 7.5}]},
          {"type": "LayoutElement", "preferredHeight": 40}
        ],
        "children": [
          {"name": "Fill", "rect": {}, "components": [{"type": "Image", "imageType": "Filled",
                                                       "fillMethod": "Horizontal"}]}
        ]},
       {"name": "Title", "rect": {"sizeDelta": [600, 80]},
        "components": [{"type": "Text", "text": "Hello", "fontSize": 48, "bold": true,
                        "alignment": "UpperCenter", "horizontalOverflow": "Overflow"},
                       {"type": "LayoutElement", "preferredHeight": 80}]},
       {"name": "List", "rect": {"sizeDelta": [400, 300]},
        "components": [{"type": "RectMask2D"},
                       {"type": "ScrollRect", "content": {"path": "Panel/List/Items"},
                        "horizontal": false, "movementType": "Clamped",
                        "scrollSensitivity": 30},
                       {"type": "LayoutElement", "preferredHeight": 300}],
        "children": [
          {"name": "Items", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1],
                                     "pivot": [0.5, 1], "sizeDelta": [0, 0]},
           "components": [{"type": "GridLayoutGroup", "cellSize": [120, 120],
                           "spacing": [10, 10], "constraint": "FixedColumnCount",
                           "constraintCount": 3, "startCorner": "UpperLeft"},
                          {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}]}
        ]}
     ]},
    {"name": "Probe", "id": "probe", "components": [{"type": "UiProbe"}]}
  ]
})json";

// Loads kScreen and samples fields from its widgets, then drives the wired events in three ways:
// by path, by pointer and by setting a value.
TEST_F(UIWorldTest, AScreenFromDataWorksAsBuiltInCode) {
    // The types must be known before Parse, which already checks component fields by type, as the
    // last test in this file shows.
    RegisterUITypes();
    auto screen = Template::Parse(kScreen, "Screen.json");
    GameObject* root = Instantiate(*screen);
    // One frame lets the layout groups place the widgets; the tap further down aims at the
    // button's resulting position.
    world.StepFrames(1);

    auto* canvas = root->GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortingOrder, 3);
    EXPECT_EQ(canvas->sortingLayerName, "UI");
    EXPECT_FLOAT_EQ(root->GetComponent<CanvasScaler>()->matchWidthOrHeight, 1.0f);
    GameObject* play = root->transform()->Find("Panel/Play")->gameObject();
    EXPECT_EQ(play->GetComponent<UI::Image>()->type, ImageType::Sliced);
    EXPECT_EQ(play->GetComponent<Button>()->colors.fadeDuration, 0.0f);
    auto* slider = root->transform()->Find("Panel/Volume")->gameObject()->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);  // 20 read, clamped to the range
    auto* fill = root->transform()->Find("Panel/Volume/Fill")->gameObject();
    // The path must lead to the Fill object of this instance, so the pointers themselves are
    // compared.
    EXPECT_EQ(slider->fillRect.get(), fill->transform());
    // The clamped value of 10 is the top of the range 0 to 10, so the bar is full.
    EXPECT_FLOAT_EQ(fill->GetComponent<UI::Image>()->fillAmount, 1.0f);
    auto* title = root->transform()->Find("Panel/Title")->gameObject()->GetComponent<Text>();
    EXPECT_EQ(title->text(), "Hello");
    EXPECT_EQ(title->alignment, TextAnchor::UpperCenter);
    auto* scroll = root->transform()->Find("Panel/List")->gameObject()->GetComponent<ScrollRect>();
    EXPECT_FLOAT_EQ(scroll->scrollSensitivity, 30.0f);
    EXPECT_EQ(scroll->movementType, MovementType::Clamped);

    auto* probe = root->transform()->Find("Probe")->gameObject()->GetComponent<UiProbe>();
    std::string error;
    // This path starts with the root's own name, while the paths given to Find above start below
    // the root.
    EXPECT_TRUE(ClickButton("Screen/Panel/Play", &error)) << error;
    EXPECT_EQ(probe->hits, 1);
    // The pointer finds it too, where the layout put it.
    const Rect onScreen =
        RectTransformUtility::ScreenRect(static_cast<RectTransform*>(play->transform()));
    Tap(onScreen.center());
    EXPECT_EQ(probe->hits, 2);
    slider->setValue(3.0f);
    // The wired call carries a fixed "arg", which wins over the slider's new value: Set gets 7.5
    // and not 3.
    EXPECT_FLOAT_EQ(probe->last, 7.5f);
}

// The copy must carry over field values and persistent calls, and a call aimed at the original's
// own object must be turned to the copy.
TEST_F(UIWorldTest, ACopyOfAWidgetKeepsItsFieldsAndWiring) {
    int clicks = 0;
    Canvas* canvas = MakeCanvas();
    Button* original = MakeButton(canvas->transform(), "Play", {0, 0}, {300, 120}, nullptr);
    auto* probe = original->gameObject()->AddComponent<UiProbe>();
    // The target is the button's own object, which is what makes the call's new target in the copy
    // observable.
    original->onClick.AddPersistentCall(original->gameObject(), "UiProbe", "Hit");
    original->setInteractable(false);
    // Instantiating from a component copies its whole object, the probe included, and returns the
    // matching component of the copy.
    Button* copy = Instantiate(original, canvas->transform());
    // Added after the copy was made, so this listener belongs to the copy and the original knows
    // nothing of it.
    copy->onClick.AddListener([&clicks] { ++clicks; });
    EXPECT_FALSE(copy->interactable());
    copy->setInteractable(true);
    copy->Press();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(probe->hits, 0);  // the copy's call goes to the copy's probe
    EXPECT_EQ(copy->GetComponent<UiProbe>()->hits, 1);
}

// Both mistakes must surface in Parse, before anything is instantiated: first an unknown field
// name, then a known field with a value outside its enum.
TEST_F(UIWorldTest, AMistypedWidgetFieldStopsTheLoadWithItsPlace) {
    RegisterUITypes();
    try {
        Template::Parse(R"({"name": "Bad", "rect": {},
            "components": [{"type": "Button", "interactible": false}]})",
                        "Bad.json");
        // FAIL returns from the test at once, so a template that loads by mistake doesn't reach
        // the second half.
        FAIL() << "loaded";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file(), "Bad.json");
        // The place is a path into the JSON: the first entry of "components", then the field's
        // name.
        EXPECT_EQ(e.where(), "/components/0/interactible");
        // Looks for a part of the message, so text around it may change without breaking the test.
        EXPECT_NE(e.problem().find("unknown field 'interactible' of Button"), std::string::npos)
            << e.problem();
    }
    try {
        Template::Parse(R"({"name": "Bad", "rect": {},
            "components": [{"type": "Image", "imageType": "Tiled"}]})",
                        "Bad.json");
        FAIL() << "loaded";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.where(), "/components/0/imageType");
        // For a bad enum value the message must list the names that would be accepted.
        EXPECT_NE(e.problem().find("Simple, Sliced, Filled"), std::string::npos) << e.problem();
    }
}

}  // namespace
}  // namespace tug
