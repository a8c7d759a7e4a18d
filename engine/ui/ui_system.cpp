// UISystem: placing canvases, collecting what they show, layout, drawing.
//
// [SECTION] geometry helpers
// [SECTION] lookup
// [SECTION] frame hooks
// [SECTION] canvas placement
// [SECTION] collecting graphics
// [SECTION] drawing
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/null_render_device.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/mask.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_kinds.h"

namespace tug {

// ---------------------------------------------------------------------------------------------
// [SECTION] geometry helpers
// ---------------------------------------------------------------------------------------------
namespace {

/// The screen box (y up) of `rect` under `toScreen`.
Rect ScreenBox(const Affine2& toScreen, const Rect& rect) {
    // All four corners are needed because a rotation or negative scale can make any of them the
    // extreme one. The box of a turned rectangle is larger than the rectangle: a 10 by 10 square
    // at 45 degrees gives about 14.1 by 14.1.
    const Vector2 corners[4] = {
        toScreen.Apply({rect.x, rect.y}), toScreen.Apply({rect.x, rect.yMax()}),
        toScreen.Apply({rect.xMax(), rect.yMax()}), toScreen.Apply({rect.xMax(), rect.y})};
    Vector2 lo = corners[0];
    Vector2 hi = corners[0];
    for (const Vector2& c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Rectangles that do not meet give a size of 0, never a negative one: spans 0..10 and 20..30 give
// x0 = 20, x1 = 10 and width 0.
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.xMax(), b.xMax());
    const float y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

/// A screen box (y up) as device pixels (y down) of an output `height` pixels high.
PixelRect ToDevice(const Rect& r, int height) {
    // Edges are rounded rather than sizes, so boxes that share an edge also share the pixel
    // border. In a 600 pixel high output, y 100..300 becomes 300..500, since the upper edge turns
    // into the smaller y.
    const int x0 = static_cast<int>(std::lround(r.x));
    const int x1 = static_cast<int>(std::lround(r.xMax()));
    const int y0 = static_cast<int>(std::lround(static_cast<float>(height) - r.yMax()));
    const int y1 = static_cast<int>(std::lround(static_cast<float>(height) - r.y));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool Approximately(Vector3 a, Vector3 b) {
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f &&
           std::fabs(a.z - b.z) < 1e-4f;
}

}  // namespace

// Projects the transform onto the canvas plane: the rotated x and y axes, scaled, become the
// columns, and their z parts are dropped. A quarter turn about z with x scale 2 sends the x axis
// to (0, 2).
Affine2 UISystem::LocalAffine(const Transform& t) {
    const Vector3 p = t.localPosition();
    const Quaternion q = t.localRotation();
    const Vector3 s = t.localScale();
    const Vector3 right = q * Vector3{1.0f, 0.0f, 0.0f};
    const Vector3 up = q * Vector3{0.0f, 1.0f, 0.0f};
    return {right.x * s.x, right.y * s.x, up.x * s.y, up.y * s.y, p.x, p.y};
}

bool UISystem::LocalToScreen(const Transform& rect, Affine2& out) {
    // Up to the outermost canvas, composing local affines below it.
    Affine2 below = Affine2::Identity();
    const Canvas* root = nullptr;
    Affine2 belowRoot = Affine2::Identity();
    for (const Transform* t = &rect; t != nullptr; t = t->parent()) {
        // Tested before this object's own affine is added, so belowRoot holds only what lies
        // beneath the canvas; rootToScreen stands in for the canvas's own transform. Each canvas
        // found higher up replaces the last, which leaves the outermost.
        if (auto* c = ui_detail::Find<Canvas>(t->gameObject(), ui_detail::kCanvas)) {
            root = c;
            belowRoot = below;
        }
        below = LocalAffine(*t) * below;
    }
    if (root == nullptr) {
        out = Affine2::Identity();
        return false;
    }
    out = root->rootToScreen() * belowRoot;
    return true;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] lookup
// ---------------------------------------------------------------------------------------------

UISystem::UISystem(RenderDevice* device) : device_(device), events_(*this) {}

UISystem::~UISystem() {
    // Uses device_, so the device has to be still alive when the UISystem is destroyed.
    if (device_ != nullptr) {
        for (auto& [key, cached] : textures_) device_->DestroyTexture(cached.texture);
    }
}

UISystem* UISystem::Find(World& world) {
    return world.GetSystem<UISystem>();
}

UISystem* UISystem::Current() {
    World* world = World::CurrentOrNull();
    return world != nullptr ? Find(*world) : nullptr;
}

// Always returns a usable device, so text can be measured without a renderer or even a current
// World: the UI's own device, a null device kept by this UISystem, or one shared by the program.
RenderDevice& UISystem::MeasureDevice() {
    if (UISystem* ui = Current()) {
        if (ui->device_ != nullptr) return *ui->device_;
        if (!ui->measure_) ui->measure_ = std::make_unique<NullRenderDevice>();
        return *ui->measure_;
    }
    static NullRenderDevice shared;
    return shared;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] frame hooks
// ---------------------------------------------------------------------------------------------

void UISystem::PreUpdate(World& world) {
    // Kept for the render pass added in AttachTo, which receives a device but no World.
    world_ = &world;
    FindRenderSystem(world);
    InputSystem* input = InputSystem::Find(world);
    if (input == nullptr) {
        if (!warnedNoInput_) {
            world.Misuse(
                "UI: this World has no InputSystem, so the UI takes no pointer events; add one "
                "with AddSystem<InputSystem>() before the UISystem");
            warnedNoInput_ = true;
        }
        return;
    }
    input->Latch(world);
    // Canvases are placed before the events are processed, so pointer positions are tested against
    // this frame's screen size and scale. Unscaled time keeps the event clock going when game time
    // is slowed or stopped.
    PlaceCanvases();
    events_.Process(input->frame(), static_cast<float>(world.time().unscaledTime));
}

void UISystem::Render(World& world) {
    world_ = &world;
    ++frames_;
    FindRenderSystem(world);
    PrepareFrame(world);
    // Once attached, the render pass does the drawing; drawing here as well would show the UI
    // twice.
    if (!attached_ && device_ != nullptr && device_->inFrame()) Draw(*device_);
    if (frames_ % 120 == 0) PruneTextures();
}

void UISystem::PrepareFrame(World& world) {
    const std::int64_t frame = world.time().frameCount;
    // Both Render and the render pass call this, in either order; the first call in a frame does
    // the work and the second returns here.
    if (preparedFrame_ == frame) return;
    preparedFrame_ = frame;
    // Collect copies the viewport and rootToScreen that this stores, so it has to come first.
    PlaceCanvases();
    // Fades first, so a fade started below begins on the next frame.
    Collect(canvases_, items_);
    const TimeState& time = world.time();
    for (const Item& item : items_) item.graphic->TickFade(time.deltaTime, time.unscaledDeltaTime);
    Layout();
}

void UISystem::FindRenderSystem(World& world) {
    // Called every frame until it succeeds, so a RenderSystem added after the UISystem is still
    // found.
    if (attached_) return;
    if (RenderSystem* render = world.GetSystem<RenderSystem>()) AttachTo(*render);
}

void UISystem::AttachTo(RenderSystem& render) {
    if (attached_) return;
    attached_ = true;
    if (device_ == nullptr) device_ = &render.device();
    // The render system keeps the lambda, which holds a bare `this`. The weak pointer expires with
    // alive_, so a pass that outlives the UISystem does nothing.
    std::weak_ptr<char> alive = alive_;
    render.AddPass(kRenderPassOrder, [this, alive](RenderDevice& device) {
        if (alive.expired()) return;
        if (&device != device_ && !warnedOtherDevice_) {
            Log::Warning(
                "UI: the render system draws into another device than the UI's; "
                "give the UISystem the render system's device");
            warnedOtherDevice_ = true;
        }
        // The pass may run before Render in a frame, so it makes sure the layout is done before
        // drawing.
        if (world_ != nullptr) PrepareFrame(*world_);
        Draw(device);
    });
}

void UISystem::Layout() {
    PlaceCanvases();
    // Copies (into kept buffers): a refresh or a layout may enable or disable widgets.
    selectables_.assign(Selectable::allSelectables().begin(), Selectable::allSelectables().end());
    // States are refreshed before the trees are laid out, so what a refresh changes is included in
    // this frame's layout.
    for (Selectable* s : selectables_) {
        s->RefreshState();
    }
    roots_.assign(Canvas::allCanvases().begin(), Canvas::allCanvases().end());
    for (Canvas* canvas : roots_) {
        if (!canvas->isRootCanvas()) continue;
        if (RectTransform* rt = canvas->rectTransform()) LayoutUtility::LayoutTree(rt);
    }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] canvas placement
// ---------------------------------------------------------------------------------------------

void UISystem::PlaceCanvases() {
    for (Canvas* canvas : Canvas::allCanvases()) {
        // Nested canvases get no placement of their own: their place on screen follows from the
        // root through LocalToScreen and Visit.
        if (!canvas->isRootCanvas()) continue;
        RectTransform* rt = canvas->rectTransform();
        if (rt == nullptr) continue;
        Camera* camera = canvas->eventCamera();
        const Rect px = camera != nullptr ? camera->pixelRect()
                                          : Rect{0.0f, 0.0f, static_cast<float>(Screen::width()),
                                                 static_cast<float>(Screen::height())};
        float scale = 1.0f;
        if (auto* scaler = canvas->GetComponent<CanvasScaler>();
            scaler != nullptr && scaler->enabled()) {
            scale = scaler->ComputeScaleFactor({px.width, px.height});
        }
        // Written as !(scale > 0) so that NaN is caught too; a bad scale would spoil the divisions
        // below.
        if (!(scale > 0.0f) || !std::isfinite(scale)) scale = 1.0f;
        canvas->scaleFactor_ = scale;
        canvas->pixelRect_ = px;
        // Scales about the canvas's middle, then moves that to the middle of the viewport. For 800
        // by 600 pixels at scale 2, the root is 400 by 300 units and its point (100, 50) lands on
        // pixel (600, 400).
        canvas->rootToScreen_ =
            Affine2::Translation(px.center()) * Affine2::Scaling({scale, scale});
        rt->isRootRect = true;
        rt->rootSize = {px.width / scale, px.height / scale};
        // rootToScreen takes the local origin as the canvas's middle, so the pivot must be the
        // centre.
        rt->pivot = {0.5f, 0.5f};

        // The root's place in the world: what the camera shows, or screen pixels.
        Vector3 position{px.center().x, px.center().y, 0.0f};
        Quaternion rotation = Quaternion::identity();
        float worldScale = scale;
        if (camera != nullptr) {
            rotation = camera->transform()->rotation();
            // An orthographic view is twice orthographicSize high: size 5 over 600 pixels is 10 /
            // 600, about 0.0167 units per pixel.
            const float unitsPerPixel =
                px.height > 0.0f ? 2.0f * std::fabs(camera->orthographicSize) / px.height : 1.0f;
            worldScale = scale * unitsPerPixel;
            // The canvas's middle sits on the middle of the viewport, planeDistance ahead.
            position =
                camera->ScreenToWorldPoint({px.center().x, px.center().y, canvas->planeDistance});
        }
        // Written only on a real difference, so a canvas at rest does not touch its transform
        // every frame.
        if (!Approximately(rt->position(), position)) rt->setPosition(position);
        if (!(rt->rotation() == rotation)) rt->setRotation(rotation);
        Vector3 parentScale{1.0f, 1.0f, 1.0f};
        if (const Transform* parent = rt->parent()) parentScale = parent->lossyScale();
        // The local scale cancels the parent's, so the canvas has the wanted world size under any
        // parent: world scale 2 under a parent of 4 gives 0.5. A parent scale near zero counts as
        // 1 to avoid dividing by it.
        auto safe = [](float v) { return std::fabs(v) > 1e-12f ? v : 1.0f; };
        const Vector3 local{worldScale / safe(parentScale.x), worldScale / safe(parentScale.y),
                            worldScale / safe(parentScale.z)};
        if (!Approximately(rt->localScale(), local)) rt->setLocalScale(local);
    }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] collecting graphics
// ---------------------------------------------------------------------------------------------

void UISystem::Collect(std::vector<CanvasEntry>& canvases, std::vector<Item>& items) const {
    // Works in two stages: list and sort the canvases that start a tree, then walk the trees in
    // that order. The items therefore come out back to front, and sorting must be finished first
    // because each item stores its canvas's index.
    canvases.clear();
    items.clear();
    // Sort roots: root canvases and nested ones that sort on their own.
    for (Canvas* canvas : Canvas::allCanvases()) {
        if (canvas->rectTransform() == nullptr) continue;
        const bool root = canvas->isRootCanvas();
        // A nested canvas without its own sorting is reached by the walk of the canvas above it.
        if (!root && !canvas->overrideSorting) continue;
        if (!root) {
            // Hidden when a Canvas above it is disabled.
            bool hidden = false;
            // The walk from above never enters this canvas, so a disabled canvas among its
            // ancestors has to be looked for here; inactive objects are left to Visit.
            for (Transform* t = canvas->transform()->parent(); t != nullptr; t = t->parent()) {
                if (auto* c = ui_detail::Find<Canvas>(t->gameObject(), ui_detail::kCanvas);
                    c != nullptr && !c->enabled())
                    hidden = true;
            }
            if (hidden) continue;
        }
        CanvasEntry entry;
        entry.canvas = canvas;
        const Canvas* rootCanvas = canvas->rootCanvas();
        entry.camera = canvas->eventCamera();
        entry.overlay = entry.camera == nullptr;
        entry.viewport = rootCanvas->pixelRect();
        entry.layer = canvas->sortingLayerValue();
        entry.order = canvas->sortingOrder;
        entry.serial = canvas->enableSerial_;
        canvases.push_back(entry);
    }
    // A total order (serials are unique), so a plain sort: it needs no buffer.
    std::sort(canvases.begin(), canvases.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
        // Canvases with a camera come first, so overlay canvases cover them whatever their layer
        // or order. Among equals, the one with the higher enable serial is drawn on top.
        if (a.overlay != b.overlay) return !a.overlay;
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.serial < b.serial;
    });

    for (std::size_t i = 0; i < canvases.size(); ++i) {
        Canvas* canvas = canvases[i].canvas;
        Transform* node = canvas->transform();
        if (canvas->isRootCanvas()) {
            Visit(node, static_cast<int>(i), canvas->rootToScreen(), 1.0f, true, false, {}, true,
                  canvases, items);
            continue;
        }
        // A nested canvas sorting on its own: what is above it still applies.
        Affine2 toScreen;
        // The result can be ignored: the node carries a Canvas itself, so a root is always found.
        LocalToScreen(*node, toScreen);
        const GameObject* parent =
            node->parent() != nullptr ? node->parent()->gameObject() : nullptr;
        // Starts at the parent because Visit applies the groups on the node itself; starting at
        // the node would count its alpha twice.
        const GroupState groups = CanvasGroupsOf(parent);
        bool hasClip = false;
        Rect clip{};
        // Gathers the clip that a walk from the root would have handed down: the overlap of the
        // boxes of all enabled masks above. Masks on the node itself are left to Visit.
        for (Transform* t = node->parent(); t != nullptr; t = t->parent()) {
            GameObject* go = t->gameObject();
            bool masks = false;
            for (const auto& c : go->components()) {
                masks = masks || (ui_detail::Is(c.get(), ui_detail::kMask) && c->enabled()) ||
                        (ui_detail::Is(c.get(), ui_detail::kRectMask2D) && c->enabled());
            }
            auto* rt = ui_detail::AsRect(t);
            if (!masks || rt == nullptr) continue;
            Affine2 maskToScreen;
            LocalToScreen(*rt, maskToScreen);
            const Rect box = ScreenBox(maskToScreen, rt->rect());
            clip = hasClip ? Intersect(clip, box) : box;
            hasClip = true;
        }
        Visit(node, static_cast<int>(i), toScreen, groups.alpha, groups.blocksRaycasts, hasClip,
              clip, true, canvases, items);
    }
}

// Goes depth first, adding an object's graphics before those of its children, so children cover
// parents and later siblings cover earlier ones. Alpha, blocking and clip are passed by value, so
// changes made for one subtree never reach its siblings.
void UISystem::Visit(Transform* node, int index, Affine2 toScreen, float alpha, bool blocks,
                     bool hasClip, Rect clip, bool isCanvasRoot, std::vector<CanvasEntry>& canvases,
                     std::vector<Item>& items) const {
    GameObject* go = node->gameObject();
    if (!go->activeInHierarchy()) return;

    // Groups, masks and nested canvases on this object.
    bool resetGroups = false;
    bool masks = false;
    const Mask* mask = nullptr;
    for (const auto& c : go->components()) {
        Component* component = c.get();
        const std::uint32_t kinds = ui_detail::KindsOf(*component);
        if ((kinds & ui_detail::kCanvas) != 0) {
            auto* canvas = static_cast<Canvas*>(component);
            // A disabled nested canvas hides its whole subtree. One that sorts on its own has an
            // entry in `canvases`, and walking it here would add its items twice.
            if (!isCanvasRoot && (!canvas->enabled() || canvas->overrideSorting)) return;
        } else if ((kinds & ui_detail::kCanvasGroup) != 0) {
            auto* group = static_cast<CanvasGroup*>(component);
            if (group->enabled() && group->ignoreParentGroups) resetGroups = true;
        } else if ((kinds & ui_detail::kMask) != 0) {
            if (component->enabled()) {
                masks = true;
                mask = static_cast<Mask*>(component);
            }
        } else if ((kinds & ui_detail::kRectMask2D) != 0) {
            masks = masks || component->enabled();
        }
    }
    // Only inherited values are dropped, which is why this comes before the object's own groups
    // are applied. With 0.5 inherited and a group alpha of 0.8, the result is 0.4, or 0.8 when the
    // group ignores its parents.
    if (resetGroups) {
        alpha = 1.0f;
        blocks = true;
    }
    for (const auto& c : go->components()) {
        if (auto* group = ui_detail::As<CanvasGroup>(c.get(), ui_detail::kCanvasGroup);
            group != nullptr && group->enabled()) {
            alpha *= Mathf::Clamp01(group->alpha);
            blocks = blocks && group->blocksRaycasts;
        }
    }

    auto* rect = ui_detail::AsRect(node);
    for (const auto& c : go->components()) {
        auto* graphic = ui_detail::As<Graphic>(c.get(), ui_detail::kGraphic);
        if (graphic == nullptr || !graphic->enabled() || rect == nullptr) continue;
        Item item;
        item.graphic = graphic;
        item.localToScreen = toScreen;
        item.alpha = alpha;
        item.blocksRaycasts = blocks;
        item.hasClip = hasClip;
        item.clip = clip;
        item.canvas = index;
        // The item stays in the list, so its fade still ticks, but Draw skips it.
        item.hidden = mask != nullptr && !mask->showMaskGraphic;
        items.push_back(item);
    }
    // Done after this object's graphics are added, so a mask clips its descendants and not itself.
    // The clip is an upright screen box, even for a turned mask.
    if (masks && rect != nullptr) {
        const Rect box = ScreenBox(toScreen, rect->rect());
        clip = hasClip ? Intersect(clip, box) : box;
        hasClip = true;
    }
    for (Transform* child : node->children()) {
        Visit(child, index, toScreen * LocalAffine(*child), alpha, blocks, hasClip, clip, false,
              canvases, items);
    }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] drawing
// ---------------------------------------------------------------------------------------------

void UISystem::Draw(RenderDevice& device) {
    drawOrder_.clear();
    // Collected afresh because PrepareFrame gathered its items before the layout, which may have
    // moved, enabled or disabled widgets since.
    Collect(canvases_, items_);
    const int height = device.height();
    const PixelRect full{0, 0, device.width(), device.height()};
    // Tracks the device's viewport so that SetViewport is called only when the next item needs a
    // different one.
    currentViewport_ = device.viewport();
    RenderDevice* saved = device_;
    device_ = &device;  // Submit and TextureFor go to the device being drawn into
    for (const Item& item : items_) {
        if (item.hidden || item.alpha <= 0.0f) continue;
        const CanvasEntry& canvas = canvases_[static_cast<std::size_t>(item.canvas)];
        Rect visible = canvas.viewport;
        if (item.hasClip) visible = Intersect(visible, item.clip);
        const PixelRect viewport = ToDevice(visible, height);
        // Items clipped away completely are neither drawn nor listed in drawOrder_.
        if (viewport.width <= 0 || viewport.height <= 0) continue;
        if (!(viewport == currentViewport_)) {
            device.SetViewport(viewport);
            currentViewport_ = viewport;
        }
        UIDrawContext context(*this, device, scratch_);
        // Turns y up into y down as height - y: in a 600 pixel high output, (10, 100) becomes (10,
        // 500).
        const Affine2 flip{1.0f, 0.0f, 0.0f, -1.0f, 0.0f, static_cast<float>(height)};
        context.localToPixels = flip * item.localToScreen;
        // Text reads this scale to choose its pixel size, so it has to be set before the graphic
        // draws.
        context.pixelScale = context.localToPixels.uniformScale();
        context.groupAlpha = item.alpha;
        item.graphic->Draw(context);
        drawOrder_.push_back(item.graphic);
    }
    // Puts back the full output, so that later drawing is not confined to the last item's clip.
    if (!(currentViewport_ == full)) device.SetViewport(full);
    device_ = saved;
}

// Opens and closes the device's frame itself, whereas Render draws only into a frame that is
// already open. It does no layout, so widgets appear where the last PrepareFrame or Layout put
// them.
void UISystem::DrawFrame(Color clear) {
    if (device_ == nullptr) return;
    device_->BeginFrame(clear);
    Draw(*device_);
    device_->EndFrame();
}

void UISystem::Submit(const GeometryBatch& batch, TextureId texture) {
    if (device_ != nullptr && !batch.empty()) device_->DrawBatch(batch, texture);
}

// Textures are cached by the image's address, with a weak pointer that does not keep the image
// alive. Returns 0 when there is no image, no device or no valid picture.
TextureId UISystem::TextureFor(const std::shared_ptr<const Image>& image) {
    if (!image || device_ == nullptr || !image->valid()) return 0;
    auto it = textures_.find(image.get());
    if (it != textures_.end()) {
        if (!it->second.image.expired()) return it->second.texture;
        device_->DestroyTexture(it->second.texture);  // an old image at the same address
        textures_.erase(it);
    }
    const TextureId id = device_->CreateTexture(*image);
    // A failed creation is not stored, so the next call tries again.
    if (id != 0) textures_[image.get()] = {image, id};
    return id;
}

// Frees textures whose image is gone and is not asked for again; TextureFor replaces a stale entry
// only when a new image has the same address.
void UISystem::PruneTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.image.expired()) {
            if (device_ != nullptr) device_->DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace tug
