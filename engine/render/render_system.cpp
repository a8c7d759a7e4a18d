/*
 * Builds one device frame out of the registered renderers, the added passes and the queued labels.
 * RenderFrame runs the cameras by depth; DrawCamera filters and sorts the renderers into items_,
 * then calls Draw on them, and their triangles come back through RenderContext into Submit. Submit
 * depends on state that DrawCamera sets up first: current_ for the sort key, and the masks
 * gathered for that camera. The label queue and the last statistics are static, so all render
 * systems in the process share them.
 */
#include "engine/render/render_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/render/sorting_layer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time/time.h"

namespace tug {
namespace {

// ---- label queue ----

struct LabelEntry {
    Rect position;
    std::string text;
    GUIStyle style;
};

struct LabelQueue {
    std::vector<LabelEntry> entries;  // reused frame after frame
    // Labels in use; entries past it are leftovers kept for their string capacity.
    std::size_t count = 0;
    std::int64_t frame = -1;
};

LabelQueue& Labels() {
    static LabelQueue queue;
    return queue;
}

/// Labels of an earlier frame are dropped as soon as this frame's first arrives.
void SyncLabelFrame() {
    LabelQueue& q = Labels();
    std::int64_t now = Time::frameCount();
    if (q.frame != now) {
        q.count = 0;
        q.frame = now;
    }
}

RenderStats& LastStats() {
    static RenderStats stats;
    return stats;
}

// Strict order by layer, then order: (1, 0) comes after (0, 9), and equal keys give false.
bool KeyAfter(int layerA, int orderA, int layerB, int orderB) {
    return layerA > layerB || (layerA == layerB && orderA > orderB);
}

// Edges that only touch count as overlapping, so a box of zero size on the view's border is still
// drawn.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.x <= b.xMax() && b.x <= a.xMax() && a.y <= b.yMax() && b.y <= a.yMax();
}

}  // namespace

// ---- RenderStatistics ----

int RenderStatistics::drawCalls() {
    return LastStats().drawCalls;
}
int RenderStatistics::setPassCalls() {
    return LastStats().drawCalls;
}
int RenderStatistics::vertices() {
    return LastStats().vertices;
}
int RenderStatistics::triangles() {
    return LastStats().triangles;
}
const RenderStats& RenderStatistics::last() {
    return LastStats();
}
void RenderStatistics::Record(const RenderStats& stats) {
    LastStats() = stats;
}

// ---- GUI ----

void GUI::Label(Rect position, std::string_view text, const GUIStyle& style) {
    SyncLabelFrame();
    LabelQueue& q = Labels();
    if (q.count == q.entries.size()) q.entries.emplace_back();
    LabelEntry& e = q.entries[q.count++];
    e.position = position;
    // Copied into the slot, so the caller's text need not outlive this call.
    e.text.assign(text);
    e.style = style;
}

int GUI::pendingLabelCount() {
    SyncLabelFrame();
    return static_cast<int>(Labels().count);
}

// ---- RenderSystem ----

RenderSystem::RenderSystem(RenderDevice& device) : device_(device) {}

RenderSystem::~RenderSystem() {
    for (auto& [image, cached] : textures_) device_.DestroyTexture(cached.texture);
}

void RenderSystem::Render(World& /*world*/) {
    RenderFrame();
}

void RenderSystem::RenderFrame() {
    ++frames_;
    // Cleared once per frame, not per camera, so a renderer drawn by two cameras is listed twice.
    drawOrder_.clear();
    device_.BeginFrame(clearColor);

    cameras_.assign(Camera::allCameras().begin(), Camera::allCameras().end());
    // By depth, keeping the enabling order among equals. An insertion sort: there are few
    // cameras, and std::stable_sort would allocate every frame.
    for (std::size_t i = 1; i < cameras_.size(); ++i) {
        Camera* camera = cameras_[i];
        std::size_t j = i;
        for (; j > 0 && cameras_[j - 1]->depth > camera->depth; --j) cameras_[j] = cameras_[j - 1];
        cameras_[j] = camera;
    }
    for (const Camera* camera : cameras_) DrawCamera(*camera);

    const PixelRect whole{0, 0, device_.width(), device_.height()};
    for (const PassEntry& entry : passes_) {
        // Set again for each pass, because the pass before may have changed it.
        device_.SetViewport(whole);
        entry.pass(device_);
    }
    device_.SetViewport(whole);
    DrawLabels();
    device_.EndFrame();
    RenderStatistics::Record(device_.lastFrameStats());
    if (frames_ % 120 == 0) PruneTextures();
}

int RenderSystem::AddPass(int order, Pass pass) {
    const int id = nextPass_++;
    // After the passes of the same order already there.
    auto at = std::upper_bound(passes_.begin(), passes_.end(), order,
                               [](int o, const PassEntry& e) { return o < e.order; });
    passes_.insert(at, PassEntry{id, order, std::move(pass)});
    return id;
}

void RenderSystem::RemovePass(int id) {
    passes_.erase(std::remove_if(passes_.begin(), passes_.end(),
                                 [id](const PassEntry& e) { return e.id == id; }),
                  passes_.end());
}

void RenderSystem::DrawCamera(const Camera& camera) {
    if (!camera.orthographic) {
        if (!warnedPerspective_) {
            Log::Warningf("RENDER: camera '{}' is perspective; only orthographic cameras draw",
                          camera.name());
            warnedPerspective_ = true;
        }
        return;
    }
    OrthoProjection projection = camera.Projection(device_.width(), device_.height());
    PixelRect viewport = projection.devicePixelRect();
    if (viewport.width <= 0 || viewport.height <= 0) return;
    device_.SetViewport(viewport);
    // With other clear flags, what earlier cameras drew in this viewport stays underneath.
    if (camera.clearFlags == CameraClearFlags::SolidColor ||
        camera.clearFlags == CameraClearFlags::Skybox) {
        device_.Clear(camera.backgroundColor);
    }

    // What the camera sees, in world units, padded for its turn.
    const float halfHeight = std::fabs(camera.orthographicSize);
    const float halfWidth = halfHeight * projection.aspect();
    // Half the view's diagonal: a turn about z cannot move a corner farther out than this. Half
    // sizes 4 and 3 give 5, so a turned view is tested as a 10 by 10 square around the eye.
    const float reach = std::sqrt(halfWidth * halfWidth + halfHeight * halfHeight);
    const Vector3 eye = projection.position;
    const bool turned = std::fabs(projection.rotation.z) > 1e-6f ||
                        std::fabs(projection.rotation.x) > 1e-6f ||
                        std::fabs(projection.rotation.y) > 1e-6f;
    const Rect view =
        turned ? Rect{eye.x - reach, eye.y - reach, 2 * reach, 2 * reach}
               : Rect{eye.x - halfWidth, eye.y - halfHeight, 2 * halfWidth, 2 * halfHeight};

    items_.clear();
    bool anyMask = false;
    for (Renderer* r : Renderer::All()) {
        // These never become items; the flag only spares the CollectMasks walk when there are
        // none.
        if (r->drawsNothing()) {
            anyMask = true;
            continue;
        }
        const GameObject* object = r->gameObject();
        if (object == nullptr) continue;
        int layer = object->layer();
        // A layer outside 0 to 31 has no bit in the mask and is not filtered.
        if (layer >= 0 && layer < 32 && (camera.cullingMask & (1 << layer)) == 0) continue;
        Rect bounds;
        if (r->WorldBounds(bounds) && !Overlaps(bounds, view)) continue;
        Item item;
        item.renderer = r;
        item.layer = r->sortingLayerValue();
        item.order = r->sortingOrder;
        // Depth along z only. With the eye at z = -10, objects at 0 and 5 get 10 and 15, and the
        // one with 15 is drawn first.
        item.distance = r->transform()->position().z - eye.z;
        item.id = r->instanceId();
        items_.push_back(item);
    }
    // std::sort is not stable, so the id settles ties and keeps equal sprites from swapping
    // between frames.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.distance != b.distance) return a.distance > b.distance;
        return a.id < b.id;
    });

    RenderContext context(*this, device_, camera, projection, scratch_);
    // Reset even without masks, or Submit would cut with those of an earlier camera.
    maskCount_ = 0;
    if (anyMask) CollectMasks(context);
    for (const Item& item : items_) {
        current_ = &item;
        item.renderer->Draw(context);
        drawOrder_.push_back(item.renderer);
    }
    current_ = nullptr;
}

// Shapes are built in this camera's pixels, so they are gathered anew for each camera. Neither the
// culling mask nor the view bounds are tested here.
void RenderSystem::CollectMasks(const RenderContext& context) {
    for (Renderer* r : Renderer::All()) {
        auto* mask = dynamic_cast<SpriteMask*>(r);
        if (mask == nullptr) continue;
        mask->BuildShape(context, maskShape_);
        if (maskCount_ == masks_.size()) masks_.emplace_back();
        MaskEntry& entry = masks_[maskCount_++];
        entry.hull.clear();
        for (const Vertex& v : maskShape_.vertices) entry.hull.push_back(v.position);
        entry.custom = mask->isCustomRangeActive;
        entry.backLayer = SortingLayer::GetLayerValueFromName(mask->backSortingLayerName);
        entry.backOrder = mask->backSortingOrder;
        entry.frontLayer = SortingLayer::GetLayerValueFromName(mask->frontSortingLayerName);
        entry.frontOrder = mask->frontSortingOrder;
    }
}

void RenderSystem::Submit(const GeometryBatch& batch, TextureId texture,
                          SpriteMaskInteraction interaction) {
    if (batch.empty()) return;
    if (interaction == SpriteMaskInteraction::None || current_ == nullptr) {
        device_.DrawBatch(batch, texture);
        return;
    }
    // Rebuilt for each submission, since a custom range depends on the sort key of the renderer
    // being drawn.
    clipper_.ClearMasks();
    for (std::size_t i = 0; i < maskCount_; ++i) {
        const MaskEntry& m = masks_[i];
        if (m.custom) {
            // Affects sprites after the back bound, up to and including the front bound.
            bool afterBack = KeyAfter(current_->layer, current_->order, m.backLayer, m.backOrder);
            bool upToFront =
                !KeyAfter(current_->layer, current_->order, m.frontLayer, m.frontOrder);
            // With back (0, 0) and front (0, 5), orders 1 to 5 in layer 0 are affected; 0 and 6
            // are not.
            if (!afterBack || !upToFront) continue;
        }
        clipper_.AddMask(m.hull);
    }
    clipped_.Clear();
    clipper_.Clip(batch, interaction == SpriteMaskInteraction::VisibleInsideMask, clipped_);
    device_.DrawBatch(clipped_, texture);
}

TextureId RenderSystem::TextureFor(const std::shared_ptr<const Image>& image) {
    if (!image || !image->valid()) return 0;
    auto it = textures_.find(image.get());
    if (it != textures_.end()) {
        // The key is a bare address; the weak pointer tells whether the image it was made for
        // still lives. A hit does not upload the pixels again.
        if (!it->second.image.expired()) return it->second.texture;
        // Another image now lives at the address of one that is gone.
        device_.DestroyTexture(it->second.texture);
        textures_.erase(it);
    }
    TextureId texture = device_.CreateTexture(*image);
    // A failed creation is not stored, so the next use tries again.
    if (texture != 0) textures_[image.get()] = {image, texture};
    return texture;
}

void RenderSystem::PruneTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.image.expired()) {
            device_.DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void RenderSystem::DrawLabels() {
    SyncLabelFrame();
    LabelQueue& q = Labels();
    for (std::size_t i = 0; i < q.count; ++i) {
        const LabelEntry& e = q.entries[i];
        Vector2 size = device_.MeasureText(e.text, e.style.fontSize, e.style.fontStyle);
        // Relies on TextAnchor listing three columns per row: LowerCenter is 7, so column 1 and
        // row 2.
        int column = static_cast<int>(e.style.alignment) % 3;
        int row = static_cast<int>(e.style.alignment) / 3;
        // Column 0, 1 or 2 takes none, half or all of the spare width: a 40 wide text in a 100
        // wide box shifts by 0, 30 or 60. Centred or right-aligned text wider than the box gets a
        // negative shift and sticks out to the left.
        float x = e.position.x + (e.position.width - size.x) * 0.5f * static_cast<float>(column);
        float y = e.position.y + (e.position.height - size.y) * 0.5f * static_cast<float>(row);
        device_.DrawText(e.text, {std::round(x), std::round(y)}, e.style.fontSize,
                         e.style.textColor, e.style.fontStyle);
    }
    // Emptied so that a second RenderFrame within the same frame count does not draw these labels
    // again.
    q.count = 0;
}

}  // namespace tug
