#pragma once
// AdViews: the stand-in SDKs' ads drawn in the game's window, as a player would see test ads:
// the bottom banner strip (the mediation banner, or the ad network's collapsible banner with its
// collapse tab), the medium rectangle, and full-screen ads (interstitial, rewarded, app-open)
// with a countdown and a close button. While a full-screen ad is up it takes the pointer from the
// game, as the ad's own screen would on a phone; a press on its close button closes it. Only ads
// of the stand-ins are drawn; with other SDKs installed nothing is.
//
//   Ads::InstallAdViews(world);   // once, after the world's RenderSystem and InputSystem
//
// Every ad is labelled "Test ad" and says which format and network it is.
//
// The consent stand-in's forms (the consent form and the privacy-options form) are drawn here
// too, on top of everything, with the player's three answers: "Consent" (grant), "Do not
// consent" (refuse) and the close cross (dismiss). While one is up it takes the pointer. Only
// forms that wait for the player's press are drawn (settings().waitForPlayer, a game in a
// window); a headless run answers them by script.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/math/vector.h"
#include "engine/render/render_types.h"
#include "sdk/consent/consent.h"

namespace tug {

class RenderDevice;
class RenderSystem;

/// Where each simulated ad is on a screen of a given size (output pixels, y down).
struct AdViewLayout {
    enum class Kind { MediationBanner, NetworkBanner, MRec, Fullscreen, ConsentForm };
    /// A consent form's answer button.
    struct Button {
        Rect rect;
        std::string label;
        ConsentChoice choice = ConsentChoice::Dismiss;
    };
    struct Item {
        Kind kind = Kind::MediationBanner;
        Rect rect;
        /// First line ("Test ad · Interstitial"), second line (network, countdown...).
        std::string title;
        std::string detail;
        /// Full-screen ads: the close button's centre and radius.
        Vector2 closeCentre{};
        float closeRadius = 0.0f;
        /// An ad-network banner asked for in its collapsible form (drawn with a collapse tab).
        bool collapsible = false;
        /// Consent forms: the card and its answers (grant, refuse, then the dismissing cross).
        Rect card;
        std::vector<Button> buttons;
    };
    std::vector<Item> items;

    /// What the installed stand-ins show now on a `width` x `height` screen, in drawing
    /// order (banners, then the medium rectangle, then a full-screen ad on top).
    static AdViewLayout Current(int width, int height);
    /// The ads alone, without a consent form.
    static AdViewLayout CurrentAds(int width, int height);
    /// The full-screen ad's item, or null.
    const Item* fullscreen() const;
    /// The consent form's item, or null.
    const Item* consentForm() const;
    /// The consent form as it is drawn on a `width` x `height` screen.
    static Item ConsentFormItem(int width, int height, bool privacyOptions);
};

class AdViewsSystem final : public WorldSystem {
  public:
    /// Draws through `render` (which must outlive the system) above the game's canvases.
    explicit AdViewsSystem(RenderSystem& render);
    ~AdViewsSystem() override;

    /// The input overlay: takes the pointer while a full-screen ad is up; a press on its close
    /// button closes it.
    InputSystem::PointerOverlay Overlay();
    /// Draws `layout` into `device`, tessellating into `scratch` (kept between frames).
    static void Draw(RenderDevice& device, const AdViewLayout& layout, GeometryBatch& scratch);

    static constexpr int kRenderPassOrder = 1000;

  private:
    bool TakePointer(const PointerFrame& real);
    bool TakeConsentPointer(const PointerFrame& real, SimulatedConsent& consent);

    RenderSystem& render_;
    std::shared_ptr<AdViewsSystem*> self_ = std::make_shared<AdViewsSystem*>(this);
    int pass_ = 0;
    GeometryBatch scratch_;
    /// A full-screen ad the player asked to close, so one press closes it once.
    bool closing_ = false;
};

namespace Ads {
/// Adds an AdViewsSystem to `world` when it has a RenderSystem and none was added yet.
void InstallAdViews(World& world);
/// The same for the current world, if there is one.
void InstallAdViews();
/// Registers the script service "views": `check STATE` writes a "controls" trace line saying
/// whether each control a player could press now is clear of the ads and everything else.
void RegisterViewsScript();
}  // namespace Ads

}  // namespace tug
