#pragma once
// Image and RawImage: graphics that fill their rectangle with a sprite or a texture.
//
// Image draws its sprite over the RectTransform's rectangle: a shape sprite is drawn as that
// shape (a rounded rectangle keeps a corner radius of sprite.cornerRadius * pixelsPerUnit canvas
// units, so {"shape": "RoundedRectangle", "cornerRadius": 0.2} gives 20-unit corners); an image
// sprite is stretched (Simple), nine-sliced by its border (Sliced) or cut to fillAmount
// (Filled). No sprite draws a plain rectangle of the colour.
//
// The widget is tug::UI::Image (tug::Image is the picture type of the render module); in data
// it is named "Image", and its `type` field is written "imageType" (the key "type" names the
// component).
#include <memory>

#include "engine/core/field_codec.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"

namespace tug {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
/// Horizontal: Left 0, Right 1. Vertical: Bottom 0, Top 1. Radial360: Bottom 0, Right 1, Top 2,
/// Left 3 (where the fill starts).
enum class FillOrigin { Origin0, Origin1, Origin2, Origin3 };

namespace UI {

class Image : public Graphic, public ILayoutElement {
  public:
    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::Simple;
    /// Keep the sprite's width to height ratio inside the rectangle (Simple and Filled).
    bool preserveAspect = false;
    /// Sliced: draw the middle of a nine-slice (false leaves it empty).
    bool fillCenter = true;
    FillMethod fillMethod = FillMethod::Radial360;
    /// 0..1 of the shape shown in Filled mode.
    float fillAmount = 1.0f;
    /// Radial fills turn clockwise.
    bool fillClockwise = true;
    int fillOrigin = 0;
    /// Sliced: border scale (2 halves the corners).
    float pixelsPerUnitMultiplier = 1.0f;

    /// The sprite's size in canvas units (0 for shapes).
    Vector2 nativeSize() const;
    /// Sets the RectTransform's size to nativeSize().
    void SetNativeSize();

    void Draw(UIDrawContext& context) override;

    float LayoutMin(int /*axis*/) const override { return 0.0f; }
    float LayoutPreferred(int axis) const override;
    float LayoutFlexible(int /*axis*/) const override { return -1.0f; }

    static void Reflect(TypeBuilder<Image>& t);

  private:
    /// The rectangle drawn in (the RectTransform's, shrunk when preserveAspect).
    Rect DrawRect() const;
};

}  // namespace UI

/// Draws a texture (a picture made in code or loaded from a BMP under the content folder) over
/// its rectangle, `uvRect` of it.
class RawImage : public Graphic {
  public:
    std::shared_ptr<const Image> texture;
    /// Part of the texture shown, in 0..1 from the lower-left: x, y, width, height.
    Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};

    void Draw(UIDrawContext& context) override;

    static void Reflect(TypeBuilder<RawImage>& t);
};

/// Data form of a texture: a BMP path under the content folder (".bmp" optional), or null.
template <>
struct FieldCodec<std::shared_ptr<const Image>> {
    static void Read(const nlohmann::json& j, std::shared_ptr<const Image>& out, LoadContext& ctx);
};

}  // namespace tug
