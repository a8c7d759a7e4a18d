#include "sdk/ad_views/ad_views.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/platform/screen.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/render/shape_builder.h"
#include "sdk/adnetwork/ad_network.h"
#include "sdk/dispatcher/dispatcher.h"
#include "sdk/mediation/mediation.h"

namespace tug {
namespace {

// The game's palette: deep blue, white cards, orange accent, dark text.
constexpr Color32 kDark{43, 43, 58, 255};
// Alpha 235 of 255 is about 92% opaque, so a trace of the game stays visible behind a full-screen
// ad or a form.
constexpr Color32 kDim{20, 28, 50, 235};
constexpr Color32 kWhite{255, 255, 255, 255};
constexpr Color32 kOrange{255, 138, 61, 255};
constexpr Color32 kGreen{61, 190, 122, 255};
constexpr Color32 kBlack{0, 0, 0, 255};

/// Density-independent pixels in output pixels: a phone is 360 dp wide; a wider screen (a
/// tablet) is at least 640 dp tall, so its ads keep their size against the screen's height.
float Dp(int width, int height) {
    // The smaller ratio wins, with a floor of 1. A 1080 x 2400 phone gives min(3, 3.75) = 3; a
    // 1600 x 2560 tablet gives min(4.44, 4) = 4; a 320 x 480 window would give 0.75 and is raised
    // to 1.
    return std::max(
        1.0f, std::min(static_cast<float>(width) / 360.0f, static_cast<float>(height) / 640.0f));
}

/// A consent form the player answers on screen (in a window); a form answered by a script or by
/// the stand-in's default is neither drawn nor in the way.
bool FormOnScreen(const SimulatedConsent* consent) {
    // The null test comes first, so callers may pass Consent::simulated() straight in. TakePointer
    // and Current both use this test, which keeps a form that is not drawn from blocking the game.
    return consent != nullptr && consent->formShowing() && consent->settings().waitForPlayer;
}

// Rounds up, so the count reads 1 until the moment is reached: 2.7 s left shows 3. The tiny
// subtraction keeps floating-point noise such as 3.0000000001 from showing 4, and a moment already
// past shows 0.
int SecondsLeft(double due, double now) {
    return std::max(0, static_cast<int>(std::ceil(due - now - 1e-6)));
}

// Any format other than Rewarded reads as an interstitial, so a new full-screen format needs its
// own case here.
const char* FullscreenName(MediationFormat format) {
    return format == MediationFormat::Rewarded ? "Rewarded video" : "Interstitial";
}

}  // namespace

// Places the form from the screen size alone, without looking at the consent state, so Draw and
// TakeConsentPointer get identical rectangles for the same size and form type.
AdViewLayout::Item AdViewLayout::ConsentFormItem(int width, int height, bool privacyOptions) {
    const float dp = Dp(width, height);
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    Item item;
    item.kind = Kind::ConsentForm;
    item.rect = {0.0f, 0.0f, w, h};
    item.title = privacyOptions ? "Privacy options" : "Your privacy";
    item.detail = "Ads in this game may use data from your device.";
    // Leaves 16 dp on each side of a narrow screen and stops growing at 420 dp. At 360 x 640 (dp =
    // 1) the card is 328 wide, from x 16 to 344 and y 190 to 450.
    const float cardW = std::min(w - 32.0f * dp, 420.0f * dp);
    const float cardH = 260.0f * dp;
    item.card = {(w - cardW) * 0.5f, (h - cardH) * 0.5f, cardW, cardH};
    const Rect& c = item.card;
    const float bw = c.width - 48.0f * dp;
    const float bh = 44.0f * dp;
    // The two answers are stacked up from the card's bottom edge. With the card ending at y 450
    // and dp = 1, Consent spans 326 to 370 and the refusal 386 to 430, a gap of 16.
    item.buttons.push_back({{c.x + 24.0f * dp, c.yMax() - 2.0f * bh - 36.0f * dp, bw, bh},
                            "Consent",
                            ConsentChoice::Grant});
    item.buttons.push_back({{c.x + 24.0f * dp, c.yMax() - bh - 20.0f * dp, bw, bh},
                            "Do not consent",
                            ConsentChoice::Refuse});
    // The close cross: a square a finger can hit in the card's top right corner.
    const float x = 40.0f * dp;
    // The label is empty because Draw recognises the Dismiss choice and strokes a cross instead of
    // writing text.
    item.buttons.push_back(
        {{c.xMax() - x - 6.0f * dp, c.y + 6.0f * dp, x, x}, "", ConsentChoice::Dismiss});
    return item;
}

// The pointer refers into items, so it holds only while this layout exists and its list is not
// changed.
const AdViewLayout::Item* AdViewLayout::consentForm() const {
    for (const Item& item : items) {
        if (item.kind == Kind::ConsentForm) return &item;
    }
    return nullptr;
}

AdViewLayout AdViewLayout::Current(int width, int height) {
    AdViewLayout layout = CurrentAds(width, height);
    // A consent form is on top of every ad.
    if (SimulatedConsent* consent = Consent::simulated(); FormOnScreen(consent)) {
        layout.items.push_back(ConsentFormItem(width, height, consent->privacyOptionsShowing()));
    }
    return layout;
}

AdViewLayout AdViewLayout::CurrentAds(int width, int height) {
    AdViewLayout layout;
    const float dp = Dp(width, height);
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    SimulatedMediation* mediation = Ads::simulatedMediation();
    SimulatedAdNetwork* network = Ads::simulatedNetwork();
    const double now = Dispatcher::main().Now();

    if (network != nullptr) {
        for (const SimulatedAdNetwork::BannerState& b : network->banners()) {
            if (!b.visible || !b.filled) continue;
            Item item;
            item.kind = Kind::NetworkBanner;
            item.collapsible = !b.collapsible.empty();
            // Stretches the banner to the full screen width and keeps its proportions: a 320 x 50
            // size on a 1080 pixel screen has scale 3.375 and height 168.75. A width of zero or
            // less falls back to dp, which avoids dividing by zero.
            const float scale = b.size.width > 0 ? w / static_cast<float>(b.size.width) : dp;
            const float bh = static_cast<float>(b.size.height) * scale;
            // The strip spans the whole width, so the left and right corners matter only for
            // choosing the top edge. Every position not listed here goes to the bottom.
            const bool top = b.position == AdPosition::Top || b.position == AdPosition::TopLeft ||
                             b.position == AdPosition::TopRight;
            item.rect = {0.0f, top ? 0.0f : h - bh, w, bh};
            item.title = "Test ad \xC2\xB7 Banner";
            item.detail = b.collapsible.empty() ? "ad network" : "ad network \xC2\xB7 collapsible";
            layout.items.push_back(std::move(item));
        }
    }
    if (mediation != nullptr) {
        for (const auto& [unit, view] : mediation->adViews(MediationFormat::Banner)) {
            // The creative is tested here because the detail line below reads its network name.
            if (!view.visible || !view.creative) continue;
            Item item;
            item.kind = Kind::MediationBanner;
            const float bh = 50.0f * dp;
            // The mediation banner is placed at the bottom whatever position its view holds.
            item.rect = {0.0f, h - bh, w, bh};
            item.title = "Test ad \xC2\xB7 Banner";
            item.detail = "mediation \xC2\xB7 " + view.creative->networkName;
            layout.items.push_back(std::move(item));
        }
        for (const auto& [unit, view] : mediation->adViews(MediationFormat::MRec)) {
            if (!view.visible || !view.creative) continue;
            Item item;
            item.kind = Kind::MRec;
            // Keeps the 300 to 250 shape when the width is capped. The cap matters only on screens
            // under 300 pixels wide, where dp is 1: a width of 240 gives 240 x 200.
            const float mw = std::min(300.0f * dp, w);
            const float mh = mw * 250.0f / 300.0f;
            const float x = (w - mw) * 0.5f;
            // Positions other than Centered and TopCenter all land at the bottom, 8 dp clear of
            // the edge.
            const float y = view.position == AdViewPosition::Centered    ? (h - mh) * 0.5f
                            : view.position == AdViewPosition::TopCenter ? 0.0f
                                                                         : h - mh - 8.0f * dp;
            item.rect = {x, y, mw, mh};
            item.title =
                "Test ad \xC2\xB7 MREC 300\xC3\x97"
                "250";
            item.detail = "mediation \xC2\xB7 " + view.creative->networkName;
            layout.items.push_back(std::move(item));
        }
        if (auto shown = mediation->fullscreen()) {
            Item item;
            item.kind = Kind::Fullscreen;
            item.rect = {0.0f, 0.0f, w, h};
            item.title = std::string("Test ad \xC2\xB7 ") + FullscreenName(shown->format);
            item.detail = shown->networkName;
            const auto& s = mediation->settings();
            // The text follows the rewarded flag, not the clock. Shown at 10 with rewardSeconds 5,
            // it reads 3 s at time 12.3, and stays at 0 s after the time is up until the flag is
            // set.
            if (shown->format == MediationFormat::Rewarded && !shown->rewarded) {
                item.detail += " \xC2\xB7 reward in " +
                               std::to_string(SecondsLeft(shown->shownAt + s.rewardSeconds, now)) +
                               " s";
            } else if (shown->format == MediationFormat::Rewarded) {
                item.detail += " \xC2\xB7 reward granted";
            }
            if (s.autoCloseSeconds) {
                item.detail +=
                    " \xC2\xB7 closes in " +
                    std::to_string(SecondsLeft(shown->shownAt + *s.autoCloseSeconds, now)) + " s";
            }
            // The centre is 32 dp in from the top and right edges, so even the widened press area
            // in TakePointer (18 x 1.5 = 27 dp) stays on the screen.
            item.closeRadius = 18.0f * dp;
            item.closeCentre = {w - 32.0f * dp, 32.0f * dp};
            layout.items.push_back(std::move(item));
            // Leaves before the app-open ad is looked at, so a layout holds at most one
            // full-screen item. TakePointer closes in the same order, mediation first; the two
            // must stay in step or a press would close an ad other than the one laid out.
            return layout;
        }
    }
    if (network != nullptr) {
        if (auto shownAt = network->appOpenShownAt()) {
            Item item;
            item.kind = Kind::Fullscreen;
            item.rect = {0.0f, 0.0f, w, h};
            item.title = "Test ad \xC2\xB7 App open";
            item.detail = "ad network";
            if (auto close = network->settings().autoCloseSeconds) {
                item.detail += " \xC2\xB7 closes in " +
                               std::to_string(SecondsLeft(*shownAt + *close, now)) + " s";
            }
            item.closeRadius = 18.0f * dp;
            item.closeCentre = {w - 32.0f * dp, 32.0f * dp};
            layout.items.push_back(std::move(item));
        }
    }
    return layout;
}

// CurrentAds adds at most one such item, so the first match is the only one. The pointer is valid
// only while this layout lives unchanged.
const AdViewLayout::Item* AdViewLayout::fullscreen() const {
    for (const Item& item : items) {
        if (item.kind == Kind::Fullscreen) return &item;
    }
    return nullptr;
}

AdViewsSystem::AdViewsSystem(RenderSystem& render) : render_(render) {
    // The layout is worked out afresh on every pass, so countdowns and size changes appear without
    // any notification. Drawing uses the device's size and press tests use Screen's, so hits match
    // the picture as long as the two agree. The batch is a member so that it can be reused from
    // frame to frame.
    pass_ = render_.AddPass(kRenderPassOrder, [this](RenderDevice& device) {
        Draw(device, AdViewLayout::Current(device.width(), device.height()), scratch_);
    });
}

AdViewsSystem::~AdViewsSystem() {
    // The pass captured this, so it has to be removed before the object goes. This is why the
    // RenderSystem must still be alive here.
    render_.RemovePass(pass_);
    self_.reset();  // the input overlay lets the pointer through from now on
}

// Returns true on every path, including a press beside the buttons, so nothing reaches the game
// while the form is up.
bool AdViewsSystem::TakeConsentPointer(const PointerFrame& real, SimulatedConsent& consent) {
    // The form covers the game: every press is its own, and only its buttons act.
    if (!real.pressed) return true;
    const AdViewLayout::Item form = AdViewLayout::ConsentFormItem(Screen::width(), Screen::height(),
                                                                  consent.privacyOptionsShowing());
    // Flips y to match the layout: on a screen 1920 high, a press at y 1800 from the bottom
    // becomes 120 from the top.
    const Vector2 down{real.position.x, static_cast<float>(Screen::height()) - real.position.y};
    for (const AdViewLayout::Button& button : form.buttons) {
        if (button.rect.Contains(down)) {
            // One press gives one answer. The form is a local copy, so whatever Choose does to the
            // consent state cannot disturb this loop.
            consent.Choose(button.choice);
            break;
        }
    }
    return true;
}

// Returns true when the pointer is taken from the game. The consent form is asked first because it
// is laid over the ads: while it waits, a press cannot reach an ad's close button.
bool AdViewsSystem::TakePointer(const PointerFrame& real) {
    if (SimulatedConsent* consent = Consent::simulated(); FormOnScreen(consent)) {
        return TakeConsentPointer(real, *consent);
    }
    auto* mediation = Ads::simulatedMediation();
    auto* network = Ads::simulatedNetwork();
    const bool fullscreen = (mediation != nullptr && mediation->fullscreenShowing()) ||
                            (network != nullptr && network->appOpenShowing());
    if (!fullscreen) {
        // Cleared once no full-screen ad is up, so that the next one can be closed in its turn.
        closing_ = false;
        return false;
    }
    // A full-screen ad covers the game: every press is its own, and only its close button acts.
    if (closing_ || !real.pressed) return true;
    const AdViewLayout layout = AdViewLayout::Current(Screen::width(), Screen::height());
    const AdViewLayout::Item* full = layout.fullscreen();
    // With no item there is no close button to test, yet the ad still counts as showing, so the
    // pointer stays taken.
    if (full == nullptr) return true;
    const Vector2 down{real.position.x, static_cast<float>(Screen::height()) - real.position.y};
    const float dx = down.x - full->closeCentre.x;
    const float dy = down.y - full->closeCentre.y;
    // A finger is wider than the cross: the button takes presses a little around it.
    const float reach = full->closeRadius * 1.5f;
    // Compares squared distances, which needs no square root. At dp = 3 the disc's radius is 54
    // and the reach 81: a press 60 across and 50 down gives 6100, under 6561, and closes the ad
    // although it is outside the disc.
    if (dx * dx + dy * dy > reach * reach) return true;
    bool closed = false;
    if (mediation != nullptr && mediation->fullscreenShowing()) {
        closed = mediation->CloseShowing();
    } else if (network != nullptr && network->appOpenShowing()) {
        closed = network->CloseShowing();
    }
    // A refused close leaves this false, so the player's next press can try again.
    closing_ = closed;
    return true;
}

// The callback holds only a weak reference, because the InputSystem may keep it after this system
// is destroyed. The lock then fails, the callback returns false and the game gets its pointer
// back.
InputSystem::PointerOverlay AdViewsSystem::Overlay() {
    std::weak_ptr<AdViewsSystem*> self = self_;
    return [self](const PointerFrame& real) {
        const auto system = self.lock();
        return system && (*system)->TakePointer(real);
    };
}

void AdViewsSystem::Draw(RenderDevice& device, const AdViewLayout& layout, GeometryBatch& batch) {
    // With nothing to show, neither the batch nor the device is touched.
    if (layout.items.empty()) return;
    const float dp = Dp(device.width(), device.height());
    // The caller keeps the batch between frames, so last frame's shapes must be dropped before new
    // ones are added.
    batch.Clear();
    ShapeBuilder shapes(batch);
    struct Text {
        std::string text;
        Vector2 centre;
        int size;
        Color colour;
        FontStyle style;
    };
    // Text is only collected during the loop and written after the batch is drawn; written
    // earlier, it would be covered by its own card.
    std::vector<Text> texts;
    // Turns 0 to 255 channels into the 0 to 1 range that text colours use: 61 becomes about 0.24.
    const auto colour = [](Color32 c) {
        return Color{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
    };
    for (const AdViewLayout::Item& item : layout.items) {
        const Rect& r = item.rect;
        // Each kind needs its own case; a new kind without one would be laid out but leave nothing
        // on the screen.
        switch (item.kind) {
            case AdViewLayout::Kind::MediationBanner:
            case AdViewLayout::Kind::NetworkBanner: {
                const bool network = item.kind == AdViewLayout::Kind::NetworkBanner;
                const bool collapsible = network && item.collapsible;
                // The background tells the two sources apart: white for the ad network, black for
                // mediation. The ink chosen below must contrast with it.
                shapes.Rectangle(r, network ? kWhite : kBlack);
                // The "Ad" badge at the left, as real banners carry.
                const Rect badge{r.x + 6.0f * dp, r.y + 6.0f * dp, 22.0f * dp, 14.0f * dp};
                shapes.RoundedRectangle(badge, 3.0f * dp, kOrange);
                texts.push_back({"Ad", badge.center(), static_cast<int>(10 * dp), colour(kWhite),
                                 FontStyle::Bold});
                const Color ink = colour(network ? kDark : kWhite);
                // The lines are centred at 36% and 72% of the strip's height, so they follow
                // whatever height the layout gave it: 54 and 108 pixels down a strip of 150.
                texts.push_back({item.title,
                                 {r.center().x, r.y + r.height * 0.36f},
                                 static_cast<int>(13 * dp),
                                 ink,
                                 FontStyle::Bold});
                texts.push_back({item.detail,
                                 {r.center().x, r.y + r.height * 0.72f},
                                 static_cast<int>(10 * dp),
                                 ink,
                                 FontStyle::Regular});
                if (collapsible) {
                    // The collapse tab above the strip.
                    const Rect tab{r.xMax() - 44.0f * dp, r.y - 16.0f * dp, 36.0f * dp, 16.0f * dp};
                    // The tab lies wholly above the strip, so item.rect does not include it.
                    shapes.RoundedRectangle(tab, 4.0f * dp, kWhite);
                    const Vector2 c = tab.center();
                    // With y down, the middle point is the lowest one, so the chevron points
                    // downwards.
                    const Vector2 chevron[] = {{c.x - 6.0f * dp, c.y - 3.0f * dp},
                                               {c.x, c.y + 3.0f * dp},
                                               {c.x + 6.0f * dp, c.y - 3.0f * dp}};
                    shapes.Polyline(chevron, 2.0f * dp, kDark);
                }
                break;
            }
            case AdViewLayout::Kind::MRec: {
                shapes.RoundedRectangle(r, 8.0f * dp, kWhite);
                // The picture takes 55% of the height and the text hangs from its lower edge. For
                // 300 x 250 at dp = 1 the picture ends 149.5 down, with the lines centred at 171.5
                // and 193.5.
                const Rect art{r.x + 12.0f * dp, r.y + 12.0f * dp, r.width - 24.0f * dp,
                               r.height * 0.55f};
                shapes.RoundedRectangle(art, 6.0f * dp, kGreen);
                const Rect badge{r.x + 6.0f * dp, r.y + 6.0f * dp, 22.0f * dp, 14.0f * dp};
                shapes.RoundedRectangle(badge, 3.0f * dp, kOrange);
                texts.push_back({"Ad", badge.center(), static_cast<int>(10 * dp), colour(kWhite),
                                 FontStyle::Bold});
                texts.push_back({item.title,
                                 {r.center().x, art.yMax() + 22.0f * dp},
                                 static_cast<int>(14 * dp),
                                 colour(kDark),
                                 FontStyle::Bold});
                texts.push_back({item.detail,
                                 {r.center().x, art.yMax() + 44.0f * dp},
                                 static_cast<int>(11 * dp),
                                 colour(kDark),
                                 FontStyle::Regular});
                break;
            }
            case AdViewLayout::Kind::Fullscreen: {
                shapes.Rectangle(r, kDim);
                // The card has a fixed height of 280 dp about the screen's middle. The picture
                // ends 166 dp down the card, which puts the two text lines at 196 and 228 dp,
                // inside the card.
                const Rect card{r.x + 24.0f * dp, r.center().y - 140.0f * dp, r.width - 48.0f * dp,
                                280.0f * dp};
                shapes.RoundedRectangle(card, 12.0f * dp, kWhite);
                const Rect art{card.x + 16.0f * dp, card.y + 16.0f * dp, card.width - 32.0f * dp,
                               150.0f * dp};
                shapes.RoundedRectangle(art, 8.0f * dp, kOrange);
                texts.push_back({item.title,
                                 {card.center().x, art.yMax() + 30.0f * dp},
                                 static_cast<int>(18 * dp),
                                 colour(kDark),
                                 FontStyle::Bold});
                texts.push_back({item.detail,
                                 {card.center().x, art.yMax() + 62.0f * dp},
                                 static_cast<int>(12 * dp),
                                 colour(kDark),
                                 FontStyle::Regular});
                // The close button: a white disc with a dark cross.
                const Vector2 c = item.closeCentre;
                // Each arm reaches 0.45 of the radius along both axes, about 0.64 along the
                // diagonal, so the cross stays inside its disc.
                const float k = item.closeRadius * 0.45f;
                shapes.Circle(c, item.closeRadius, kWhite);
                const Vector2 a[] = {{c.x - k, c.y - k}, {c.x + k, c.y + k}};
                const Vector2 b[] = {{c.x - k, c.y + k}, {c.x + k, c.y - k}};
                shapes.Polyline(a, 3.0f * dp, kDark);
                shapes.Polyline(b, 3.0f * dp, kDark);
                break;
            }
            case AdViewLayout::Kind::ConsentForm: {
                shapes.Rectangle(r, kDim);
                const Rect& card = item.card;
                shapes.RoundedRectangle(card, 12.0f * dp, kWhite);
                texts.push_back({item.title,
                                 {card.center().x, card.y + 34.0f * dp},
                                 static_cast<int>(18 * dp),
                                 colour(kDark),
                                 FontStyle::Bold});
                texts.push_back({item.detail,
                                 {card.center().x, card.y + 70.0f * dp},
                                 static_cast<int>(11 * dp),
                                 colour(kDark),
                                 FontStyle::Regular});
                // This sentence is fixed here and is not part of the item, so code that reads only
                // the layout does not see it.
                texts.push_back({"Choose whether they may be personalised.",
                                 {card.center().x, card.y + 90.0f * dp},
                                 static_cast<int>(11 * dp),
                                 colour(kDark),
                                 FontStyle::Regular});
                for (const AdViewLayout::Button& button : item.buttons) {
                    const Rect& b = button.rect;
                    if (button.choice == ConsentChoice::Dismiss) {
                        const Vector2 c = b.center();
                        const float k = b.width * 0.2f;
                        const Vector2 a[] = {{c.x - k, c.y - k}, {c.x + k, c.y + k}};
                        const Vector2 d[] = {{c.x - k, c.y + k}, {c.x + k, c.y - k}};
                        shapes.Polyline(a, 3.0f * dp, kDark);
                        shapes.Polyline(d, 3.0f * dp, kDark);
                        continue;
                    }
                    const bool grant = button.choice == ConsentChoice::Grant;
                    if (grant) {
                        shapes.RoundedRectangle(b, 8.0f * dp, kOrange);
                    } else {
                        // An outline made of two fills: a dark shape, then a white one inset by 2
                        // dp. The inner corner radius is also 2 dp smaller (6 against 8), which
                        // keeps the border even around the corners.
                        shapes.RoundedRectangle(b, 8.0f * dp, kDark);
                        const Rect inner{b.x + 2.0f * dp, b.y + 2.0f * dp, b.width - 4.0f * dp,
                                         b.height - 4.0f * dp};
                        shapes.RoundedRectangle(inner, 6.0f * dp, kWhite);
                    }
                    texts.push_back({button.label, b.center(), static_cast<int>(15 * dp),
                                     colour(grant ? kWhite : kDark), FontStyle::Bold});
                }
                break;
            }
        }
    }
    device.DrawBatch(batch);
    for (const Text& t : texts) {
        if (t.text.empty() || t.size <= 0) continue;
        // DrawText is given the top left corner, so the measured size is halved and subtracted:
        // text of 100 x 20 centred on (180, 60) starts at (130, 50).
        const Vector2 size = device.MeasureText(t.text, t.size, t.style);
        device.DrawText(t.text, {t.centre.x - size.x * 0.5f, t.centre.y - size.y * 0.5f}, t.size,
                        t.colour, t.style);
    }
}

namespace Ads {

// A repeated call changes nothing, since the first line finds the system already there. For the
// same reason an InputSystem added after the first successful call does not get the overlay from a
// later one. Without an InputSystem the ads are drawn but take no presses.
void InstallAdViews(World& world) {
    if (world.GetSystem<AdViewsSystem>() != nullptr) return;
    RenderSystem* render = world.GetSystem<RenderSystem>();
    if (render == nullptr) return;
    AdViewsSystem& views = world.AddSystem<AdViewsSystem>(*render);
    RegisterViewsScript();
    if (InputSystem* input = InputSystem::Find(world)) input->SetOverlay(views.Overlay());
}

// Does nothing when there is no current world, so it can be called before one exists, but it must
// then be called again later.
void InstallAdViews() {
    if (World* world = World::CurrentOrNull()) InstallAdViews(*world);
}

}  // namespace Ads
}  // namespace tug
