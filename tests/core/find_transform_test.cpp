// Finding objects and components; transform math, the tree and RectTransform layout.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/testing/world_test.h"
#include "tests/core/test_components.h"

namespace tug::testing_core {
namespace {

// Checks how objects are found by type, tag, name and path, and how transforms turn local values
// into world values and back. The tests build small trees, set local values and compare derived
// ones with numbers that can be worked out by hand. Near3 allows a difference below 1e-4 on each
// axis, for results that pass through rotation or division. No test here runs a frame, so derived
// values must be right as soon as a setter or field assignment is done.
MATCHER_P(Near3, v, "") {
    return std::fabs(arg.x - v.x) < 1e-4f && std::fabs(arg.y - v.y) < 1e-4f &&
           std::fabs(arg.z - v.z) < 1e-4f;
}

TEST_F(WorldTest, FindByTypeTagNameAndPath) {
    GameObject* a = GameObject::Create("A");
    // Created before B, so it is the first child: a search that failed to skip inactive objects
    // would return it instead of B.
    GameObject* hidden = GameObject::Create("Hidden", a->transform());
    hidden->AddComponent<Linker>();
    hidden->setTag("Draggable");
    hidden->SetActive(false);
    GameObject* b = GameObject::Create("B", a->transform());
    b->AddComponent<Linker>();
    b->setTag("Draggable");
    GameObject* kept = GameObject::Create("Kept");
    kept->AddComponent<Linker>();
    DontDestroyOnLoad(kept);

    EXPECT_EQ(FindObjectOfType<Linker>(), b->GetComponent<Linker>());
    // Passing true takes in inactive objects, and Hidden comes before B in the tree.
    EXPECT_EQ(FindObjectOfType<Linker>(true), hidden->GetComponent<Linker>());
    EXPECT_EQ(FindObjectsOfType<Linker>().size(), 2u) << "the persistent scene counts";
    EXPECT_EQ(FindObjectsOfType<Linker>(true).size(), 3u);
    EXPECT_EQ(GameObject::FindWithTag("Draggable"), b);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Draggable").size(), 1u);
    EXPECT_EQ(GameObject::Find("B"), b);
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
    EXPECT_EQ(GameObject::Find("A/B"), b);
    // The world's own Find reaches inactive objects, while GameObject::Find above returns null for
    // the same one.
    EXPECT_EQ(world.Find("A/Hidden"), hidden);
    EXPECT_EQ(a->GetComponentInChildren<Linker>(), b->GetComponent<Linker>());
    EXPECT_EQ(a->GetComponentsInChildren<Linker>(true).size(), 2u);
    EXPECT_EQ(b->GetComponentInParent<Transform>(), b->transform());
    EXPECT_EQ(b->GetComponent("Linker"), b->GetComponent<Linker>());
    // Each component is a Component, so the first one on the object matches, which is its
    // transform.
    EXPECT_EQ(b->GetComponent("Component"), b->transform()) << "by base type name";
}

TEST_F(WorldTest, WorldPoseThroughRotatedScaledParents) {
    Transform* parent = GameObject::Create("P")->transform();
    parent->setLocalPosition({10, 0, 0});
    parent->setLocalEulerAngles({0, 0, 90});
    parent->setLocalScale({2, 2, 1});
    Transform* child = GameObject::Create("C", parent)->transform();
    child->setLocalPosition({1, 0, 0});
    // Scale, then rotation, then position: (1,0,0) is scaled to (2,0,0), turned by 90 degrees to
    // (0,2,0) and moved to (10,2,0).
    EXPECT_THAT(child->position(), Near3(Vector3{10, 2, 0}));
    EXPECT_NEAR(child->eulerAngles().z, 90.0f, 1e-3f);
    EXPECT_THAT(parent->InverseTransformPoint(child->position()), Near3(Vector3{1, 0, 0}));

    // The same steps undone: less the parent's position (0,4,0), turned back (4,0,0), divided by
    // the scale (2,0,0).
    child->setPosition({10, 4, 0});
    EXPECT_THAT(child->localPosition(), Near3(Vector3{2, 0, 0}));

    const unsigned before = child->version();
    // The offset is not turned by the parent's own rotation; if it were, the child would land at
    // (10,5,0).
    parent->Translate({1, 0, 0});
    EXPECT_NE(child->version(), before) << "a parent's move changes the child's version";
    EXPECT_THAT(child->position(), Near3(Vector3{11, 4, 0}));
}

TEST_F(WorldTest, SetParentKeepsTheWorldPoseWhenAsked) {
    Transform* parent = GameObject::Create("P")->transform();
    parent->setLocalPosition({5, 5, 0});
    parent->setLocalScale({2, 2, 2});
    Transform* child = GameObject::Create("C")->transform();
    child->setLocalPosition({1, 1, 0});
    // Keeping the world pose rewrites the local one: (1 - 5) / 2 gives -2 in x and y, and the
    // local scale becomes 0.5.
    child->SetParent(parent);
    EXPECT_THAT(child->position(), Near3(Vector3{1, 1, 0}));
    EXPECT_THAT(child->lossyScale(), Near3(Vector3{1, 1, 1}));
    // With false the local values stay as they are, so the local (-2,-2,0) becomes the world
    // position.
    child->SetParent(nullptr, false);
    EXPECT_THAT(child->position(), Near3(Vector3{-2, -2, 0}));
    EXPECT_EQ(child->gameObject()->scene(), world.activeScene());

    LogCapture log;
    // Allowed, because child was detached above and no longer sits below parent; only the next
    // call, onto itself, is refused.
    parent->SetParent(child);
    parent->SetParent(parent);
    EXPECT_EQ(parent->parent(), child) << "moved under the former child";
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "cannot be put under itself"), 1);
}

TEST_F(WorldTest, WorldPositionsUnderAParentFlatInZStillWork) {
    // Levels are scaled (v, v, 0) to fit narrow screens; their bodies keep moving in x and y.
    Transform* level = GameObject::Create("Level")->transform();
    level->setLocalPosition({1, 0, 0});
    level->setLocalScale({0.5f, 0.5f, 0.0f});
    Transform* ball = GameObject::Create("Ball", level)->transform();
    ball->setPosition({2, 3, 0});
    // x is (2 - 1) / 0.5 = 2 and y is 3 / 0.5 = 6. The zero z scale cannot be divided by, so z
    // comes out as 0.
    EXPECT_THAT(ball->localPosition(), Near3(Vector3{2, 6, 0}));
    EXPECT_THAT(ball->position(), Near3(Vector3{2, 3, 0}));
    EXPECT_THAT(level->InverseTransformPoint({1, 1, 5}), Near3(Vector3{0, 2, 0}));

    level->setLocalScale({0.0f, 0.5f, 0.0f});  // flat in x too: nothing sensible to return
    // Dividing y alone would give 8, but with x flat the whole result is zero.
    EXPECT_THAT(level->InverseTransformPoint({4, 4, 0}), Near3(Vector3{0, 0, 0}));
}

TEST_F(WorldTest, SiblingOrder) {
    Transform* p = GameObject::Create("P")->transform();
    Transform* a = GameObject::Create("A", p)->transform();
    Transform* b = GameObject::Create("B", p)->transform();
    Transform* c = GameObject::Create("C", p)->transform();
    c->SetAsFirstSibling();
    EXPECT_EQ(p->GetChild(0), c);
    EXPECT_EQ(a->GetSiblingIndex(), 1);
    // The order was C, A, B and becomes C, B, A.
    a->SetAsLastSibling();
    EXPECT_EQ(p->children(), (std::vector<Transform*>{c, b, a}));
    // An index past the end puts the child last, while GetChild past the end returns null.
    b->SetSiblingIndex(99);
    EXPECT_EQ(p->GetChild(2), b);
    EXPECT_EQ(p->GetChild(3), nullptr);
    GameObject* second = GameObject::Create("Second");
    // Roots have a sibling order too, kept in the scene's list of roots.
    second->transform()->SetSiblingIndex(0);
    EXPECT_EQ(world.activeScene()->roots().front(), second);
}

TEST_F(WorldTest, RectTransformFollowsAnchorsPivotAndParentSize) {
    GameObject* canvas = GameObject::CreateUI("Canvas");
    auto* root = static_cast<RectTransform*>(canvas->transform());
    root->isRootRect = true;
    root->rootSize = {1080, 1920};
    auto* panel = GameObject::CreateUI("Panel", root)->AddComponent<RectTransform>();
    // The anchors span the parent's bottom edge, so width is 1080 - 40 = 1040, while height is
    // sizeDelta's 200 alone. The pivot sits 20 above that edge: -960 + 20 = -940.
    panel->anchorMin = {0, 0};
    panel->anchorMax = {1, 0};
    panel->pivot = {0.5f, 0};
    panel->sizeDelta = {-40, 200};
    panel->anchoredPosition = {0, 20};
    EXPECT_EQ(panel->size(), (Vector2{1040, 200}));
    EXPECT_EQ(panel->localPosition(), (Vector3{0, -940, 0}));
    EXPECT_EQ(panel->rect(), (Rect{-520, 0, 1040, 200}));

    auto* badge = GameObject::CreateUI("Badge", panel)->AddComponent<RectTransform>();
    // Both anchors at the panel's top right corner, which lies at (520, 200) from the panel's
    // pivot.
    badge->anchorMin = badge->anchorMax = {1, 1};
    badge->sizeDelta = {50, 50};
    EXPECT_EQ(badge->localPosition(), (Vector3{520, 200, 0}));
    root->rootSize = {2160, 1920};  // the canvas grows: children follow
    // The panel is now 2160 - 40 = 2120 wide, so its right edge is 1060 from the pivot.
    EXPECT_EQ(badge->localPosition(), (Vector3{1060, 200, 0}));
    // Setting the local position works back to the anchored one: 1000 - 1060 = -60 and 150 - 200 =
    // -50.
    badge->setLocalPosition({1000, 150, 0});
    EXPECT_EQ(badge->anchoredPosition, (Vector2{-60, -50}));
    // Axis 0 is the width.
    badge->SetSizeWithCurrentAnchors(0, 80);
    EXPECT_EQ(badge->size().x, 80);

    Vector3 corners[4];
    panel->GetWorldCorners(corners);
    // Corner 0 is the bottom left and corner 2 the top right.
    EXPECT_THAT(corners[0], Near3(Vector3{-1060, -940, 0}));
    EXPECT_THAT(corners[2], Near3(Vector3{1060, -740, 0}));
}

TEST_F(WorldTest, AddRectTransformKeepsTheTree) {
    GameObject* parent = GameObject::Create("P");
    GameObject* go = GameObject::Create("A", parent->transform());
    GameObject* child = GameObject::Create("C", go->transform());
    go->transform()->setLocalPosition({3, 4, 0});
    // Held as a Ref because the old transform is destroyed below; a plain pointer to it would
    // dangle.
    Ref<Transform> old = go->transform();
    // The new transform has to take over the parent, the place among siblings, the children and
    // the local position.
    auto* rt = go->AddComponent<RectTransform>();
    EXPECT_FALSE(old) << "the plain transform is replaced";
    EXPECT_EQ(go->transform(), rt);
    EXPECT_EQ(rt->parent(), parent->transform());
    EXPECT_EQ(parent->transform()->GetChild(0), rt);
    EXPECT_EQ(child->transform()->parent(), rt);
    EXPECT_EQ(rt->localPosition(), (Vector3{3, 4, 0}));
}

}  // namespace
}  // namespace tug::testing_core
