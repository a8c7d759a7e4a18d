#pragma once
// LevelItem: one level of the level list. Set fills it with the level number and the level's
// icon, dims and locks it beyond the highest level reached and colours the selected level;
// OnClick picks its level: an interstitial opportunity "select_level", then under the white
// screen (at full white) the level is selected, the game manager starts it and onSelect runs.
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "popups/framework/base_popup.h"

namespace tug::PopupSystem {

class LevelItem : public Component {
  public:
    /// Tint of a locked item's icon.
    static constexpr Color kLockedIconTint{0.0f, 0.0f, 0.0f, 0.5f};

    // ---- fields, in declared order ----
    Ref<Text> TextLevel;
    /// Holds the level's icon (an interface template built as its child).
    Ref<UI::Image> ImageIcon;
    Ref<UI::Image> ImageBackground;
    Ref<tug::Button> Button;
    /// Background of a locked item.
    Color disableColor{0.75f, 0.76f, 0.8f, 1.0f};
    /// Background of the selected level's item.
    Color selectColor{1.0f, 0.54f, 0.24f, 1.0f};
    /// The 1-based level number (set by Set).
    int level = 0;
    /// Runs after the level has been selected (set by Set).
    Callback onSelect;

    /// Fills and styles the item: number, icon (`iconSprite`, an interface template path; empty
    /// for none), locked when the highest level reached is below `level`, the selected colour
    /// when `level` is GameManager::LevelSelected.
    void Set(int level, const std::string& iconSprite, Callback onSelect);
    /// Picks the item's level.
    void OnClick();

    /// The icon built by Set (none for an empty icon).
    GameObject* iconObject() const { return icon_.get(); }

    static void Reflect(TypeBuilder<LevelItem>& t);

  private:
    void ShowIcon(const std::string& iconSprite);
    Ref<GameObject> icon_;
};

}  // namespace tug::PopupSystem
