// Values kept in a node's own room and moved to a block of their own when
// they outgrow it: every replacement must read back exactly, whichever of
// the two places the value is in, and with relinks pending or not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/hash_table.h"

namespace {

std::string get_value(const hash_table& t, const std::string& key)
{
    char* v = nullptr;
    if (!t.get(key.c_str(), &v) || !v) return "<absent>";
    return v;
}

// Lengths around the node's room (16 bytes and its rounding to 8) and far
// beyond it, then back down to short and empty values.
const std::vector<size_t> kLengths = {0, 1, 7, 14, 15, 16, 17, 23, 24, 40, 300, 5, 0, 15, 1000, 2};

std::string text_of(size_t n, char c)
{
    return std::string(n, c);
}

TEST(HashTableValues, ReplacementsOfEveryLengthReadBack)
{
    struct Case {
        const char* what;
        int keys;  // enough keys to make relinks pending, or not
    } cases[] = {{"small table", 10}, {"relinks pending", 5000}};
    for (const Case& c : cases) {
        hash_table t;
        for (int i = 0; i < c.keys; i++) ASSERT_EQ(t.set(("k" + std::to_string(i)).c_str(), "x", 1), 1) << c.what;
        for (size_t step = 0; step < kLengths.size(); step++) {
            const char fill = static_cast<char>('a' + step % 26);
            for (int i = 0; i < c.keys; i += 7) {
                const std::string key = "k" + std::to_string(i);
                ASSERT_EQ(t.set(key.c_str(), text_of(kLengths[step], fill).c_str(), 1), 1) << c.what;
            }
            for (int i = 0; i < c.keys; i++) {
                const std::string key = "k" + std::to_string(i);
                const std::string want = i % 7 == 0 ? text_of(kLengths[step], fill) : "x";
                ASSERT_EQ(get_value(t, key), want) << c.what << " step " << step << " key " << key;
            }
        }
        EXPECT_EQ(t.size(), c.keys) << c.what;
    }
}

TEST(HashTableValues, KeysOfManyLengthsKeepTheirValuesThroughRemovals)
{
    hash_table t;
    std::vector<std::string> keys;
    for (int i = 0; i < 4000; i++) keys.push_back(std::string(static_cast<size_t>(i % 70 + 1), 'q') + std::to_string(i));
    for (size_t i = 0; i < keys.size(); i++)
        ASSERT_EQ(t.set(keys[i].c_str(), (i % 3 == 0 ? text_of(i % 50, 'v') : keys[i]).c_str(), 1), 1);
    for (size_t i = 0; i < keys.size(); i += 2) ASSERT_EQ(t.remove(keys[i].c_str()), 1);
    for (size_t i = 0; i < keys.size(); i++) {
        const std::string want = i % 2 == 0 ? "<absent>" : (i % 3 == 0 ? text_of(i % 50, 'v') : keys[i]);
        ASSERT_EQ(get_value(t, keys[i]), want) << keys[i];
    }
    // The listing (which makes every pending relink) pairs each key with
    // its own value.
    char** k = nullptr;
    char** v = nullptr;
    const int32_t n = t.keys_and_values(&k, &v);
    ASSERT_EQ(n, 2000);
    for (int32_t i = 0; i < n; i++) {
        const std::string key = k[i];
        const size_t at = static_cast<size_t>(std::stoi(key.substr(key.find_first_not_of('q'))));
        EXPECT_EQ(v[i], at % 3 == 0 ? text_of(at % 50, 'v') : key);
        free(k[i]);
        free(v[i]);
    }
    free(k);
    free(v);
}

TEST(HashTableValues, NullValueStoresEmptyAndTrimWorksInTheRoom)
{
    hash_table t;
    ASSERT_EQ(t.set("a", nullptr, 1), 1);
    EXPECT_EQ(get_value(t, "a"), "");
    ASSERT_EQ(t.set("b", "  inside  ", 1), 1);
    ASSERT_EQ(t.set("c", ("  " + text_of(100, 'z') + "  ").c_str(), 1), 1);
    t.trim_values(nullptr, 0);
    EXPECT_EQ(get_value(t, "b"), "inside");
    EXPECT_EQ(get_value(t, "c"), text_of(100, 'z'));
    // A value trimmed in the room can grow back to the room's size there.
    ASSERT_EQ(t.set("b", text_of(15, 'r').c_str(), 1), 1);
    EXPECT_EQ(get_value(t, "b"), text_of(15, 'r'));
}

}  // namespace
