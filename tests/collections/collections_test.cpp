/*
 * Tests three small helpers on plain standard containers: a dictionary view that reads through to
 * its owner's map and refuses writes, list functions that edit in place or copy, and colour
 * comparisons. The checks look at object identity as well as values, since whether data is shared
 * or copied is part of what callers rely on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "services/collections/color32_extensions.h"
#include "services/collections/list_extension.h"
#include "services/collections/read_only_dictionary.h"

namespace tug {
namespace {

using Map = std::map<std::string, int>;
using View = ReadOnlyDictionary<std::string, int, Map>;

TEST(ReadOnlyDictionaryTest, ReadsForwardToTheWrappedDictionaryWithoutCopying) {
    Map map{{"a", 1}, {"b", 2}};
    const View view(map);
    EXPECT_EQ(view.Count(), 2u);
    EXPECT_EQ(view["b"], 2);
    // A missing key throws, unlike operator[] on std::map, which would insert it.
    EXPECT_THROW(view["zzz"], std::out_of_range);
    int value = -1;
    EXPECT_TRUE(view.TryGetValue("a", value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(view.TryGetValue("c", value));
    // A failed lookup overwrites the output with the type's default, so the 1 from the earlier
    // call does not linger.
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(view.Contains({"a", 1}));
    // The key exists, but a pair counts as contained only if its value matches too.
    EXPECT_FALSE(view.Contains({"a", 2}));
    // Keys and values both come in the map's sorted order, so equal positions belong together.
    EXPECT_EQ(view.Keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(view.Values(), (std::vector<int>{1, 2}));

    map["c"] = 3;  // a change through the owner shows through the view
    EXPECT_TRUE(view.ContainsKey("c"));
    int sum = 0;
    for (const auto& [key, v] : view) sum += v;
    EXPECT_EQ(sum, 6);
    EXPECT_EQ(view.GetEnumerator()->first, "a");
}

TEST(ReadOnlyDictionaryTest, EveryWriteThrowsAndLeavesTheDictionaryAlone) {
    Map map{{"a", 1}};
    View view(map);
    EXPECT_TRUE(view.IsReadOnly());
    // Each write is wrapped in a function so that one loop can try them all, covering both
    // overloads of Add and Remove.
    const std::vector<std::function<void()>> writes = {
        [&] { view.Add("b", 2); },     [&] { view.Add({"b", 2}); },
        [&] { view.Remove("a"); },     [&] { view.Remove(View::KeyValuePair{"a", 1}); },
        [&] { view.SetItem("a", 5); }, [&] { view.Clear(); },
    };
    for (const auto& write : writes) {
        try {
            write();
            // Reached only if the write did not throw. ADD_FAILURE does not end the test, so the
            // remaining writes are still tried.
            ADD_FAILURE() << "a write went through";
        } catch (const NotSupportedException& e) {
            EXPECT_STREQ(e.what(), "This dictionary is read-only");
        }
    }
    EXPECT_EQ(map, (Map{{"a", 1}}));
    // NotSupportedException is a logic error.
    EXPECT_THROW(view.Clear(), std::logic_error);
}

TEST(ReadOnlyDictionaryTest, CopyToChecksTheRoomFirst) {
    Map map{{"a", 1}, {"b", 2}};
    const View view(map);
    std::vector<View::KeyValuePair> array(3, {"-", 0});
    view.CopyTo(array, 1);
    EXPECT_EQ(array, (std::vector<View::KeyValuePair>{{"-", 0}, {"a", 1}, {"b", 2}}));

    // Two pairs from index 1 need 3 places and only 2 exist, which is an invalid argument. An
    // index of -1 or 3 lies outside the array itself and is out of range.
    std::vector<View::KeyValuePair> small(2, {"-", 0});
    EXPECT_THROW(view.CopyTo(small, 1), std::invalid_argument);
    EXPECT_THROW(view.CopyTo(small, -1), std::out_of_range);
    EXPECT_THROW(view.CopyTo(small, 3), std::out_of_range);
    // Still all placeholders: the room is checked before the first pair is written, so a refused
    // copy leaves nothing half done.
    EXPECT_EQ(small, (std::vector<View::KeyValuePair>(2, {"-", 0})));
}

TEST(ListExtensionTest, RemoveListTakesTheFirstOccurrenceOfEachInPlace) {
    struct Case {
        std::vector<char> data, remove, expected;
    };
    // Each entry in remove takes out at most one match. Removing 'a' three times from a, b, a
    // deletes two, and the third finds nothing and is ignored.
    const std::vector<Case> cases = {
        {{'a', 'b', 'a'}, {'a'}, {'b', 'a'}},
        {{'a'}, {'c'}, {'a'}},
        {{'a', 'b', 'a'}, {'a', 'a', 'a'}, {'b'}},
        {{'a', 'b', 'c'}, {'c', 'a'}, {'b'}},
        {{}, {'a'}, {}},
    };
    for (const auto& c : cases) {
        // RemoveList edits the list it is given, so it works on a copy of the constant case data.
        std::vector<char> data = c.data;
        std::vector<char>& result = ListExtension::RemoveList(data, c.remove);
        EXPECT_EQ(&result, &data);
        EXPECT_EQ(data, c.expected);
    }
}

TEST(ListExtensionTest, CloneIsANewShallowList) {
    const std::vector<int> empty;
    auto copy = ListExtension::Clone(empty);
    EXPECT_TRUE(copy.empty());
    copy.push_back(1);
    EXPECT_TRUE(empty.empty());

    auto shared = std::make_shared<int>(7);
    const std::vector<std::shared_ptr<int>> list = {shared, nullptr};
    auto clone = ListExtension::Clone(list);
    ASSERT_EQ(clone.size(), 2u);
    EXPECT_EQ(clone[0], shared);  // the same element, not a copy of it
    EXPECT_NE(clone.data(), list.data());
}

TEST(Color32ExtensionsTest, EqualityAndTransparency) {
    EXPECT_TRUE(Color32Extensions::IsEqualTo({1, 2, 3, 4}, {1, 2, 3, 4}));
    EXPECT_FALSE(Color32Extensions::IsEqualTo({1, 2, 3, 4}, {1, 2, 3, 5}));
    EXPECT_FALSE(Color32Extensions::IsEqualTo({0, 2, 3, 4}, {1, 2, 3, 4}));
    EXPECT_TRUE(Color32Extensions::IsTransparent({0, 0, 0, 0}));
    // An alpha of 0 is not enough here: only a colour with all four channels at 0 counts as
    // transparent.
    EXPECT_FALSE(Color32Extensions::IsTransparent({255, 255, 255, 0}));
    EXPECT_FALSE(Color32Extensions::IsTransparent({0, 0, 1, 0}));
    EXPECT_FALSE(Color32Extensions::IsTransparent({0, 0, 0, 1}));
}

}  // namespace
}  // namespace tug
