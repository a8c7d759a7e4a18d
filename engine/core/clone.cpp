// Instantiate of live objects: the tree is copied through the registered fields, and references
// to objects inside the tree are pointed at their clones (references outside stay).
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/internal.h"
#include "engine/core/world.h"

namespace tug {

namespace {

struct Pair {
    const Component* source;
    Component* clone;
};

// Builds the objects, transforms and components depth first and records the counterparts in ctx;
// registered field values are left to CloneDetached. The result has no parent yet; the caller
// links it.
GameObject* CloneTree(const GameObject& original, CloneContext& ctx, std::vector<Pair>& pairs) {
    const Transform* from = original.transform();
    const auto* fromRect = dynamic_cast<const RectTransform*>(from);
    GameObject* copy = detail::ObjectAccess::NewDetached(original.name(), fromRect != nullptr);
    copy->setTag(original.tag());
    copy->setLayer(original.layer());
    detail::ObjectAccess::SetActiveSelfQuiet(*copy, original.activeSelf());
    Transform* to = copy->transform();
    if (fromRect != nullptr) {
        auto* toRect = static_cast<RectTransform*>(to);
        toRect->anchorMin = fromRect->anchorMin;
        toRect->anchorMax = fromRect->anchorMax;
        toRect->pivot = fromRect->pivot;
        toRect->anchoredPosition = fromRect->anchoredPosition;
        toRect->sizeDelta = fromRect->sizeDelta;
        toRect->isRootRect = fromRect->isRootRect;
        toRect->rootSize = fromRect->rootSize;
        // Other rects take their place from the anchors, pivot and offsets copied above; a root
        // rect also needs its position copied.
        if (fromRect->isRootRect) toRect->setLocalPosition(fromRect->localPosition());
    } else {
        to->setLocalPosition(from->localPosition());
    }
    to->setLocalRotation(from->localRotation());
    to->setLocalScale(from->localScale());
    // Both the object and its transform are registered, since a field may refer to either. The
    // loop below skips the transform, so it would otherwise be missing from ctx.
    ctx.Add(&original, copy);
    ctx.Add(from, to);
    for (const auto& c : original.components()) {
        // The transform came with NewDetached, so adding it here would duplicate it.
        if (c.get() == from) continue;
        const TypeInfo* type = c->type();
        // Nothing can be created without a concrete type. The rest of the object is still cloned,
        // and the skipped component gets no entry in ctx.
        if (type == nullptr || type->abstract()) {
            if (World* w = World::CurrentOrNull()) {
                w->Misuse("Instantiate: a component of '" + original.name() +
                          "' has no registered type and was not copied");
            }
            continue;
        }
        Component* added = copy->AddComponent(type->Create(), type);
        detail::ObjectAccess::SetEnabledQuiet(*added, c->enabled());
        ctx.Add(c.get(), added);
        pairs.push_back({c.get(), added});
    }
    for (const Transform* child : from->children()) {
        GameObject* childCopy = CloneTree(*child->gameObject(), ctx, pairs);
        detail::ObjectAccess::LinkDetached(childCopy, copy);
    }
    return copy;
}

/// Returns the detached clone; `ctx` maps originals to clones.
GameObject* CloneDetached(const GameObject& original, CloneContext& ctx) {
    std::vector<Pair> pairs;
    GameObject* root = CloneTree(original, ctx, pairs);
    // Fields after the whole tree exists, so references anywhere in it can be remapped.
    for (const auto& [source, clone] : pairs) {
        for (const FieldInfo* field : source->type()->AllFields()) {
            field->clone(*clone, *source, ctx);
        }
    }
    return root;
}

}  // namespace

// The copy is built and posed while detached, and attached last. Given a parent, it keeps the
// original's local values, now relative to that parent.
GameObject* Instantiate(const GameObject* original, Transform* parent) {
    if (original == nullptr || !original->alive()) {
        if (World* w = World::CurrentOrNull()) {
            w->Misuse("Instantiate: the original is null or destroyed; nothing was created");
        }
        return nullptr;
    }
    World& world = World::Current();
    CloneContext ctx;
    GameObject* root = CloneDetached(*original, ctx);
    if (parent == nullptr) {
        // A new root keeps the original's world pose.
        root->transform()->setLocalRotation(original->transform()->rotation());
        root->transform()->setLocalScale(original->transform()->lossyScale());
        // For an original at local x = 1 under an unrotated, unscaled parent at x = 10, the new
        // root gets x = 11. A RectTransform keeps the layout values already copied.
        if (!dynamic_cast<RectTransform*>(root->transform())) {
            root->transform()->setLocalPosition(original->transform()->position());
        }
    }
    detail::ObjectAccess::Attach(root, parent,
                                 parent != nullptr ? nullptr : world.sceneForNewObjects());
    return root;
}

namespace detail {
// Clones the whole GameObject that owns the component and returns the matching component of the
// copy, or null when that one was not copied.
Component* InstantiateComponent(const Component* component, Transform* parent) {
    if (component == nullptr || component->gameObject() == nullptr) return nullptr;
    const GameObject* original = component->gameObject();
    std::size_t index = 0;
    for (; index < original->components().size(); ++index) {
        if (original->components()[index].get() == component) break;
    }
    GameObject* copy = Instantiate(original, parent);
    // Covers a refused Instantiate as well as a copy destroyed before it was returned.
    if (copy == nullptr || !copy->alive()) return nullptr;
    // Components without a registered type are skipped, so look the clone up by type order.
    const TypeInfo* type = component->type();
    // For components Transform, A, B, A with the last A wanted, index is 3 and nth becomes 1.
    int nth = 0;
    for (std::size_t i = 0; i < index; ++i) {
        if (original->components()[i]->type() == type) ++nth;
    }
    for (const auto& c : copy->components()) {
        // nth drops only on a type match, because && short-circuits: the first A sees 1 and is
        // passed over, the second sees 0 and is returned.
        if (c->type() == type && nth-- == 0) return c.get();
    }
    return nullptr;
}
}  // namespace detail

}  // namespace tug
