/*
 * Exercises cameras, renderers, masks, content loading and the overlay through whole frames. A
 * test sets up objects in the shared fixture, renders, and then reads the recorded draws, the
 * clears, the statistics or the draw order. Expected pixels follow from the default camera at z
 * -10 with orthographic size 5: on a 1080 x 1920 output one world unit is 192 pixels and the world
 * origin lands on (540, 960). Content tests write temporary files or parse inline JSON and also
 * check where an error is reported.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/template.h"
#include "engine/log/log.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/null_render_device.h"
#include "engine/render/shape_builder.h"
#include "engine/render/sorting_layer.h"
#include "tests/render/alloc_counter.h"
#include "tests/render/render_world.h"

namespace tug {
namespace {

using testing::RenderWorld;

// The default tolerance suits world units; calls that compare pixel positions pass a wider one
// where rounding is larger.
void ExpectNear(Vector3 got, Vector3 want, float tolerance = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// ---- Camera ----

struct ScreenCase {
    int width;
    int height;
    float halfWidth;  // visible half-width, world units, at orthographic size 5
};

// The fixture is already a gtest test class, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CameraOnScreens : public RenderWorld, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(CameraOnScreens, ConvertsBetweenScreenViewportAndWorld) {
    const ScreenCase& c = GetParam();
    // The conversions below must follow this size. No frame is rendered in this test, so the size
    // of the fixture's device plays no part.
    Screen::SetSize(c.width, c.height);
    Camera* camera = MakeCamera();
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);

    // The z passed in is the distance from the camera: 0 stays on the camera's own plane at -10,
    // while 10 reaches world z 0.
    ExpectNear(camera->ScreenToWorldPoint({0, 0, 0}), {-c.halfWidth, -5, -10});
    ExpectNear(camera->ScreenToWorldPoint({w, h, 10}), {c.halfWidth, 5, 0});
    ExpectNear(camera->WorldToScreenPoint({0, 0, 0}), {w / 2, h / 2, 10});
    ExpectNear(camera->WorldToScreenPoint({c.halfWidth, -5, 0}), {w, 0, 10}, 1e-2f);
    ExpectNear(camera->ScreenToViewportPoint({w / 4, h / 2, 3}), {0.25f, 0.5f, 3});
    ExpectNear(camera->ViewportToWorldPoint({1, 1, 10}), {c.halfWidth, 5, 0});
    EXPECT_EQ(camera->pixelWidth(), c.width);
    EXPECT_EQ(camera->pixelHeight(), c.height);
    EXPECT_NEAR(camera->aspect(), w / h, 1e-5f);

    // Visible half-extents as the screen-fitting code measures them.
    float halfWidth = 0.5f * Vector3::Distance(camera->ScreenToWorldPoint({0, 0, 0}),
                                               camera->ScreenToWorldPoint({w, 0, 0}));
    float halfHeight = 0.5f * Vector3::Distance(camera->ScreenToWorldPoint({0, 0, 0}),
                                                camera->ScreenToWorldPoint({0, h, 0}));
    EXPECT_NEAR(halfWidth, c.halfWidth, 1e-3f);
    EXPECT_NEAR(halfHeight, 5.0f, 1e-3f);

    // Moving and zooming the camera moves and scales the view.
    camera->transform()->setPosition({2, 3, -10});
    // Size 2 is 0.4 of the former 5, so the half-width shrinks by the same factor. On 1080 x 1920
    // it becomes 1.125, which puts the right edge at x = 3.125, and the top edge lies at 3 + 2 =
    // 5.
    camera->orthographicSize = 2.0f;
    ExpectNear(camera->ScreenToWorldPoint({w / 2, h, 0}), {2, 5, -10});
    ExpectNear(camera->WorldToScreenPoint({2 + c.halfWidth * 0.4f, 3, 0}), {w, h / 2, 10}, 1e-2f);
}

// The half-width is 5 * width / height, for example 5 * 1080 / 2400 = 2.25 on the tallest screen.
INSTANTIATE_TEST_SUITE_P(PhoneAndTablet, CameraOnScreens,
                         ::testing::Values(ScreenCase{1080, 1920, 2.8125f},
                                           ScreenCase{1080, 2340, 5.0f * 1080.0f / 2340.0f},
                                           ScreenCase{1080, 2400, 2.25f},
                                           ScreenCase{1536, 2048, 3.75f}));

TEST_F(RenderWorld, LetterboxedCameraMapsItsBandAndDrawsOnlyThere) {
    Screen::SetSize(1080, 2400);
    // The fixture's device has another size, so this test renders through its own device and
    // system. The device is declared first because the system refers to it and must be destroyed
    // before it.
    testing::RecordingDevice tall(1080, 2400);
    RenderSystem tallSystem(tall);
    Camera* camera = MakeCamera();
    // The band starts at 0.05 * 2400 = 120 and is 0.9 * 2400 = 2160 high, ending at 2280. Its
    // aspect is 1080 / 2160 = 0.5, which gives a half-width of 2.5.
    camera->rect = {0.0f, 0.05f, 1.0f, 0.9f};
    EXPECT_EQ(camera->pixelRect(), (Rect{0, 120, 1080, 2160}));
    ExpectNear(camera->ScreenToWorldPoint({540, 120, 0}), {0, -5, -10});
    ExpectNear(camera->ScreenToWorldPoint({1080, 2280, 0}), {2.5f, 5, -10});

    tallSystem.RenderFrame();
    // The background fills the band only (output pixels from the top: rows 120 to 2280).
    ASSERT_EQ(tall.clears().size(), 2u);
    EXPECT_EQ(tall.clears()[1].area, (PixelRect{0, 120, 1080, 2160}));
}

TEST_F(RenderWorld, CamerasDrawInDepthOrderAndOnlyTheirClearFlagsClear) {
    // The cameras are created in the reverse of their depth order, so drawing them in creation
    // order would make the colour checks fail.
    Camera* ui = MakeCamera("UI Camera", "Untagged");
    ui->depth = 1;
    ui->clearFlags = CameraClearFlags::Depth;
    Camera* top = MakeCamera("Top", "Untagged");
    top->depth = 0;
    top->backgroundColor = {0, 1, 0, 1};
    Camera* main = MakeCamera();
    main->backgroundColor = {1, 0, 0, 1};  // depth -1
    MakeSprite("box", Sprite::Shape(SpriteShape::Rectangle));
    Frame();
    // BeginFrame's clear, then the main camera's, then the top one's; the UI camera clears
    // nothing. Each camera draws the box.
    ASSERT_EQ(device.clears().size(), 3u);
    EXPECT_EQ(device.clears()[1].color, (Color32{255, 0, 0, 255}));
    EXPECT_EQ(device.clears()[2].color, (Color32{0, 255, 0, 255}));
    EXPECT_EQ(system.lastDrawOrder().size(), 3u);
}

// The enabled cameras run Overlay, First, Second. Switching First off and on moves it behind
// Second, so main() stays with Second until that object is deactivated.
TEST_F(RenderWorld, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* untagged = MakeCamera("Overlay", "Untagged");
    Camera* first = MakeCamera("First");
    Camera* second = MakeCamera("Second");
    EXPECT_EQ(Camera::main(), first);
    first->setEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    first->setEnabled(true);
    EXPECT_EQ(Camera::main(), second);  // re-enabled cameras join at the end
    second->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), first);
    // Now First is destroyed and Second's object is still inactive, so the untagged camera is the
    // one left in the list.
    DestroyImmediate(first->gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCamerasCount(), 1);
    EXPECT_EQ(Camera::allCameras().front(), untagged);
}

// ---- drawing ----

TEST_F(RenderWorld, SpritesAreSortedByLayerThenOrderThenDistance) {
    MakeCamera();
    struct Spec {
        const char* name;
        const char* layer;
        int order;
        float z;
    };
    // The layer outranks the order: "back" comes first despite 9 and "ui" last despite -5. Within
    // Default at order 0 the farthest goes first, at distances 15, 11, 11 and 9 from the camera,
    // and the tie keeps creation order.
    const Spec specs[] = {
        {"ui", "UI", -5, 0},
        {"front order 2", "Default", 2, 0},
        {"far", "Default", 0, 5},
        {"near", "Default", 0, -1},
        {"back", "Background", 9, 0},
        {"front order 1", "Default", 1, 0},
        {"first of equals", "Default", 0, 1},
        {"second of equals", "Default", 0, 1},
    };
    for (const Spec& s : specs) {
        SpriteRenderer* r = MakeSprite(s.name, Sprite::Shape(SpriteShape::Circle), {0, 0, s.z});
        r->sortingLayerName = s.layer;
        r->sortingOrder = s.order;
    }
    Frame();
    std::vector<std::string> order;
    for (const Renderer* r : system.lastDrawOrder()) order.push_back(r->name());
    EXPECT_EQ(order, (std::vector<std::string>{"back", "far", "first of equals", "second of equals",
                                               "near", "front order 1", "front order 2", "ui"}));
}

TEST_F(RenderWorld, UnknownSortingLayerSortsAsDefaultWithOneWarning) {
    MakeCamera();
    LogCapture log;
    SpriteRenderer* a = MakeSprite("a", Sprite::Shape(SpriteShape::Rectangle));
    // This name is not a known layer, while the one given to b is. Treated as Default, a must be
    // drawn before b although its order is higher.
    a->sortingLayerName = "Foregound";
    a->sortingOrder = 1;
    SpriteRenderer* b = MakeSprite("b", Sprite::Shape(SpriteShape::Rectangle));
    b->sortingLayerName = "Foreground";
    Frame();
    // A second frame meets the same unknown name again and must not repeat the warning.
    Frame();
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "unknown sorting layer \"Foregound\""), 1);
    ASSERT_EQ(system.lastDrawOrder().size(), 2u);
    EXPECT_EQ(system.lastDrawOrder()[0], a);
}

TEST_F(RenderWorld, OnlyVisibleEnabledRenderersOnLayersTheCameraSeesAreDrawn) {
    Camera* camera = MakeCamera();
    auto shape = Sprite::Shape(SpriteShape::Rectangle);
    MakeSprite("visible", shape);
    // At x = 50 the sprite is far beyond the visible half-width of 2.8125, so it is culled.
    MakeSprite("far away", shape, {50, 0, 0});
    MakeSprite("no sprite", nullptr);
    MakeSprite("disabled", shape)->setEnabled(false);
    MakeSprite("inactive", shape)->gameObject()->SetActive(false);
    MakeSprite("hidden layer", shape)->gameObject()->setLayer(5);
    // Clears just bit 5 of the mask, which leaves the other layers visible.
    camera->cullingMask = ~(1 << 5);
    Frame();
    std::vector<std::string> drawn;
    for (const Renderer* r : system.lastDrawOrder()) drawn.push_back(r->name());
    // A renderer without a sprite still takes its place in the draw order but adds no geometry, so
    // the two triangles all come from the one visible rectangle.
    EXPECT_EQ(drawn, (std::vector<std::string>{"visible", "no sprite"}));
    EXPECT_EQ(device.lastFrameStats().triangles, 2);
}

TEST_F(RenderWorld, SpritesLandWhereTheCameraShowsThem) {
    MakeCamera();
    SpriteRenderer* sprite = MakeSprite("box", Sprite::Shape(SpriteShape::Rectangle), {1, 2, 0});
    sprite->transform()->setLocalScale({2, 1, 1});
    Frame();
    // Centre (1, 2) is 192 px right of and 384 px above the middle (540, 960).
    Rect b = device.DrawnBounds();
    // DrawnBounds returns edges, so `width` and `height` hold the right and bottom edge. The
    // centre is at (732, 576) and the box is 2 units by 1, so it spans x 540 to 924 and y 480 to
    // 672.
    EXPECT_NEAR(b.x, 732 - kPixelsPerUnit, 1e-2f);
    EXPECT_NEAR(b.width, 732 + kPixelsPerUnit, 1e-2f);
    EXPECT_NEAR(b.y, 576 - kPixelsPerUnit / 2, 1e-2f);
    EXPECT_NEAR(b.height, 576 + kPixelsPerUnit / 2, 1e-2f);

    // Sliced mode draws `size`; a turn of 90 degrees swaps the extents.
    sprite->drawMode = SpriteDrawMode::Sliced;
    sprite->size = {1, 3};
    sprite->transform()->setLocalScale({1, 1, 1});
    sprite->transform()->setRotation(Quaternion::EulerZ(90));
    Frame();
    b = device.DrawnBounds();
    EXPECT_NEAR(b.width - b.x, 3 * kPixelsPerUnit, 1e-1f);
    EXPECT_NEAR(b.height - b.y, 1 * kPixelsPerUnit, 1e-1f);
}

TEST_F(RenderWorld, RoundShapesStayRoundUnderUnevenScale) {
    MakeCamera();
    auto pill = Sprite::Shape(SpriteShape::Capsule);
    SpriteRenderer* capsule = MakeSprite("capsule", pill);
    capsule->transform()->setLocalScale({1, 3, 1});
    Frame();
    // A 1 x 3 stadium: a 1 x 2 rectangle plus a circle of diameter 1, in square pixels.
    const float unit = kPixelsPerUnit * kPixelsPerUnit;
    // The area is 2 + 0.785 square units. The tolerance of 0.01 leaves room for arcs built from
    // straight segments; ends stretched to ellipses would miss by far more.
    EXPECT_NEAR(device.DrawnArea(), (2.0f + Mathf::PI * 0.25f) * unit, 0.01f * unit);

    capsule->sprite = Sprite::Shape(SpriteShape::RoundedRectangle, 0.25f);
    capsule->transform()->setLocalScale({4, 2, 1});
    Frame();
    // Corners of radius 0.25 * 2 (the smaller scale) on a 4 x 2 rectangle.
    const float r = 0.5f;
    // Four corner squares of side r hold 4 r^2 and the arcs fill pi r^2 of that, so rounding
    // removes (4 - pi) * 0.25 = 0.215 and leaves about 7.785 square units.
    EXPECT_NEAR(device.DrawnArea(), (8.0f - (4.0f - Mathf::PI) * r * r) * unit, 0.01f * unit);
}

TEST_F(RenderWorld, ImagesDrawTexturedAndSameTextureSpritesShareADrawCall) {
    MakeCamera();
    Image pixels;
    pixels.Resize(4, 4);
    auto picture = Sprite::FromImage(pixels, 4.0f, "picture");
    auto shape = Sprite::Shape(SpriteShape::Circle);
    // Draw order by sorting order: shape, shape, image, image, shape.
    const std::shared_ptr<Sprite> sprites[] = {shape, shape, picture, picture, shape};
    for (int i = 0; i < 5; ++i) {
        MakeSprite("s" + std::to_string(i), sprites[i], {0.1f * i, 0, 0})->sortingOrder = i;
    }
    Frame();
    // Only neighbours in draw order can be merged: two shapes, two pictures and the last shape
    // make three calls. The last shape cannot join the first two without being drawn below the
    // pictures.
    EXPECT_EQ(device.lastFrameStats().drawCalls, 3);
    EXPECT_EQ(RenderStatistics::drawCalls(), 3);
    EXPECT_EQ(RenderStatistics::triangles(), device.lastFrameStats().triangles);
    ASSERT_EQ(device.draws().size(), 3u);
    // The middle call holds the two pictures. Both use the same sprite, so a single cached texture
    // serves them.
    EXPECT_NE(device.draws()[1].texture, 0u);
    EXPECT_EQ(system.cachedTextureCount(), 1);
    // A 4 x 4 image at 4 pixels per unit is one world unit across.
    const auto& quad = device.draws()[1].vertices;
    EXPECT_NEAR(quad[1].position.x - quad[0].position.x, kPixelsPerUnit, 1e-2f);
}

TEST_F(RenderWorld, SlicedAndTiledImagesKeepTheirBordersAndRepeat) {
    MakeCamera();
    Image pixels;
    pixels.Resize(10, 10);
    // At 10 pixels per unit the image is one unit wide, so a border of 2 pixels is 0.2 units or
    // 38.4 output pixels.
    auto framed = Sprite::FromImage(pixels, 10.0f);
    framed->border = {2, 2, 2, 2};
    SpriteRenderer* r = MakeSprite("panel", framed);
    r->drawMode = SpriteDrawMode::Sliced;
    r->size = {3, 2};
    Frame();
    ASSERT_EQ(device.draws().size(), 1u);
    // The borders split the panel into 3 x 3 cells, and each cell is a quad of two triangles with
    // six indices.
    EXPECT_EQ(device.draws()[0].indices.size(), 9u * 6u);  // nine cells
    // The left column keeps 2 px of the image = 0.2 world units.
    float left =
        device.draws()[0].vertices[1].position.x - device.draws()[0].vertices[0].position.x;
    EXPECT_NEAR(left, 0.2f * kPixelsPerUnit, 1e-2f);

    r->drawMode = SpriteDrawMode::Tiled;
    // A tile keeps the image's own size of 1 x 1 unit, so this size needs one row and two and a
    // half columns.
    r->size = {2.5f, 1};
    Frame();
    EXPECT_EQ(device.draws()[0].indices.size(), 3u * 6u);  // 2 whole tiles and a half one
    // The area confirms that the last tile is cut at the edge and not drawn whole or squeezed:
    // three full tiles would cover 3 square units.
    EXPECT_NEAR(device.DrawnArea(), 2.5f * kPixelsPerUnit * kPixelsPerUnit, 1.0f);
}

TEST_F(RenderWorld, MasksCutSpritesThatAskForIt) {
    MakeCamera();
    SpriteRenderer* square = MakeSprite("square", Sprite::Shape(SpriteShape::Rectangle));
    // The square covers 2 x 2 = 4 square units and the mask 1 in its middle, so the inside and
    // outside parts are 1 and 3.
    square->transform()->setLocalScale({2, 2, 1});
    GameObject* maskObject = GameObject::Create("mask");
    auto* mask = maskObject->AddComponent<SpriteMask>();
    mask->sprite = Sprite::Shape(SpriteShape::Rectangle);  // 1 x 1 at the centre
    const float unit = kPixelsPerUnit * kPixelsPerUnit;
    struct Case {
        SpriteMaskInteraction interaction;
        float area;
    };
    for (Case c : {Case{SpriteMaskInteraction::None, 4.0f},
                   Case{SpriteMaskInteraction::VisibleInsideMask, 1.0f},
                   Case{SpriteMaskInteraction::VisibleOutsideMask, 3.0f}}) {
        square->maskInteraction = c.interaction;
        Frame();
        EXPECT_NEAR(device.DrawnArea(), c.area * unit, 1.0f);
    }
    // A mask with a custom range leaves sprites outside (back, front] alone.
    square->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
    mask->isCustomRangeActive = true;
    mask->backSortingOrder = 0;
    mask->frontSortingOrder = 5;
    // Order 3 lies within the range from 0 to 5, so the mask applies and cuts as before.
    square->sortingOrder = 3;
    Frame();
    EXPECT_NEAR(device.DrawnArea(), 1.0f * unit, 1.0f);
    // At 6 the mask no longer applies. A sprite that is visible only inside masks then has none to
    // show through, so nothing is drawn, though its renderer remains in the draw order.
    square->sortingOrder = 6;
    Frame();
    EXPECT_NEAR(device.DrawnArea(), 0.0f, 1.0f);
    EXPECT_EQ(system.lastDrawOrder().size(), 1u);  // the mask itself is not drawn
}

TEST_F(RenderWorld, LinesFollowTheirPointsInWorldOrLocalSpace) {
    MakeCamera();
    GameObject* object = GameObject::Create("rope");
    // The offset and scale must have no effect while the line uses world space, and full effect
    // once it does not.
    object->transform()->setPosition({1, 1, 0});
    object->transform()->setLocalScale({2, 2, 1});
    auto* line = object->AddComponent<LineRenderer>();
    line->setWidth(0.1f);
    line->SetPositions({{0, 0, 0}, {1, 0, 0}});
    Frame();
    // World space: 1 unit long, 0.1 wide, starting at the world origin (pixel 540, 960).
    Rect b = device.DrawnBounds();
    EXPECT_NEAR(b.x, 540, 1e-2f);
    EXPECT_NEAR(b.width, 540 + kPixelsPerUnit, 1e-2f);
    EXPECT_NEAR(device.DrawnArea(), 0.1f * kPixelsPerUnit * kPixelsPerUnit, 1.0f);

    // Local space: from the object's origin, twice as long and twice as wide.
    line->useWorldSpace = false;
    Frame();
    b = device.DrawnBounds();
    EXPECT_NEAR(b.x, 540 + kPixelsPerUnit, 1e-2f);
    EXPECT_NEAR(b.width, 540 + 3 * kPixelsPerUnit, 1e-2f);
    EXPECT_NEAR(device.DrawnArea(), 0.4f * kPixelsPerUnit * kPixelsPerUnit, 2.0f);

    // Width and colour run from start to end along the line.
    line->useWorldSpace = true;
    line->startWidth = 0.0f;
    line->endWidth = 0.2f;
    line->startColor = Color::black();
    line->endColor = Color::white();
    line->SetPositions({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    Frame();
    const auto& v = device.draws().at(0).vertices;
    ASSERT_EQ(v.size(), 6u);
    // Every point contributes two vertices, one per side, so 2 and 3 belong to the middle point.
    // Halfway along, the width is (0 + 0.2) / 2 = 0.1 and the grey level 127.5, rounded to 128.
    EXPECT_NEAR(std::fabs(v[2].position.y - v[3].position.y), 0.1f * kPixelsPerUnit, 1e-2f);
    EXPECT_EQ(v[2].color.r, 128);
    EXPECT_EQ(v[5].color.r, 255);

    LogCapture log;
    // Valid indices are 0 to 2, so 3 is the first one out of range.
    line->SetPosition(3, {0, 0, 0});
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "SetPosition(3) on 'rope' outside its 3"), 1);
}

TEST_F(RenderWorld, MeshSubmeshesDrawWithTheirOwnMaterials) {
    MakeCamera();
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // The two triangles share the diagonal of a unit square but sit in separate submeshes, each
    // matched by index with a material.
    mesh->SetTriangles({0, 1, 2}, 0);
    mesh->SetTriangles({0, 2, 3}, 1);
    GameObject* object = GameObject::Create("model");
    object->AddComponent<MeshFilter>()->sharedMesh = mesh;
    auto* renderer = object->AddComponent<MeshRenderer>();
    auto red = std::make_shared<Material>("Red");
    red->setColor({1, 0, 0, 1});
    auto green = std::make_shared<Material>("Green");
    green->setColor({0, 1, 0, 1});
    renderer->sharedMaterials = {red, green};
    Frame();
    EXPECT_EQ(device.lastFrameStats().triangles, 2);
    // Material colours travel in the vertices, so two materials still fit in one draw call.
    ASSERT_EQ(device.draws().size(), 1u);
    const auto& d = device.draws()[0];
    // Both triangles begin with mesh vertex 0, yet one must be red and the other green. The batch
    // therefore needs a separate copy of that vertex for each submesh.
    EXPECT_EQ(d.vertices[d.indices[0]].color, (Color32{255, 0, 0, 255}));
    EXPECT_EQ(d.vertices[d.indices[3]].color, (Color32{0, 255, 0, 255}));
    EXPECT_NEAR(device.DrawnArea(), kPixelsPerUnit * kPixelsPerUnit, 1.0f);

    // Own materials are copies: the shared ones and other renderers are untouched.
    auto& own = renderer->materials();
    EXPECT_EQ(own[0]->name, "Red (Instance)");
    own[0]->setColor({0, 0, 1, 1});
    EXPECT_EQ(red->color(), (Color{1, 0, 0, 1}));
    // A second call must return the copies made by the first; copying again would lose the blue
    // colour or extend the name once more.
    EXPECT_EQ(renderer->materials()[0]->name, "Red (Instance)");
}

TEST(Mesh, UvChannelsAndValidation) {
    Mesh mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.SetUVs(3, std::vector<Vector3>{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    std::vector<Vector3> back;
    mesh.GetUVs(3, back);
    EXPECT_EQ(back[2], (Vector3{7, 8, 9}));
    std::vector<Vector2> flat;
    // Reading a channel with a smaller vector type keeps x and y and drops the third component.
    mesh.GetUVs(3, flat);
    EXPECT_EQ(flat[1], (Vector2{4, 5}));
    LogCapture log;
    // Channel 3 worked above, so 4 tests the first index past the end.
    mesh.SetUVs(4, flat);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "channel 4 does not exist"), 1);

    mesh.SetTriangles({0, 1, 2});
    std::string error;
    EXPECT_TRUE(mesh.Validate(error)) << error;
    // Setting submesh 2 directly also creates submesh 1, left empty, which makes the count 3.
    // SetTriangles accepts the index 3 although there are just 3 vertices; Validate is what
    // reports it, with submesh and position.
    mesh.SetTriangles({0, 1, 3}, 2);
    EXPECT_EQ(mesh.subMeshCount(), 3);
    EXPECT_FALSE(mesh.Validate(error));
    EXPECT_NE(error.find("submesh 2 index 2 is 3"), std::string::npos) << error;
    Mesh copy = mesh;
    // A copy has equal contents but an id of its own, so the two meshes can be told apart.
    EXPECT_NE(copy.id(), mesh.id());
    EXPECT_EQ(copy.triangles(), mesh.triangles());
}

TEST(Material, DocumentsAreCheckedWithTheirPlace) {
    auto material = Material::Parse(nlohmann::json::parse(R"({
        "name": "OutlineFill", "shader": "Outline/Fill",
        "floats": {"_OutlineWidth": 2.5}, "ints": {"_ZTest": 4},
        "colors": {"_OutlineColor": "#FF0000"}})"),
                                    "materials/OutlineFill.json");
    EXPECT_EQ(material->shader, "Outline/Fill");
    EXPECT_FLOAT_EQ(material->GetFloat("_OutlineWidth"), 2.5f);
    EXPECT_EQ(material->GetInt("_ZTest"), 4);
    EXPECT_EQ(material->GetColor("_OutlineColor"), (Color{1, 0, 0, 1}));
    // The document sets no _Color, so color() falls back to white.
    EXPECT_EQ(material->color(), Color::white());
    EXPECT_FALSE(material->HasProperty("_Missing"));

    try {
        Material::Parse(nlohmann::json::parse(R"({"floats": {"_Width": "wide"}})"), "bad.json");
        // FAIL returns from the test and throws nothing, so the catch below sees only what Parse
        // itself throws.
        FAIL() << "expected a content error";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file(), "bad.json");
        EXPECT_EQ(e.where(), "/floats/_Width");
    }
}

// ---- content ----

TEST_F(RenderWorld, ComponentsLoadFromTemplates) {
    // Covers several ways to write the same kind of data: a sprite as an object and as a "shape:"
    // string, and positions with two or three numbers.
    auto tpl = Template::Parse(R"({
        "name": "Level",
        "children": [
            {"name": "Main Camera", "tag": "MainCamera",
             "transform": {"position": [0, 0, -10]},
             "components": [{"type": "Camera", "orthographicSize": 6.5,
                             "backgroundColor": "#102030", "rect": [0, 0.05, 1, 0.9]}]},
            {"name": "Block",
             "components": [{"type": "SpriteRenderer",
                             "sprite": {"shape": "RoundedRectangle", "cornerRadius": 0.2},
                             "color": "#FF8000", "drawMode": "Sliced", "size": [2, 1],
                             "sortingLayerName": "Foreground", "sortingOrder": 3,
                             "maskInteraction": "VisibleInsideMask"}]},
            {"name": "Hole",
             "components": [{"type": "SpriteMask", "sprite": "shape:Circle"}]},
            {"name": "Rope",
             "components": [{"type": "LineRenderer", "positions": [[0, 0], [1, 2, 0]],
                             "startWidth": 0.05, "useWorldSpace": false}]}
        ]})",
                               "level_test.json");
    GameObject* level = Instantiate(*tpl);
    ASSERT_NE(level, nullptr);
    // Instantiating must apply the tag and enable the component, since main() finds cameras by
    // both.
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 6.5f);
    EXPECT_EQ(camera->rect, (Rect{0, 0.05f, 1, 0.9f}));
    auto* block = level->transform()->Find("Block")->gameObject()->GetComponent<SpriteRenderer>();
    ASSERT_NE(block, nullptr);
    ASSERT_NE(block->sprite, nullptr);
    EXPECT_EQ(block->sprite->shape, SpriteShape::RoundedRectangle);
    EXPECT_FLOAT_EQ(block->sprite->cornerRadius, 0.2f);
    EXPECT_EQ(block->drawMode, SpriteDrawMode::Sliced);
    EXPECT_EQ(block->sortingOrder, 3);
    EXPECT_EQ(block->maskInteraction, SpriteMaskInteraction::VisibleInsideMask);
    auto* line = level->transform()->Find("Rope")->gameObject()->GetComponent<LineRenderer>();
    ASSERT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->GetPosition(1), (Vector3{1, 2, 0}));
    EXPECT_FALSE(line->useWorldSpace);
    Frame();
    // Only the block and the rope count as drawn; the mask just shapes what others show.
    EXPECT_EQ(system.lastDrawOrder().size(), 2u);
}

TEST_F(RenderWorld, SpritesComeFromShapesNamesAndImageFiles) {
    // An image file under the content folder, written as a BMP through SDL.
    auto root = std::filesystem::temp_directory_path() /
                ("tug_sprite_content_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "sprites");
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    // This pixel format fixes the order of bytes in memory on every platform, so byte 0 is red.
    static_cast<std::uint8_t*>(surface->pixels)[0] = 200;  // red of the top-left pixel
    ASSERT_EQ(SDL_SaveBMP(surface, (root / "sprites" / "ball.bmp").c_str()), 0);
    SDL_FreeSurface(surface);
    world.SetContentRoot(root);

    std::string error;
    // The path has no extension here and has one further down; both must find the file. `ball`
    // stays alive meanwhile, which keeps its image available for sharing.
    auto ball = Sprite::Resolve("sprites/ball", error);
    ASSERT_NE(ball, nullptr) << error;
    EXPECT_EQ(ball->shape, SpriteShape::Image);
    EXPECT_EQ(ball->image->width, 3);
    EXPECT_EQ(ball->image->At(0, 0).r, 200);
    EXPECT_EQ(Sprite::Resolve("sprites/ball.bmp", error)->image->height, 2);
    // The same picture is shared while in use.
    EXPECT_EQ(Sprite::Resolve("sprites/ball", error)->image, ball->image);

    EXPECT_EQ(Sprite::Resolve("shape:Capsule", error)->shape, SpriteShape::Capsule);
    auto icon = Sprite::Shape(SpriteShape::Circle);
    Sprite::Define("Icons/Level3", icon);
    EXPECT_EQ(Sprite::Resolve("Icons/Level3", error), icon);
    // Defining a name as null removes it. The next lookup then falls through to image files, which
    // is why the error mentions a .bmp path.
    Sprite::Define("Icons/Level3", nullptr);
    LogCapture log;
    EXPECT_EQ(Sprite::Resolve("Icons/Level3", error), nullptr);
    EXPECT_NE(error.find("Icons/Level3.bmp"), std::string::npos) << error;
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "IMAGE: cannot load"), 1);
    std::filesystem::remove_all(root);
}

TEST_F(RenderWorld, MeshesAndMaterialsLoadFromContentFiles) {
    auto root =
        std::filesystem::temp_directory_path() / ("tug_mesh_content_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "meshes");
    std::filesystem::create_directories(root / "materials");
    // A failed ASSERT_NE in here leaves only the lambda; the test itself goes on.
    auto write = [&](const char* file, const char* text) {
        std::FILE* f = std::fopen((root / file).c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    };
    write("meshes/quad.json",
          R"({"vertices": [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]],
              "uv3": [[0, 0, 1], [0, 0, 1], [0, 0, 1], [0, 0, 1]],
              "submeshes": [[0, 1, 2, 0, 2, 3]]})");
    // The mesh has one vertex, so index 0 is valid and the entry at position 1 is the first bad
    // one.
    write("meshes/broken.json", R"({"vertices": [[0, 0, 0]], "submeshes": [[0, 1, 2]]})");
    write("materials/Red.json", R"({"shader": "Unlit/Color", "colors": {"_Color": "#FF0000"}})");
    // The root must be set before parsing, because referenced files are already loaded while a
    // template is parsed.
    world.SetContentRoot(root);

    auto tpl = Template::Parse(R"({"name": "Model", "components": [
        {"type": "MeshFilter", "sharedMesh": "meshes/quad"},
        {"type": "MeshRenderer", "sharedMaterials": ["materials/Red"]}]})",
                               "model.json");
    GameObject* model = Instantiate(*tpl);
    auto* filter = model->GetComponent<MeshFilter>();
    ASSERT_NE(filter->sharedMesh, nullptr);
    // The JSON gives no name, so the mesh is named after its file without the extension. The same
    // holds for the material.
    EXPECT_EQ(filter->sharedMesh->name, "quad");
    EXPECT_EQ(filter->sharedMesh->uv(3)[2].z, 1.0f);
    auto* renderer = model->GetComponent<MeshRenderer>();
    ASSERT_EQ(renderer->sharedMaterials.size(), 1u);
    EXPECT_EQ(renderer->sharedMaterials[0]->name, "Red");
    EXPECT_EQ(renderer->sharedMaterials[0]->shader, "Unlit/Color");
    MakeCamera();
    Frame();
    EXPECT_EQ(device.lastFrameStats().triangles, 2);
    EXPECT_EQ(device.draws().at(0).vertices.at(0).color, (Color32{255, 0, 0, 255}));

    try {
        Template::Parse(
            R"({"components": [{"type": "MeshFilter", "sharedMesh": "meshes/broken"}]})",
            "broken_model.json");
        // ADD_FAILURE records the problem and continues, so the temporary folder is still removed
        // at the end.
        ADD_FAILURE() << "expected a content error";
    } catch (const ContentError& e) {
        // The error points to the template and the property that refers to the mesh, while the
        // problem text carries the detail about the mesh.
        EXPECT_EQ(e.file(), "broken_model.json");
        EXPECT_EQ(e.where(), "/components/0/sharedMesh");
        EXPECT_NE(e.problem().find("index 1 is 1 but the mesh has 1 vertices"), std::string::npos)
            << e.problem();
    }
    std::filesystem::remove_all(root);
}

TEST_F(RenderWorld, BadRenderDataNamesThePlaceAndTheProblem) {
    struct Case {
        const char* json;
        const char* where;
        const char* problem;
    };
    const Case cases[] = {
        {R"({"components": [{"type": "SpriteRenderer", "sprite": "shape:Hexagon"}]})",
         "/components/0/sprite", "unknown shape 'Hexagon'"},
        {R"({"components": [{"type": "SpriteRenderer", "sprite": "sprites/missing"}]})",
         "/components/0/sprite", "cannot load the image"},
        {R"({"components": [{"type": "SpriteRenderer", "sprite": {"shape": "Polygon"}}]})",
         "/components/0/sprite", "at least 3 points"},
        {R"({"components": [{"type": "SpriteRenderer", "drawMode": "Stretched"}]})",
         "/components/0/drawMode", "unknown value 'Stretched'"},
        {R"({"components": [{"type": "Camera", "rect": [0, 0, 1]}]})", "/components/0/rect",
         "rectangle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            Template::Parse(c.json, "broken.json");
            // Recording the failure without returning lets the remaining cases run; the trace
            // tells which document was at fault.
            ADD_FAILURE() << "expected a content error";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), "broken.json");
            EXPECT_EQ(e.where(), c.where);
            EXPECT_NE(e.problem().find(c.problem), std::string::npos) << e.problem();
        }
    }
}

// ---- overlay ----

TEST_F(RenderWorld, LabelsAreDrawnOnTopAtTheirAnchorForOneFrame) {
    MakeCamera();
    MakeSprite("box", Sprite::Shape(SpriteShape::Rectangle));
    GUIStyle style;
    style.fontSize = 48;
    style.alignment = TextAnchor::UpperRight;
    // The call only queues the text, and the next rendered frame draws it.
    GUI::Label({0, 0, 1080, 48}, "16.7 ms / 60 fps)", style);
    EXPECT_EQ(GUI::pendingLabelCount(), 1);
    system.RenderFrame();
    ASSERT_EQ(device.draws().size(), 2u);
    const auto& text = device.draws().back();
    EXPECT_NE(text.texture, 0u);
    // Vertices 0 and 1 are the top corners of the text's quad, so right alignment shows in vertex
    // 1 and top alignment in vertex 0.
    EXPECT_NEAR(text.vertices[1].position.x, 1080.0f, 1.0f);  // right edge on the rect's
    EXPECT_NEAR(text.vertices[0].position.y, 0.0f, 1.0f);
    EXPECT_EQ(text.viewport, (PixelRect{0, 0, 1080, 1920}));
    // Not drawn again unless asked again.
    system.RenderFrame();
    // The one draw left is the box.
    EXPECT_EQ(device.draws().size(), 1u);
}

TEST_F(RenderWorld, PassesOfOtherSystemsDrawAfterTheCamerasAndBeforeTheLabels) {
    MakeCamera();
    MakeSprite("box", Sprite::Shape(SpriteShape::Rectangle));
    std::vector<std::string> calls;
    auto quad = [&](const char* who) {
        // `who` is captured by copy because the parameter is gone when the pass runs; `calls` is
        // shared by reference so that all passes write to one list.
        return [&calls, who](RenderDevice& d) {
            calls.push_back(who);
            EXPECT_TRUE(d.inFrame());
            EXPECT_EQ(d.viewport(), (PixelRect{0, 0, 1080, 1920}));
            GeometryBatch batch;
            ShapeBuilder(batch).Rectangle({0, 0, 10, 10}, {255, 255, 255, 255});
            d.DrawBatch(batch);
            d.SetViewport({0, 0, 5, 5});  // the next pass gets the whole output again
        };
    };
    // Passes run by ascending number, and equal numbers keep the order in which they were added.
    // This one is added first but runs after the canvas and before the toast.
    int later = system.AddPass(10, quad("popups"));
    system.AddPass(0, quad("canvas"));
    system.AddPass(10, quad("toast"));
    GUI::Label({0, 0, 100, 20}, "FPS", {});
    system.RenderFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"canvas", "popups", "toast"}));
    // Box, the passes (each after a viewport change), then the label's text.
    ASSERT_EQ(device.draws().size(), 5u);
    EXPECT_NE(device.draws().back().texture, 0u);
    // AddPass returned the handle that removes exactly this pass; the other one with the same
    // number must stay.
    system.RemovePass(later);
    calls.clear();
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"canvas", "toast"}));
}

TEST_F(RenderWorld, TexturesOfImagesNoLongerUsedAreFreed) {
    MakeCamera();
    Image pixels;
    pixels.Resize(2, 2);
    SpriteRenderer* r = MakeSprite("pic", Sprite::FromImage(pixels));
    Frame();
    EXPECT_EQ(system.cachedTextureCount(), 1);
    EXPECT_EQ(device.textureCount(), 1);
    // This drops the test's last reference to the sprite and its image.
    r->sprite.reset();
    // The cache does not have to let go at once; the test allows 121 frames for it.
    world.StepFrames(121);
    EXPECT_EQ(system.cachedTextureCount(), 0);
    // Checks the device as well as the cache, since forgetting an entry without destroying its
    // texture would leak it.
    EXPECT_EQ(device.textureCount(), 0);
}

TEST_F(RenderWorld, AWarmedUpFrameOfComponentsAllocatesNothing) {
    MakeCamera();
    Image pixels;
    pixels.Resize(8, 8);
    auto picture = Sprite::FromImage(pixels, 8.0f);
    // The positions run from x -2 to 1.8 and y 0 to 1.9, inside the view, so no sprite escapes the
    // measurement by being culled. Pictures and shapes are mixed, with sorting orders 0 to 2, to
    // exercise sorting and texture changes.
    for (int i = 0; i < 20; ++i) {
        auto shape =
            Sprite::Shape(i % 2 == 0 ? SpriteShape::RoundedRectangle : SpriteShape::Capsule);
        SpriteRenderer* r = MakeSprite("s" + std::to_string(i), i % 5 == 0 ? picture : shape,
                                       {0.2f * i - 2.0f, 0.1f * i, 0});
        r->sortingOrder = i % 3;
        // Every fourth sprite is cut by the mask, which brings the clipping buffers into the
        // measured frame.
        if (i % 4 == 0) r->maskInteraction = SpriteMaskInteraction::VisibleOutsideMask;
    }
    GameObject::Create("mask")->AddComponent<SpriteMask>()->sprite =
        Sprite::Shape(SpriteShape::Circle);
    auto* line = GameObject::Create("line")->AddComponent<LineRenderer>();
    line->SetPositions({{-2, -2, 0}, {0, -1, 0}, {2, -2, 0}});
    GUIStyle style;
    style.fontSize = 24;
    // The null device, since the recording one keeps copies of what it draws.
    NullRenderDevice null(kWidth, kHeight);
    RenderSystem headless(null);
    // The label is queued inside the frame because it lasts for one frame only; queued outside, it
    // would be missing from the frame that is counted.
    auto frame = [&] {
        GUI::Label({0, 0, 400, 30}, "Draw Calls: 4", style);
        headless.RenderFrame();
    };
    // The first frames may fill caches and grow buffers. Counting starts only after them, so the
    // result is the cost of a steady frame.
    frame();
    frame();
    testing::AllocationCounter counter;
    frame();
    EXPECT_EQ(counter.count(), 0);
}

}  // namespace
}  // namespace tug
