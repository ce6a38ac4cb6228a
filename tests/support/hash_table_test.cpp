/*
 * Exercises a chained hash table and checks it against buckets and listing orders that the tests
 * work out themselves from MD5 texts. The central rule is the order: buckets by index, and in each
 * chain the first key, then the later ones newest first. Several tests search for keys that share
 * a bucket and then look at chains, counters and listings. The last argument of set allows a
 * resize before the insertion; 0 keeps the bucket count fixed. Printed listings are compared as
 * captured text, and the final test feeds key presses to a dump through a pseudo-terminal.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "platform/capture_output.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/pseudo_terminal.h"
#include "support/console.h"
#include "support/digests.h"
#include "support/hash_table.h"
#include "support/heap_strings.h"

namespace {

using Strings = std::vector<std::string>;

// Bucket of a key as the table's listing order is defined: the MD5 text of
// the key folded into 32 bits, modulo the bucket count.
uint32_t reference_bucket(const std::string& key, uint32_t buckets) {
    char digest[33];
    md5_string(digest, key.data(), key.size());
    uint32_t h = 0;
    // Character i ends up shifted left by 31 - i, so the early ones lose their high bits: of the
    // first, only the lowest bit is left in the result.
    for (int i = 0; i < 32; i++) h = (h << 1) ^ static_cast<unsigned char>(digest[i]);
    return h % buckets;
}

// Listing order after inserting distinct keys in the given order into
// `buckets` buckets: bucket by bucket, the first key then the later ones
// newest first (a new key joins right after the bucket's first).
Strings reference_order(const Strings& inserted, uint32_t buckets) {
    std::vector<Strings> chains(buckets);
    for (const std::string& k : inserted) {
        Strings& chain = chains[reference_bucket(k, buckets)];
        // Keys a, b, c of one bucket give a, then a b, then a c b. The keys have to be distinct: a
        // repeated one would be added again here, while the table would only replace its value.
        if (chain.empty()) chain.push_back(k);
        else chain.insert(chain.begin() + 1, k);
    }
    Strings out;
    for (const Strings& chain : chains) out.insert(out.end(), chain.begin(), chain.end());
    return out;
}

Strings keys_of(const hash_table& t) {
    int32_t n = 0;
    char** keys = t.keys(&n);
    Strings out;
    // The array belongs to the caller and is freed with its count below, so the texts are copied
    // out first.
    for (int32_t i = 0; i < n; i++) out.push_back(keys[i]);
    argv_free(&keys, n);
    return out;
}

Strings numbered_keys(int n, const char* stem = "key") {
    Strings out;
    for (int i = 0; i < n; i++) out.push_back(stem + std::to_string(i));
    return out;
}

// Keys that fall into the same bucket of a table of `buckets` buckets.
Strings colliding_keys(int how_many, uint32_t buckets) {
    Strings out;
    // "k0" sets the target, so it is the first key returned and the others follow by ascending
    // number. The search has no upper limit and ends once enough keys have turned up.
    uint32_t target = reference_bucket("k0", buckets);
    for (int i = 0; static_cast<int>(out.size()) < how_many; i++) {
        std::string k = "k" + std::to_string(i);
        if (reference_bucket(k, buckets) == target) out.push_back(k);
    }
    return out;
}

}  // namespace

TEST(HashTable, HashFoldsTheMd5TextIn32Bits) {
    // MD5 of the empty text, folded by hand: every character of the digest
    // text shifted left by its distance from the end, XORed together.
    const char* empty_digest = "d41d8cd98f00b204e9800998ecf8427e";
    uint32_t h = 0;
    for (int i = 0; i < 32; i++) h = (h << 1) ^ static_cast<unsigned char>(empty_digest[i]);
    for (int32_t n : {1, 7, 250, 350, 1000003, 0x7fffffff}) {
        EXPECT_EQ(hash_table_hash("", n), h % static_cast<uint32_t>(n)) << n;
    }
    // A null key hashes to 0, and so does a bucket count of zero, where the modulo would otherwise
    // divide by zero.
    EXPECT_EQ(hash_table_hash(nullptr, 250), 0u);
    EXPECT_EQ(hash_table_hash("abc", 0), 0u);
}

TEST(HashTable, BucketsAndOrderMatchIndependentlyComputedDigests) {
    // Fold values worked out apart from this code base from the keys' MD5
    // texts; the 64-bit fold of the same texts would put most of these keys
    // into other buckets of a 250-bucket table.
    struct Case {
        const char* key;
        uint32_t fold;
        uint32_t bucket250;
    } cases[] = {
        {"apple", 763317524u, 24},   {"banana", 2364220077u, 77}, {"cherry", 1801225100u, 100},
        {"date", 107884328u, 78},    {"elder", 3847488168u, 168}, {"fig", 1038982253u, 3},
        {"grape", 2711996551u, 51},  {"kiwi", 1839499954u, 204},  {"lemon", 3009478128u, 128},
        {"mango", 2259848894u, 144}, {"Name", 3135946427u, 177},  {"abc", 3155677900u, 150},
    };
    Strings inserted;
    for (const Case& c : cases) {
        EXPECT_EQ(hash_table_fold(c.key), c.fold) << c.key;
        // The fold has to be reduced as an unsigned number. That of "banana", 2364220077, is above
        // the int32_t range and gives 77; read as signed it would be negative and leave a negative
        // remainder.
        EXPECT_EQ(hash_table_hash(c.key, 250), c.bucket250) << c.key;
        inserted.push_back(c.key);
    }
    // Listing order seen by scripts: buckets in index order, each chain
    // first node first and later arrivals newest first.
    struct Order {
        int32_t buckets;
        Strings keys;
    } orders[] = {
        {250, {"fig", "apple", "grape", "banana", "date", "cherry", "lemon", "mango", "abc", "elder", "Name", "kiwi"}},
        {7, {"fig", "banana", "mango", "cherry", "apple", "abc", "grape", "Name", "kiwi", "date", "lemon", "elder"}},
    };
    // With 250 buckets these keys all land apart, so only the bucket order shows. With 7 they
    // share: bucket 6 receives date, elder and lemon in that order and lists them as date, lemon,
    // elder.
    for (const Order& o : orders) {
        hash_table t(o.buckets, 0);
        for (const std::string& k : inserted) ASSERT_EQ(t.set(k.c_str(), "v", 1), 1);
        EXPECT_EQ(keys_of(t), o.keys) << o.buckets;
    }
}

TEST(HashTable, ConstructionSizes) {
    struct Case {
        int32_t size;
        int32_t buckets;
    } cases[] = {{0, 250}, {-4, 250}, {1, 1}, {50, 50}, {1000, 1000}};
    // A size of zero or less falls back to 250, the default constructor's count; a positive size
    // is taken as it stands, even 1.
    for (const Case& c : cases) {
        hash_table t(c.size, 0);
        EXPECT_EQ(t.bucket_count(), c.buckets) << c.size;
        EXPECT_EQ(t.size(), 0);
        EXPECT_NE(t.buckets(), nullptr);
        EXPECT_EQ(t.ignore_case, 1);
        EXPECT_EQ(t.grow_by, 100);
        EXPECT_DOUBLE_EQ(t.load_limit, 2.5);
    }
    hash_table d;
    EXPECT_EQ(d.bucket_count(), 250);
}

TEST(HashTable, SetReplacesExactKeyOnly) {
    hash_table t;
    // set compares the exact key, unlike get, which also accepts other spellings it meets in the
    // bucket. So "Name" given twice stays one entry, while "NAME" becomes a second.
    EXPECT_EQ(t.set("Name", "one", 1), 1);
    EXPECT_EQ(t.set("Name", "two", 1), 1);
    EXPECT_EQ(t.size(), 1);
    char* v = nullptr;
    ASSERT_EQ(t.get("Name", &v), 1);
    EXPECT_STREQ(v, "two");
    EXPECT_EQ(t.set("NAME", "three", 1), 1);  // another spelling is another key
    EXPECT_EQ(t.size(), 2);
    EXPECT_EQ(t.set("empty", nullptr, 1), 1);  // a null value is stored as ""
    ASSERT_EQ(t.get("empty", &v), 1);
    EXPECT_STREQ(v, "");
    EXPECT_EQ(t.set(nullptr, "x", 1), 0);
    // "Name", "NAME" and "empty" make three; the refused null key has added nothing.
    EXPECT_EQ(t.size(), 3);
    // get hands out the table's own value, not a copy.
    t.get("Name", &v);
    char* again = nullptr;
    t.get("Name", &again);
    EXPECT_EQ(v, again);
}

TEST(HashTable, GetOfMissingKeyNullsTheOutValue) {
    hash_table t;
    t.set("a", "1", 0);
    // Starts out as a non-null address, so the null seen below must have been written by get.
    char* v = reinterpret_cast<char*>(&t);
    EXPECT_EQ(t.get("b", &v), 0);
    EXPECT_EQ(v, nullptr);
    // With no out pointer, get serves as a plain test for presence.
    EXPECT_EQ(t.get("a", nullptr), 1);
    EXPECT_EQ(t.get(nullptr, &v), 0);
}

TEST(HashTable, CollidingKeysListFirstThenNewestFirst) {
    Strings k = colliding_keys(3, 7);
    hash_table t(7, 0);
    for (const std::string& key : k) t.set(key.c_str(), "v", 0);
    // k[0] opens the bucket, k[1] goes right after it, and k[2] then goes between the two.
    EXPECT_EQ(keys_of(t), Strings({k[0], k[2], k[1]}));
    uint32_t b = hash_table_hash(k[0].c_str(), 7);
    // The length of a chain is read from its first node.
    EXPECT_EQ(t.buckets()[b]->chain_count, 3);
    EXPECT_EQ(t.max_chain(), 3);
    EXPECT_EQ(t.used_buckets(), 1);
}

TEST(HashTable, ListingOrderOfManyKeys) {
    Strings inserted = numbered_keys(60);
    hash_table t(13, 0);
    // Each value is built from its key, so a key paired with the wrong value shows up in the
    // arrays below.
    for (const std::string& key : inserted) t.set(key.c_str(), (key + "=v").c_str(), 0);
    Strings expected = reference_order(inserted, 13);
    EXPECT_EQ(keys_of(t), expected);

    int32_t nv = 0;
    char** values = t.values(&nv);
    ASSERT_EQ(nv, 60);
    for (int32_t i = 0; i < nv; i++) EXPECT_EQ(std::string(values[i]), expected[i] + "=v");
    argv_free(&values, nv);

    char** ks = nullptr;
    char** vs = nullptr;
    ASSERT_EQ(t.keys_and_values(&ks, &vs), 60);
    for (int i = 0; i < 60; i++) {
        EXPECT_EQ(std::string(ks[i]), expected[i]);
        EXPECT_EQ(std::string(vs[i]), expected[i] + "=v");
    }
    // Arrays that are not empty on entry are refused.
    EXPECT_EQ(t.keys_and_values(&ks, &vs), 0);
    char** other = nullptr;
    // One occupied pointer is enough for a refusal, and the empty one stays null.
    EXPECT_EQ(t.keys_and_values(&other, &vs), 0);
    EXPECT_EQ(other, nullptr);
    // The refused calls have left these arrays alone, so they still hold the 60 texts of the first
    // call.
    argv_free(&ks, 60);
    argv_free(&vs, 60);
}

TEST(HashTable, GrowsByHundredWhenLoadedAndRelinksInOrder) {
    hash_table t;  // 250 buckets
    Strings inserted;
    // Fill without resizing until more than half the buckets are used and
    // the mean chain is above 2.5.
    for (int i = 0; !(t.used_buckets() > 125 && double(t.entries) / t.used_buckets() > 2.5); i++) {
        std::string k = "g" + std::to_string(i);
        ASSERT_EQ(t.set(k.c_str(), "v", 0), 1);
        inserted.push_back(k);
    }
    EXPECT_EQ(t.bucket_count(), 250);
    // needs_resize only reports that growth is due; the table is still at 250 because the sets
    // above skipped the check.
    EXPECT_EQ(t.needs_resize(), 1);
    Strings before = keys_of(t);
    EXPECT_EQ(before, reference_order(inserted, 250));

    // The check comes before the insertion: the table first grows by grow_by, 250 + 100, and the
    // new key then goes into the new buckets.
    ASSERT_EQ(t.set("trigger", "v", 1), 1);
    EXPECT_EQ(t.bucket_count(), 350);
    // The nodes are relinked in the old listing order, then the new key.
    Strings relinked = before;
    // Relinking can reorder a chain: if a, c, b stay together they come out as a, b, c, because b
    // is handled last and goes right after a. That is why the old listing, not the insertion
    // order, is the input here.
    relinked.push_back("trigger");
    EXPECT_EQ(keys_of(t), reference_order(relinked, 350));
    EXPECT_EQ(t.size(), static_cast<int32_t>(relinked.size()));
    for (const std::string& k : relinked) EXPECT_EQ(t.get(k.c_str(), nullptr), 1) << k;
}

TEST(HashTable, SmallTablesNeverResizeThemselves) {
    // 199 is one below the 200 buckets from which a table resizes itself. The mean chain here is
    // at least 10, far above the limit of 2.5, and the count still has to stay.
    hash_table t(199, 0);
    for (const std::string& k : numbered_keys(2000)) t.set(k.c_str(), "v", 1);
    EXPECT_EQ(t.bucket_count(), 199);
    EXPECT_EQ(t.size(), 2000);
    EXPECT_EQ(t.needs_resize(), 0);
}

TEST(HashTable, ExplicitResizeBothWays) {
    hash_table t;
    Strings keys = numbered_keys(300);
    for (const std::string& k : keys) t.set(k.c_str(), k.c_str(), 0);
    // The sign of the first argument gives the direction; 0 changes nothing and returns 0.
    EXPECT_EQ(t.resize(0, 0), 0);
    // Shrinking halves the count: 250 becomes 125. The next half would be 62, so the floor of 100
    // applies.
    EXPECT_EQ(t.resize(-1, 0), 1);
    EXPECT_EQ(t.bucket_count(), 125);
    EXPECT_EQ(t.resize(-1, 0), 1);
    EXPECT_EQ(t.bucket_count(), 100);  // never below grow_by
    // grow_by is both the growth step and that floor. Set to 0, it makes growth double the count,
    // here from 100 to 200.
    t.grow_by = 0;
    EXPECT_EQ(t.resize(1, 0), 1);
    EXPECT_EQ(t.bucket_count(), 200);  // doubles without a step
    EXPECT_EQ(t.size(), 300);
    // The chain lengths add up to 300 only if relinking has rebuilt the count in each first node
    // and lost no node.
    int32_t chains = 0;
    for (int32_t i = 0; i < t.bucket_count(); i++)
        if (t.buckets()[i]) chains += t.buckets()[i]->chain_count;
    EXPECT_EQ(chains, 300);
    for (const std::string& k : keys) {
        char* v = nullptr;
        ASSERT_EQ(t.get(k.c_str(), &v), 1);
        EXPECT_EQ(k, v);
    }
}

TEST(HashTable, RemoveFirstMiddleAndOnlyNodes) {
    Strings k = colliding_keys(3, 5);
    hash_table t(5, 0);
    for (const std::string& key : k) t.set(key.c_str(), "v", 0);
    uint32_t b = hash_table_hash(k[0].c_str(), 5);
    int32_t used = t.used_buckets();

    ASSERT_EQ(t.remove(k[0].c_str()), 1);  // chain was k0, k2, k1
    ASSERT_NE(t.buckets()[b], nullptr);
    // k[2] moves up to first place and has to take over the chain length, now 2, since the count
    // is read from the first node.
    EXPECT_EQ(std::string(t.buckets()[b]->key), k[2]);
    EXPECT_EQ(t.buckets()[b]->chain_count, 2);
    EXPECT_EQ(t.size(), 2);
    EXPECT_EQ(t.max_chain(), 3);  // a high-water mark

    ASSERT_EQ(t.remove(k[1].c_str()), 1);  // a non-first node
    // Removing a later node has to lower the count held by the first one as well.
    EXPECT_EQ(t.buckets()[b]->chain_count, 1);
    EXPECT_EQ(t.buckets()[b]->next, nullptr);

    ASSERT_EQ(t.remove(k[2].c_str()), 1);  // the only node
    EXPECT_EQ(t.buckets()[b], nullptr);
    EXPECT_EQ(t.used_buckets(), used - 1);
    EXPECT_EQ(t.size(), 0);
    EXPECT_EQ(t.entries, 0);
    EXPECT_EQ(t.remove(k[2].c_str()), 0);
    EXPECT_EQ(t.remove(nullptr), 0);
    // A bucket that has been emptied must accept a first node again.
    EXPECT_EQ(t.set(k[1].c_str(), "back", 0), 1);
    EXPECT_EQ(keys_of(t), Strings({k[1]}));
}

TEST(HashTable, OtherSpellingsFoundOnlyInTheSameBucket) {
    // Spellings sharing the first byte: one pair in the same bucket of a
    // 3-bucket table, one pair in different buckets.
    std::string same, differ;
    // The hash covers the exact bytes, so another spelling may land in another bucket. Trial finds
    // one key whose two spellings meet and one whose spellings part; the limit of 200 keeps a
    // failure from looping forever.
    for (int i = 0; i < 200 && (same.empty() || differ.empty()); i++) {
        std::string k = "x" + std::to_string(i) + "ab";
        std::string other = "x" + std::to_string(i) + "AB";
        bool together = reference_bucket(k, 3) == reference_bucket(other, 3);
        if (together && same.empty()) same = k;
        if (!together && differ.empty()) differ = k;
    }
    ASSERT_FALSE(same.empty());
    ASSERT_FALSE(differ.empty());
    // Digits have no case, so changing the final "ab" gives a true other spelling and keeps the
    // first byte that get insists on.
    auto upper = [](std::string s) {
        s[s.size() - 2] = 'A';
        s[s.size() - 1] = 'B';
        return s;
    };
    hash_table t(3, 0);
    t.set(same.c_str(), "s", 0);
    t.set(differ.c_str(), "d", 0);
    char* v = nullptr;
    EXPECT_EQ(t.get(upper(same).c_str(), &v), 1);
    EXPECT_STREQ(v, "s");
    // The entry is there under its own spelling, but get searches only the bucket that the
    // requested spelling hashes to.
    EXPECT_EQ(t.get(upper(differ).c_str(), &v), 0);
    // A different first byte is never found by get, but is by find_linear.
    std::string other_first = "X" + same.substr(1);
    EXPECT_EQ(t.get(other_first.c_str(), &v), 0);
    // find_linear is not tied to one bucket, and with a last argument of 1 it ignores the case of
    // the first byte too.
    EXPECT_EQ(t.find_linear(other_first.c_str(), &v, 1), 1);
    EXPECT_STREQ(v, "s");
    // remove is bound to the requested spelling's bucket in the same way as get, so this entry is
    // the one left at the end.
    EXPECT_EQ(t.remove(upper(differ).c_str()), 0);
    EXPECT_EQ(t.remove(upper(same).c_str()), 1);
    EXPECT_EQ(t.size(), 1);
}

TEST(HashTable, FindLinearWalksListingOrder) {
    hash_table t(11, 0);
    for (const std::string& k : numbered_keys(20, "Item")) t.set(k.c_str(), ("v" + k).c_str(), 0);
    char* v = nullptr;
    // With a last argument of 0 the spelling has to match exactly, so "item7" misses "Item7".
    EXPECT_EQ(t.find_linear("item7", &v, 0), 0);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(t.find_linear("item7", &v, 1), 1);
    EXPECT_STREQ(v, "vItem7");
    EXPECT_EQ(t.find_linear("Item7", &v, 0), 1);
    // An empty key is turned away before the out pointer is written, so the address put in here
    // has to survive the call.
    char* untouched = reinterpret_cast<char*>(&t);
    EXPECT_EQ(t.find_linear("", &untouched, 1), 0);
    EXPECT_EQ(untouched, reinterpret_cast<char*>(&t));
}

TEST(HashTable, FindKeyByValueCountsOccurrencesInListingOrder) {
    hash_table t(17, 0);
    Strings inserted = numbered_keys(30, "n");
    for (size_t i = 0; i < inserted.size(); i++) {
        // The three values take turns over 30 keys, so n0, n3, n6 and so on hold "Red", ten in
        // all.
        const char* value = (i % 3 == 0) ? "Red" : (i % 3 == 1 ? "green" : "blue");
        t.set(inserted[i].c_str(), value, 0);
    }
    Strings reds;
    // Occurrences are numbered in listing order, not insertion order, so the expected keys are
    // gathered along the reference order.
    for (const std::string& k : reference_order(inserted, 17)) {
        char* v = nullptr;
        t.get(k.c_str(), &v);
        if (std::strcmp(v, "Red") == 0) reds.push_back(k);
    }
    ASSERT_EQ(reds.size(), 10u);
    struct Case {
        const char* value;
        int16_t nocase;
        // Above 0, only that many characters are compared: "Rex" with 2 finds "Red" through "Re".
        // With 0 the whole value has to match.
        int32_t prefix;
        int32_t occurrence;
        const char* expected;  // "" for reds[occurrence - 1], null for none
    } cases[] = {
        {"Red", 0, 0, 0, ""},    {"Red", 0, 0, 1, ""},    {"Red", 0, 0, 2, ""},
        {"Red", 0, 0, 10, ""},   {"Red", 0, 0, 11, nullptr}, {"red", 0, 0, 1, nullptr},
        {"red", 1, 0, 3, ""},    {"Rex", 0, 2, 4, ""},    {"", 0, 0, 1, nullptr},
        {"purple", 1, 0, 1, nullptr},
    };
    for (const Case& c : cases) {
        char* key = t.find_key_by_value(c.value, c.nocase, c.prefix, c.occurrence);
        if (!c.expected) {
            EXPECT_EQ(key, nullptr) << c.value << " " << c.occurrence;
        } else {
            // Occurrences count from 1 and a lower number means the first, so 0 and 1 both expect
            // reds[0] and 10 expects reds[9].
            int idx = c.occurrence < 1 ? 0 : c.occurrence - 1;
            ASSERT_NE(key, nullptr) << c.value << " " << c.occurrence;
            EXPECT_EQ(std::string(key), reds[idx]) << c.value << " " << c.occurrence;
        }
    }
}

TEST(HashTable, TrimValuesByMode) {
    struct Case {
        const char* chars;
        int32_t mode;
        const char* expected;
    } cases[] = {
        {nullptr, 0, "a b"}, {"", 1, "a b \t"}, {" \t", 2, "\t a b"}, {"\t", 0, " a b "},
        {"x", 0, "\t a b \t"}, {nullptr, 3, "\t a b \t"},
    };
    for (const Case& c : cases) {
        // Mode 0 trims both ends, 1 the left and 2 the right; 3 leaves the value alone. A null or
        // empty character list stands for white space. With "\t" alone, trimming stops at the
        // blanks just inside the tabs.
        hash_table t(3, 0);
        t.set("k", "\t a b \t", 0);
        EXPECT_EQ(t.trim_values(c.chars, c.mode), 0);
        char* v = nullptr;
        t.get("k", &v);
        EXPECT_STREQ(v, c.expected) << c.mode;
    }
}

TEST(HashTable, ClearKeepsBucketsAndTakesNewEntries) {
    hash_table t(300, 0);
    for (const std::string& k : numbered_keys(500)) t.set(k.c_str(), "v", 0);
    EXPECT_EQ(t.clear(), 1);
    EXPECT_EQ(t.bucket_count(), 300);
    EXPECT_EQ(t.size(), 0);
    EXPECT_EQ(t.used_buckets(), 0);
    // clear resets the longest-chain mark, which a removal leaves standing.
    EXPECT_EQ(t.max_chain(), 0);
    EXPECT_EQ(keys_of(t), Strings());
    EXPECT_EQ(t.set("new", "1", 1), 1);
    EXPECT_EQ(keys_of(t), Strings({"new"}));
}

TEST(HashTable, ReleasedTableTakesNoEntries) {
    hash_table t;
    t.set("a", "1", 1);
    t.release();
    EXPECT_EQ(t.buckets(), nullptr);
    EXPECT_EQ(t.bucket_count(), 0);
    EXPECT_EQ(t.size(), 0);
    EXPECT_EQ(t.set("a", "1", 1), 0);
    EXPECT_EQ(t.get("a", nullptr), 0);
    EXPECT_EQ(t.remove("a"), 0);
    // Starts at 5, so the 0 below has to come from keys, which sets the count even when it returns
    // null.
    int32_t n = 5;
    EXPECT_EQ(t.keys(&n), nullptr);
    EXPECT_EQ(n, 0);
    t.release();  // a second release is harmless
}

TEST(HashTable, LookupNodeWantsTheSameFirstByte) {
    hash_table t(1, 0);  // one bucket: every key shares the chain
    t.set("apple", "lower", 0);
    t.set("Apple", "upper", 0);
    struct Case {
        const char* key;
        const char* value;  // null: not found
    } cases[] = {
        {"APPLE", "upper"}, {"aPPLE", "lower"}, {"apple", "lower"}, {"Apple", "upper"},
        {"bpple", nullptr}, {"appl", nullptr},  {"", nullptr},
    };
    for (const Case& c : cases) {
        // The first byte has to match exactly and the rest may differ in case: "aPPLE" finds
        // "apple" and "APPLE" passes over it to "Apple". The length counts too, so "appl" finds
        // neither.
        hash_table_node* node = t.lookup_node(c.key);
        if (c.value) {
            ASSERT_NE(node, nullptr) << c.key;
            EXPECT_STREQ(node->value, c.value) << c.key;
        } else {
            EXPECT_EQ(node, nullptr) << c.key;
        }
    }
    EXPECT_EQ(t.lookup_node(nullptr), nullptr);
}

TEST(HashTable, FreeChainsDropsNodesAndTheArray) {
    hash_table t(8, 0);
    for (const std::string& k : numbered_keys(30)) t.set(k.c_str(), "v", 0);
    EXPECT_EQ(t.free_chains(nullptr, 8), 0);
    EXPECT_NE(t.buckets(), nullptr);
    // Given the table's own array, the call also nulls the table's pointer to it; later sets and
    // gets then return 0 instead of reaching freed nodes.
    EXPECT_EQ(t.free_chains(t.buckets(), t.bucket_count()), 1);
    EXPECT_EQ(t.buckets(), nullptr);
    EXPECT_EQ(t.set("after", "v", 0), 0);
    EXPECT_EQ(t.get("key1", nullptr), 0);
    // The destructor finds no array left to free a second time.
}

// ------------------------------------------------------------- listings ---


namespace {

template <typename F>
std::string printed_by(F f) {
    // Only what f prints between start and stop is returned. f has to come back normally, or the
    // capture would be left running.
    EXPECT_TRUE(capture_output_start());
    f();
    return capture_output_stop();
}

std::string histogram_line(int j, int count, long long total) {
    char line[128];
    std::snprintf(line, sizeof line, "Buckets with %2d or more entries: %d\t(Total: %lld)\n", j, count, total);
    return line;
}

}  // namespace

TEST(HashTableListing, StatsCountChainLengths) {
    // 10 buckets: one chain of three, one single node.
    Strings three = colliding_keys(3, 10);
    std::string single;
    for (int i = 0; single.empty(); i++) {
        std::string k = "s" + std::to_string(i);
        // Any bucket other than that of the three will do, so that this key forms a chain of its
        // own.
        if (reference_bucket(k, 10) != reference_bucket(three[0], 10)) single = k;
    }
    hash_table t(10, 0);
    for (const std::string& k : three) t.set(k.c_str(), "v", 0);
    t.set(single.c_str(), "v", 0);

    std::string expected = "4 entries in table, 10 bucket(s) (20.00% use)\n";
    // Index j holds the number of chains of length j: eight empty buckets, one single node and one
    // chain of three. Index 10 gathers every chain of ten or more.
    int counts[11] = {8, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    for (int j = 0; j <= 10; j++) expected += histogram_line(j, counts[j], j < 10 ? j * counts[j] : 0);
    // The mean is entries over used buckets, 4 / 2, and not over all 10 buckets.
    expected += "Mean search distance per entry: 2.00\n";
    EXPECT_EQ(printed_by([&] { t.print_stats(); }), expected);
}

TEST(HashTableListing, StatsPutLongChainsAtTen) {
    hash_table t(1, 0);
    for (const std::string& k : numbered_keys(12)) t.set(k.c_str(), "v", 0);
    std::string out = printed_by([&] { t.print_stats(); });
    EXPECT_NE(out.find("12 entries in table, 1 bucket(s) (100.00% use)\n"), std::string::npos);
    // The last row totals the real lengths: one chain with 12 entries shows 12, not 10.
    EXPECT_NE(out.find(histogram_line(10, 1, 12)), std::string::npos);
    EXPECT_NE(out.find("Mean search distance per entry: 12.00\n"), std::string::npos);

    hash_table empty(4, 0);
    std::string none = printed_by([&] { empty.print_stats(); });
    EXPECT_NE(none.find("0 entries in table, 4 bucket(s) (0.00% use)\n"), std::string::npos);
    // An empty table has no used buckets, so its mean is given as 0.00 rather than divided by
    // zero.
    EXPECT_NE(none.find("Mean search distance per entry: 0.00\n"), std::string::npos);
}

TEST(HashTableListing, BriefDumpListsPairsInOrderWithinTheLimit) {
    hash_table t(7, 0);
    Strings inserted = numbered_keys(12, "entry");
    for (const std::string& k : inserted) t.set(k.c_str(), ("value of " + k).c_str(), 0);
    t.set("a_key_that_is_much_longer_than_thirty_characters", "v", 0);
    inserted.push_back("a_key_that_is_much_longer_than_thirty_characters");

    std::string expected;
    for (const std::string& k : reference_order(inserted, 7)) {
        char* v = nullptr;
        t.get(k.c_str(), &v);
        // Keys are cut to 30 characters and values to 40, without any mark; the long key prints as
        // "a_key_that_is_much_longer_than".
        expected += k.substr(0, 30) + " " + std::string(v).substr(0, 40) + "\n";
    }
    // Zero, a negative limit and one at or above the 7 buckets all list the whole table.
    for (int32_t limit : {0, -1, 7, 100}) EXPECT_EQ(printed_by([&] { t.dump(limit, 1); }), expected) << limit;

    // A limit walks only the first buckets.
    std::string first_two;
    for (const std::string& k : reference_order(inserted, 7)) {
        // The limit counts buckets, not entries: 2 covers buckets 0 and 1 with however many keys
        // they hold.
        if (reference_bucket(k, 7) >= 2) continue;
        char* v = nullptr;
        t.get(k.c_str(), &v);
        first_two += k.substr(0, 30) + " " + std::string(v).substr(0, 40) + "\n";
    }
    EXPECT_EQ(printed_by([&] { t.dump(2, 1); }), first_two);
}

TEST(HashTableListing, FullDumpShowsBucketsNodesAndFooter) {
    Strings k = colliding_keys(2, 3);
    hash_table t(3, 0);
    t.set(k[0].c_str(), "short", 0);
    t.set(k[1].c_str(), "a value well beyond twenty characters long", 0);
    std::string out = printed_by([&] { t.dump(0, 0); });
    std::string dashes(70, '-');
    // rfind with position 0 can match only at the very start, so this checks how the output
    // begins.
    EXPECT_EQ(out.rfind(dashes + "\nhash_table object:0x", 0), 0u) << out;
    uint32_t b = reference_bucket(k[0], 3);
    EXPECT_TRUE(std::regex_search(out, std::regex("Bucket\\(" + std::to_string(b) + "\\) Node: 0x[0-9a-f]+ chained nodes:2\n")))
        << out;
    // Node addresses change from run to run and are matched by pattern. The keys consist of
    // letters and digits, so they need no escaping in a regex.
    EXPECT_TRUE(std::regex_search(out, std::regex("   1: 0x[0-9a-f]+ key:'" + k[0] + "' => 'short'\n"))) << out;
    EXPECT_TRUE(std::regex_search(
        out, std::regex("   2: 0x[0-9a-f]+ key:'" + k[1] + "' => 'a value well beyond twenty cha\\.\\.\\.'\n")))
        << out;
    // One of three buckets is in use, hence 33.33%, and it holds both nodes, hence depth 2.
    std::string footer = "\nHash Table Statistics:\nRoot size:3 Found:1 (33.33%) Max depth:2 Nodes:2\n" + dashes + "\n";
    // Stops the test on short output, where the subtraction below would wrap and substr would
    // throw.
    ASSERT_GE(out.size(), footer.size());
    EXPECT_EQ(out.substr(out.size() - footer.size()), footer);
}

TEST(HashTableListing, HeaderShowsFieldsAndRootNodes) {
    Strings k = colliding_keys(1, 4);
    hash_table t(4, 0);
    t.set(k[0].c_str(), "v", 0);
    std::string out = printed_by([&] { t.print_header(10); });
    // The printed bucket_count is the number of buckets in use, 1 of 4. max_depth is 0 although
    // there is a node, because a node that opens a bucket does not raise the longest-chain mark on
    // insertion.
    std::string fields = "table size:\t4\nbucket_count:\t1\ntotal nodes:\t1\nmax_depth:\t0\n"
                         "is_binary:\tFalse\nignore_case:\tTrue\n";
    EXPECT_NE(out.find(fields), std::string::npos) << out;
    EXPECT_EQ(out.rfind("table array:\t0x", 0), 0u) << out;
    uint32_t b = reference_bucket(k[0], 4);
    for (uint32_t i = 0; i < 4; i++) {
        // An empty bucket has a line as well, with empty quotes in place of the key.
        std::string expect = "root node: " + std::to_string(i) + "->0x[0-9a-f]+ '" + (i == b ? k[0] : "") + "'\n";
        EXPECT_TRUE(std::regex_search(out, std::regex(expect))) << expect << out;
    }
    EXPECT_EQ(out.find("root node: 4"), std::string::npos);  // no more than the buckets

    t.release();
    // With the bucket array gone, the header is cut down to these two lines and no root nodes are
    // listed.
    EXPECT_EQ(printed_by([&] { t.print_header(3); }), "table:\t\tNULL\ntable size:\t0\n");
}

// Escape typed during a dump ends the walk; other keys are dropped.
class HashTableDumpKeys : public ::testing::Test {
protected:
    pty_session pty;
    // TearDown runs even when SetUp skips the test, so this records whether there is a session to
    // stop.
    bool started = false;
    void SetUp() override {
        platform_keyboard_reset();
        started = pty_session_start(&pty, 100, 30);
        if (!started) GTEST_SKIP() << "no pseudo-terminal";
        console_open(1);
        EXPECT_EQ(console_kbhit(), 0);  // raw mode before keys are typed
        // Takes off whatever the terminal has received so far, so that the next read starts with
        // the output of the dump.
        pty_session_read(&pty, 20);
    }
    void TearDown() override {
        if (started) {
            platform_keyboard_reset();
            pty_session_stop(&pty);
        }
        // These two calls run with or without a session, and only after it has been stopped, so
        // that later tests do not inherit its console state.
        reset_text_colour();
        console_open(1);
    }
    void type(const char* keys) { pty_session_send(&pty, keys, std::strlen(keys)); }
};

TEST_F(HashTableDumpKeys, EscapeStopsTheWalkButNotTheFooter) {
    hash_table t(5, 0);
    for (const std::string& k : numbered_keys(20)) t.set(k.c_str(), "v", 0);
    int32_t used = t.used_buckets();
    // With no bucket in use, an undisturbed walk would also report Found:0 and could not be told
    // from a stopped one.
    ASSERT_GT(used, 0);

    type("x");
    // Gives the key time to arrive, so that it is already waiting when the dump looks for input.
    sleep_ms(30);
    t.dump(0, 0);
    std::string walked = pty_session_read(&pty, 100);
    // The trailing blank ends the number, so that Found:5 cannot match the start of a longer one.
    EXPECT_NE(walked.find("Found:" + std::to_string(used) + " "), std::string::npos) << walked;
    EXPECT_EQ(console_kbhit(), 0);  // the other key was read and dropped

    type("\x1b");
    sleep_ms(30);
    t.dump(0, 0);
    std::string stopped = pty_session_read(&pty, 100);
    // Escape was waiting before the walk began, so not even the first bucket is printed, and the
    // footer, which still appears, counts 0 found.
    EXPECT_EQ(stopped.find("Bucket("), std::string::npos) << stopped;
    EXPECT_NE(stopped.find("Hash Table Statistics:"), std::string::npos) << stopped;
    EXPECT_NE(stopped.find("Root size:5 Found:0 (0.00%)"), std::string::npos) << stopped;
}
