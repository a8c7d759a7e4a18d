#pragma once
// Sprite: what a sprite renderer or mask draws, a vector shape or an image.
//
// Shapes have a native size of 1 x 1 world unit; an image has (width, height) / pixelsPerUnit.
// In data a sprite is written as
//   "shape:Circle"                      a built-in shape (Rectangle, RoundedRectangle, Circle,
//                                       Capsule)
//   "Icons/Level3"                      a sprite made in code and named with Sprite::Define
//   "sprites/ball"                      a BMP image under the content folder (".bmp" optional)
//   "art/crate"                         a drawing, content/art/crate.svg (when that file exists)
//   {"drawing": "art/crate", "pivot": [0.5, 0]}
//   {"shape": "RoundedRectangle", "cornerRadius": 0.25}
//   {"shape": "Polygon", "points": [[0, 0.5], [0.5, -0.5], [-0.5, -0.5]]}
//   {"image": "sprites/ball", "pixelsPerUnit": 64, "pivot": [0.5, 0], "border": [4, 4, 4, 4]}
#include <memory>
#include <string>
#include <vector>

#include "engine/core/field_codec.h"
#include "engine/math/vector.h"
#include "engine/render/render_types.h"

namespace tug {

/// Drawing: an SVG drawing, 1 x 1 world unit at native size like the shapes, rasterised at the
/// size it is drawn.
enum class SpriteShape { Rectangle, RoundedRectangle, Circle, Polygon, Capsule, Image, Drawing };

class SvgDrawing;

class Sprite {
  public:
    std::string name;
    SpriteShape shape = SpriteShape::Rectangle;
    /// RoundedRectangle: corner radius in world units at native size.
    float cornerRadius = 0.1f;
    /// Polygon: convex outline in units of the sprite's size, centred on (0, 0).
    std::vector<Vector2> points;
    /// Image: the pixels (shared by every sprite cut from the same picture).
    std::shared_ptr<const Image> image;
    /// Drawing: the vector picture.
    std::shared_ptr<const SvgDrawing> drawing;
    /// Image: pixels per world unit.
    float pixelsPerUnit = 100.0f;
    /// Where the sprite's origin sits, normalised to its rectangle (0.5, 0.5 is the centre).
    Vector2 pivot{0.5f, 0.5f};
    /// Image: sliced-mode borders in pixels: left, bottom, right, top.
    Vector4 border{};

    /// Size in world units when drawn in simple mode at scale 1.
    Vector2 nativeSize() const;

    /// A shape sprite; `cornerRadius` for rounded rectangles.
    static std::shared_ptr<Sprite> Shape(SpriteShape shape, float cornerRadius = 0.1f);
    static std::shared_ptr<Sprite> Polygon(std::vector<Vector2> points);
    /// An image sprite from pixels made in code.
    static std::shared_ptr<Sprite> FromImage(Image image, float pixelsPerUnit = 100.0f,
                                             std::string name = {});
    /// Names a sprite made in code so data can refer to it by that name (replaces an earlier
    /// one of the same name; null removes it).
    static void Define(const std::string& name, std::shared_ptr<Sprite> sprite);
    /// A sprite from its data form (see the top of this file); null with `error` set.
    static std::shared_ptr<Sprite> Resolve(const std::string& text, std::string& error);
    /// A BMP image under the content folder, shared while it is in use; null after one warning.
    static std::shared_ptr<const Image> LoadImage(const std::string& path, std::string& error);
};

template <>
struct FieldCodec<std::shared_ptr<Sprite>> {
    static void Read(const nlohmann::json& j, std::shared_ptr<Sprite>& out, LoadContext& ctx);
};

/// Names of the sprite enums for data files (registered on first use).
void RegisterSpriteEnumNames();

}  // namespace tug
