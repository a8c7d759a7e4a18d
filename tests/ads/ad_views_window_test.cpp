// The test ads in the real window under X: each one drawn where the layout says, in its colours.
// With TUG_KEEP_SHOT set the screenshots stay in the temporary folder for a look.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "engine/platform/screen.h"
#include "engine/platform/window.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_render_device.h"
#include "sdk/ad_views/ad_views.h"
#include "tests/ads/ads_fixture.h"
#include "tests/render/colour_check.h"
#include "tests/render/png_reader.h"
#include "tests/render/xvfb_display.h"

// The X11 client libraries keep a few process-lifetime allocations that are not ours.
extern "C" const char* __lsan_default_suppressions() {
    // The leak checker finds this hook by its name, hence the C linkage. An entry matches a
    // library or function name found in an allocation's stack, so a leak of our own made through
    // one of these libraries is hidden too.
    return "leak:libX11\nleak:libxcb\nleak:libXext\nleak:libXi\nleak:libXrandr\nleak:"
           "libXcursor\nleak:libXfixes\nleak:libXss\nleak:libxkbcommon\nleak:libSDL2\nleak:"
           "libdbus\nleak:libfontconfig\nleak:swrast_dri\nleak:libGLX_mesa\nleak:libLLVM\nleak:"
           "libdrm\n";
}

namespace tug::adstest {
namespace {

bool Near(Color32 a, Color32 b, int tolerance = 12) {
    return testing::ColourNear(a, b, tolerance);
}

// Puts the ads fixture on a real display. Window, device and render system are built in that
// order, because the device draws into the window and the render system into the device.
class AdViewsWindowTest : public tug::testing::DisplayTest<AdsFixture> {
  protected:
    static void SetUpTestSuite() {
        tug::testing::PinWindowSystemLibraries();
        DisplayTest::SetUpTestSuite();
    }
    void SetUp() override {
        DisplayTest::SetUp();
        // Without a display, window and device stay null and the rest of the set-up, which needs a
        // window, is left out.
        if (!HaveDisplay()) return;
        window = Window::Create(WindowOptions{});
        ASSERT_NE(window, nullptr);
        device = SdlRenderDevice::Create(*window, {.software = true, .vsync = false});
        ASSERT_NE(device, nullptr);
        // Shot reads the pixels back after Step has finished its frames, so the device has to hold
        // on to the last one.
        device->SetKeepLastFrame(true);
        RenderSystem& render = world->AddSystem<RenderSystem>(*device);
        // The same three bytes as `background`, so a pixel near that colour means that no ad
        // covers it.
        render.clearColor = Color{0x1E / 255.0f, 0x2A / 255.0f, 0x4A / 255.0f, 1.0f};
        Ads::InstallAdViews(*world);
        // The interstitial has to stay up until the test closes it, or it could be gone before its
        // screenshot.
        mediation->settings().autoCloseSeconds.reset();
        config->mrec_ad_id = "0123456789abcdef";
        StartMediationAndLoad();
        // StartMediationAndLoad waits for the interstitial and rewarded ads alone; these seconds
        // give the banner and the medium rectangle time to load.
        Step(3.0);
    }
    // The world belongs to the base class, so plain member destruction would end the device and
    // window before it. Resetting by hand turns that order round.
    void TearDown() override {
        world.reset();  // its render system draws into the device
        device.reset();
        window.reset();
    }

    /// The last frame, saved as `name` when TUG_KEEP_SHOT is set.
    Image Shot(const std::string& name) {
        Image image;
        // A fatal ASSERT needs a function returning void, so a failed read is recorded here and
        // the image is returned regardless.
        EXPECT_TRUE(device->ReadPixels(image));
        if (std::getenv("TUG_KEEP_SHOT") != nullptr) {
            const auto path = std::filesystem::temp_directory_path() / ("tug_ad_" + name + ".png");
            device->SaveScreenshot(path.string());
        }
        return image;
    }
    const AdViewLayout::Item& Item(AdViewLayout::Kind kind) {
        // The layout is kept in a member because the returned reference points into it. The next
        // call replaces it, so copy what must outlive that call.
        layout = AdViewLayout::Current(device->width(), device->height());
        for (const auto& item : layout.items) {
            if (item.kind == kind) return item;
        }
        ADD_FAILURE() << "no such ad on screen";
        // ADD_FAILURE does not stop the test; this empty item gives the caller something valid to
        // refer to.
        static AdViewLayout::Item none;
        return none;
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<SdlRenderDevice> device;
    AdViewLayout layout;
    const Color32 background{0x1E, 0x2A, 0x4A, 255};
    const Color32 white{255, 255, 255, 255};
    const Color32 black{0, 0, 0, 255};
    const Color32 green{0x3D, 0xBE, 0x7A, 255};
    const Color32 orange{0xFF, 0x8A, 0x3D, 255};
};

TEST_F(AdViewsWindowTest, BannerStripMrecCardAndFullScreenAdAreDrawnWhereTheyBelong) {
    const int w = device->width();
    const int h = device->height();
    Step(0.1);
    Image empty = Shot("none");
    // A point at the bottom left, taken before any show call, as the baseline for the strip checks
    // that follow.
    EXPECT_TRUE(Near(empty.At(10, h - 5), background)) << "no ad shown yet";

    ads->ShowBanner();
    Step(0.2);
    const Rect strip = Item(AdViewLayout::Kind::MediationBanner).rect;
    Image banner = Shot("banner");
    EXPECT_TRUE(Near(banner.At(w - 10, h - 5), black));
    // Three pixels above the strip the game must still show, which pins the strip's upper edge to
    // the layout.
    EXPECT_TRUE(Near(banner.At(w - 10, static_cast<int>(strip.y) - 3), background));

    ads->ShowMRECsBottom();
    Step(0.2);
    const Rect card = Item(AdViewLayout::Kind::MRec).rect;
    Image mrec = Shot("mrec");
    EXPECT_TRUE(Near(mrec.At(w - 10, h - 5), background)) << "the banner gave way";
    // Pixel rows grow downwards, so yMax is the card's lower edge and this samples just inside it.
    EXPECT_TRUE(
        Near(mrec.At(static_cast<int>(card.center().x), static_cast<int>(card.yMax()) - 4), white));
    EXPECT_TRUE(Near(
        mrec.At(static_cast<int>(card.center().x), static_cast<int>(card.y + card.height * 0.3f)),
        green));

    ads->HideMRECs();
    ads->SetDone();
    ads->ShowAdUnit([] {}, "complete_click", nullptr, false);
    Step(0.2);
    const auto& full = Item(AdViewLayout::Kind::Fullscreen);
    const Vector2 close = full.closeCentre;
    const float radius = full.closeRadius;
    Image interstitial = Shot("interstitial");
    EXPECT_FALSE(Near(interstitial.At(5, h / 2), background)) << "the game is covered";
    // Eight tenths of the radius to the right stays inside the button but clear of its centre.
    EXPECT_TRUE(
        Near(interstitial.At(static_cast<int>(close.x + radius * 0.8f), static_cast<int>(close.y)),
             white))
        << "the close button";
    EXPECT_TRUE(Near(interstitial.At(w / 2, h / 2 - static_cast<int>(h * 0.05f)), orange));
    mediation->CloseShowing();
    Step(0.2);

    // The collapsible banner comes from the other manager, through the ad network and not the
    // mediation.
    banners->LoadBannerAds();
    Step(1.5);
    const Rect collapsible = Item(AdViewLayout::Kind::NetworkBanner).rect;
    Image netShot = Shot("collapsible");
    EXPECT_TRUE(Near(netShot.At(w / 2, h - 3), white));
    EXPECT_TRUE(Near(netShot.At(10, static_cast<int>(collapsible.y) - 3), background));
}

}  // namespace
}  // namespace tug::adstest
