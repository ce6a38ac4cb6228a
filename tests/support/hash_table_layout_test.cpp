// The hash table's observable layout (listing order, chain counts, the
// counters and which spelling a lookup finds) against a model that follows
// the table's rules step by step: every resize relinks every node at once,
// a new node goes right after its bucket's first node, lookups walk the
// chain. Large tables put their relinks off until a walk needs the chains;
// the runs below make them grow, shrink, take removals and meet other
// spellings of their keys while relinks are pending, and compare after
// every kind of step.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/digests.h"
#include "support/hash_table.h"
#include "support/heap_strings.h"

namespace {

struct ModelNode {
    std::string key;
    std::string value;
    uint32_t fold;
};

bool equal_nocase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

uint32_t model_fold(const std::string& key) {
    char digest[33];
    md5_string(digest, key.data(), key.size());
    uint32_t h = 0;
    for (int i = 0; i < 32; i++) h = (h << 1) ^ static_cast<unsigned char>(digest[i]);
    return h;
}

// The table's rules, written plainly.
struct Model {
    std::vector<std::vector<ModelNode>> chains;
    int32_t used = 0, entries = 0, nodes = 0, max_chain = 0;

    explicit Model(int32_t buckets) : chains(buckets) {}
    int32_t count() const { return static_cast<int32_t>(chains.size()); }

    int needs_resize() const {
        if (count() < 200 || used <= 0 || !(count() < 2 * used)) return 0;
        double mean = double(entries) / used;
        if (mean > 2.5) return 1;
        if (mean >= 1.0) return 0;
        return -1;
    }
    void resize(int direction) {
        if (direction == 0) return;
        int32_t wanted = direction < 0 ? std::max(100, count() / 2) : count() + 100;
        std::vector<std::vector<ModelNode>> fresh(wanted);
        nodes = max_chain = used = 0;
        for (auto& chain : chains) {
            for (auto& n : chain) {
                auto& c = fresh[n.fold % uint32_t(wanted)];
                if (c.empty()) {
                    c.push_back(n);
                    used++;
                } else {
                    c.insert(c.begin() + 1, n);
                }
                max_chain = std::max(max_chain, int32_t(c.size()));
                nodes++;
            }
        }
        chains.swap(fresh);
    }
    void set(const std::string& key, const std::string& value, bool autoresize = true) {
        if (autoresize) resize(needs_resize());
        uint32_t fold = model_fold(key);
        auto& c = chains[fold % uint32_t(count())];
        for (auto& n : c) {
            if (n.key == key) {
                n.value = value;
                return;
            }
        }
        if (c.empty()) {
            c.push_back({key, value, fold});
            used++;
        } else {
            c.insert(c.begin() + 1, ModelNode{key, value, fold});
            max_chain = std::max(max_chain, int32_t(c.size()));
        }
        entries++;
        nodes++;
    }
    const ModelNode* get(const std::string& key) const {
        const auto& c = chains[model_fold(key) % uint32_t(count())];
        for (const auto& n : c)
            if (n.key[0] == key[0] && equal_nocase(n.key, key)) return &n;
        return nullptr;
    }
    bool remove(const std::string& key) {
        auto& c = chains[model_fold(key) % uint32_t(count())];
        for (size_t i = 0; i < c.size(); i++) {
            if (!equal_nocase(c[i].key, key)) continue;
            c.erase(c.begin() + long(i));
            if (c.empty()) used--;
            entries--;
            nodes--;
            return true;
        }
        return false;
    }
    std::vector<std::string> listing() const {
        std::vector<std::string> out;
        for (const auto& c : chains)
            for (const auto& n : c) out.push_back(n.key);
        return out;
    }
};

std::vector<std::string> listing_of(const hash_table& t) {
    int32_t n = 0;
    char** keys = t.keys(&n);
    std::vector<std::string> out;
    for (int32_t i = 0; i < n; i++) out.push_back(keys[i]);
    argv_free(&keys, n);
    return out;
}

void expect_counters(const hash_table& t, const Model& m, const char* where) {
    ASSERT_EQ(t.bucket_count(), m.count()) << where;
    ASSERT_EQ(t.used_buckets(), m.used) << where;
    ASSERT_EQ(t.entries, m.entries) << where;
    ASSERT_EQ(t.node_count, m.nodes) << where;
    ASSERT_EQ(t.max_chain(), m.max_chain) << where;
    ASSERT_EQ(t.needs_resize(), m.needs_resize()) << where;
}

void expect_layout(const hash_table& t, const Model& m, const char* where) {
    ASSERT_NO_FATAL_FAILURE(expect_counters(t, m, where));
    ASSERT_EQ(listing_of(t), m.listing()) << where;
    hash_table_node** buckets = t.buckets();
    for (int32_t i = 0; i < m.count(); i++) {
        const auto& c = m.chains[i];
        if (c.empty()) {
            ASSERT_EQ(buckets[i], nullptr) << where << " bucket " << i;
        } else {
            ASSERT_NE(buckets[i], nullptr) << where << " bucket " << i;
            ASSERT_EQ(buckets[i]->chain_count, int32_t(c.size())) << where << " bucket " << i;
        }
    }
}

// Keys in several spellings, so that some lookups and removals meet other
// spellings of a key in the same bucket.
std::string spelling(std::mt19937& rng, int pool) {
    std::string k = "Key" + std::to_string(rng() % pool);
    for (char& c : k)
        if (rng() % 4 == 0 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) c ^= 32;
    return k;
}

// count_every: how often the counters are read (0: only at the end), which
// is also how long the table's counts may stay pending; fixed_share: the
// share of sets made without the resize check.
void run(unsigned seed, int steps, int pool, int remove_share, int walk_every, int count_every = 97,
         int fixed_share = 0) {
    std::mt19937 rng(seed);
    hash_table t(250, 0);
    Model m(250);
    for (int step = 1; step <= steps; step++) {
        std::string key = spelling(rng, pool);
        unsigned what = rng() % 100;
        if (int(what) < remove_share) {
            ASSERT_EQ(t.remove(key.c_str()) == 1, m.remove(key)) << "remove " << key << " at " << step;
        } else if (what < 70) {
            std::string value = "v" + std::to_string(step);
            const bool check = int(rng() % 100) >= fixed_share;
            ASSERT_EQ(t.set(key.c_str(), value.c_str(), check ? 1 : 0), 1);
            m.set(key, value, check);
        } else {
            char* value = nullptr;
            const ModelNode* expected = m.get(key);
            ASSERT_EQ(t.get(key.c_str(), &value), expected ? 1 : 0) << "get " << key << " at " << step;
            if (expected) {
                ASSERT_EQ(std::string(value), expected->value) << "get " << key << " at " << step;
            }
        }
        if (count_every && step % count_every == 0) {
            ASSERT_NO_FATAL_FAILURE(expect_counters(t, m, "counters"));
        }
        if (walk_every && step % walk_every == 0) {
            ASSERT_NO_FATAL_FAILURE(expect_layout(t, m, "walk"));
        }
    }
    ASSERT_NO_FATAL_FAILURE(expect_layout(t, m, "end"));
}

}  // namespace

TEST(HashTableLayout, GrowingTableWithoutWalksMatchesTheRules) { run(1, 40000, 30000, 0, 0); }

TEST(HashTableLayout, WalksBetweenPendingRelinks) { run(2, 40000, 30000, 3, 5000); }

TEST(HashTableLayout, RemovalsAndOtherSpellingsWhileRelinksArePending) { run(3, 60000, 9000, 25, 0); }

// The counters of a large table are put off until they are read; these
// runs read them seldom or only at the end, so that many resizes, removals,
// sets without the check and replacements are replayed at once.
TEST(HashTableLayout, CountersReadOnlyAtTheEnd) { run(6, 60000, 40000, 0, 0, 0); }

TEST(HashTableLayout, CountersPendingThroughRemovalsAndSetsWithoutTheCheck) {
    run(7, 60000, 12000, 20, 0, 0, 15);
    run(8, 30000, 6000, 30, 0, 4999, 40);
}

TEST(HashTableLayout, CountersPendingWhileWalksRelinkTheChains) { run(9, 40000, 30000, 5, 7000, 0, 10); }

// A table filled past its load without the check grows by one step at
// each checked set that follows, replacing a value or not, until its load
// falls back under the limit; with the counts pending every one of those
// checks is replayed.
TEST(HashTableLayout, OverloadedTableGrowsOneStepPerCheckedSet) {
    hash_table t(250, 0);
    Model m(250);
    for (int i = 0; i < 6000; i++) {
        std::string k = "o" + std::to_string(i);
        t.set(k.c_str(), "x", 0);
        m.set(k, "x", false);
    }
    // The first check resizes at once (large table: the counts go pending).
    t.set("o1", "y", 1);
    m.set("o1", "y");
    for (int i = 0; i < 400; i++) {
        std::string k = "o" + std::to_string(i % 50);
        t.set(k.c_str(), "z", 1);
        m.set(k, "z");
        if (i % 3 == 0) {
            std::string fresh = "n" + std::to_string(i);
            t.set(fresh.c_str(), "w", i % 2 == 0 ? 1 : 0);
            m.set(fresh, "w", i % 2 == 0);
        }
        if (i % 9 == 0) {
            std::string gone = "o" + std::to_string(3000 + i);
            ASSERT_EQ(t.remove(gone.c_str()) == 1, m.remove(gone));
        }
    }
    ASSERT_GT(m.count(), 1000);
    ASSERT_NO_FATAL_FAILURE(expect_layout(t, m, "after the checks"));
}

// Keys that come and go in a table of steady size while its counts are
// pending pile up steps until they are replayed on the way.
TEST(HashTableLayout, SteadySizeChurnWhileCountsArePending) {
    hash_table t(250, 0);
    Model m(250);
    std::vector<std::string> present;
    for (int i = 0; i < 5000; i++) {
        std::string k = "s" + std::to_string(i);
        t.set(k.c_str(), "v", 1);
        m.set(k, "v");
        present.push_back(k);
    }
    std::mt19937 rng(11);
    for (int step = 0; step < 30000; step++) {
        std::string k = "c" + std::to_string(step);
        t.set(k.c_str(), "w", 1);
        m.set(k, "w");
        size_t at = rng() % present.size();
        ASSERT_EQ(t.remove(present[at].c_str()) == 1, m.remove(present[at])) << present[at];
        present[at] = k;
    }
    ASSERT_NO_FATAL_FAILURE(expect_layout(t, m, "after the churn"));
}

TEST(HashTableLayout, ShrinkingAfterManyRemovals) {
    std::mt19937 rng(4);
    hash_table t(250, 0);
    Model m(250);
    for (int i = 0; i < 12000; i++) {
        std::string k = "n" + std::to_string(i);
        t.set(k.c_str(), "x", 1);
        m.set(k, "x");
    }
    for (int i = 0; i < 12000; i++) {
        if (rng() % 10 < 8) {
            std::string k = "N" + std::to_string(i);  // another spelling
            ASSERT_EQ(t.remove(k.c_str()) == 1, m.remove(k));
        }
        // Small values and sets now and then let the table shrink on a set.
        if (i % 7 == 0) {
            std::string k = "m" + std::to_string(i);
            t.set(k.c_str(), "y", 1);
            m.set(k, "y");
        }
    }
    ASSERT_NO_FATAL_FAILURE(expect_layout(t, m, "after shrinking"));
}

TEST(HashTableLayout, ClearAndReleaseWithRelinksPending) {
    hash_table t(250, 0);
    for (int i = 0; i < 8000; i++) t.set(("c" + std::to_string(i)).c_str(), "v", 1);
    EXPECT_EQ(t.clear(), 1);
    EXPECT_EQ(t.size(), 0);
    EXPECT_EQ(t.used_buckets(), 0);
    Model m(t.bucket_count());
    for (int i = 0; i < 3000; i++) {
        std::string k = "d" + std::to_string(i);
        t.set(k.c_str(), "w", 1);
        m.set(k, "w");
    }
    ASSERT_NO_FATAL_FAILURE(expect_layout(t, m, "after clear"));
    for (int i = 0; i < 8000; i++) t.set(("e" + std::to_string(i)).c_str(), "v", 1);
    t.release();
    EXPECT_EQ(t.buckets(), nullptr);
    EXPECT_EQ(t.set("x", "y", 1), 0);
}

TEST(HashTableLayout, FindExactIgnoresOtherSpellings) {
    hash_table t(250, 0);
    t.set("Alpha", "1", 1);
    t.set("alpha", "2", 1);
    ASSERT_NE(t.find_exact("alpha"), nullptr);
    EXPECT_STREQ(t.find_exact("alpha")->value, "2");
    EXPECT_STREQ(t.find_exact("Alpha")->value, "1");
    EXPECT_EQ(t.find_exact("ALPHA"), nullptr);
}

TEST(Md5, DigestOfOneBlockAndOfMoreAgreeWithTheContext) {
    // Lengths around the one-block limit (55 bytes) and beyond.
    for (size_t len : {0u, 1u, 54u, 55u, 56u, 63u, 64u, 65u, 200u}) {
        std::string text(len, 'q');
        for (size_t i = 0; i < len; i++) text[i] = char('a' + i % 26);
        unsigned char fast[16], slow[16];
        md5_digest(text.data(), len, fast);
        md5_context ctx;
        md5_init(&ctx);
        md5_update(&ctx, reinterpret_cast<const unsigned char*>(text.data()), len);
        md5_final(slow, &ctx);
        EXPECT_EQ(0, memcmp(fast, slow, 16)) << len;
    }
    char hex[33];
    md5_string(hex, "The quick brown fox jumps over the lazy dog", 43);
    EXPECT_STREQ(hex, "9e107d9d372bb6826bd81d3542a419d6");
}

TEST(HashTableLayout, FirstNodesRemovedAfterInsertsWhileRelinksArePending) {
    // A large table keeps relinks pending; then every step adds a key and
    // removes another, so first nodes go while their buckets hold nodes
    // inserted after the last relink.
    std::mt19937 rng(5);
    hash_table t(250, 0);
    Model m(250);
    std::vector<std::string> present;
    for (int i = 0; i < 6000; i++) {
        std::string k = "p" + std::to_string(i);
        t.set(k.c_str(), "v", 1);
        m.set(k, "v");
        present.push_back(k);
    }
    for (int step = 0; step < 20000; step++) {
        std::string k = "q" + std::to_string(step);
        t.set(k.c_str(), "w", 1);
        m.set(k, "w");
        present.push_back(k);
        size_t at = rng() % present.size();
        std::string gone = present[at];
        present[at] = present.back();
        present.pop_back();
        ASSERT_EQ(t.remove(gone.c_str()), 1);
        ASSERT_TRUE(m.remove(gone));
        if (step % 4999 == 0) {
            ASSERT_NO_FATAL_FAILURE(expect_counters(t, m, "steady"));
        }
    }
    ASSERT_NO_FATAL_FAILURE(expect_layout(t, m, "after the churn"));
}

namespace {

// Pairs of keys whose MD5 texts fold to the same 32 bits: they share a
// bucket at every size of the table, so their order within it follows
// every relink the table makes.
const char* const kSameFold[][2] = {
    {"f29803", "f147260"}, {"f8007", "f148804"},   {"f90017", "f246137"},
    {"f192907", "f253744"}, {"f235428", "f255303"}, {"f85680", "f277857"},
};

// Grows a table of the given size to about `keys` entries by sets alone,
// with the pairs above put in at chosen moments (both at the start, far
// apart, side by side, late), reading the listing every walk_every sets
// (0: only at the end).
void grow_with_shared_folds(int32_t size, int keys, int walk_every) {
    hash_table t(size, 0);
    Model m(size);
    auto put = [&](const std::string& k) {
        ASSERT_EQ(t.set(k.c_str(), "v", 1), 1);
        m.set(k, "v");
    };
    ASSERT_NO_FATAL_FAILURE(put(kSameFold[0][0]));
    ASSERT_NO_FATAL_FAILURE(put(kSameFold[0][1]));
    for (int i = 0; i < keys; i++) {
        if (i == keys / 20) {
            ASSERT_NO_FATAL_FAILURE(put(kSameFold[1][0]));
        }
        if (i == keys * 4 / 5) {
            ASSERT_NO_FATAL_FAILURE(put(kSameFold[1][1]));
        }
        if (i == keys / 4) {
            ASSERT_NO_FATAL_FAILURE(put(kSameFold[2][1]));
            ASSERT_NO_FATAL_FAILURE(put(kSameFold[2][0]));
        }
        if (i == keys / 2) {
            ASSERT_NO_FATAL_FAILURE(put(kSameFold[3][0]));
        }
        if (i == keys / 2 + 1) {
            ASSERT_NO_FATAL_FAILURE(put(kSameFold[3][1]));
        }
        if (i == keys - 3) {
            ASSERT_NO_FATAL_FAILURE(put(kSameFold[4][0]));
            ASSERT_NO_FATAL_FAILURE(put(kSameFold[4][1]));
        }
        if (i == keys / 10) {
            ASSERT_NO_FATAL_FAILURE(put(kSameFold[5][0]));
        }
        if (i == keys / 10 * 9) {
            ASSERT_NO_FATAL_FAILURE(put(kSameFold[5][1]));
        }
        ASSERT_NO_FATAL_FAILURE(put("g" + std::to_string(i)));
        if (walk_every && i % walk_every == walk_every - 1) {
            ASSERT_NO_FATAL_FAILURE(expect_layout(t, m, "walk"));
        }
    }
    ASSERT_GT(m.count(), size + 2000);
    ASSERT_NO_FATAL_FAILURE(expect_layout(t, m, "end"));
}

}  // namespace

TEST(HashTableLayout, KeysOfOneFoldShareEveryBucket) {
    for (const auto& pair : kSameFold) {
        EXPECT_EQ(hash_table_fold(pair[0]), hash_table_fold(pair[1])) << pair[0] << " " << pair[1];
    }
}

// A table that only grows is listed from the nodes of its final buckets;
// bucket counts of several starting sizes (one whose steps share no large
// divisor, 201, 301, ...), listings read only at the end or now and then.
TEST(HashTableLayout, GrowthAloneListsAsEveryRelinkWould) {
    const struct {
        int32_t size;
        int keys;
        int walk_every;
    } cases[] = {
        {250, 24000, 0}, {250, 20000, 4000}, {201, 16000, 0}, {1000, 20000, 0}, {2050, 20000, 7000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + ", walk every " + std::to_string(c.walk_every));
        ASSERT_NO_FATAL_FAILURE(grow_with_shared_folds(c.size, c.keys, c.walk_every));
    }
}

// Growth with lookups that meet other spellings of a key (which read the
// chains) and walks, but no removal.
TEST(HashTableLayout, GrowthWithWalksAndOtherSpellings) { run(12, 40000, 30000, 0, 6000); }
