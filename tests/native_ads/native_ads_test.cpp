// The native-ad loader: one request at a time, every slot filled in list order 0.1 s after its ad
// arrived, the request loop ending once no slot waits, failures asked again after 4 s then 8 s,
// an ad waiting while the list is not up, and the unit identifier taken once at start.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/testing/world_test.h"
#include "monetisation/native_ads.h"
#include "monetisation/native_ads_ad_loader.h"
#include "monetisation/remote_config_control.h"
#include "sdk/adnetwork/ad_network.h"
#include "sdk/dispatcher/dispatcher.h"

namespace tug {
namespace {

// An ad whose texts carry its number, so a test can tell which ad reached which slot. The icon is
// 8 pixels wide and the ad choices logo 4, so swapped images would be noticed.
class FakeNativeAd final : public NativeAd {
  public:
    explicit FakeNativeAd(int n) : n_(n) {
        icon_.Resize(8, 8);
        choices_.Resize(4, 4);
    }
    std::string GetHeadlineText() const override { return "Headline " + std::to_string(n_); }
    std::string GetAdvertiserText() const override { return "Maker " + std::to_string(n_); }
    std::string GetCallToActionText() const override { return "Install"; }
    std::string GetBodyText() const override { return ""; }
    const Image& GetIconTexture() const override { return icon_; }
    const Image& GetAdChoicesLogoTexture() const override { return choices_; }
    bool RegisterIconImageGameObject(GameObject* o) override { return Count(o); }
    bool RegisterAdChoicesLogoGameObject(GameObject* o) override { return Count(o); }
    bool RegisterHeadlineTextGameObject(GameObject* o) override { return Count(o); }
    bool RegisterCallToActionGameObject(GameObject* o) override { return Count(o); }
    bool RegisterAdvertiserTextGameObject(GameObject* o) override { return Count(o); }
    ResponseInfo GetResponseInfo() const override { return {}; }
    void Destroy() override {}
    // Successful registrations so far: 5 once a slot has taken the ad with all its parts, 0 for an
    // ad that was dropped.
    int registered = 0;

  private:
    // A null object is refused and not counted, so a slot that passes on a missing part ends below
    // 5.
    bool Count(GameObject* o) {
        if (o == nullptr) return false;
        ++registered;
        return true;
    }
    int n_;
    Image icon_;
    Image choices_;
};

/// A network whose native loads the test finishes by hand.
class FakeNetwork final : public AdNetworkService {
  public:
    // Keeps the unit it was created with and never finishes a load itself; Fill or Fail on the
    // network does that later.
    class Loader final : public NativeAdLoader {
      public:
        Loader(FakeNetwork* net, std::string unit) : net_(net), unit_(std::move(unit)) {}
        void LoadAd(const AdRequest&) override {
            // Each call is logged, even one made while another load is outstanding, so a request
            // too many shows in the list although pending holds just the latest loader.
            net_->requests.push_back({unit_, Time::state().time});
            net_->pending = this;
        }

      private:
        FakeNetwork* net_;
        std::string unit_;
    };
    struct Request {
        std::string unit;
        double time;
    };

    // The overrides from here to the app open ad do nothing, as these tests drive native ads
    // alone.
    void Initialize(std::function<void(const InitializationStatus&)>) override {}
    void SetRaiseAdEventsOnMainThread(bool) override {}
    void SetAppPauseOnBackground(bool) override {}
    AdSize AnchoredAdaptiveBannerSize(int, ScreenOrientation) const override { return {}; }
    std::unique_ptr<BannerView> CreateBannerView(const std::string&, AdSize, AdPosition) override {
        return nullptr;
    }
    void LoadAppOpenAd(const std::string&, ScreenOrientation, const AdRequest&,
                       AppOpenAdLoadCallback) override {}
    std::unique_ptr<NativeAdLoader> CreateNativeAdLoader(const std::string& unit) override {
        return std::make_unique<Loader>(this, unit);
    }

    /// Finishes the outstanding load with a new ad; false when none is outstanding.
    bool Fill() {
        if (pending == nullptr) return false;
        // Numbering starts at 1, so the ad meant for slot 0 reads "Headline 1". The network keeps
        // its own reference, which lets a test read the registration count even of an ad the
        // loader has let go.
        auto ad = std::make_shared<FakeNativeAd>(++filled);
        ads.push_back(ad);
        // The outstanding load is cleared before the event is raised, so a new request made from
        // inside the handler would not be wiped afterwards.
        std::exchange(pending, nullptr)->OnNativeAdLoaded.Invoke(ad);
        return true;
    }
    bool Fail() {
        if (pending == nullptr) return false;
        LoadAdError error;
        error.code = AdNetworkErrors::kNoFill;
        error.message = "No fill.";
        std::exchange(pending, nullptr)->OnAdFailedToLoad.Invoke(error);
        return true;
    }

    std::vector<Request> requests;
    // Not owned. It is the loader that asked last, or null once its load has been finished or
    // given up.
    NativeAdLoader* pending = nullptr;
    std::vector<std::shared_ptr<FakeNativeAd>> ads;
    int filled = 0;
};

/// The game's loop pumps the dispatcher once a frame; here a component does.
class DispatcherPump : public Component {
  public:
    // Work handed to the dispatcher between frames therefore runs during the next stepped frame,
    // not at the moment a test calls Fill or Fail.
    void Update() override { Dispatcher::Pump(); }
};

/// The list: slots in order, each with its placeholder up.
class SlotList : public Component, public NativeAdsView {
  public:
    // The order of this vector is the order in which the slots are expected to fill.
    std::vector<Ref<NativeAds>> slots;
    const std::vector<Ref<NativeAds>>& NativeAdSlots() const override { return slots; }
};

// Installs a dispatcher and a network of its own for each test and keeps the previous ones to put
// back. Both are in place before a test creates its loader.
class NativeAdsTest : public WorldTest {
  protected:
    NativeAdsTest() {
        // The dispatcher gets the world's clock, so its time is the stepped game time and not real
        // time.
        previousDispatcher =
            Dispatcher::Install(std::make_unique<MainThreadDispatcher>(&world.clock()));
        auto fake = std::make_unique<FakeNetwork>();
        // The plain pointer is taken before ownership moves to Ads, and stays valid until the
        // destructor installs the previous network again.
        net = fake.get();
        previousNetwork = Ads::InstallNetwork(std::move(fake));
        GameObject::Create("Pump")->AddComponent<DispatcherPump>();
        config = GameObject::Create("RemoteConfig")->AddComponent<RemoteConfigControl>();
        config->native_ad_id = "unit-A";
    }
    // The dispatcher holds a pointer to the inherited world's clock, so it is replaced here,
    // before the base class is torn down.
    ~NativeAdsTest() override {
        Ads::InstallNetwork(std::move(previousNetwork));
        Dispatcher::Install(std::move(previousDispatcher));
    }

    // Builds slots with each of their parts present, which the count of 5 registrations relies on.
    // Every slot starts without an ad, with its loading placeholder beside the parts.
    SlotList* MakeList(int count) {
        GameObject* root = GameObject::CreateUI("List");
        auto* list = root->AddComponent<SlotList>();
        for (int i = 0; i < count; ++i) {
            GameObject* slotObject =
                GameObject::CreateUI("Slot" + std::to_string(i), root->transform());
            auto* slot = slotObject->AddComponent<NativeAds>();
            Transform* t = slotObject->transform();
            slot->bigIcon = GameObject::CreateUI("Icon", t)->AddComponent<RawImage>();
            slot->smallIconChoice = GameObject::CreateUI("Choices", t)->AddComponent<RawImage>();
            slot->headline = GameObject::CreateUI("Headline", t)->AddComponent<Text>();
            slot->advertiser = GameObject::CreateUI("Advertiser", t)->AddComponent<Text>();
            slot->cta = GameObject::CreateUI("Cta", t)->AddComponent<Text>();
            slot->load = GameObject::CreateUI("Loading", t);
            list->slots.emplace_back(slot);
        }
        return list;
    }

    // The component passed in must also implement NativeAdsView, as SlotList does. It is assigned
    // before the next frame is stepped, so the loader's first frame already has its list.
    NativeAdsAdLoader* MakeLoader(Component* views) {
        auto* loader = GameObject::Create("Loader")->AddComponent<NativeAdsAdLoader>();
        loader->views = views;
        return loader;
    }

    /// Frames until `done` or `seconds` have passed; returns the time it became true (-1: never).
    double StepUntil(const std::function<bool()>& done, double seconds) {
        // One frame is always stepped before the first check, so a condition that already holds is
        // reported a frame later. Callers test for a result above 0, or for -1 when the condition
        // must not come true in that span.
        const double end = Time::state().time + seconds;
        while (Time::state().time < end) {
            world.StepFrames(1);
            if (done()) return Time::state().time;
        }
        return -1.0;
    }
    int Filled(const SlotList* list) const {
        int n = 0;
        for (const auto& s : list->slots) n += s->hasAD ? 1 : 0;
        return n;
    }

    std::unique_ptr<MainThreadDispatcher> previousDispatcher;
    std::unique_ptr<AdNetworkService> previousNetwork;
    FakeNetwork* net = nullptr;
    RemoteConfigControl* config = nullptr;
};

TEST_F(NativeAdsTest, ThreeSlotsFillInOrderAndTheFourthAdIsDroppedWithNoFurtherRequest) {
    SlotList* list = MakeList(3);
    NativeAdsAdLoader* loader = MakeLoader(list);
    ASSERT_GT(StepUntil([&] { return net->pending != nullptr; }, 1.0), 0.0) << "asked at start";
    ASSERT_EQ(net->requests.size(), 1u);

    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(net->Fill());
        const double loadedAt = Time::state().time;
        const double filledAt = StepUntil([&] { return Filled(list) == k + 1; }, 1.0);
        ASSERT_GT(filledAt, 0.0) << "slot " << k;
        EXPECT_LE(filledAt - loadedAt, 0.05) << "placed within a few frames of the load";
        NativeAds* slot = list->slots[k].get();
        EXPECT_FALSE(slot->load->activeSelf());
        EXPECT_TRUE(slot->gameObject()->activeSelf());
        EXPECT_EQ(slot->headline->text(), "Headline " + std::to_string(k + 1));
        EXPECT_EQ(slot->advertiser->text(), "Maker " + std::to_string(k + 1));
        EXPECT_EQ(slot->cta->text(), "Install");
        ASSERT_TRUE(slot->bigIcon->texture && slot->smallIconChoice->texture);
        EXPECT_EQ(slot->bigIcon->texture->width, 8);
        EXPECT_EQ(slot->smallIconChoice->texture->width, 4);
        EXPECT_EQ(net->ads[k]->registered, 5) << "every asset's object is registered";
        // One ad may fill one slot only; those behind it must still be waiting.
        for (int later = k + 1; later < 3; ++later) EXPECT_TRUE(list->slots[later]->IsWaiting());

        // The first request came at the start and one more follows each filled slot, so after slot
        // k there are k + 2. After the last slot, k = 2, a fourth request still goes out: the loop
        // ends only when its ad finds no slot.
        const double askedAt =
            StepUntil([&] { return net->requests.size() == std::size_t(k + 2); }, 1.0);
        ASSERT_GT(askedAt, 0.0);
        EXPECT_NEAR(askedAt - filledAt, NativeAdsAdLoader::kNextRequestDelay, 0.04);
    }

    // The fourth ad finds no waiting slot: dropped, and the loop ends.
    ASSERT_TRUE(net->Fill());
    // Longer than the delay between requests and than the 4 s and 8 s retry waits, so an unchanged
    // count means the loop has ended and is not just pausing.
    world.Step(20.0);
    EXPECT_EQ(net->requests.size(), 4u);
    EXPECT_EQ(net->pending, nullptr);
    EXPECT_FALSE(loader->nativeLoaded);
    EXPECT_EQ(net->ads[3]->registered, 0);
}

TEST_F(NativeAdsTest, FailuresAreAskedAgainAfterFourThenEightSeconds) {
    SlotList* list = MakeList(1);
    NativeAdsAdLoader* loader = MakeLoader(list);
    world.StepFrames(3);
    ASSERT_EQ(net->requests.size(), 1u);

    // The third wait stays at 8 s although temp goes on rising with each failure, from 2 to 3 to
    // 4. This pins the upper limit of the back-off.
    const std::vector<double> expected = {4.0, 8.0, 8.0};
    for (std::size_t k = 0; k < expected.size(); ++k) {
        ASSERT_TRUE(net->Fail());
        // The failure reaches the loader on the next frame through the dispatcher.
        const double failedAt = StepUntil([&] { return loader->temp == 2.0f + float(k); }, 1.0);
        ASSERT_GT(failedAt, 0.0);
        // Here -1 is the wanted result: for the first failure, no second request within 3.9 s. The
        // next wait then finds the request, and the check after it places it within 0.05 s of the
        // full delay.
        EXPECT_EQ(StepUntil([&] { return net->requests.size() == k + 2; }, expected[k] - 0.1), -1.0)
            << "not before " << expected[k] << " s";
        const double askedAt = StepUntil([&] { return net->requests.size() == k + 2; }, 1.0);
        ASSERT_GT(askedAt, 0.0) << "request " << k + 2;
        EXPECT_NEAR(askedAt - failedAt, expected[k], 0.05);
    }

    // This answers the request sent after the third wait, so a success after several failures must
    // still fill the slot and clear the count.
    ASSERT_TRUE(net->Fill());
    EXPECT_GT(StepUntil([&] { return list->slots[0]->hasAD; }, 1.0), 0.0);
    EXPECT_EQ(loader->temp, 0.0f) << "a success starts the back-off again from 2 s";
}

TEST_F(NativeAdsTest, AnAdWaitsWhileTheListIsNotUpAndGoesToTheFirstWaitingSlot) {
    SlotList* list = MakeList(2);
    NativeAdsAdLoader* loader = MakeLoader(list);
    world.StepFrames(3);
    // The request is already out when the list goes down, so the ad arrives with nowhere to be
    // placed and the loader has to hold it.
    list->gameObject()->SetActive(false);
    ASSERT_TRUE(net->Fill());
    world.Step(2.0);
    EXPECT_TRUE(loader->nativeLoaded);
    EXPECT_EQ(net->requests.size(), 1u) << "no request while an ad waits";
    EXPECT_EQ(Filled(list), 0);

    list->gameObject()->SetActive(true);
    // The loader must notice the list by itself within this one frame. The single held ad goes to
    // the first slot and leaves the second waiting.
    world.StepFrames(1);
    EXPECT_TRUE(list->slots[0]->hasAD) << "placed in the first frame the list is up";
    EXPECT_FALSE(list->slots[1]->hasAD);
    EXPECT_FALSE(loader->nativeLoaded);
}

TEST_F(NativeAdsTest, TheUnitIdentifierIsTakenOnceAtStart) {
    struct Case {
        const char* name;
        bool withConfig;
        const char* expected;
    };
    for (const Case& c : {Case{"configured", true, "unit-A"}, Case{"no config yet", false, ""}}) {
        // Each case counts its own requests from zero, as the network is shared by both rounds.
        net->requests.clear();
        // Without an instance at its start the loader has no identifier to take, and must not pick
        // one up later, though the instance is back before its second request.
        if (!c.withConfig) RemoteConfigControl::instance = nullptr;
        // Two slots, so that one still waits after the first ad and a second request follows.
        SlotList* list = MakeList(2);
        MakeLoader(list);
        world.StepFrames(3);
        // Changed between the first and the second request: a loader that read the identifier for
        // every request would ask with "unit-B" the second time.
        config->native_ad_id = "unit-B";  // a fetch that completes after the start
        RemoteConfigControl::instance = config;
        ASSERT_TRUE(net->Fill());
        ASSERT_GT(StepUntil([&] { return net->requests.size() == 2u; }, 1.0), 0.0) << c.name;
        for (const auto& r : net->requests) EXPECT_EQ(r.unit, c.expected) << c.name;
        Destroy(list->gameObject());
        world.StepFrames(1);
        // The old loader stays in the world with its second request open. Dropping that request
        // here means the next round's Fill cannot finish it by mistake.
        net->pending = nullptr;
        config->native_ad_id = "unit-A";
    }
}

TEST_F(NativeAdsTest, SlotCheckActiveShowsOnlyAFilledSlot) {
    SlotList* list = MakeList(1);
    NativeAds* slot = list->slots[0].get();
    slot->SetActive(false);
    slot->CheckActive();
    EXPECT_FALSE(slot->gameObject()->activeSelf());
    EXPECT_TRUE(slot->IsWaiting());
    // On a slot, SetActive(true) also marks it as holding an ad; it does more than show the
    // object.
    slot->SetActive(true);
    EXPECT_TRUE(slot->hasAD);
    EXPECT_FALSE(slot->IsWaiting());
    // Hiding a filled slot must not lose its ad, so CheckActive brings it back, whereas the empty
    // slot above stayed hidden.
    slot->SetActive(false);
    slot->CheckActive();
    EXPECT_TRUE(slot->gameObject()->activeSelf());
}

}  // namespace
}  // namespace tug
