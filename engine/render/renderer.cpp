/*
 * Keeps the process-wide list of enabled renderers that the cameras walk, and turns shared
 * materials into a renderer's own copies. OnEnable, OnDisable and the destructor change the list,
 * with listed_ telling whether this renderer is in it. Own copies replace the entries of
 * sharedMaterials itself, and ownMaterials_ records that this has happened.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/render_system.h"
#include "engine/render/sorting_layer.h"

namespace tug {
namespace {

std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> renderers;
    return renderers;
}

}  // namespace

TUG_COMPONENT(Renderer, Component)

void Renderer::Reflect(TypeBuilder<Renderer>& t) {
    t.field("sortingLayerName", &Renderer::sortingLayerName)
        .field("sortingOrder", &Renderer::sortingOrder)
        .field("sharedMaterials", &Renderer::sharedMaterials);
}

Affine2 WorldAffine(const Transform& transform) {
    Vector3 p = transform.position();
    Quaternion q = transform.rotation();
    Vector3 s = transform.lossyScale();
    // The columns are the rotated and scaled x and y axes with z dropped. A quarter turn about z
    // with scale (2, 1) gives (0, 2) and (-1, 0).
    Vector3 right = q * Vector3{1.0f, 0.0f, 0.0f};
    Vector3 up = q * Vector3{0.0f, 1.0f, 0.0f};
    return {right.x * s.x, right.y * s.x, up.x * s.y, up.y * s.y, p.x, p.y};
}

TextureId RenderContext::TextureFor(const std::shared_ptr<const Image>& image) const {
    return system_.TextureFor(image);
}

void RenderContext::Submit(const GeometryBatch& batch, TextureId texture,
                           SpriteMaskInteraction interaction) const {
    system_.Submit(batch, texture, interaction);
}

Renderer::Renderer() = default;

Renderer::~Renderer() {
    // Without this, a renderer destroyed while still listed would leave a dangling pointer behind.
    if (listed_) {
        auto& all = Registry();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
}

int Renderer::sortingLayerValue() const {
    return SortingLayer::GetLayerValueFromName(sortingLayerName);
}

void Renderer::setSharedMaterial(std::shared_ptr<Material> material) {
    if (sharedMaterials.empty()) {
        sharedMaterials.push_back(std::move(material));
    } else {
        sharedMaterials.front() = std::move(material);
    }
    // Makes the next materials() call copy the whole list again, not only this entry.
    ownMaterials_ = false;
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    if (!ownMaterials_) {
        for (auto& m : sharedMaterials) {
            if (!m) continue;
            auto copy = std::make_shared<Material>(*m);
            const std::string suffix = " (Instance)";
            // A copy of "Wood (Instance)" keeps its name. The size test comes first because the
            // subtraction would wrap for shorter names.
            if (copy->name.size() < suffix.size() ||
                copy->name.compare(copy->name.size() - suffix.size(), suffix.size(), suffix) != 0) {
                copy->name += suffix;
            }
            m = std::move(copy);
        }
        ownMaterials_ = true;
    }
    return sharedMaterials;
}

void Renderer::setMaterials(std::vector<std::shared_ptr<Material>> list) {
    sharedMaterials = std::move(list);
    // The list counts as own without being copied, so materials also held elsewhere stay shared.
    ownMaterials_ = true;
}

std::shared_ptr<Material> Renderer::material() {
    const auto& list = materials();
    return list.empty() ? nullptr : list.front();
}

const std::vector<Renderer*>& Renderer::All() {
    return Registry();
}

void Renderer::OnEnable() {
    // A second entry would make each camera draw this renderer twice.
    if (listed_) return;
    Registry().push_back(this);
    listed_ = true;
}

void Renderer::OnDisable() {
    if (!listed_) return;
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    listed_ = false;
}

}  // namespace tug
