// The start-screen pictures of the levels: the solved picture's badge carries a tick that
// opens upward, and level 11's solved picture shows the ball in its cup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio_assets.h"
#include "engine/core/template.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "mechanics/detect/detect_types.h"
#include "mechanics/fitting/fitting_types.h"
#include "mechanics/stick/stick_types.h"
#include "mechanics/water/water_spawner.h"
#include "tests/behaviours/behaviour_fixture.h"

namespace tug::testing {
namespace {

class LevelPictureTest : public BehaviourTest {
  protected:
    LevelPictureTest() {
        // The content root comes first because the audio loaders on the next line are installed
        // for the folder it names.
        world.SetContentRoot(std::filesystem::path(TUG_SOURCE_DIR) / "content");
        InstallAudioAssetLoaders(World::ContentRoot());
        RegisterFittingTypes();
        RegisterDetectTypes();
        RegisterStickTypes();
        RegisterWaterSpawnerTypes();
    }

    /// The solved picture ("StartScreen/End") of a level file such as "levels/level_04".
    Transform* SolvedPicture(const std::string& level) {
        // Builds the whole level in the test's world and returns a transform inside it, or null
        // when the template does not load. Nothing here destroys the instance, so levels built in
        // a loop pile up; search from the returned transform, not by name across the world.
        auto level_template = Template::Load(level);
        if (!level_template) return nullptr;
        GameObject* root = Instantiate(*level_template);
        return root->transform()->Find("StartScreen/End");
    }

    /// World points of every polygon sprite at or below `t`.
    static void PolygonPoints(Transform* t, std::vector<Vector2>& out) {
        // Points are stretched by the renderer's size before the transform applies: (0.5, -0.5)
        // with size (2, 1) becomes (1, -0.5) locally. They are appended to `out`, which the caller
        // must pass in empty.
        if (auto* r = t->gameObject()->GetComponent<SpriteRenderer>();
            r != nullptr && r->sprite && r->sprite->shape == SpriteShape::Polygon) {
            for (Vector2 p : r->sprite->points) {
                out.push_back(t->TransformPoint({p.x * r->size.x, p.y * r->size.y, 0.0f}).xy());
            }
        }
        for (int i = 0; i < t->childCount(); ++i) PolygonPoints(t->GetChild(i), out);
    }
};

// Gives 43 template paths, level_01 to level_40 and then bonus_01 to bonus_03, with the number
// padded to two digits.
std::vector<std::string> LevelFiles() {
    std::vector<std::string> files;
    char path[32];
    for (int n = 1; n <= 40; ++n) {
        std::snprintf(path, sizeof path, "levels/level_%02d", n);
        files.emplace_back(path);
    }
    for (int n = 1; n <= 3; ++n) {
        std::snprintf(path, sizeof path, "levels/bonus_%02d", n);
        files.emplace_back(path);
    }
    return files;
}

TEST_F(LevelPictureTest, TheSolvedBadgeCarriesATickOpeningUpward) {
    for (const std::string& level : LevelFiles()) {
        Transform* end = SolvedPicture(level);
        ASSERT_NE(end, nullptr) << level;
        Transform* tick = end->Find("Tick");
        ASSERT_NE(tick, nullptr) << level;
        std::vector<Vector2> points;
        PolygonPoints(tick, points);
        // The searches below dereference their result, which an empty list would not allow; three
        // points are also the least a polygon can have.
        ASSERT_GE(points.size(), 3u) << level;
        auto byX = [](Vector2 a, Vector2 b) { return a.x < b.x; };
        auto byY = [](Vector2 a, Vector2 b) { return a.y < b.y; };
        const Vector2 left = *std::min_element(points.begin(), points.end(), byX);
        const Vector2 right = *std::max_element(points.begin(), points.end(), byX);
        const Vector2 low = *std::min_element(points.begin(), points.end(), byY);
        const Vector2 high = *std::max_element(points.begin(), points.end(), byY);
        const float width = right.x - left.x;
        // A tick: the corner at the bottom between its two strokes, the long stroke rising to
        // the right.
        EXPECT_GT(low.x, left.x + 0.2f * width) << level;
        // With the lowest point on the outline's x range 0 to 1, it has to lie strictly between
        // 0.2 and 0.8, so a shape whose lowest point is at either side fails.
        EXPECT_LT(low.x, right.x - 0.2f * width) << level;
        // World y grows upward: with heights from 0 to 1, the rightmost point must be above 0.5.
        EXPECT_GT(right.y, 0.5f * (low.y + high.y)) << level;
    }
}

TEST_F(LevelPictureTest, LevelElevenIsSolvedWithTheBallInItsCup) {
    Transform* end = SolvedPicture("levels/level_11");
    ASSERT_NE(end, nullptr);
    const Vector2 ball = end->Find("E0")->position().xy();
    int below = 0, left = 0, right = 0;
    for (int i = 0; i < end->childCount(); ++i) {
        Transform* piece = end->GetChild(i);
        auto* r = piece->gameObject()->GetComponent<SpriteRenderer>();
        // The cup's pieces are picked by their exact opaque green among the direct children, so
        // recolouring the cup in the level means changing this value too.
        if (r == nullptr || r->color.to32() != Color32{0x3D, 0xBE, 0x7A, 255}) continue;
        const Vector2 at = piece->position().xy();
        // Half extents come from the renderer's size alone, which fits pieces that are neither
        // rotated nor scaled.
        const Vector2 half = r->size * 0.5f;
        const bool spansX = at.x - half.x <= ball.x && ball.x <= at.x + half.x;
        const bool spansY = at.y - half.y <= ball.y && ball.y <= at.y + half.y;
        // A floor is centred lower than the ball and spans its x; a wall spans its height on one
        // side. A ball held above the rim would still count the floor but neither wall.
        if (spansX && at.y < ball.y) ++below;
        if (spansY && at.x < ball.x) ++left;
        if (spansY && at.x > ball.x) ++right;
    }
    EXPECT_EQ(below, 1);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 1);
}

}  // namespace
}  // namespace tug::testing
