/*
 * Turns content text and JSON into shared sprites, and keeps two process-wide tables behind them:
 * sprites registered under a name, and images loaded from disk. A string goes through Resolve,
 * which tries the registered names, then built-in shapes, then drawings, then image files. A JSON
 * object is read field by field and checked once every field is in. Resolve and LoadImage report
 * failure as nullptr plus an error text, which the JSON reader passes to its LoadContext.
 */
#include "engine/render/sprite.h"

#include <filesystem>
#include <map>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/render/image_io.h"
#include "engine/render/svg_drawing.h"

namespace tug {
namespace {

// Registered during static initialisation; the bool exists only to give that call a place to run.
// These exact spellings are what "shape:" strings accept and what Shape copies into a sprite's
// name.
const bool kShapeNames =
    EnumNames<SpriteShape>::Register({{"Rectangle", SpriteShape::Rectangle},
                                      {"RoundedRectangle", SpriteShape::RoundedRectangle},
                                      {"Circle", SpriteShape::Circle},
                                      {"Polygon", SpriteShape::Polygon},
                                      {"Capsule", SpriteShape::Capsule},
                                      {"Image", SpriteShape::Image},
                                      {"Drawing", SpriteShape::Drawing}});

// Exact, case-sensitive match; `out` is left untouched when the name is unknown.
bool ShapeFromName(const std::string& name, SpriteShape& out) {
    for (const auto& [n, value] : EnumNames<SpriteShape>::Table()) {
        if (n == name) {
            out = value;
            return true;
        }
    }
    return false;
}

// Holds strong references, so a defined sprite lives until its name is redefined or erased. Being
// a function-local static, the map is built on first use, whatever the order of static
// initialisation.
std::map<std::string, std::shared_ptr<Sprite>>& Defined() {
    static std::map<std::string, std::shared_ptr<Sprite>> defined;
    return defined;
}

// Weak references: the cache shares an image among its users but does not keep it alive. An
// expired entry stays under its key until the same file is loaded again.
std::map<std::string, std::weak_ptr<const Image>>& ImageCache() {
    static std::map<std::string, std::weak_ptr<const Image>> cache;
    return cache;
}

}  // namespace

// Does no work itself. A call from another file makes the linker keep this object file when it
// sits in a static library, so that the initialiser of kShapeNames runs.
void RegisterSpriteEnumNames() {
    (void)kShapeNames;
}

// Size in units before any scaling: a 64x32 image at 100 pixels per unit gives 0.64 x 0.32.
// Everything else, including an image sprite without usable pixels, counts as 1 x 1.
Vector2 Sprite::nativeSize() const {
    if (shape == SpriteShape::Image && image && image->valid() && pixelsPerUnit > 0.0f) {
        return {static_cast<float>(image->width) / pixelsPerUnit,
                static_cast<float>(image->height) / pixelsPerUnit};
    }
    return {1.0f, 1.0f};
}

std::shared_ptr<Sprite> Sprite::Shape(SpriteShape shape, float cornerRadius) {
    auto sprite = std::make_shared<Sprite>();
    sprite->shape = shape;
    sprite->cornerRadius = cornerRadius;
    for (const auto& [n, value] : EnumNames<SpriteShape>::Table()) {
        if (value == shape) sprite->name = n;
    }
    return sprite;
}

std::shared_ptr<Sprite> Sprite::Polygon(std::vector<Vector2> points) {
    auto sprite = Shape(SpriteShape::Polygon);
    sprite->points = std::move(points);
    return sprite;
}

// The image bypasses the cache, so LoadImage never returns it.
std::shared_ptr<Sprite> Sprite::FromImage(Image image, float pixelsPerUnit, std::string name) {
    auto sprite = std::make_shared<Sprite>();
    sprite->shape = SpriteShape::Image;
    sprite->image = std::make_shared<const Image>(std::move(image));
    sprite->pixelsPerUnit = pixelsPerUnit;
    sprite->name = std::move(name);
    return sprite;
}

std::shared_ptr<const Image> Sprite::LoadImage(const std::string& path, std::string& error) {
    std::filesystem::path file = World::ContentRoot() / path;
    // "hero" becomes "hero.bmp", but "hero.v2" already counts as having an extension and is kept
    // as it is.
    if (!file.has_extension()) file += ".bmp";
    // Keyed by the whole file name: another content folder has other pictures.
    auto& cache = ImageCache();
    auto it = cache.find(file.string());
    if (it != cache.end()) {
        // lock() yields null once the last user has released the image; the file is then read
        // again and the entry replaced. Failed loads are not remembered, so the next call retries.
        if (auto alive = it->second.lock()) return alive;
    }
    Image image;
    if (!LoadBmp(file.string(), image)) {
        error = "cannot load the image " + file.string();
        return nullptr;
    }
    auto shared = std::make_shared<const Image>(std::move(image));
    cache[file.string()] = shared;
    return shared;
}

// A null sprite removes the name. Holders of the earlier sprite keep it through their own
// pointers.
void Sprite::Define(const std::string& name, std::shared_ptr<Sprite> sprite) {
    if (sprite) {
        Defined()[name] = std::move(sprite);
    } else {
        Defined().erase(name);
    }
}

std::shared_ptr<Sprite> Sprite::Resolve(const std::string& text, std::string& error) {
    // Checked first, so a defined name hides a shape or file of the same text. Callers share this
    // one object, while the branches below make a new Sprite per call.
    if (auto it = Defined().find(text); it != Defined().end()) return it->second;
    static const std::string kShapePrefix = "shape:";
    if (text.rfind(kShapePrefix, 0) == 0) {
        SpriteShape shape{};
        std::string name = text.substr(kShapePrefix.size());
        // Polygon, Image and Drawing are registered names too, but they need data that a plain
        // string cannot carry.
        if (!ShapeFromName(name, shape) || shape == SpriteShape::Polygon ||
            shape == SpriteShape::Image || shape == SpriteShape::Drawing) {
            error = "unknown shape '" + name +
                    "'; expected Rectangle, RoundedRectangle, Circle or Capsule (polygons are "
                    "written as {\"shape\": \"Polygon\", \"points\": [...]})";
            return nullptr;
        }
        return Shape(shape);
    }
    // The drawing test precedes the image fallback, so a text matching both gives a drawing.
    if (text.ends_with(".svg") || SvgDrawing::Exists(text)) {
        auto drawing = SvgDrawing::Load(text, error);
        if (!drawing) return nullptr;
        auto sprite = Shape(SpriteShape::Drawing);
        sprite->drawing = std::move(drawing);
        sprite->name = std::filesystem::path(text).stem().string();
        return sprite;
    }
    auto image = LoadImage(text, error);
    if (!image) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->shape = SpriteShape::Image;
    sprite->image = std::move(image);
    sprite->name = std::filesystem::path(text).stem().string();
    return sprite;
}

void FieldCodec<std::shared_ptr<Sprite>>::Read(const nlohmann::json& j,
                                               std::shared_ptr<Sprite>& out, LoadContext& ctx) {
    if (j.is_null()) {
        out.reset();
        return;
    }
    if (j.is_string()) {
        std::string error;
        out = Sprite::Resolve(j.get<std::string>(), error);
        if (!out) ctx.Fail("cannot load sprite '" + j.get<std::string>() + "': " + error);
        return;
    }
    if (!j.is_object()) {
        ctx.Fail("wrong type: expected a sprite (\"shape:Circle\", an image path or an object)" +
                 detail::Got(j));
    }
    auto sprite = std::make_shared<Sprite>();
    bool hasShape = false;
    // nlohmann::json visits keys in sorted order, not file order. "name" therefore comes after
    // "drawing" and "image" and overrides the file stem they set, and "shape" comes last and
    // overrides the shape they imply. With both files and no "shape", the image wins.
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::Scope scope(ctx, it.key());
        const std::string& key = it.key();
        if (key == "shape") {
            FieldCodec<SpriteShape>::Read(it.value(), sprite->shape, ctx);
            hasShape = true;
        } else if (key == "cornerRadius") {
            FieldCodec<float>::Read(it.value(), sprite->cornerRadius, ctx);
        } else if (key == "points") {
            FieldCodec<std::vector<Vector2>>::Read(it.value(), sprite->points, ctx);
        } else if (key == "image") {
            if (!it.value().is_string()) ctx.Fail("wrong type: expected an image path");
            std::string error;
            sprite->image = Sprite::LoadImage(it.value().get<std::string>(), error);
            if (!sprite->image) ctx.Fail(error);
            sprite->name = std::filesystem::path(it.value().get<std::string>()).stem().string();
            if (!hasShape) sprite->shape = SpriteShape::Image;
        } else if (key == "drawing") {
            if (!it.value().is_string()) ctx.Fail("wrong type: expected a drawing path");
            std::string error;
            sprite->drawing = SvgDrawing::Load(it.value().get<std::string>(), error);
            if (!sprite->drawing) ctx.Fail(error);
            sprite->name = std::filesystem::path(it.value().get<std::string>()).stem().string();
            if (!hasShape) sprite->shape = SpriteShape::Drawing;
        } else if (key == "pixelsPerUnit") {
            FieldCodec<float>::Read(it.value(), sprite->pixelsPerUnit, ctx);
            // Written as a negated comparison so that NaN is rejected as well as zero and
            // negatives.
            if (!(sprite->pixelsPerUnit > 0.0f)) ctx.Fail("pixelsPerUnit must be above 0");
        } else if (key == "pivot") {
            FieldCodec<Vector2>::Read(it.value(), sprite->pivot, ctx);
        } else if (key == "border") {
            float v[4] = {0, 0, 0, 0};
            static const char* const keys[] = {"left", "bottom", "right", "top"};
            detail::ReadComponents(it.value(), v, 4, 4, keys, ctx,
                                   "a border [left, bottom, right, top] in pixels");
            sprite->border = {v[0], v[1], v[2], v[3]};
        } else if (key == "name") {
            FieldCodec<std::string>::Read(it.value(), sprite->name, ctx);
        } else {
            ctx.Fail("unknown field '" + key +
                     "' in a sprite (shape, cornerRadius, points, image, drawing, pixelsPerUnit, "
                     "pivot, border, name)");
        }
    }
    // Checked after the loop because "shape" is read after the data it depends on. "points" alone
    // does not select Polygon, unlike "image" and "drawing", which imply their shape.
    if (sprite->shape == SpriteShape::Polygon && sprite->points.size() < 3) {
        ctx.Fail("a Polygon sprite needs at least 3 points");
    }
    if (sprite->shape == SpriteShape::Image && !sprite->image) {
        ctx.Fail("an Image sprite needs \"image\": \"<path>\"");
    }
    if (sprite->shape == SpriteShape::Drawing && !sprite->drawing) {
        ctx.Fail("a Drawing sprite needs \"drawing\": \"<path>\"");
    }
    // `out` receives an object's sprite only here, after the checks, never half-filled.
    out = std::move(sprite);
}

}  // namespace tug
