#include "engine/ui/ui_kinds.h"

#include <typeinfo>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/mask.h"

namespace tug::ui_detail {
namespace {

std::uint32_t Classify(const Component& c) {
    std::uint32_t kinds = 0;
    if (dynamic_cast<const Graphic*>(&c) != nullptr) kinds |= kGraphic;
    if (dynamic_cast<const Canvas*>(&c) != nullptr) kinds |= kCanvas;
    if (dynamic_cast<const CanvasGroup*>(&c) != nullptr) kinds |= kCanvasGroup;
    if (dynamic_cast<const Mask*>(&c) != nullptr) kinds |= kMask;
    if (dynamic_cast<const RectMask2D*>(&c) != nullptr) kinds |= kRectMask2D;
    if (dynamic_cast<const LayoutElement*>(&c) != nullptr) kinds |= kLayoutElementComponent;
    if (dynamic_cast<const ILayoutElement*>(&c) != nullptr) kinds |= kLayoutElement;
    if (dynamic_cast<const ILayoutController*>(&c) != nullptr) kinds |= kLayoutController;
    if (dynamic_cast<const RectTransform*>(&c) != nullptr) kinds |= kRectTransform;
    return kinds;
}

}  // namespace

std::uint32_t KindsOf(const Component& component) {
    // Keyed by the type_info's address: one entry per type (a second copy of a type's
    // type_info, as a shared library may bring, only costs a second entry). A program has a few
    // dozen component types, so a flat list searched from the front beats a hash table.
    struct Entry {
        const std::type_info* type;
        std::uint32_t kinds;
    };
    static std::vector<Entry> cache;
    const std::type_info* type = &typeid(component);
    for (const Entry& e : cache) {
        if (e.type == type) return e.kinds;
    }
    const std::uint32_t kinds = Classify(component);
    cache.push_back({type, kinds});
    return kinds;
}

ILayoutElement* AsLayoutElement(Component* c) {
    return Is(c, kLayoutElement) ? dynamic_cast<ILayoutElement*>(c) : nullptr;
}

ILayoutController* AsLayoutController(Component* c) {
    return Is(c, kLayoutController) ? dynamic_cast<ILayoutController*>(c) : nullptr;
}

}  // namespace tug::ui_detail
