/*
 * Builds the world the popup tests run in. The constructor adds the tween and audio systems,
 * registers the component types, then appends a template for each test popup to the manager's
 * prefabs, from which Get can build them. Clip lengths are static and set anew for each test; a
 * popup's Awake turns them into clips through GiveClips, so a test that wants other lengths must
 * set them before Get. The destructor clears the caches and settings that tests share.
 */
#include "tests/popups/popup_fixture.h"

#include "engine/anim/animation_clip.h"
#include "popups/dialogs/dialog_types.h"
#include "tests/popups/test_sound_manager.h"

namespace tug::PopupSystem {

TUG_COMPONENT(PopupA, BasePopup)
TUG_COMPONENT(PopupB, BasePopup)
TUG_COMPONENT(PopupC, BasePopup)
TUG_COMPONENT(PopupPlain, BasePopup)

namespace {

// Content must stay the first child, because the fixture's ContentActive looks at child 0.
std::string TestTemplate(const std::string& type, bool withAnimator) {
    const std::string animator =
        withAnimator ? R"({"type": "Animator", "updateMode": "UnscaledTime"}, )" : "";
    return R"({"name": ")" + type + R"(",
               "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
               "components": [)" +
           animator + R"({"type": ")" + type + R"("}],
               "children": [{"name": "Content", "rect": {"sizeDelta": [600, 400]},
                             "components": [{"type": "Image"}]}]})";
}

}  // namespace

// The clips have a name and a length but no tracks. One pointer goes to both the controller and
// the popup, since the animator looks up lengths by identity.
void GiveClips(BasePopup& popup, const std::string& name, ClipLengths lengths) {
    if (!popup.animator) return;
    auto make = [&](const char* suffix, float length) {
        auto clip = std::make_shared<AnimationClip>();
        clip->name = name + suffix;
        clip->length = length;
        popup.animator->runtimeAnimatorController.animationClips.push_back(clip);
        return clip;
    };
    if (lengths.show >= 0.0f) popup.showAnimationClip = make("Show", lengths.show);
    if (lengths.hide >= 0.0f) popup.hideAnimationClip = make("Hide", lengths.hide);
}

PopupFixture::PopupFixture() {
    world.AddSystem<TweenSystem>();
    auto recorder = std::make_unique<NullAudioDevice>();
    // Taken before the move below, after which the audio system owns the device.
    device = recorder.get();
    world.AddSystem<AudioSystem>(std::move(recorder));
    RegisterPopupFrameworkTypes();
    ::tug::RegisterDialogTypes();  // the popup resource lists the dialogs
    SettingData::Data = SettingDictionary::Defaults();

    // A sound manager with a click that the device records by name.
    sound = testing::MakeTestSoundManager(mixer);

    PopupA::lengths = {0.3f, 0.5f};
    PopupB::lengths = {0.25f, 0.2f};
    PopupC::lengths = {0.1f, 0.1f};
    PopupPlain::lengths = {};

    manager = PopupManager::Get();
    for (const char* type : {"PopupA", "PopupB", "PopupC"}) {
        manager->prefabs.push_back(Template::Parse(TestTemplate(type, true), type));
    }
    manager->prefabs.push_back(Template::Parse(TestTemplate("PopupPlain", false), "PopupPlain"));
}

PopupFixture::~PopupFixture() {
    Template::ClearCache();
    AnimationClip::ClearCache();
    SettingData::ResetState();
}

// One second outlasts the longest wait plus show: A's 0.5 s hide, then B's 0.25 s.
void PopupFixture::ShowAndSettle(BasePopup* popup, bool closeWithOverlay) {
    popup->Show(closeWithOverlay, false, nullptr);
    world.Step(1.0);
}

}  // namespace tug::PopupSystem
