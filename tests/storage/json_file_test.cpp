/*
 * Checks JSON parsing, typed reads of single members, and files written and read back. Text goes
 * through ParseJson or ParseOrderedJson, which return a result holding either a value or an error
 * text; that value is then passed to the Read functions, which fill an output variable or an error
 * string. Error texts are compared closely because they carry the source name, the position or the
 * key. The file tests follow the same path from disk and add a missing file, a truncated one and a
 * failed write.
 */
#include "engine/storage/json_file.h"

#include <gtest/gtest.h>

#include "tests/storage/temp_folder.h"

namespace tug {
namespace {

using nlohmann::json;
using testing::ReadWhole;
using testing::TempFolder;
using testing::WriteWhole;

TEST(JsonParse, ValidTextAndOrder) {
    const OrderedJsonResult settings =
        ParseOrderedJson(R"({"SOUND":true,"MUSIC":false,"VIBRATE":true})", "KEY_SETTINGS");
    ASSERT_TRUE(settings.ok) << settings.error;
    // The dump keeps the order of the input. An object sorted by key would put MUSIC before SOUND,
    // so plain json in place of the ordered type fails here.
    EXPECT_EQ(settings.value.dump(), R"({"SOUND":true,"MUSIC":false,"VIBRATE":true})");
    // The three leading bytes are a UTF-8 byte order mark, which has to be skipped, not reported
    // as a stray character.
    EXPECT_TRUE(ParseJson("\xEF\xBB\xBF{\"a\":1}", "bom").ok);
}

TEST(JsonParse, ErrorsNameTheSourceAndThePlace) {
    struct Case {
        std::string text;
        std::string start;  // the error begins with this
    };
    // Columns count from 1 and point at the offending character, or one past the end when the text
    // runs out: the first case has 18 characters, so its error is at column 19. In the third, the
    // newline after tru is column 22, where the missing e was expected.
    const Case cases[] = {
        {R"({"HighestLevel":1,)", "saveData.json: parse error at line 1, column 19: "},
        {"{\"HighestLevel\":1x}", "saveData.json: parse error at line 1, column 18: "},
        {"{\n  \"HighestLevel\": tru\n}", "saveData.json: parse error at line 2, column 22: "},
        {"", "saveData.json: parse error at line 1, column 1: "},
        {"{} {}", "saveData.json: parse error at line 1, column 4: "},
        {"\"\xff\"", "saveData.json: parse error at line 1, column 2: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const JsonResult result = ParseJson(c.text, "saveData.json");
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error.rfind(c.start, 0), 0u) << result.error;
        // nlohmann-json starts its own messages with a bracketed exception id, which must be
        // stripped before the text reaches the caller.
        EXPECT_EQ(result.error.find("json.exception"), std::string::npos) << result.error;
    }
}

TEST(JsonParse, DeepNestingIsRejectedBeforeParsing) {
    // Column 513 is the first bracket past the limit. A parser that ran through all the brackets
    // would complain about the end of the text instead, at column 100001.
    const JsonResult deep = ParseJson(std::string(100000, '['), "saveData.json");
    EXPECT_FALSE(deep.ok);
    EXPECT_EQ(deep.error,
              "saveData.json: parse error at line 1, column 513: nesting deeper than 512 levels");

    const std::string atLimit = std::string(512, '[') + std::string(512, ']');
    EXPECT_TRUE(ParseJson(atLimit, "x").ok);
    // The enclosing object counts as a level too, so the depth is 1 + 512 = 513.
    const std::string over = "{\"a\":" + std::string(512, '[') + std::string(512, ']') + "}";
    EXPECT_FALSE(ParseJson(over, "x").ok);

    // Brackets inside strings, escaped quotes included, are text.
    const std::string inString = "[\"\\\"" + std::string(5000, '[') + "\"]";
    // The string begins with an escaped quote. A scan that took it for the closing quote would
    // count the 5000 brackets as nesting and refuse the text.
    EXPECT_TRUE(ParseJson(inString, "x").ok);
}

TEST(JsonParse, NumberTooLargeForADoubleIsAnError) {
    const JsonResult result = ParseJson("{\"a\":\n 1e400}", "saveData.json");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error,
              "saveData.json: parse error at line 2, column 2: number 1e400 is out of range");
    EXPECT_FALSE(ParseJson("[-1E+999]", "x").ok);
    EXPECT_TRUE(ParseJson("[1e-400]", "x").ok);  // underflow to zero is harmless
}

TEST(JsonRead, IntAcceptsOnlyWholeNumbersInRange) {
    const json doc = json::parse(R"({
        "one": 1, "whole": 3.0, "min": -2147483648, "max": 2147483647,
        "half": 1.5, "big": 1e40, "twoTo63": 9223372036854775808, "over": 2147483648,
        "under": -2147483649, "text": "1", "flag": true, "none": null, "list": [1], "obj": {}
    })");
    struct Case {
        const char* key;
        bool ok;
        int value;            // when ok
        const char* message;  // when not ok
    };
    const Case cases[] = {
        {"one", true, 1, ""},
        {"whole", true, 3, ""},
        {"min", true, INT32_MIN, ""},
        {"max", true, INT32_MAX, ""},
        {"absent", true, 99, ""},
        {"half", false, 0, "\"half\" must be a whole number, found 1.5"},
        {"big", false, 0, "\"big\" is out of the int range: 1e+40"},
        {"twoTo63", false, 0, "\"twoTo63\" is out of the int range: 9223372036854775808"},
        {"over", false, 0, "\"over\" is out of the int range: 2147483648"},
        {"under", false, 0, "\"under\" is out of the int range: -2147483649"},
        {"text", false, 0, "\"text\" must be an integer, found string"},
        {"flag", false, 0, "\"flag\" must be an integer, found boolean"},
        {"none", false, 0, "\"none\" must be an integer, found null"},
        {"list", false, 0, "\"list\" must be an integer, found array"},
        {"obj", false, 0, "\"obj\" must be an integer, found object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // 99 is a marker. Both a missing key, which succeeds, and a rejected value must leave it,
        // so a caller can preset its default.
        int out = 99;
        std::string error;
        EXPECT_EQ(ReadInt(doc, c.key, out, error), c.ok);
        if (c.ok) {
            EXPECT_EQ(out, c.value);
            EXPECT_EQ(error, "");
        } else {
            EXPECT_EQ(out, 99);
            EXPECT_EQ(error, c.message);
        }
    }
}

TEST(JsonRead, Int64KeepsTheEdgeOfItsRange) {
    const JsonResult doc =
        ParseJson(R"({"max":9223372036854775807,"twoTo63":9223372036854775808,)"
                  R"("twoTo63f":9223372036854775808.0,"min":-9223372036854775808})",
                  "x");
    ASSERT_TRUE(doc.ok) << doc.error;
    long long out = 0;
    std::string error;
    EXPECT_TRUE(ReadInt64(doc.value, "max", out, error));
    EXPECT_EQ(out, INT64_MAX);
    EXPECT_TRUE(ReadInt64(doc.value, "min", out, error));
    EXPECT_EQ(out, INT64_MIN);
    EXPECT_FALSE(ReadInt64(doc.value, "twoTo63", out, error));
    EXPECT_EQ(error, "\"twoTo63\" is out of the int64 range: 9223372036854775808");
    // This spelling is parsed as a double equal to 2^63. INT64_MAX converted to double rounds up
    // to the same number, so a check of value <= INT64_MAX done in doubles would wrongly accept
    // it.
    EXPECT_FALSE(ReadInt64(doc.value, "twoTo63f", out, error));
    EXPECT_EQ(out, INT64_MIN);
}

TEST(JsonRead, OtherTypes) {
    const OrderedJsonResult doc =
        ParseOrderedJson(R"({"SOUND":false,"n":0.5,"big":1e39,"s":"x","i":2})", "x");
    ASSERT_TRUE(doc.ok);
    bool flag = true;
    float number = 0.0f;
    double wide = 0.0;
    std::string text;
    std::string error;
    EXPECT_TRUE(ReadBool(doc.value, "SOUND", flag, error));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(ReadBool(doc.value, "i", flag, error));
    EXPECT_EQ(error, "\"i\" must be true or false, found number");
    EXPECT_TRUE(ReadFloat(doc.value, "n", number, error));
    EXPECT_EQ(number, 0.5f);
    EXPECT_TRUE(ReadFloat(doc.value, "i", number, error));
    EXPECT_EQ(number, 2.0f);
    // The largest float is about 3.4e38, so 1e39 is refused here and still reads as a double
    // below.
    EXPECT_FALSE(ReadFloat(doc.value, "big", number, error));
    EXPECT_EQ(error, "\"big\" is out of the float range: 1e+39");
    EXPECT_TRUE(ReadDouble(doc.value, "big", wide, error));
    EXPECT_EQ(wide, 1e39);
    EXPECT_FALSE(ReadFloat(doc.value, "s", number, error));
    EXPECT_EQ(error, "\"s\" must be a number, found string");
    EXPECT_TRUE(ReadString(doc.value, "s", text, error));
    EXPECT_EQ(text, "x");
    EXPECT_FALSE(ReadString(doc.value, "n", text, error));
    EXPECT_EQ(error, "\"n\" must be a string, found number");

    int out = 5;
    // A root that is not an object is an error, whereas a key missing from an object is not.
    EXPECT_FALSE(ReadInt(json::array({1}), "HighestLevel", out, error));
    EXPECT_EQ(error, "cannot read \"HighestLevel\": expected an object, found array");
    EXPECT_EQ(out, 5);
}

TEST(JsonFile, WriteCompactAndReadBack) {
    TempFolder temp;
    const std::string path = temp.File("saveData.json");
    nlohmann::ordered_json user = {{"HighestLevel", 1}, {"HighestBonusLevel", 0}};
    ASSERT_TRUE(WriteJsonFile(path, user).ok);
    // Insertion order is kept here as well; sorting by key would put HighestBonusLevel first.
    EXPECT_EQ(ReadWhole(path), R"({"HighestLevel":1,"HighestBonusLevel":0})");
    const OrderedJsonResult read = ReadOrderedJsonFile(path);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.value, user);

    // A value that cannot be written leaves the saved file.
    const json bad = {{"name", "\xff"}};
    // The byte 0xff is not valid UTF-8, so the value cannot be serialized. That has to surface as
    // a failed result before the old file is touched.
    const AtomicFile::WriteResult failed = WriteJsonFile(path, bad);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.error.rfind("cannot write " + path + ": ", 0), 0u) << failed.error;
    EXPECT_EQ(ReadWhole(path), R"({"HighestLevel":1,"HighestBonusLevel":0})");
}

TEST(JsonFile, ReadErrorsNameTheFile) {
    TempFolder temp;
    const std::string path = temp.File("saveData.json");
    const JsonResult missing = ReadJsonFile(path);
    EXPECT_FALSE(missing.ok);
    // notFound separates an absent file from one that exists but does not parse, as in the second
    // half.
    EXPECT_TRUE(missing.notFound);
    EXPECT_EQ(missing.error, "cannot read " + path + ": No such file or directory");

    WriteWhole(path, R"({"HighestLevel":)");
    const JsonResult truncated = ReadJsonFile(path);
    EXPECT_FALSE(truncated.ok);
    EXPECT_FALSE(truncated.notFound);
    EXPECT_EQ(truncated.error.rfind(path + ": parse error at line 1, column 17: ", 0), 0u)
        << truncated.error;
}

}  // namespace
}  // namespace tug
