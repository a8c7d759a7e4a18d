/*
 * Fills one cell of the level list and turns a click on it into the start of that level. Set
 * stores the number and callback, has ShowIcon rebuild the icon, then lays the locked and selected
 * colours over the result. OnClick passes its work through an ad step and a white-screen step,
 * each continuing in a callback, and GameManager::LevelSelected changes only in the last one.
 */
#include "popups/dialogs/level_item.h"

#include <algorithm>

#include <spdlog/fmt/fmt.h>

#include "audio/sound_manager.h"
#include "engine/core/template.h"
#include "game/game_manager.h"
#include "game/user_data.h"
#include "monetisation/ads_manager.h"
#include "monetisation/google_mobile_ads_manager.h"
#include "popups/framework/popup_manager.h"

namespace tug::PopupSystem {

TUG_COMPONENT(LevelItem, Component)

void LevelItem::Reflect(TypeBuilder<LevelItem>& t) {
    t.field("TextLevel", &LevelItem::TextLevel)
        .field("ImageIcon", &LevelItem::ImageIcon)
        .field("ImageBackground", &LevelItem::ImageBackground)
        .field("Button", &LevelItem::Button)
        .field("disableColor", &LevelItem::disableColor)
        .field("selectColor", &LevelItem::selectColor)
        .field("level", &LevelItem::level)
        .method("OnClick", &LevelItem::OnClick);
}

// Locking is applied here but not undone, so Set expects an item new from the template, with its
// authored colours and an enabled button.
void LevelItem::Set(int levelNumber, const std::string& iconSprite, Callback select) {
    onSelect = std::move(select);
    level = levelNumber;
    if (Text* label = TextLevel.get()) label->setText(fmt::format("{0}", level));
    // The icon has to be built before the lock check below, which tints the graphics inside it.
    ShowIcon(iconSprite);
    // The highest level reached stays open: with HighestLevel 5, level 5 can be picked and level 6
    // is locked.
    if (UserData::Data.HighestLevel < level) {
        if (UI::Image* background = ImageBackground.get()) background->color = disableColor;
        if (UI::Image* icon = ImageIcon.get()) {
            icon->color = kLockedIconTint;
            // The icon is drawn by the tree below the holder: tint all of it.
            if (GameObject* tree = icon_.get()) {
                for (Graphic* g : tree->GetComponentsInChildren<Graphic>(true)) {
                    // Multiplying keeps the differences in transparency: an opaque graphic ends up
                    // black at alpha 0.5, one at alpha 0.5 ends up at 0.25.
                    g->color = g->color * kLockedIconTint;
                }
            }
        }
        if (tug::Button* button = Button.get()) button->setInteractable(false);
    }
    // The selected level stands out even when it is locked (its icon and lock stay).
    if (level == GameManager::LevelSelected) {
        if (UI::Image* background = ImageBackground.get()) background->color = selectColor;
    }
}

void LevelItem::ShowIcon(const std::string& iconSprite) {
    // The old icon goes before the early return, so an empty path also clears what an earlier call
    // built.
    if (GameObject* old = icon_.get()) DestroyImmediate(old);
    UI::Image* holder = ImageIcon.get();
    if (holder == nullptr || iconSprite.empty()) return;
    GameObject* tree = Instantiate(*Template::Load(iconSprite), holder->transform());
    icon_ = tree;
    // Fit the icon's own size into the holder, keeping its shape.
    auto* rect = dynamic_cast<RectTransform*>(tree->transform());
    auto* frame = dynamic_cast<RectTransform*>(holder->transform());
    if (rect == nullptr || frame == nullptr) return;
    const Vector2 own = rect->sizeDelta;
    const Vector2 room = frame->size();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.5f};
    rect->anchoredPosition = {};
    if (own.x > 0.0f && own.y > 0.0f && room.x > 0.0f && room.y > 0.0f) {
        // The smaller ratio makes both sides fit: a 200 x 100 icon in an 80 x 80 holder gives 0.4
        // and 0.8, so it is scaled by 0.4 to 80 x 40. A small icon is enlarged the same way. The
        // check above keeps zero sizes out of the division.
        const float s = std::min(room.x / own.x, room.y / own.y);
        rect->setLocalScale({s, s, 1.0f});
    }
}

void LevelItem::OnClick() {
    if (SoundManager* sound = SoundManager::Existing()) sound->PlayClickSound();
    // The number and callback are copied because the closures run later and must not depend on
    // this item still existing.
    const int picked = level;
    Callback select = onSelect;
    auto atWhite = [picked, select] {
        GameManager::LevelSelected = picked;
        GameManager::Get()->ResetLevel(true);
        if (select) select();
    };
    auto done = [atWhite] {
        if (GoogleMobileAdsManager::instance) GoogleMobileAdsManager::instance->LoadBannerAds();
        PopupManager::Get()->WhiteScreenTranslate(1.0f, 0.0f, atWhite);
    };
    if (AdsManager::instance) {
        AdsManager::instance->ShowAdUnit(done, "select_level", nullptr, false);
    } else {
        done();
    }
}

}  // namespace tug::PopupSystem
