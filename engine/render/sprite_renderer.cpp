/*
 * Turns sprites into triangles in output pixels. SpriteRenderer::Draw picks a size and a tint,
 * lets BuildSpriteGeometry append to the context's batch, then submits that batch with the texture
 * it got back, so filling has to come before submitting. SpriteMask::BuildShape goes through the
 * same builder, but into a batch its caller supplies and with pictures swapped for plain
 * rectangles. Both place the sprite with one matrix that runs from local units through the world
 * to pixels, with the pivot at the local origin.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/render/shape_builder.h"
#include "engine/render/svg_drawing.h"

namespace tug {
namespace {

// Runs once during static initialisation; the bool only gives the lambda something to initialise,
// and Reflect names it so that it counts as used.
const bool kNames = [] {
    EnumNames<SpriteDrawMode>::Register({{"Simple", SpriteDrawMode::Simple},
                                         {"Sliced", SpriteDrawMode::Sliced},
                                         {"Tiled", SpriteDrawMode::Tiled}});
    EnumNames<SpriteMaskInteraction>::Register(
        {{"None", SpriteMaskInteraction::None},
         {"VisibleInsideMask", SpriteMaskInteraction::VisibleInsideMask},
         {"VisibleOutsideMask", SpriteMaskInteraction::VisibleOutsideMask}});
    return true;
}();

constexpr int kMaxTiles = 4096;

float Length(float x, float y) {
    return std::sqrt(x * x + y * y);
}

// Cuts the picture into a 3 x 3 grid: corners keep their size, edges stretch along one axis and
// the middle along both. Borders are divided by pixelsPerUnit to get local units, so 4 pixels at
// 100 per unit give 0.04.
void SlicedImage(ShapeBuilder& shapes, const Sprite& sprite, Rect rect, Color32 color) {
    const Image& image = *sprite.image;
    float ppu = sprite.pixelsPerUnit;
    float l = sprite.border.x / ppu;
    float b = sprite.border.y / ppu;
    float r = sprite.border.z / ppu;
    float t = sprite.border.w / ppu;
    // Borders wider than the rectangle shrink together so they still meet.
    if (l + r > rect.width && l + r > 0.0f) {
        // With a width of 1 and borders of 0.8 each, k is 1 / 1.6 = 0.625 and both become 0.5. The
        // middle column is then empty and the loop below skips it.
        float k = rect.width / (l + r);
        l *= k;
        r *= k;
    }
    if (b + t > rect.height && b + t > 0.0f) {
        float k = rect.height / (b + t);
        b *= k;
        t *= k;
    }
    const float iw = static_cast<float>(image.width);
    const float ih = static_cast<float>(image.height);
    const float xs[4] = {rect.x, rect.x + l, rect.xMax() - r, rect.xMax()};
    const float ys[4] = {rect.y, rect.y + b, rect.yMax() - t, rect.yMax()};
    // The cuts use the full pixel borders, not the shrunk ones, so a squeezed border still shows
    // its whole strip of the picture. A left border of 4 in an image 16 pixels wide cuts at u =
    // 0.25.
    const float us[4] = {0.0f, sprite.border.x / iw, 1.0f - sprite.border.z / iw, 1.0f};
    // Image rows run downwards: the bottom edge is v = 1.
    const float vs[4] = {1.0f, 1.0f - sprite.border.y / ih, sprite.border.w / ih, 0.0f};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            float w = xs[i + 1] - xs[i];
            float h = ys[j + 1] - ys[j];
            if (w <= 0.0f || h <= 0.0f) continue;
            shapes.TexturedRectangle({xs[i], ys[j], w, h},
                                     {us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]},
                                     color);
        }
    }
}

void TiledImage(ShapeBuilder& shapes, Vector2 tile, Rect rect, Color32 color) {
    if (tile.x <= 0.0f || tile.y <= 0.0f) return;
    // Rounding up adds a tile for the remainder: width 2.5 over tile 1 gives 3 columns, the last
    // 0.5 wide with fu = 0.5. Taking off 1e-4 first keeps a rounding error, such as 3.00001, from
    // adding a sliver of a fourth column.
    int nx = static_cast<int>(std::ceil(rect.width / tile.x - 1e-4f));
    int ny = static_cast<int>(std::ceil(rect.height / tile.y - 1e-4f));
    if (nx * ny > kMaxTiles) {
        // Far too many tiles to be meant: draw it stretched instead.
        shapes.TexturedRectangle(rect, {0, 0, 1, 1}, color);
        return;
    }
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            float x = rect.x + i * tile.x;
            float y = rect.y + j * tile.y;
            float w = std::min(tile.x, rect.xMax() - x);
            float h = std::min(tile.y, rect.yMax() - y);
            float fu = w / tile.x;
            float fv = h / tile.y;
            // A cut tile keeps its lower-left part of the picture.
            shapes.TexturedRectangle({x, y, w, h}, {0.0f, 1.0f - fv, fu, fv}, color);
        }
    }
}

}  // namespace

// The result is 0 for plain shapes and also when nothing was added, so it does not tell the two
// apart. The mode matters for images alone; shapes and drawings simply fill the given size.
TextureId BuildSpriteGeometry(const RenderContext& context, const Sprite& sprite,
                              const Transform& transform, Vector2 size, SpriteDrawMode mode,
                              bool flipX, bool flipY, Color32 color, GeometryBatch& out) {
    const float w = size.x;
    const float h = size.y;
    // Written as a negated comparison so that NaN is turned away along with zero. Negative sizes
    // pass, which is why later steps take absolute values.
    if (!(std::fabs(w) > 0.0f) || !(std::fabs(h) > 0.0f)) return 0;
    // Puts the pivot at the local origin: pivot (0.5, 0) with size 2 x 1 gives a rectangle from
    // (-1, 0) to (1, 1).
    const Rect rect{-sprite.pivot.x * w, -sprite.pivot.y * h, w, h};
    // The rightmost factor applies first, so a flip mirrors about the pivot before the object's
    // own scale and rotation.
    const Affine2 m = context.worldToPixels() * WorldAffine(transform) *
                      Affine2::Scaling({flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f});
    ShapeBuilder shapes(out);
    switch (sprite.shape) {
        case SpriteShape::Rectangle:
            shapes.SetTransform(m);
            shapes.Rectangle(rect, color);
            return 0;
        case SpriteShape::Circle:
            shapes.SetTransform(m * Affine2::Translation(rect.center()) * Affine2::Scaling({w, h}));
            shapes.Circle({0.0f, 0.0f}, 0.5f, color);
            return 0;
        case SpriteShape::Polygon: {
            // The points are placed in the batch's outline space, which Polygon only reads.
            out.outline.clear();
            for (const Vector2& p : sprite.points) {
                out.outline.push_back(rect.center() + Vector2{p.x * w, p.y * h});
            }
            shapes.SetTransform(m);
            shapes.Polygon(out.outline, color);
            return 0;
        }
        case SpriteShape::RoundedRectangle:
        case SpriteShape::Capsule: {
            // Corners and caps stay round under uneven scale: build in pixel-sized units along
            // the transform's own axes.
            float sx = Length(m.a, m.b);
            float sy = Length(m.c, m.d);
            if (sx <= 0.0f || sy <= 0.0f) return 0;
            // Dividing each axis by its pixel length cancels the scale in m, and px carries it
            // instead. With sx = 200 and sy = 100 a 1 x 1 sprite becomes 200 x 100 pixels, and a
            // corner radius of 0.1 becomes 0.1 * 100 = 10 pixels on both axes.
            shapes.SetTransform(m * Affine2::Scaling({1.0f / sx, 1.0f / sy}));
            Rect px{rect.x * sx, rect.y * sy, rect.width * sx, rect.height * sy};
            if (sprite.shape == SpriteShape::RoundedRectangle) {
                shapes.RoundedRectangle(px, sprite.cornerRadius * std::min(sx, sy), color);
            } else {
                Vector2 c = px.center();
                if (std::fabs(px.width) >= std::fabs(px.height)) {
                    float r = 0.5f * std::fabs(px.height);
                    // Half the distance between the cap centres: for 200 x 100, r is 50 and half
                    // is 100 - 50 = 50, so the caps end exactly at the rectangle's edges.
                    float half = std::max(0.0f, 0.5f * std::fabs(px.width) - r);
                    shapes.Capsule({c.x - half, c.y}, {c.x + half, c.y}, r, color);
                } else {
                    float r = 0.5f * std::fabs(px.width);
                    float half = std::max(0.0f, 0.5f * std::fabs(px.height) - r);
                    shapes.Capsule({c.x, c.y - half}, {c.x, c.y + half}, r, color);
                }
            }
            return 0;
        }
        case SpriteShape::Image: {
            if (!sprite.image || !sprite.image->valid()) return 0;
            TextureId texture = context.TextureFor(sprite.image);
            shapes.SetTransform(m);
            if (mode == SpriteDrawMode::Sliced) {
                SlicedImage(shapes, sprite, rect, color);
            } else if (mode == SpriteDrawMode::Tiled) {
                TiledImage(shapes, sprite.nativeSize(), rect, color);
            } else {
                shapes.TexturedRectangle(rect, {0.0f, 0.0f, 1.0f, 1.0f}, color);
            }
            return texture;
        }
        case SpriteShape::Drawing: {
            if (!sprite.drawing) return 0;
            // Rasterised at the pixels it covers along its own axes, so it is sharp at any scale.
            auto raster = sprite.drawing->Raster(Length(m.a, m.b) * std::fabs(w),
                                                 Length(m.c, m.d) * std::fabs(h));
            if (!raster) return 0;
            TextureId texture = context.TextureFor(raster);
            shapes.SetTransform(m);
            shapes.TexturedRectangle(rect, {0.0f, 0.0f, 1.0f, 1.0f}, color);
            return texture;
        }
    }
    return 0;
}

// ---- SpriteRenderer ----

TUG_COMPONENT(SpriteRenderer, Renderer)

void SpriteRenderer::Reflect(TypeBuilder<SpriteRenderer>& t) {
    (void)kNames;
    t.field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("size", &SpriteRenderer::size)
        .field("drawMode", &SpriteRenderer::drawMode)
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY)
        .field("maskInteraction", &SpriteRenderer::maskInteraction);
}

// Draw and WorldBounds both take their size from here, so a change affects the picture and its
// bounds together.
Vector2 SpriteRenderer::drawnSize() const {
    if (drawMode != SpriteDrawMode::Simple) return size;
    return sprite ? sprite->nativeSize() : Vector2{};
}

void SpriteRenderer::Draw(RenderContext& context) {
    if (!sprite) return;
    Color tint = color;
    if (auto m = sharedMaterial()) tint = tint * m->color();
    GeometryBatch& batch = context.batch();
    TextureId texture = BuildSpriteGeometry(context, *sprite, *transform(), drawnSize(), drawMode,
                                            flipX, flipY, tint.to32(), batch);
    context.Submit(batch, texture, maskInteraction);
}

// Boxes a circle about the object's position whose radius reaches the farthest corner, so neither
// rotation nor flips carry the rectangle outside it. Pivot (0.5, 0) and size 2 x 1 give ex = 1, ey
// = 1 and r = 1.41 at scale 1. Without a sprite, out is left untouched.
bool SpriteRenderer::WorldBounds(Rect& out) const {
    if (!sprite) return false;
    Vector2 s = drawnSize();
    const Transform* t = transform();
    Vector3 scale = t->lossyScale();
    float grow = std::max(std::fabs(scale.x), std::fabs(scale.y));
    float ex = std::max(std::fabs(sprite->pivot.x), std::fabs(1.0f - sprite->pivot.x)) * s.x;
    float ey = std::max(std::fabs(sprite->pivot.y), std::fabs(1.0f - sprite->pivot.y)) * s.y;
    float r = Length(ex, ey) * grow;
    Vector3 p = t->position();
    out = {p.x - r, p.y - r, 2.0f * r, 2.0f * r};
    return true;
}

// ---- SpriteMask ----

TUG_COMPONENT(SpriteMask, Renderer)

void SpriteMask::Reflect(TypeBuilder<SpriteMask>& t) {
    t.field("sprite", &SpriteMask::sprite)
        .field("isCustomRangeActive", &SpriteMask::isCustomRangeActive)
        .field("frontSortingLayerName", &SpriteMask::frontSortingLayerName)
        .field("frontSortingOrder", &SpriteMask::frontSortingOrder)
        .field("backSortingLayerName", &SpriteMask::backSortingLayerName)
        .field("backSortingOrder", &SpriteMask::backSortingOrder);
}

void SpriteMask::BuildShape(const RenderContext& context, GeometryBatch& out) const {
    // Cleared before the sprite check, so a mask without a sprite yields an empty batch and not
    // the previous shape.
    out.Clear();
    if (!sprite) return;
    // Masks are shapes: an image or a drawing masks with its rectangle.
    Sprite rectangle;
    rectangle.pivot = sprite->pivot;
    const bool picture =
        sprite->shape == SpriteShape::Image || sprite->shape == SpriteShape::Drawing;
    // Binds a reference to one or the other, so the sprite and its points are not copied. No
    // picture gets past here, so the builder returns 0 and its result can be ignored.
    const Sprite& shape = picture ? rectangle : *sprite;
    BuildSpriteGeometry(context, shape, *transform(), sprite->nativeSize(), SpriteDrawMode::Simple,
                        false, false, {255, 255, 255, 255}, out);
}

}  // namespace tug
