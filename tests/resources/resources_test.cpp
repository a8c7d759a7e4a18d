// Resources::Load of templates, materials, audio clips and other asset types: where paths are
// looked for, what is cached, and what a missing, unsafe or bad asset gives.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "engine/audio/audio_assets.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/wav.h"
#include "engine/core/content_error.h"
#include "engine/core/game_object.h"
#include "engine/core/template.h"
#include "engine/log/log.h"
#include "engine/render/material.h"
#include "engine/resources/resources.h"
#include "engine/testing/world_test.h"

namespace tug {
namespace {

/// A content root of its own, filled by each test.
class ResourcesTest : public WorldTest {
  protected:
    void SetUp() override {
        // One level below the data directory, so a test can place a file just outside the content
        // root and still stay within its own world.
        root = world.dataDir() / "content";
        std::filesystem::create_directories(root);
        world.SetContentRoot(root);
    }
    // Clips are held in a static store, so one left there could be found by a later test that has
    // a different content root.
    void TearDown() override { AudioAssets::Clear(); }

    // Creates missing parent folders first, since ofstream does not. The temporary stream closes
    // at the end of its statement, so the text is on disk before a test loads it.
    void Write(const std::string& relative, const std::string& text) {
        const auto file = root / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    std::filesystem::path root;
};

TEST(ShippedResources, OutlineMaterialsCarryThePropertiesTheOutlineSets) {
    TestWorld world;  // the repository's content root
    auto mask = Resources::Load<Material>("Materials/OutlineMask");
    auto fill = Resources::Load<Material>("Materials/OutlineFill");
    ASSERT_NE(mask, nullptr);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(mask->name, "OutlineMask");
    EXPECT_EQ(fill->name, "OutlineFill");
    EXPECT_EQ(mask->GetFloat("_ZTest"), 8.0f) << "always pass until the outline sets its mode";
    EXPECT_TRUE(fill->HasProperty("_ZTest"));
    EXPECT_TRUE(fill->HasProperty("_OutlineWidth"));
    EXPECT_TRUE(fill->HasProperty("_OutlineColor"));
    EXPECT_EQ(Resources::Load<Material>("Materials/OutlineFill"), fill) << "cached while in use";
}

TEST_F(ResourcesTest, TheResourcesFolderComesBeforeTheContentRoot) {
    // Both files answer to the path "PopupManager"; their differing names reveal which one was
    // read. The loader adds the .json ending itself.
    Write("resources/PopupManager.json", R"({"name": "FromResources"})");
    Write("PopupManager.json", R"({"name": "FromRoot"})");
    Write("templates/Other.json", R"({"name": "Other", "children": [{"name": "Child"}]})");

    auto popup = Resources::Load<Template>("PopupManager");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->name(), "FromResources");
    auto other = Resources::Load<Template>("templates/Other");
    ASSERT_NE(other, nullptr);
    // Compares pointers: while the first result is held, a second load must return the same object
    // and not an equal copy.
    EXPECT_EQ(Resources::Load<Template>("templates/Other"), other);
    GameObject* made = Instantiate(*other);
    EXPECT_NE(made->transform()->Find("Child"), nullptr);

    Write("resources/Materials/Glow.json", R"({"shader": "Glow", "floats": {"_Power": 3}})");
    auto glow = Resources::Load<Material>("Materials/Glow");
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->shader, "Glow");
    EXPECT_EQ(glow->GetFloat("_Power"), 3.0f);
}

TEST_F(ResourcesTest, ClipsAreReadOnceAndSharedWithContentFields) {
    // 441 samples of one channel at 44100 Hz, a hundredth of a second.
    auto tone = AudioClip::Create("beep", std::vector<float>(441, 0.25f), 1, 44100);
    std::filesystem::create_directories(root / "audio");
    ASSERT_TRUE(SaveWav(*tone, (root / "audio/beep.wav").string()));

    auto clip = Resources::Load<AudioClip>("audio/beep");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->samples(), 441);
    // With or without the ending, the path must lead to one cached clip, and the AudioAssets
    // lookup below must find that same clip.
    EXPECT_EQ(Resources::Load<AudioClip>("audio/beep.wav"), clip);
    EXPECT_EQ(AudioAssets::FindClip("audio/beep.wav"), clip);
}

// The load is wrapped in a function that returns only whether it gave null, which lets one test
// body serve asset types that have no common base.
struct MissingCase {
    const char* name;
    std::function<bool()> loadsNothing;
};

class MissingResource : public ResourcesTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingResource, GivesNullAndOneWarningNamingThePath) {
    LogCapture log;
    EXPECT_TRUE(GetParam().loadsNothing());
    // Fatal, because the lines below read element 0. Exactly one entry also shows that a miss is
    // not reported twice, for instance once for each folder searched.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.lines()[0].text.find("'nothing/here'"), std::string::npos) << log.lines()[0].text;
}

// An asset type defined only here, so it can be loaded only through the resolver a test registers.
struct Widget {};

INSTANTIATE_TEST_SUITE_P(
    Types, MissingResource,
    ::testing::Values(
        MissingCase{"Template", [] { return !Resources::Load<Template>("nothing/here"); }},
        MissingCase{"Material", [] { return !Resources::Load<Material>("nothing/here"); }},
        MissingCase{"AudioClip", [] { return !Resources::Load<AudioClip>("nothing/here"); }},
        MissingCase{"OtherAsset",
                    [] {
                        // Set when the case runs and not when the table is built. The null result,
                        // not the error text, is what marks the asset as missing.
                        AssetResolver<Widget>::Set([](const std::string& path, std::string& error) {
                            error = "no widget " + path;
                            return std::shared_ptr<Widget>();
                        });
                        return !Resources::Load<Widget>("nothing/here");
                    }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ResourcesTest, PathsStayInsideTheContentFolder) {
    // The file really exists beside the content root, so a null result comes from the path check
    // and not from a missing file.
    Write("../outside.json", R"({"name": "Outside"})");
    for (const char* path : {"../outside", "/etc/passwd", ""}) {
        // A new capture for each path, so that the count of one covers that path alone.
        LogCapture log;
        EXPECT_EQ(Resources::Load<Template>(path), nullptr) << path;
        EXPECT_EQ(log.CountContaining(LogLevel::Warning, "stay inside"), 1) << path;
    }
}

TEST_F(ResourcesTest, OtherAssetTypesGoThroughTheirResolver) {
    // Both returns need the type shared_ptr<Widget>; a bare nullptr in the second would stop the
    // lambda's return type from being deduced.
    AssetResolver<Widget>::Set([](const std::string& path, std::string& error) {
        if (path == "widgets/one") return std::make_shared<Widget>();
        error = "unknown";
        return std::shared_ptr<Widget>();
    });
    EXPECT_NE(Resources::Load<Widget>("widgets/one"), nullptr);
}

// A file that exists but cannot be accepted. Unlike a missing one, which gives null and a warning,
// it must throw ContentError. For the JSON cases, where is the slash-separated path to the
// offending key.
struct BadCase {
    const char* name;
    const char* file;
    const char* text;
    std::function<void()> load;
    const char* where;
};

class BadResource : public ResourcesTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadResource, StopsWithTheFileAndThePlace) {
    const BadCase& c = GetParam();
    Write(c.file, c.text);
    try {
        c.load();
        // Reached only if nothing was thrown. FAIL records the failure and returns, so it does not
        // end up in the catch below.
        FAIL() << "a bad document must not load";
    } catch (const ContentError& e) {
        // Searched for and not compared whole, since the error may report the file with its folder
        // in front.
        EXPECT_NE(e.file().find(c.file), std::string::npos) << e.what();
        EXPECT_EQ(e.where(), c.where) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, BadResource,
    ::testing::Values(BadCase{"MaterialValue", "Materials/Bad.json",
                              R"({"floats": {"_ZTest": "high"}})",
                              [] { Resources::Load<Material>("Materials/Bad"); }, "/floats/_ZTest"},
                      BadCase{"MaterialKey", "Materials/Odd.json", R"({"shade": "x"})",
                              [] { Resources::Load<Material>("Materials/Odd"); }, "/shade"},
                      BadCase{"Template", "Broken.json", R"({"name": 3})",
                              [] { Resources::Load<Template>("Broken"); }, "/name"},
                      BadCase{"Clip", "audio/noise.wav", "not a wave file",
                              [] { Resources::Load<AudioClip>("audio/noise"); }, ""}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tug
