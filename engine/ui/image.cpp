/*
 * Builds the triangles of image graphics and registers their types and data fields. Image::Draw
 * works out the colour and the rectangle, adds the sprite's shape to the context's scratch batch
 * through a ShapeBuilder and submits it, with texture 0 where the shape has none. A partly filled
 * image takes one more step: FillMasks describes the visible part and a MaskClipper cuts the
 * finished batch with it, whatever shape built it. RawImage::Draw is the plain case, one rectangle
 * showing a chosen piece of a texture.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/mask_clipper.h"
#include "engine/render/shape_builder.h"
#include "engine/render/svg_drawing.h"

namespace tug {
namespace {

// Registers the enum names at startup, ahead of tugTypeAtStartup_Image below, since initialisers
// within one source file run in order of definition.
const bool kNames = [] {
    EnumNames<ImageType>::Register({{"Simple", ImageType::Simple},
                                    {"Sliced", ImageType::Sliced},
                                    {"Filled", ImageType::Filled}});
    EnumNames<FillMethod>::Register({{"Horizontal", FillMethod::Horizontal},
                                     {"Vertical", FillMethod::Vertical},
                                     {"Radial360", FillMethod::Radial360}});
    return true;
}();

/// Canvas units per sprite pixel (the canvas's reference is 100 pixels per unit).
constexpr float kReferencePixelsPerUnit = 100.0f;

Vector2 Direction(float degrees) {
    const float r = degrees * Mathf::Deg2Rad;
    return {std::cos(r), std::sin(r)};
}

/// Convex pieces (in local units) of the part of `r` a fill of `amount` shows.
void FillMasks(const Rect& r, FillMethod method, int origin, float amount, bool clockwise,
               std::vector<std::vector<Vector2>>& out) {
    // For the straight fills, origin 1 starts at the right or the top and other values start at
    // the left or the bottom. With a width of 200 and an amount of 0.25, origin 1 shows the right
    // 50 units.
    out.clear();
    auto box = [&](float x0, float y0, float x1, float y1) {
        out.push_back({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    };
    switch (method) {
        case FillMethod::Horizontal: {
            const float w = r.width * amount;
            if (origin == 1) {
                box(r.xMax() - w, r.y, r.xMax(), r.yMax());
            } else {
                box(r.x, r.y, r.x + w, r.yMax());
            }
            return;
        }
        case FillMethod::Vertical: {
            const float h = r.height * amount;
            if (origin == 1) {
                box(r.x, r.yMax() - h, r.xMax(), r.yMax());
            } else {
                box(r.x, r.y, r.xMax(), r.y + h);
            }
            return;
        }
        case FillMethod::Radial360: {
            // Wedges of at most 90 degrees from the middle, reaching well past the corners.
            static const float kStart[4] = {270.0f, 0.0f, 90.0f, 180.0f};  // bottom right top left
            const float start = kStart[std::clamp(origin, 0, 3)];
            // Angles grow anticlockwise from +x with y up, so a clockwise fill sweeps by a
            // negative angle.
            const float sweep = 360.0f * amount * (clockwise ? -1.0f : 1.0f);
            const Vector2 c = r.center();
            // The outer edge of a wedge is a straight chord, at 90 degrees about 0.71 of reach
            // from the middle. For a 100 by 100 rectangle that is 0.71 * 401, about 284, while the
            // corners lie at 71.
            const float reach = 2.0f * (r.width + r.height) + 1.0f;
            // An amount of 0.6 sweeps 216 degrees, and 216 / 90 = 2.4 rounds up to 3 wedges of 72
            // degrees.
            const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / 90.0f)));
            for (int i = 0; i < pieces; ++i) {
                const float a0 = start + sweep * static_cast<float>(i) / static_cast<float>(pieces);
                const float a1 =
                    start + sweep * static_cast<float>(i + 1) / static_cast<float>(pieces);
                out.push_back({c, c + Direction(a0) * reach, c + Direction(a1) * reach});
            }
            return;
        }
    }
}

}  // namespace

namespace UI {

// Registered by hand: the C++ name is qualified, the data name is "Image".
const TypeInfo& TugRegisterType_Image() {
    // The local static makes repeated calls register once; the reference below brings about a call
    // at startup.
    static const TypeInfo& info = TypeRegistry::Register<Image, Graphic>("Image");
    return info;
}
[[maybe_unused]] static const TypeInfo& tugTypeAtStartup_Image = TugRegisterType_Image();

void Image::Reflect(TypeBuilder<Image>& t) {
    (void)kNames;
    t.field("sprite", &Image::sprite)
        .field("imageType", &Image::type)
        .field("preserveAspect", &Image::preserveAspect)
        .field("fillCenter", &Image::fillCenter)
        .field("fillMethod", &Image::fillMethod)
        .field("fillAmount", &Image::fillAmount)
        .field("fillClockwise", &Image::fillClockwise)
        .field("fillOrigin", &Image::fillOrigin)
        .field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
}

Vector2 Image::nativeSize() const {
    // Zero stands for no native size, as with a missing sprite or a shape without a picture.
    // Otherwise 256 by 128 pixels at 50 pixels per unit give a scale of 2 and a size of 512 by
    // 256.
    if (!sprite || sprite->shape != SpriteShape::Image || !sprite->image ||
        !sprite->image->valid() || sprite->pixelsPerUnit <= 0.0f) {
        return {};
    }
    const float scale = kReferencePixelsPerUnit / sprite->pixelsPerUnit;
    return {static_cast<float>(sprite->image->width) * scale,
            static_cast<float>(sprite->image->height) * scale};
}

void Image::SetNativeSize() {
    if (RectTransform* rt = rectTransform()) {
        const Vector2 size = nativeSize();
        // With both anchors at one point, sizeDelta is the size itself and not an addition to a
        // stretched span. Without a native size it becomes zero.
        rt->anchorMax = rt->anchorMin;
        rt->sizeDelta = size;
    }
}

float Image::LayoutPreferred(int axis) const {
    const Vector2 size = nativeSize();
    return axis == 0 ? size.x : size.y;
}

// With preserveAspect, gives the largest rectangle of the sprite's proportions that fits. Shapes
// other than Image count as square, so a circle stays round. Empty sizes return early, before the
// divisions.
Rect Image::DrawRect() const {
    RectTransform* rt = rectTransform();
    if (rt == nullptr) return {};
    Rect r = rt->rect();
    if (!preserveAspect || type == ImageType::Sliced || !sprite) return r;
    const Vector2 native = sprite->shape == SpriteShape::Image ? nativeSize() : Vector2{1, 1};
    if (native.x <= 0.0f || native.y <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return r;
    const float spriteRatio = native.x / native.y;
    const float rectRatio = r.width / r.height;
    const Vector2 pivot = rt->pivot;
    // The pivot shares out the spare space. A square sprite in 200 by 100 becomes 100 wide, and a
    // pivot of 0.5 moves x by 50; 0 keeps it at the left edge and 1 at the right.
    if (spriteRatio > rectRatio) {
        const float old = r.height;
        r.height = r.width / spriteRatio;
        r.y += (old - r.height) * pivot.y;
    } else {
        const float old = r.width;
        r.width = r.height * spriteRatio;
        r.x += (old - r.width) * pivot.x;
    }
    return r;
}

void Image::Draw(UIDrawContext& context) {
    const Color c = DrawnColor(context.groupAlpha);
    if (c.a <= 0.0f) return;
    if (type == ImageType::Filled && fillAmount <= 0.0f) return;
    const Color32 drawn = c.to32();
    const Rect r = DrawRect();
    if (r.width <= 0.0f || r.height <= 0.0f) return;

    // batch() empties the shared scratch batch, so call it once per draw: a second call would wipe
    // the shapes already built.
    GeometryBatch& batch = context.batch();
    ShapeBuilder shapes(batch);
    shapes.SetTransform(context.localToPixels);
    // Shapes that fill the rectangle are built on a unit square scaled onto it.
    const Affine2 unit = context.localToPixels * Affine2::Translation(r.center()) *
                         Affine2::Scaling({r.width, r.height});
    TextureId texture = 0;
    const SpriteShape shape = sprite ? sprite->shape : SpriteShape::Rectangle;
    switch (shape) {
        case SpriteShape::Rectangle:
            shapes.Rectangle(r, drawn);
            break;
        case SpriteShape::RoundedRectangle:
            shapes.RoundedRectangle(r, sprite->cornerRadius * sprite->pixelsPerUnit, drawn);
            break;
        case SpriteShape::Circle:
            // Radius 0.5 touches the sides of the unit square; in a rectangle that is not square
            // the circle comes out as an ellipse.
            shapes.SetTransform(unit);
            shapes.Circle({0.0f, 0.0f}, 0.5f, drawn);
            break;
        case SpriteShape::Polygon:
            // Points are fractions of the rectangle; concave outlines are cut into ears.
            shapes.SetTransform(unit);
            shapes.Polygon(sprite->points, drawn);
            break;
        case SpriteShape::Capsule: {
            // In 200 by 60 the radius is 30 and the end centres lie 70 from the middle, so the
            // caps reach 70 + 30 = 100, the rectangle's edge. In a square both centres coincide.
            const float radius = 0.5f * std::min(r.width, r.height);
            const Vector2 c0 = r.center();
            const Vector2 half = r.width >= r.height ? Vector2{0.5f * r.width - radius, 0.0f}
                                                     : Vector2{0.0f, 0.5f * r.height - radius};
            shapes.Capsule(c0 - half, c0 + half, radius, drawn);
            break;
        }
        case SpriteShape::Image: {
            texture = context.TextureFor(sprite->image);
            if (type != ImageType::Sliced || !sprite->image) {
                shapes.TexturedRectangle(r, {0.0f, 0.0f, 1.0f, 1.0f}, drawn);
                break;
            }
            // Nine slices: the border keeps its size, the middle stretches.
            const float w = static_cast<float>(sprite->image->width);
            const float h = static_cast<float>(sprite->image->height);
            // Turns border pixels into canvas units: at 200 pixels per unit and a multiplier of 1,
            // 20 pixels become 10 units, and a multiplier of 2 halves that. The lower limits
            // prevent a division by zero.
            const float toUnits =
                kReferencePixelsPerUnit /
                (std::max(sprite->pixelsPerUnit, 1e-6f) * std::max(pixelsPerUnitMultiplier, 1e-6f));
            const Vector4 b = sprite->border;  // left, bottom, right, top (pixels)
            float left = b.x * toUnits;
            float bottom = b.y * toUnits;
            float right = b.z * toUnits;
            float top = b.w * toUnits;
            // Borders too wide for the rectangle shrink in proportion instead of overlapping: 30 +
            // 30 in a width of 40 gives k = 2/3 and 20 each. The texture coordinates keep the full
            // border, so corners are squeezed, not cropped.
            if (left + right > r.width && left + right > 0.0f) {
                const float k = r.width / (left + right);
                left *= k;
                right *= k;
            }
            if (bottom + top > r.height && bottom + top > 0.0f) {
                const float k = r.height / (bottom + top);
                bottom *= k;
                top *= k;
            }
            const float xs[4] = {r.x, r.x + left, r.xMax() - right, r.xMax()};
            const float ys[4] = {r.y, r.y + bottom, r.yMax() - top, r.yMax()};
            const float us[4] = {0.0f, b.x / w, 1.0f - b.z / w, 1.0f};
            // ys rises while vs falls. With a bottom border of 20 in a height of 100, vs[1] is 0.8
            // and the bottom row takes v from 0.8 to 1.
            const float vs[4] = {1.0f, 1.0f - b.y / h, b.w / h, 0.0f};  // v = 0 at the top
            for (int j = 0; j < 3; ++j) {
                for (int i = 0; i < 3; ++i) {
                    if (i == 1 && j == 1 && !fillCenter) continue;
                    const Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
                    // A border of zero, or borders shrunk to fill the rectangle, leave empty
                    // columns or rows.
                    if (cell.width <= 0.0f || cell.height <= 0.0f) continue;
                    shapes.TexturedRectangle(
                        cell, {us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]}, drawn);
                }
            }
            break;
        }
        case SpriteShape::Drawing: {
            if (!sprite->drawing) break;
            const Affine2& m = context.localToPixels;
            // The length of a transformed axis gives pixels per local unit even under rotation, so
            // the raster is asked for at the size it is shown.
            auto raster = sprite->drawing->Raster(std::hypot(m.a, m.b) * r.width,
                                                  std::hypot(m.c, m.d) * r.height);
            if (!raster) break;
            texture = context.TextureFor(raster);
            shapes.TexturedRectangle(r, {0.0f, 0.0f, 1.0f, 1.0f}, drawn);
            break;
        }
    }

    // A full image needs no clipping. The amount is measured on the rectangle from DrawRect, so
    // with preserveAspect it follows the fitted picture and not the empty margins.
    if (type == ImageType::Filled && fillAmount < 1.0f) {
        static thread_local MaskClipper clipper;
        static thread_local GeometryBatch clipped;
        static thread_local std::vector<std::vector<Vector2>> masks;
        static thread_local std::vector<Vector2> pixels;
        FillMasks(r, fillMethod, fillOrigin, Mathf::Clamp01(fillAmount), fillClockwise, masks);
        clipper.ClearMasks();
        for (const auto& m : masks) {
            pixels.clear();
            // The batch is already in output pixels, so the masks must be brought into the same
            // space.
            for (const Vector2& p : m) pixels.push_back(context.localToPixels.Apply(p));
            clipper.AddMask(pixels);
        }
        clipped.Clear();
        clipper.Clip(batch, true, clipped);
        context.Submit(clipped, texture);
        return;
    }
    context.Submit(batch, texture);
}

}  // namespace UI

// ---- RawImage ----

TUG_COMPONENT(RawImage, Graphic)

void RawImage::Reflect(TypeBuilder<RawImage>& t) {
    t.field("texture", &RawImage::texture).field("uvRect", &RawImage::uvRect);
}

void RawImage::Draw(UIDrawContext& context) {
    const Color c = DrawnColor(context.groupAlpha);
    if (c.a <= 0.0f) return;
    RectTransform* rt = rectTransform();
    if (rt == nullptr) return;
    const Rect r = rt->rect();
    GeometryBatch& batch = context.batch();
    ShapeBuilder shapes(batch);
    shapes.SetTransform(context.localToPixels);
    if (!texture) {
        shapes.Rectangle(r, c.to32());
        context.Submit(batch, 0);
        return;
    }
    // uvRect counts from the lower-left; the device's v counts from the top row.
    const Rect uv{uvRect.x, 1.0f - (uvRect.y + uvRect.height), uvRect.width, uvRect.height};
    // For the lower half of the texture, uvRect (0, 0, 1, 0.5) has become v from 0.5 to 1.
    shapes.TexturedRectangle(r, uv, c.to32());
    context.Submit(batch, context.TextureFor(texture));
}

// `Image` here is the picture data behind a texture, not the component UI::Image above. Null in
// the data clears the texture without an error, while a path that does not load is reported with
// the loader's reason when there is one.
void FieldCodec<std::shared_ptr<const Image>>::Read(const nlohmann::json& j,
                                                    std::shared_ptr<const Image>& out,
                                                    LoadContext& ctx) {
    if (j.is_null()) {
        out.reset();
        return;
    }
    if (!j.is_string()) ctx.Fail("wrong type: expected a texture path" + detail::Got(j));
    std::string error;
    out = Sprite::LoadImage(j.get<std::string>(), error);
    if (!out) {
        ctx.Fail("cannot load '" + j.get<std::string>() + "'" +
                 (error.empty() ? std::string() : ": " + error));
    }
}

}  // namespace tug
