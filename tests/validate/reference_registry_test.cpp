// The committed docs/components.md against the type registry: a field's type and default on the
// page are the registry's, particle modules are named in words with their real defaults, and a
// component that is in no group of the reference is reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/tug/reference.h"
#include "engine/core/reflect.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/physics2d.h"
#include "engine/water/water_emitter.h"
#include "tests/e2e/run_process.h"

namespace tug {

/// A value type with no readable name, on a component the reference does not describe.
struct ProbeShape {
    float radius = 1.0f;
};
// Specialising the codec lets the field registration of the probe compile. It gives reading only
// and carries no type name, which is what the "no readable type name" check in the last test
// relies on.
template <>
struct FieldCodec<ProbeShape> {
    // Empty on purpose: no test here loads a probe from data, so the shape keeps its default
    // radius.
    static void Read(const nlohmann::json&, ProbeShape&, LoadContext&) {}
};
class ReferenceProbe : public Component {
  public:
    ProbeShape shape;
    static void Reflect(TypeBuilder<ReferenceProbe>& t) {
        // Puts the field in the probe's type information, so the generator has a member to report
        // as undescribed and unnamed.
        t.field("shape", &ReferenceProbe::shape);
    }
};
// Registers the probe in this test program. From here on a plain GenerateReference() run reports
// it, so tests must expect that entry.
TUG_COMPONENT(ReferenceProbe, Component)

namespace {

const std::string kRepo = TUG_SOURCE_DIR;

// Matches by substring, so callers can give just the telling part of a message and stay
// independent of the words around it.
bool HasProblem(const ReferenceResult& r, const std::string& text) {
    for (const std::string& p : r.problems) {
        if (p.find(text) != std::string::npos) return true;
    }
    return false;
}

class ReferenceRegistryTest : public ::testing::Test {
  protected:
    // Runs once, before the first test of the suite, because the registry is shared by all the
    // tests. The page can only be compared with types registered here or by a macro such as the
    // one above.
    static void SetUpTestSuite() {
        RegisterPhysicsTypes();
        RegisterParticleTypes();
        RegisterWaterTypes();
    }

    /// The cells (name, type, default, meaning) of `field`'s row under `type` on the page.
    static std::vector<std::string> Row(const std::string& type, const std::string& field) {
        // Read on the first call and kept for the rest of the run, since every lookup uses the
        // same page.
        static const std::string page = e2e::ReadText(kRepo + "/docs/components.md");
        // The line breaks and backquotes on both sides make the heading match whole, so a type
        // whose name merely begins with `type` is not taken.
        const std::size_t section = page.find("\n### `" + type + "`\n");
        if (section == std::string::npos) return {};
        // The section ends at the next heading of any level. In the last section this is npos,
        // which no row position exceeds, so the check below still works.
        const std::size_t end = page.find("\n#", section + 1);
        const std::size_t row = page.find("\n| `" + field + "` | ", section);
        // A match past `end` belongs to a later type that has a field of the same name, so it
        // counts as no row.
        if (row == std::string::npos || row > end) return {};
        // Skipping 3 characters drops the line break and the leading "| ". The row "| `radius` |
        // number | `0.5` | Size. |" becomes "`radius` | number | `0.5` | Size. |".
        const std::string line = page.substr(row + 3, page.find('\n', row + 1) - row - 3);
        std::vector<std::string> cells;
        for (std::size_t at = 0; at < line.size();) {
            // Cells are split at " | " with its spaces. A cell holding that text itself would give
            // more than four cells, and the callers' size checks would fail.
            const std::size_t bar = line.find(" | ", at);
            cells.push_back(
                line.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
            at = bar == std::string::npos ? line.size() : bar + 3;
        }
        // The last cell has no space after its bar, so the split leaves the bar on: "Size. |" is
        // cut to "Size.".
        if (!cells.empty() && cells.back().ends_with(" |"))
            cells.back().resize(cells.back().size() - 2);
        return cells;
    }

    static const FieldInfo& Field(const std::string& type, const std::string& field) {
        const TypeInfo* info = TypeRegistry::Find(type);
        EXPECT_NE(info, nullptr) << type;
        const FieldInfo* f = info->FindField(field);
        EXPECT_NE(f, nullptr) << type << "." << field;
        return *f;
    }
};

TEST_F(ReferenceRegistryTest, PageShowsTheRegistrysTypesAndDefaults) {
    const struct {
        const char* type;
        const char* field;
    } cases[] = {
        {"WaterEmitter", "dropCount"},   {"WaterEmitter", "color"},
        {"WaterEmitter", "nozzleWidth"}, {"Rigidbody2D", "gravityScale"},
        {"Rigidbody2D", "bodyType"},     {"CircleCollider2D", "radius"},
        {"HingeJoint2D", "breakForce"},  {"ParticleSystem", "renderMode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.field);
        const FieldInfo& f = Field(c.type, c.field);
        // Defaults are read from a newly created component, so the expected value is whatever the
        // member initialisers give, not a number copied into the test.
        const auto instance = TypeRegistry::Find(c.type)->Create();
        const std::vector<std::string> row = Row(c.type, c.field);
        // Must stop the test here: an absent row comes back as an empty vector, and the cells are
        // indexed below.
        ASSERT_EQ(row.size(), 4u) << "no row on the page";
        EXPECT_EQ(row[1], f.type());
        // The page holds the JSON form in backquotes, so a string default keeps its double quotes
        // inside them.
        EXPECT_EQ(row[2], "`" + f.value(*instance).dump() + "`");
        EXPECT_FALSE(row[3].empty());
    }
}

TEST_F(ReferenceRegistryTest, ParticleModulesAreNamedInWordsWithTheirDefaults) {
    // The default cell of a module is its data form: `{...}`.
    auto defaultsOf = [](const char* module) {
        const std::vector<std::string> row = Row("ParticleSystem", module);
        if (row.size() != 4 || row[2].size() < 2 || row[2].front() != '`') return nlohmann::json();
        // Removes the two backquotes: a 7-character cell `{...}` gives the 5 characters from index
        // 1. With exceptions turned off, text that is not JSON gives a discarded value, which
        // fails the callers' is_object() checks instead of throwing.
        return nlohmann::json::parse(row[2].substr(1, row[2].size() - 2), nullptr, false);
    };
    for (const char* module :
         {"main", "emission", "shape", "colorOverLifetime", "sizeOverLifetime", "trigger"}) {
        SCOPED_TRACE(module);
        const std::vector<std::string> row = Row("ParticleSystem", module);
        ASSERT_EQ(row.size(), 4u) << "no row on the page";
        // A "::" would mean that the C++ name of the nested module type had reached the page.
        EXPECT_EQ(row[1].find("::"), std::string::npos) << row[1];
        EXPECT_NE(row[1].find("module (object)"), std::string::npos) << row[1];
        EXPECT_TRUE(defaultsOf(module).is_object()) << row[2];
    }
    // The written defaults are those of a new system.
    const ParticleSystem::MainModule main;
    const nlohmann::json mainDefaults = defaultsOf("main");
    // Asserted because at() throws when the value is not an object.
    ASSERT_TRUE(mainDefaults.is_object());
    EXPECT_EQ(mainDefaults.at("duration"), main.duration);
    EXPECT_EQ(mainDefaults.at("maxParticles"), main.maxParticles);
    // Enum defaults are written by name, so they are compared with text and not with the member's
    // value.
    EXPECT_EQ(mainDefaults.at("simulationSpace"), "Local");
    const ParticleSystem::ShapeModule shape;
    const nlohmann::json shapeDefaults = defaultsOf("shape");
    ASSERT_TRUE(shapeDefaults.is_object());
    EXPECT_EQ(shapeDefaults.at("angle"), shape.angle);
    EXPECT_EQ(shapeDefaults.at("shapeType"), "Cone");
}

TEST_F(ReferenceRegistryTest, AComponentInNoGroupIsAProblem) {
    auto inNoGroup = [](const ReferenceResult& r) {
        std::vector<std::string> found;
        for (const std::string& p : r.problems) {
            const std::size_t at = p.find(" is in no group");
            // Keeps the text before the phrase, which is the type name: "WaterDrain is in no
            // group" gives "WaterDrain".
            if (at != std::string::npos) found.push_back(p.substr(0, at));
        }
        return found;
    };
    // Of this program's registry only the probe is in no group.
    EXPECT_EQ(inNoGroup(GenerateReference()), std::vector<std::string>{"ReferenceProbe"});

    std::vector<ReferenceGroup> groups = ReferenceGroups();
    // The name is erased from whichever group lists it; the other groups are left as they were.
    // The type stays registered, so it must now be reported.
    for (ReferenceGroup& g : groups) std::erase(g.types, "WaterDrain");
    // The whole list is compared, so the order of the reports counts and any further ungrouped
    // type fails the test.
    EXPECT_EQ(inNoGroup(GenerateReference(groups)),
              (std::vector<std::string>{"ReferenceProbe", "WaterDrain"}));
}

TEST_F(ReferenceRegistryTest, BadGroupsAndUndocumentedFieldsAreProblems) {
    std::vector<ReferenceGroup> groups = ReferenceGroups();
    // One extra group provokes three kinds of problem: a type that is already grouped, an abstract
    // base, and a component with no descriptions.
    groups.push_back({"Again", {"WaterEmitter", "Collider2D", "ReferenceProbe"}});
    const ReferenceResult r = GenerateReference(groups);
    EXPECT_TRUE(HasProblem(r, "WaterEmitter is in more than one group"));
    // Abstract bases are documented through the types that derive from them.
    EXPECT_TRUE(HasProblem(r, "no registered component type Collider2D (group 'Again')"));
    EXPECT_TRUE(HasProblem(r, "no description for ReferenceProbe"));
    EXPECT_TRUE(HasProblem(r, "no description for ReferenceProbe.shape"));
    EXPECT_TRUE(HasProblem(r, "no readable type name for ReferenceProbe.shape (ProbeShape)"));
    // Being listed in "Again" is enough to count as grouped, even though the probe's descriptions
    // are missing.
    EXPECT_FALSE(HasProblem(r, "ReferenceProbe is in no group"));
}

}  // namespace
}  // namespace tug
