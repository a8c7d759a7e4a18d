// Templates and cloning: fields set, references remapped into each new tree, nesting.
#include <gtest/gtest.h>

#include "engine/core/content.h"
#include "engine/testing/world_test.h"
#include "tests/core/test_components.h"

namespace tug::testing_core {
namespace {

// Runs each test against the test content folder with an empty template cache. The cache is
// cleared through a static call and so does not belong to one test's world: clearing it before and
// after keeps templates loaded by one test from reaching another.
class TemplateTest : public WorldTest {
  protected:
    void SetUp() override {
        world.SetContentRoot(std::filesystem::path(TUG_SOURCE_DIR) / "tests/core/content");
        Template::ClearCache();
    }
    void TearDown() override { Template::ClearCache(); }
};

// Every reference of a Pair instance must point inside that same instance.
void ExpectSelfContained(GameObject* root) {
    // A failed ASSERT here leaves only this helper, so the calling test carries on with its own
    // checks.
    ASSERT_NE(root, nullptr);
    GameObject* right = root->transform()->Find("Right")->gameObject();
    auto* linker = root->GetComponent<Linker>();
    auto* rightLinker = right->GetComponent<Linker>();
    EXPECT_EQ(linker->target.get(), right);
    EXPECT_EQ(linker->peer.get(), rightLinker);
    // raw is a plain pointer while target and peer are Ref, so this shows that both kinds are
    // remapped.
    EXPECT_EQ(linker->raw, rightLinker);
    // Must be an ASSERT, since the lines below would index past the end of a shorter list.
    ASSERT_EQ(linker->list.size(), 2u);
    EXPECT_EQ(linker->list[0].get(), right);
    // Points from the child list back up to the root, so the root itself has to be part of the
    // remapping too.
    EXPECT_EQ(linker->list[1].get(), root);
    ASSERT_EQ(linker->OnDone.GetPersistentEventCount(), 1);
    EXPECT_EQ(linker->OnDone.persistentCalls()[0].target.get(), right);
}

TEST_F(TemplateTest, InstantiateSetsFieldsAndRemapsReferences) {
    auto pair = Template::Load("templates/Pair");
    // Compares identity, not content: the path with and without ".json" must lead to one cached
    // object.
    EXPECT_EQ(pair, Template::Load("templates/Pair.json")) << "cached by path";
    GameObject* parent = GameObject::Create("Parent");
    GameObject* a = Instantiate(*pair, parent->transform());
    // The second instance is made without a parent and must land in the active scene. Two
    // instances of one template also show that neither keeps references into the other.
    GameObject* b = Instantiate(*pair);
    ExpectSelfContained(a);
    ExpectSelfContained(b);
    EXPECT_EQ(a->transform()->parent(), parent->transform());
    EXPECT_EQ(b->scene(), world.activeScene());

    auto* right = a->transform()->Find("Right");
    EXPECT_EQ(right->gameObject()->tag(), "Side");
    EXPECT_EQ(right->localPosition(), (Vector3{1, 2, 0}));
    EXPECT_NEAR(right->localEulerAngles().z, 90.0f, 1e-3f);
    EXPECT_EQ(right->localScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(right->GetComponent<Linker>()->mode, Linker::Mode::Fast);
    // Awake records label, count and the target's name. Here the label was set, the count kept its
    // default 0 and no target was given; the root's string below ends in its target's name, which
    // is possible only if references are wired before Awake.
    EXPECT_EQ(right->GetComponent<Linker>()->seenInAwake, "right/0/none");
    EXPECT_EQ(a->GetComponent<Linker>()->seenInAwake, "root/0/Right") << "Awake after wiring";

    // The event is bound to a's own Right with the argument 7. If instances shared the bound
    // target, b's Right would have counted a call as well.
    a->GetComponent<Linker>()->OnDone.Invoke();
    EXPECT_EQ(right->GetComponent<Linker>()->lastArg, 7);
    EXPECT_EQ(b->transform()->Find("Right")->GetComponent<Linker>()->calls, 0);
}

TEST_F(TemplateTest, NestedTemplateTakesOverrides) {
    GameObject* outer = Instantiate(*Template::Load("templates/Outer"));
    // Taken by index, because the child's name is one of the things the outer template overrides.
    GameObject* inner = outer->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(inner->name(), "Renamed");
    EXPECT_FALSE(inner->activeSelf());
    EXPECT_EQ(inner->transform()->localPosition(), (Vector3{5, 0, 0}));
    auto* linker = inner->GetComponent<Linker>();
    EXPECT_EQ(linker->count, 9) << "override of an existing component's field";
    EXPECT_EQ(linker->label, "root") << "other fields kept";
    // An override must be merged into the Linker that is already there; adding a second one would
    // leave two.
    EXPECT_EQ(inner->GetComponents<Linker>().size(), 1u);
    EXPECT_EQ(linker->seenInAwake, "") << "inactive: no Awake";
    ExpectSelfContained(inner);
}

TEST_F(TemplateTest, CloneOfALiveTreeRemapsInsideAndKeepsOutside) {
    GameObject* outside = GameObject::Create("Outside");
    GameObject* original = Instantiate(*Template::Load("templates/Pair"));
    auto* rightLinker = original->transform()->Find("Right")->GetComponent<Linker>();
    // Changed on the live object after it was built, so the copy passes only if it is made from
    // the present state and not from the template. The helper still holds for the copy, as it
    // checks the root's references and not what Right's own target points to.
    rightLinker->target = outside;
    rightLinker->count = 42;
    original->transform()->setPosition({3, 4, 0});

    GameObject* copy = Instantiate(original);
    ExpectSelfContained(copy);
    auto* copiedRight = copy->transform()->Find("Right")->GetComponent<Linker>();
    EXPECT_NE(copiedRight, rightLinker);
    EXPECT_EQ(copiedRight->target.get(), outside) << "references outside the tree are kept";
    EXPECT_EQ(copiedRight->count, 42);
    EXPECT_EQ(copy->transform()->position(), (Vector3{3, 4, 0}));
    // The copy takes the original's name with no suffix added.
    EXPECT_EQ(copy->name(), "Pair");

    // Given a component, Instantiate returns the matching component of the new copy, whose object
    // hangs under the given parent.
    Linker* cloned = Instantiate(rightLinker, copy->transform());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->count, 42);
    EXPECT_EQ(cloned->transform()->parent(), copy->transform());
}

TEST_F(TemplateTest, TemplateFieldLoadsAnotherTemplate) {
    auto t = Template::Parse(
        R"({"name": "Spawner", "components": [{"type": "Linker", "spawn": "templates/Pair"}]})",
        "inline");
    GameObject* spawner = Instantiate(*t);
    auto* linker = spawner->GetComponent<Linker>();
    ASSERT_NE(linker->spawn, nullptr);
    // The field holds the same cached object that Load returns, so a path in a document does not
    // produce a private copy.
    EXPECT_EQ(linker->spawn, Template::Load("templates/Pair"));
    ExpectSelfContained(Instantiate(*linker->spawn));
}

TEST_F(TemplateTest, RectNodesLayOutAgainstTheirParent) {
    auto t = Template::Parse(R"({
        "name": "Canvas",
        "rect": {"sizeDelta": [400, 800]},
        "children": [{
            "name": "TopBar",
            "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                     "anchoredPosition": [0, -10], "sizeDelta": [0, 100]}
        }]
    })",
                             "inline");
    GameObject* canvas = Instantiate(*t);
    // A node with a "rect" key must get a RectTransform; on a plain Transform the cast gives null
    // and the ASSERT stops the test.
    auto* bar = dynamic_cast<RectTransform*>(canvas->transform()->GetChild(0));
    ASSERT_NE(bar, nullptr);
    // The anchors span the full width, so the width is 400 * (1 - 0) + 0 = 400. Vertically they
    // coincide, so the height is sizeDelta alone, 100.
    EXPECT_EQ(bar->size(), (Vector2{400, 100}));
    // Measured from the canvas centre, the top edge is at 800 / 2 = 400. The bar's pivot is its
    // own top edge, moved down by 10, which gives 390.
    EXPECT_EQ(bar->localPosition(), (Vector3{0, 390, 0}));
}

// ---- content errors ----

struct BadDocument {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    std::string name;
    std::string text;
    // A JSON pointer to the offending value, or a line and column when the text cannot be parsed
    // at all.
    std::string where;
    std::string problem;  // a part of the problem text
};

// GoogleTest finds this by argument type and prints the short name instead of the whole document
// when a case fails.
void PrintTo(const BadDocument& d, std::ostream* os) {
    *os << d.name;
}

class ContentErrors : public ::testing::TestWithParam<BadDocument> {};

TEST_P(ContentErrors, NameTheFilePointerAndProblem) {
    // The suite derives from TestWithParam and not from WorldTest, so it builds its own world and
    // repeats the fixture's set-up.
    TestWorld world;
    world.SetContentRoot(std::filesystem::path(TUG_SOURCE_DIR) / "tests/core/content");
    Template::ClearCache();
    const auto& d = GetParam();
    try {
        // The text is passed in directly; the path serves as the file name that the error has to
        // report.
        Template::Parse(std::string_view(d.text), "levels/Bad.json");
        FAIL() << "no ContentError";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file(), "levels/Bad.json");
        EXPECT_EQ(e.where(), d.where);
        EXPECT_NE(e.problem().find(d.problem), std::string::npos) << e.problem();
        EXPECT_EQ(std::string(e.what()), "levels/Bad.json: " + d.where + ": " + e.problem());
    }
}

// One fault per row, with the exact place expected and a fragment of the message. In the last row
// the third line is two spaces, "children" in quotes (columns 3 to 12), a colon, a space and the
// bracket at 15, so the stray comma is at column 16, counted from 1.
const std::vector<BadDocument> kBadDocuments = {
    {"UnknownType", R"({"components": [{"type": "Nope"}]})", "/components/0/type",
     "unknown type 'Nope'"},
    {"UnknownField", R"({"components": [{"type": "Linker", "speeed": 1}]})", "/components/0/speeed",
     "unknown field 'speeed' of Linker"},
    {"WrongType", R"({"children": [{"components": [{"type": "Linker", "speed": "fast"}]}]})",
     "/children/0/components/0/speed", "wrong type: expected a number, got string"},
    {"WrongVectorSize", R"({"components": [{"type": "Linker", "offset": [1, 2, 3]}]})",
     "/components/0/offset", "expected a vector [x, y]"},
    {"VectorElement", R"({"components": [{"type": "Linker", "point": [1, "y"]}]})",
     "/components/0/point/1", "expected a number"},
    {"UnknownEnumName", R"({"components": [{"type": "Linker", "mode": "Warp"}]})",
     "/components/0/mode", "expected one of Off, Slow, Fast"},
    {"BadColour", R"({"components": [{"type": "Linker", "tint": "#12"}]})", "/components/0/tint",
     "bad colour '#12'"},
    {"DanglingId", R"({"components": [{"type": "Linker", "target": {"ref": "ghost"}}]})",
     "/components/0/target/ref", "dangling reference: no object with id 'ghost'"},
    {"DanglingPath", R"({"components": [{"type": "Linker", "target": {"path": "A/B"}}]})",
     "/components/0/target/path", "no object at path 'A/B'"},
    {"ReferencedObjectLacksComponent",
     R"({"components": [{"type": "Linker", "peer": {"ref": "x"}}], "children": [{"id": "x"}]})",
     "/components/0/peer/ref", "object 'GameObject' has no Linker"},
    {"DuplicateId", R"({"id": "a", "children": [{"id": "a"}]})", "/children/0/id",
     "duplicate id 'a'"},
    {"UnknownNodeKey", R"({"childs": []})", "/childs", "unknown key 'childs'"},
    {"EventUnknownMethod",
     R"({"id": "me", "components": [{"type": "Linker", "OnDone": [{"ref": "me", "component": "Linker", "method": "Pong"}]}]})",
     "/components/0/OnDone/0/method", "unknown method 'Pong' of Linker"},
    {"EventArgumentType",
     R"({"id": "me", "components": [{"type": "Linker", "OnDone": [{"ref": "me", "component": "Linker", "method": "Add", "arg": "x"}]}]})",
     "/components/0/OnDone/0/arg", "expected an integer"},
    {"MissingTemplate", R"({"children": [{"template": "templates/Missing"}]})",
     "/children/0/template", "cannot find template 'templates/Missing'"},
    {"TransformAsComponent", R"({"components": [{"type": "Transform"}]})", "/components/0/type",
     "\"transform\" and \"rect\" keys"},
    {"MalformedJson", "{\n  \"name\": \"A\",\n  \"children\": [,]\n}", "line 3, column 16",
     "malformed JSON"},
};

INSTANTIATE_TEST_SUITE_P(Core, ContentErrors, ::testing::ValuesIn(kBadDocuments),
                         [](const auto& p) { return p.param.name; });

TEST_F(TemplateTest, IncludeCycleIsAnError) {
    try {
        Template::Load("templates/SelfA");
        FAIL() << "no ContentError";
    } catch (const ContentError& e) {
        // The error belongs to SelfB.json, whose first child closes the circle, and not to SelfA,
        // which was loaded first.
        EXPECT_NE(e.file().find("SelfB.json"), std::string::npos);
        EXPECT_EQ(e.where(), "/children/0/template");
        EXPECT_NE(e.problem().find("includes itself"), std::string::npos);
    }
}

TEST_F(TemplateTest, MissingFileNamesIt) {
    try {
        Template::Load("templates/DoesNotExist");
        FAIL() << "no ContentError";
    } catch (const ContentError& e) {
        // With no document referring to it, the missing file itself is named. A missing template
        // inside a document is instead reported at the entry that asks for it, as in the
        // MissingTemplate row.
        EXPECT_NE(e.file().find("DoesNotExist.json"), std::string::npos);
        EXPECT_NE(e.problem().find("cannot open"), std::string::npos);
    }
}

}  // namespace
}  // namespace tug::testing_core
