/*
 * Builds the world the rating tests run in and takes it down again. The constructor puts its own
 * preference store, dispatcher and review service behind the static interfaces and keeps the
 * replaced dispatcher and review service, which the destructor puts back.
 */
#include "tests/rate/rate_fixture.h"

#include "engine/core/template.h"
#include "engine/tween/tween_system.h"
#include "popups/dialogs/dialog_types.h"
#include "popups/rate/rate_types.h"

namespace tug::Vesk::Rate {
namespace {

/// The game's loop pumps the dispatcher once a frame; here a component does.
class DispatcherPump : public Component {
  public:
    void Update() override { Dispatcher::Pump(); }
};

}  // namespace

RateFixture::RateFixture() {
    world.AddSystem<TweenSystem>();
    RegisterDialogTypes();
    RegisterRateTypes();
    prefs = std::make_unique<PreferenceStore>((world.dataDir() / "prefs.sqlite").string());
    PlayerPrefs::Bind(prefs.get());
    previousDispatcher =
        Dispatcher::Install(std::make_unique<MainThreadDispatcher>(&world.clock()));
    auto simulated = std::make_unique<SimulatedReviewService>();
    // The raw pointer is taken before the move, because Review owns the service afterwards and the
    // tests still have to steer it.
    review = simulated.get();
    previousReview = Review::Install(std::move(simulated));
    GameObject::Create("Pump")->AddComponent<DispatcherPump>();
    config = GameObject::Create("RemoteConfig")->AddComponent<RemoteConfigControl>();
    ads = GameObject::Create("AdsManager")->AddComponent<AdsManager>();
}

RateFixture::~RateFixture() {
    Review::Install(std::move(previousReview));
    Dispatcher::Install(std::move(previousDispatcher));
    Template::ClearCache();
    // The members are destroyed after this body, so PlayerPrefs has to let go of the store while
    // it still exists.
    PlayerPrefs::Bind(nullptr);
}

RateManager* RateFixture::MakePanel() {
    GameObject* panel = Instantiate(*Template::Load("templates/RatePanel"));
    return panel->GetComponent<RateManager>();
}

std::vector<std::string> RateFixture::Urls() const {
    std::vector<std::string> out;
    for (const auto& r : os.urls().requests()) out.push_back(r.url);
    return out;
}

}  // namespace tug::Vesk::Rate
