/*
 * Refers to the registration of the UI's component types one after another; a new component type
 * needs its own line here.
 */
#include "engine/ui/ui.h"

namespace tug {

namespace UI {
// Declared by hand because this registration function lives in the nested UI namespace, apart from
// the types named by the macro below.
const TypeInfo& TugRegisterType_Image();
}  // namespace UI

void RegisterUITypes() {
    TUG_USE_TYPE(Canvas);
    TUG_USE_TYPE(CanvasScaler);
    TUG_USE_TYPE(CanvasGroup);
    TUG_USE_TYPE(Graphic);
    (void)UI::TugRegisterType_Image();
    TUG_USE_TYPE(RawImage);
    TUG_USE_TYPE(Text);
    TUG_USE_TYPE(Selectable);
    TUG_USE_TYPE(Button);
    TUG_USE_TYPE(Slider);
    TUG_USE_TYPE(ScrollRect);
    TUG_USE_TYPE(RectMask2D);
    TUG_USE_TYPE(Mask);
    TUG_USE_TYPE(LayoutElement);
    TUG_USE_TYPE(LayoutGroup);
    TUG_USE_TYPE(HorizontalOrVerticalLayoutGroup);
    TUG_USE_TYPE(VerticalLayoutGroup);
    TUG_USE_TYPE(HorizontalLayoutGroup);
    TUG_USE_TYPE(GridLayoutGroup);
    TUG_USE_TYPE(ContentSizeFitter);
    TUG_USE_TYPE(Physics2DRaycaster);
}

}  // namespace tug
