#pragma once
// The popup service as the gameplay screen uses it, without dialog templates: the popup root with
// its overlay and the white mask of the screen transitions. Instantiate it as a template.
namespace tug::testing {

inline constexpr const char* kBarePopupManager = R"({
    "name": "[PopupManager]",
    "rect": {},
    "components": [
      {"type": "Canvas", "renderMode": "ScreenSpaceCamera", "planeDistance": 10,
       "sortingOrder": 100},
      {"type": "PopupManager", "canvas": {"path": "."}, "transparent": {"ref": "overlay"},
       "whiteMask": {"ref": "white"}, "parent": {"ref": "root"}}
    ],
    "children": [
      {"name": "PopupRoot", "id": "root", "rect": {}, "children": [
        {"name": "Overlay", "id": "overlay", "active": false, "rect": {},
         "components": [{"type": "Image", "color": "#00000000"}]}]},
      {"name": "WhiteMask", "id": "white", "active": false, "rect": {},
       "components": [{"type": "Image", "color": "#FFFFFF00"}]}
    ]})";

}  // namespace tug::testing
