#pragma once
// SortingLayer: the named layers renderers are sorted by, back to front.
//
// The default list is "Background", "Default", "Foreground", "UI"; content may set its own. A
// renderer on a name that is not in the list sorts as "Default" (one warning per name).
#include <string>
#include <string_view>
#include <vector>

namespace tug {

class SortingLayer {
  public:
    /// Position of the layer in the list (drawn in increasing order).
    static int GetLayerValueFromName(std::string_view name);
    /// True when `name` is one of the layers.
    static bool Exists(std::string_view name);
    /// Replaces the list; "Default" is added at the end when missing.
    static void SetLayers(std::vector<std::string> names);
    static const std::vector<std::string>& layers();
};

}  // namespace tug
