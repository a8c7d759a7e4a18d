// The script service "views": `sdk views check STATE` checks every control a player could press
// now against the ads drawn over the game (engine/ui/control_check.h) and writes one trace line
// of kind "controls" naming STATE, the screen size, the ads on screen and each control with its
// centre and whether a press there reaches it.
#include <nlohmann/json.hpp>

#include "engine/log/log.h"
#include "engine/log/trace.h"
#include "engine/platform/screen.h"
#include "engine/ui/control_check.h"
#include "sdk/ad_views/ad_views.h"
#include "sdk/script/script_hooks.h"

namespace tug::Ads {
namespace {

const char* KindName(AdViewLayout::Kind kind) {
    switch (kind) {
        case AdViewLayout::Kind::MediationBanner:
            return "mediation banner";
        case AdViewLayout::Kind::NetworkBanner:
            return "ad network banner";
        case AdViewLayout::Kind::MRec:
            return "MREC";
        case AdViewLayout::Kind::Fullscreen:
            return "full-screen ad";
        case AdViewLayout::Kind::ConsentForm:
            return "consent form";
    }
    return "ad";
}

bool Check(const std::vector<std::string>& words, std::string& error) {
    if (words.size() != 2 || words[0] != "check") {
        error = "views: expected 'check STATE'";
        return false;
    }
    const AdViewLayout layout = AdViewLayout::Current(Screen::width(), Screen::height());
    std::vector<ControlCover> covers;
    nlohmann::json ads = nlohmann::json::array();
    for (const AdViewLayout::Item& item : layout.items) {
        covers.push_back({KindName(item.kind), item.rect});
        ads.push_back({{"ad", KindName(item.kind)},
                       {"rect", {item.rect.x, item.rect.y, item.rect.width, item.rect.height}}});
    }
    nlohmann::json controls = nlohmann::json::array();
    int blocked = 0;
    // A full-screen ad or a consent form takes every press: nothing under it is to be pressed.
    const bool modal = layout.fullscreen() != nullptr || layout.consentForm() != nullptr;
    for (const ControlCheck& c : modal ? std::vector<ControlCheck>{} : CheckControls(covers)) {
        nlohmann::json line = {
            {"path", c.path}, {"x", c.centre.x}, {"y", c.centre.y}, {"clear", c.clear}};
        if (!c.clear) {
            line["problem"] = c.problem;
            ++blocked;
            Log::Warningf("Controls in {}: '{}' cannot be pressed: {}", words[1], c.path,
                          c.problem);
        }
        controls.push_back(std::move(line));
    }
    Trace::Emit("controls", {{"state", words[1]},
                             {"width", Screen::width()},
                             {"height", Screen::height()},
                             {"ads", std::move(ads)},
                             {"controls", std::move(controls)},
                             {"blocked", blocked}});
    return true;
}

}  // namespace

void RegisterViewsScript() {
    SdkScript::Register("views", &Check);
}

}  // namespace tug::Ads
