/*
 * Lets one value stand for either a shared template or a live object, and passes each request to
 * whichever source is set. Lookups try the template first, then the object, then fall back to an
 * empty result, so a prefab whose live object has gone behaves like an empty one.
 */
#include "effects/pooling/prefab.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace tug {

Prefab::Prefab(std::shared_ptr<const Template> stored) : stored_(std::move(stored)) {}

Prefab::Prefab(Transform* object) : object_(object) {}

Prefab::Prefab(GameObject* object) : object_(object != nullptr ? object->transform() : nullptr) {}

Prefab Prefab::Load(std::string_view path) {
    return Prefab(Template::Load(path));
}

const void* Prefab::key() const {
    if (stored_) return stored_.get();
    return object_.get();
}

std::string Prefab::name() const {
    if (stored_) return stored_->name();
    if (Transform* t = object_.get()) return t->name();
    return {};
}

GameObject* Prefab::Instantiate(Transform* parent) const {
    if (stored_) return tug::Instantiate(*stored_, parent);
    if (Transform* t = object_.get()) return tug::Instantiate(t->gameObject(), parent);
    return nullptr;
}

void FieldCodec<Prefab>::Read(const nlohmann::json& j, Prefab& out, LoadContext& ctx) {
    // Starting from an empty prefab clears both sources; a template left over from an earlier read
    // would otherwise win over the object reference read below.
    out = Prefab();
    if (j.is_string()) {
        FieldCodec<std::shared_ptr<const Template>>::Read(j, out.stored_, ctx);
        return;
    }
    if (!j.is_null() && !j.is_object()) {
        ctx.Fail(
            "wrong type: expected a template path, {\"ref\": id}, {\"path\": \"a/b\"} or null" +
            detail::Got(j));
    }
    FieldCodec<Ref<Transform>>::Read(j, out.object_, ctx);
}

void FieldCodec<Prefab>::Clone(Prefab& out, const Prefab& source, const CloneContext& ctx) {
    out.stored_ = source.stored_;
    out.object_ = ctx.MapAs<Transform>(source.object_.get());
}

}  // namespace tug
