#pragma once
// A headless world with tweens, a recording audio device and a sound manager whose click is
// countable, and the popup manager built from the real resource. Test popups PopupA, PopupB and
// PopupC (animator, clip lengths set per test) and PopupPlain (no animator) are added to its
// templates.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/audio/synth.h"
#include "engine/core/template.h"
#include "engine/os/os.h"
#include "engine/testing/world_test.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "game/setting_data.h"
#include "popups/framework/popup_framework.h"

namespace tug::PopupSystem {

/// Seconds of a test popup's clips; a negative length means no clip.
struct ClipLengths {
    float show = -1.0f;
    float hide = -1.0f;
};

/// Gives `popup` show and hide clips of the given lengths, held by its animator's controller.
void GiveClips(BasePopup& popup, const std::string& name, ClipLengths lengths);

#define TUG_TEST_POPUP(Name)                                             \
    class Name : public SingletonPopup<Name> {                           \
      public:                                                            \
        static inline ClipLengths lengths;                               \
        void Awake() override {                                          \
            SingletonPopup::Awake();                                     \
            GiveClips(*this, #Name, lengths);                            \
        }                                                                \
        const Callback& queued() const { return queueCompleteCallback; } \
    };

TUG_TEST_POPUP(PopupA)
TUG_TEST_POPUP(PopupB)
TUG_TEST_POPUP(PopupC)
TUG_TEST_POPUP(PopupPlain)

class PopupFixture : public WorldTest {
  protected:
    PopupFixture();
    ~PopupFixture() override;

    /// Times the click sound has started.
    int Clicks() const { return device->CountEvents(AudioEventKind::Play, "click"); }
    Transform* Root() const { return manager->parent.get(); }
    UI::Image* Overlay() const { return manager->transparent.get(); }
    bool OverlayActive() const { return Overlay()->gameObject()->activeSelf(); }
    float OverlayAlpha() const { return Overlay()->color.a; }
    static int IndexOf(const Component* c) { return c->transform()->GetSiblingIndex(); }
    static int IndexOf(const Transform* t) { return t->GetSiblingIndex(); }
    static bool ContentActive(const BasePopup* popup) {
        return popup->transform()->GetChild(0)->gameObject()->activeSelf();
    }
    /// Shows `popup` and steps until its show has completed.
    void ShowAndSettle(BasePopup* popup, bool closeWithOverlay = false);

    ScopedTestOs os;
    NullAudioDevice* device = nullptr;
    std::shared_ptr<AudioMixer> mixer = std::make_shared<AudioMixer>("Main");
    SoundManager* sound = nullptr;
    PopupManager* manager = nullptr;
};

}  // namespace tug::PopupSystem
