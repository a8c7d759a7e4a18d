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
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/math/vector.h"
#include "engine/render/render_types.h"

namespace tug {

class RenderDevice;
class RenderSystem;

/// Where each simulated ad is on a screen of a given size (output pixels, y down).
struct AdViewLayout {
    enum class Kind { MediationBanner, NetworkBanner, MRec, Fullscreen };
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
    };
    std::vector<Item> items;

    /// What the installed stand-ins show now on a `width` x `height` screen, in drawing
    /// order (banners, then the medium rectangle, then a full-screen ad on top).
    static AdViewLayout Current(int width, int height);
    /// The full-screen ad's item, or null.
    const Item* fullscreen() const;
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
}  // namespace Ads

}  // namespace tug
