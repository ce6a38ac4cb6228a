// hash_table: chained hash table of text keys and values.
#include "support/hash_table.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <unordered_map>

#include "platform/heap_blocks.h"
#include "support/console.h"
#include "support/digests.h"
#include "support/strings.h"
#include "support/support_state.h"

namespace {

char* copy_text(const char* s)
{
    if (!s) s = "";
    size_t n = std::strlen(s);
    char* out = static_cast<char*>(std::malloc(n + 1));
    if (out) std::memcpy(out, s, n + 1);
    return out;
}

// Puts a copy of text into *slot, in the block already there when it fits
// (and is not far larger than the text); false when memory runs out.
bool replace_text(char** slot, const char* text)
{
    if (!text) text = "";
    const size_t n = std::strlen(text);
    char* cur = *slot;
    if (cur) {
        const size_t cap = platform_heap_block_size(cur);
        if (n < cap && (cap <= 256 || n >= cap / 4)) {
            std::memmove(cur, text, n + 1);
            return true;
        }
    }
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (!copy) return false;
    std::memcpy(copy, text, n + 1);
    std::free(cur);
    *slot = copy;
    return true;
}

inline unsigned char fold(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

// Equality of two texts; ASCII case folded when nocase; only the first
// limit characters when limit > 0.
bool texts_equal(const char* a, const char* b, bool nocase, int32_t limit)
{
    for (int32_t i = 0; limit <= 0 || i < limit; i++) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (nocase ? fold(ca) != fold(cb) : ca != cb) return false;
        if (ca == 0) return true;
    }
    return true;
}

// Frees a value that has a block of its own (one in the node's room goes
// with the node).
void free_value(hash_table_node* node)
{
    if (node->value_room == 0) std::free(node->value);
    node->value = nullptr;
}

void free_node(hash_table_node* node)
{
    free_value(node);
    std::free(node);
}

// A new node (one block) holding copies of key and value; null when memory
// runs out.
hash_table_node* new_node(const char* key, const char* value, uint32_t fold)
{
    if (!value) value = "";
    const size_t key_len = std::strlen(key);
    const size_t value_len = std::strlen(value);
    if (key_len > SIZE_MAX / 4 || value_len > SIZE_MAX / 4) return nullptr;
    const size_t asked = sizeof(hash_table_node) + key_len + 1 + value_len + 1;
    char* block = static_cast<char*>(std::malloc(asked));
    if (!block) return nullptr;
    // The value's room is all the block holds after the key: the heap
    // rounds blocks up, and the spare bytes let the value grow in place.
    size_t room = platform_heap_block_size(block) - (sizeof(hash_table_node) + key_len + 1);
    if (room < value_len + 1) room = value_len + 1;
    if (room > UINT32_MAX) room = UINT32_MAX;
    hash_table_node* node = reinterpret_cast<hash_table_node*>(block);
    node->next = nullptr;
    node->chain_count = 0;
    node->fold = fold;
    node->live_slot = 0;
    node->key = block + sizeof(hash_table_node);
    std::memcpy(node->key, key, key_len + 1);
    node->value = node->key + key_len + 1;
    node->value_room = static_cast<uint32_t>(room);
    std::memcpy(node->value, value, value_len + 1);
    return node;
}

// Puts a copy of text into the node's value: in the room or block already
// there when it fits; false (value unchanged) when memory runs out.
bool replace_value(hash_table_node* node, const char* text)
{
    if (!text) text = "";
    if (node->value_room) {
        const size_t n = std::strlen(text);
        if (n < node->value_room) {
            std::memmove(node->value, text, n + 1);
            return true;
        }
        char* copy = static_cast<char*>(std::malloc(n + 1));
        if (!copy) return false;
        std::memcpy(copy, text, n + 1);
        node->value = copy;
        node->value_room = 0;
        return true;
    }
    return replace_text(&node->value, text);
}

// The index's hash of a key: the same for every spelling of the key in
// another letter case, so one probe finds all of them.
inline uint32_t key_hash(const char* key)
{
    uint32_t h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(key); *p; ++p)
        h = (h ^ fold(*p)) * 16777619u;
    return h;
}

// a % d without a division, for the d of one resize (d above 0).
struct FastModulo {
    uint64_t m;
    uint32_t d;
    explicit FastModulo(uint32_t divisor) : m(UINT64_C(0xFFFFFFFFFFFFFFFF) / divisor + 1), d(divisor) {}
    uint32_t operator()(uint32_t a) const
    {
        // The top 64 bits of the 96-bit product (m * a) * d: one wide
        // multiplication where the compiler has a 128-bit type, else two
        // 32-bit halves, which give the same.
        const uint64_t x = m * a;
#if defined(__SIZEOF_INT128__)
        return static_cast<uint32_t>((static_cast<unsigned __int128>(x) * d) >> 64);
#else
        const uint64_t high = (x >> 32) * d;
        const uint64_t low = (x & 0xFFFFFFFFu) * d;
        return static_cast<uint32_t>((high + (low >> 32)) >> 32);
#endif
    }
};

enum : int32_t { CHANGE_RELINK = 0, CHANGE_INSERT = 1, CHANGE_REMOVE = 2 };
// The kinds of step recorded while the counters are pending.
enum : uint32_t { EVENT_CHECKS = 0, EVENT_INSERT = 1, EVENT_REMOVE = 2 };
// An insert whose set made a resize check first.
constexpr uint32_t kEventChecked = 4;

// A node joins a bucket of length nodes: an empty bucket becomes used, a
// longer chain may raise the longest recorded (a first node never does).
inline void count_join(uint32_t& length, int32_t& used, int32_t& longest)
{
    if (length++ == 0) {
        used++;
    } else if (static_cast<int32_t>(length) > longest) {
        longest = static_cast<int32_t>(length);
    }
}

// The rule of needs_resize over given counters.
int16_t resize_direction(int32_t buckets, int32_t used, int32_t entries, double load_limit)
{
    if (buckets < HASH_TABLE_MIN_AUTORESIZE || used <= 0) return 0;
    if (!(buckets < 2 * used)) return 0;
    double mean = static_cast<double>(entries) / used;
    if (mean > load_limit) return 1;
    if (mean >= 1.0) return 0;
    return -1;
}
// A pending change keeps its kind in the two low bits of a node's address.
static_assert(alignof(std::max_align_t) >= 4, "heap blocks leave two low address bits free");

// Tables smaller than this relink their chains at once when they resize.
constexpr int32_t kDeferRelinkFrom = 2048;
// Inserts made while changes are pending, at most, before the changes are
// made (the insert numbers stay within a chain count).
constexpr uint32_t kMostPendingInserts = 1u << 30;

}  // namespace

uint32_t hash_table_fold(const char* key)
{
    if (!key) return 0;
    unsigned char digest[16];
    md5_digest(key, std::strlen(key), digest);
    // The fold runs over the digest's 32 lower-case hexadecimal characters,
    // two per byte: the table holds what a byte's pair adds.
    static constexpr auto pairs = [] {
        const char hex[] = "0123456789abcdef";
        std::array<uint16_t, 256> t{};
        for (int b = 0; b < 256; b++)
            t[b] = static_cast<uint16_t>((static_cast<unsigned char>(hex[b >> 4]) << 1) ^
                                         static_cast<unsigned char>(hex[b & 15]));
        return t;
    }();
    uint32_t h = 0;
    for (int i = 0; i < 16; i++) h = (h << 2) ^ pairs[digest[i]];
    return h;
}

uint32_t hash_table_hash(const char* key, int32_t bucket_count)
{
    if (!key || bucket_count < 1) return 0;
    return hash_table_fold(key) % static_cast<uint32_t>(bucket_count);
}

uint32_t hash_table::index_of(uint32_t fold) const
{
    return bucket_count_ > 0 ? fold % static_cast<uint32_t>(bucket_count_) : 0;
}

namespace {
// The next table version (see hash_table::version).
uint64_t& next_table_version = supportState.next_table_version;
}  // namespace

void hash_table::init_fields()
{
    version = ++next_table_version;
    buckets_ = nullptr;
    used_buckets_ = 0;
    entries = 0;
    bucket_count_ = 0;
    node_count = 0;
    max_chain_ = 0;
    grow_by = HASH_TABLE_GROW_BY;
    node_size = static_cast<int32_t>(sizeof(hash_table_node));
    load_limit = 2.5;
    ignore_case = 1;
    is_binary = 0;
    chains_count_ = 0;
}

hash_table::hash_table(int32_t size, int16_t binary)
{
    init_fields();
    is_binary = binary;
    resize(1, size);
}

hash_table::hash_table() : hash_table(0, 0) {}

hash_table::~hash_table()
{
    release();
}

void hash_table::release()
{
    version = ++next_table_version;
    int16_t binary = is_binary;
    if (buckets_) free_chains(buckets_, chains_count_);
    forget_nodes();
    std::vector<IndexSlot>().swap(index_);
    std::vector<uint32_t>().swap(lengths_);
    std::vector<hash_table_node*>().swap(live_);
    std::vector<uint32_t>().swap(live_folds_);
    std::vector<PendingChange>().swap(pending_);
    std::vector<CountEvent>().swap(count_events_);
    init_fields();
    is_binary = binary;
    node_size = 0;
}

// ---- The index of keys and the list of nodes ----

bool hash_table::index_grow()
{
    size_t size = index_.empty() ? 64 : index_.size() * 2;
    std::vector<IndexSlot> old;
    try {
        old.swap(index_);
        index_.assign(size, IndexSlot{0, 0});
    } catch (...) {
        index_.swap(old);
        return false;
    }
    for (const IndexSlot& s : old) {
        if (!s.number) continue;
        size_t at = s.hash & (index_.size() - 1);
        while (index_[at].number) at = (at + 1) & (index_.size() - 1);
        index_[at] = s;
    }
    return true;
}

void hash_table::index_insert(hash_table_node* node, uint32_t hash)
{
    const size_t mask = index_.size() - 1;
    size_t at = hash & mask;
    while (index_[at].number) at = (at + 1) & mask;
    index_[at] = IndexSlot{hash, node->live_slot + 1};
    index_used_++;
}

void hash_table::index_erase(hash_table_node* node, uint32_t hash)
{
    if (index_.empty()) return;
    const size_t mask = index_.size() - 1;
    const uint32_t number = node->live_slot + 1;
    size_t at = hash & mask;
    while (index_[at].number && index_[at].number != number) at = (at + 1) & mask;
    if (!index_[at].number) return;
    // Backward shift: later slots of the run move up so that no probe stops
    // short of them.
    size_t hole = at;
    for (size_t next = (hole + 1) & mask; index_[next].number; next = (next + 1) & mask) {
        size_t home = index_[next].hash & mask;
        // The entry may fill the hole when its probe from home passes the
        // hole before it reaches where the entry stands.
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            index_[hole] = index_[next];
            hole = next;
        }
    }
    index_[hole] = IndexSlot{0, 0};
    index_used_--;
}

bool hash_table::live_add(hash_table_node* node)
{
    try {
        live_.push_back(node);
        live_folds_.push_back(node->fold);
    } catch (...) {
        if (live_.size() > live_folds_.size()) live_.pop_back();
        return false;
    }
    node->live_slot = static_cast<uint32_t>(live_.size() - 1);
    return true;
}

void hash_table::live_remove(hash_table_node* node)
{
    const uint32_t at = node->live_slot;
    if (at >= live_.size() || live_[at] != node) return;
    const uint32_t last = static_cast<uint32_t>(live_.size() - 1);
    if (at != last) {
        // The last node takes the freed place: its index entry follows it.
        hash_table_node* moved = live_[last];
        if (!index_.empty()) {
            const size_t mask = index_.size() - 1;
            for (size_t i = key_hash(moved->key) & mask; index_[i].number; i = (i + 1) & mask) {
                if (index_[i].number == last + 1) {
                    index_[i].number = at + 1;
                    break;
                }
            }
        }
        live_[at] = moved;
        live_folds_[at] = live_folds_[last];
        moved->live_slot = at;
    }
    live_.pop_back();
    live_folds_.pop_back();
}

void hash_table::forget_nodes()
{
    drop_pending_nodes();
    pending_.clear();
    pending_inserts_ = 0;
    index_.clear();
    index_used_ = 0;
    live_.clear();
    live_folds_.clear();
    std::fill(lengths_.begin(), lengths_.end(), 0u);
    counts_pending_ = false;
    count_events_.clear();
}

// Nodes per bucket for count buckets, worked out from the folds: the
// counters a relink into count buckets ends with. The nodes counted are
// those present before the recorded step before_event: the nodes of the
// table now, with the ones put in since taken away and the ones taken out
// since put back (the counts are unsigned, so a node that came and went in
// between adds and takes one and leaves its bucket as it was). With no
// removal recorded the list of nodes is in the order they came, so that
// with prefix given the nodes counted are its first prefix ones. False
// (nothing changed) when memory runs out.
bool hash_table::count_chains(int32_t count, size_t before_event, size_t prefix)
{
    // The counts go into the block already there: a table that grows by a
    // step at a time would otherwise take (and fault in) a fresh block on
    // every resize. The block grows by doubling so that it is seldom moved.
    const size_t wanted = static_cast<size_t>(count);
    if (wanted > lengths_.capacity()) {
        try {
            std::vector<uint32_t> bigger;
            bigger.reserve(std::max(wanted, lengths_.capacity() * 2));
            lengths_.swap(bigger);
        } catch (...) {
            return false;
        }
    }
    lengths_.assign(wanted, 0u);
    uint32_t* lengths = lengths_.data();
    const FastModulo mod(static_cast<uint32_t>(count));
    // First the counts alone (the loop a table of many nodes runs at every
    // resize), then the used buckets and the longest chain from the counts,
    // which are fewer than the nodes and read in order.
    const uint32_t* folds = live_folds_.data();
    const size_t nodes = prefix < live_folds_.size() ? prefix : live_folds_.size();
    for (size_t i = 0; i < nodes; i++) lengths[mod(folds[i])]++;
    if (prefix != SIZE_MAX) before_event = count_events_.size();
    for (size_t i = before_event; i < count_events_.size(); i++) {
        const CountEvent& e = count_events_[i];
        const uint32_t kind = e.word & 3;
        if (kind == EVENT_INSERT) lengths[mod(e.fold)]--;
        else if (kind == EVENT_REMOVE) lengths[mod(e.fold)]++;
    }
    // Eight lanes side by side, which the compiler can run as one vector.
    uint32_t lane_used[8] = {}, lane_longest[8] = {};
    size_t b = 0;
    for (; b + 8 <= wanted; b += 8) {
        for (int k = 0; k < 8; k++) {
            const uint32_t n = lengths[b + k];
            lane_used[k] += n != 0;
            lane_longest[k] = n > lane_longest[k] ? n : lane_longest[k];
        }
    }
    for (; b < wanted; b++) {
        const uint32_t n = lengths[b];
        lane_used[0] += n != 0;
        lane_longest[0] = n > lane_longest[0] ? n : lane_longest[0];
    }
    int32_t used = 0;
    uint32_t longest = 0;
    for (int k = 0; k < 8; k++) {
        used += static_cast<int32_t>(lane_used[k]);
        longest = lane_longest[k] > longest ? lane_longest[k] : longest;
    }
    used_buckets_ = used;
    max_chain_ = static_cast<int32_t>(longest);
    node_count = static_cast<int32_t>(live_.size());
    return true;
}

// ---- The counters put off ----

void hash_table::settle_counts() const
{
    if (counts_pending_) const_cast<hash_table*>(this)->apply_counts();
}

// Records a step (kind, with kEventChecked for an insert whose set made the
// check just recorded: that check then goes with the insert). Without
// memory for it the table cannot go on, as when a relink put off cannot be
// made (the containers' fatal path).
void hash_table::log_count_event(uint32_t kind, uint32_t fold)
{
    try {
        if (count_events_.size() == count_events_.capacity()) count_events_.reserve(count_events_.size() * 2 + 64);
        if (kind & kEventChecked) {
            // Without a check just recorded, the set's check came before
            // the counts went pending (it made the resize that began them).
            if (count_events_.empty() || (count_events_.back().word & 3) != EVENT_CHECKS) {
                kind &= ~kEventChecked;
            } else if ((count_events_.back().word >> 2) == 1) {
                count_events_.back() = CountEvent{fold, kind};
                return;
            } else {
                count_events_.back().word -= 4;
            }
        }
        if (kind == EVENT_CHECKS) {
            // Checks with no step between them form one run.
            if (!count_events_.empty() && (count_events_.back().word & 3) == EVENT_CHECKS &&
                count_events_.back().word < 0xFFFFFFF0u) {
                count_events_.back().word += 4;
                return;
            }
            count_events_.push_back(CountEvent{0, EVENT_CHECKS | 4u});
            return;
        }
        count_events_.push_back(CountEvent{fold, kind});
    } catch (...) {
        fatal_exit("FATAL: Malloc failed in hash_table::resize()\n", 0);
    }
}

// The bucket count a resize in the given direction goes to from `from`
// buckets; false when it would leave the table as it is.
bool hash_table::next_bucket_count(int16_t direction, int32_t from, int32_t* count) const
{
    int64_t wanted;
    if (direction < 0) {
        wanted = from / 2;
        if (wanted < grow_by) wanted = grow_by;
    } else if (grow_by < 1) {
        wanted = static_cast<int64_t>(from) * 2;
    } else {
        wanted = static_cast<int64_t>(from) + grow_by;
    }
    if (wanted < 1 || wanted > 0x7fffffff) return false;
    *count = static_cast<int32_t>(wanted);
    return true;
}

// Replays the steps recorded since the counters went pending: the counts of
// that resize first, then each step in its order. A check asks the rule
// with the counters of that moment; a resize it finds is recorded among the
// pending changes of the chains (at its place among the removals) and
// counts the nodes present then. Inserts and removals move the counts of
// their buckets as set and remove do.
void hash_table::apply_counts()
{
    counts_pending_ = false;
    // The counts recount the nodes as a resize does, but set and remove
    // have kept node_count meanwhile (and a remove may be halfway).
    const int32_t nodes = node_count;
    // Without removals, the nodes present at a step are the first ones of
    // the list of nodes: all but the inserts still to come.
    bool removals = false;
    size_t inserts_to_come = 0;
    for (const CountEvent& e : count_events_) {
        if ((e.word & 3) == EVENT_REMOVE) removals = true;
        else if ((e.word & 3) == EVENT_INSERT) inserts_to_come++;
    }
    // Without removals only the used buckets decide the resizes, and only
    // the last resize's chain lengths are still seen afterwards (a resize
    // starts the longest chain afresh): the resizes before it are found
    // from one byte a bucket that says whether it is used, which a table
    // growing by many steps fills far faster than it counts lengths, and
    // the lengths of the last one are worked out once at the end, with the
    // inserts after it. A used bucket's byte holds the number of its resize
    // (counting 1 to 255 over again), so the bytes need no clearing between
    // resizes.
    const bool by_marks = !removals;
    std::vector<uint8_t> occupied;
    uint8_t stamp = 0;
    size_t last_at = 0, last_prefix = 0;
    auto count_at = [&](int32_t count, size_t at) {
        const size_t prefix = removals ? SIZE_MAX : live_folds_.size() - inserts_to_come;
        if (!by_marks) {
            if (!count_chains(count, at, prefix)) fatal_exit("FATAL: Malloc failed in hash_table::resize()\n", 0);
            return;
        }
        last_at = at;
        last_prefix = prefix;
        try {
            if (stamp == 255) {
                occupied.assign(occupied.size(), 0);
                stamp = 0;
            }
            if (occupied.size() < static_cast<size_t>(count)) occupied.resize(static_cast<size_t>(count), 0);
        } catch (...) {
            fatal_exit("FATAL: Malloc failed in hash_table::resize()\n", 0);
        }
        const uint8_t mark = ++stamp;
        uint8_t* marks = occupied.data();
        const FastModulo mod(static_cast<uint32_t>(count));
        const uint32_t* folds = live_folds_.data();
        const size_t n = prefix < live_folds_.size() ? prefix : live_folds_.size();
        for (size_t i = 0; i < n; i++) marks[mod(folds[i])] = mark;
        // Sixteen lanes side by side, which the compiler can run as one
        // vector.
        uint32_t lanes[16] = {};
        const size_t buckets = static_cast<size_t>(count);
        size_t b = 0;
        for (; b + 16 <= buckets; b += 16)
            for (int k = 0; k < 16; k++) lanes[k] += marks[b + k] == mark;
        int32_t used = 0;
        for (; b < buckets; b++) used += marks[b] == mark;
        for (uint32_t lane : lanes) used += static_cast<int32_t>(lane);
        used_buckets_ = used;
        max_chain_ = 0;
    };
    int32_t buckets = bucket_count_;
    count_at(buckets, 0);
    int32_t used = used_buckets_;
    int32_t longest = max_chain_;
    int32_t present = counts_entries_;
    std::vector<PendingChange> changes;
    size_t next_removal = counts_changes_;
    uint32_t inserts = counts_changes_ > 0 ? pending_[counts_changes_ - 1].inserts_before : 0;
    auto check = [&](size_t at) {
        const int16_t direction = resize_direction(buckets, used, present, load_limit);
        int32_t count = 0;
        if (direction == 0 || !next_bucket_count(direction, buckets, &count)) return false;
        changes.push_back(PendingChange{CHANGE_RELINK, count, nullptr, inserts});
        count_at(count, at);
        buckets = count;
        used = used_buckets_;
        longest = max_chain_;
        return true;
    };
    // The changes found have no way back: without memory for their list the
    // table cannot go on (the containers' fatal path).
    try {
        changes.reserve(pending_.size() + 16);
        changes.assign(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(counts_changes_));
        for (size_t i = 0; i < count_events_.size(); i++) {
            const CountEvent e = count_events_[i];
            const uint32_t kind = e.word & 3;
            if (kind == EVENT_CHECKS) {
                // A check that finds no resize leaves everything as it was,
                // and so would the rest of its run.
                for (uint32_t k = e.word >> 2; k > 0 && check(i); k--) {
                }
                continue;
            }
            if (kind == EVENT_INSERT) {
                if (e.word & kEventChecked) check(i);
                const uint32_t b = e.fold % static_cast<uint32_t>(buckets);
                if (by_marks) {
                    if (occupied[b] != stamp) {
                        occupied[b] = stamp;
                        used++;
                    }
                } else {
                    count_join(lengths_[b], used, longest);
                }
                present++;
                inserts++;
                inserts_to_come--;
                continue;
            }
            if (--lengths_[e.fold % static_cast<uint32_t>(buckets)] == 0) used--;
            present--;
            if (next_removal < pending_.size()) changes.push_back(pending_[next_removal++]);
        }
        for (; next_removal < pending_.size(); next_removal++) changes.push_back(pending_[next_removal]);
    } catch (...) {
        fatal_exit("FATAL: Malloc failed in hash_table::resize()\n", 0);
    }
    if (by_marks) {
        // The last resize's lengths, then the inserts made after it.
        if (!count_chains(buckets, last_at, last_prefix)) fatal_exit("FATAL: Malloc failed in hash_table::resize()\n", 0);
        int32_t exact_used = used_buckets_;
        longest = max_chain_;
        for (size_t i = last_at; i < count_events_.size(); i++) {
            const CountEvent& e = count_events_[i];
            if ((e.word & 3) == EVENT_INSERT)
                count_join(lengths_[e.fold % static_cast<uint32_t>(buckets)], exact_used, longest);
        }
        used = exact_used;
    }
    pending_.swap(changes);
    count_events_.clear();
    bucket_count_ = buckets;
    used_buckets_ = used;
    max_chain_ = longest;
    node_count = nodes;
}

// The nodes that may answer a lookup of key: every node whose key equals it
// (ignoring ASCII case when nocase, else byte for byte; with first_byte also
// with the same first byte). *count receives how many there are (counting
// stops at 3); the first two are stored in found[].
void hash_table::candidates(const char* key, bool first_byte, bool nocase, hash_table_node* found[2],
                            int* count) const
{
    *count = 0;
    if (index_.empty()) return;
    const uint32_t hash = key_hash(key);
    const size_t mask = index_.size() - 1;
    for (size_t at = hash & mask; index_[at].number; at = (at + 1) & mask) {
        const IndexSlot& s = index_[at];
        if (s.hash != hash) continue;
        hash_table_node* node = live_[s.number - 1];
        if (first_byte && node->key[0] != key[0]) continue;
        if (!texts_equal(node->key, key, nocase, 0)) continue;
        if (*count < 2) found[*count] = node;
        if (++*count == 3) return;
    }
}

// The node a lookup of key finds in the key's bucket when the candidates
// decide it alone; *by_chain is set when only the chain order can tell.
hash_table_node* hash_table::decide(const char* key, hash_table_node* const found[2], int count,
                                    uint32_t* bucket, bool* by_chain) const
{
    *by_chain = false;
    if (count == 0) return nullptr;
    // The key itself lies in its own bucket; with no other spelling around
    // no digest is needed to know the bucket.
    if (count == 1 && std::strcmp(found[0]->key, key) == 0) {
        *bucket = index_of(found[0]->fold);
        return found[0];
    }
    settle_counts();
    *bucket = hash_table_hash(key, bucket_count_);
    hash_table_node* in_bucket = nullptr;
    int n = 0;
    for (int i = 0; i < count && i < 2; i++) {
        if (index_of(found[i]->fold) == *bucket) {
            in_bucket = found[i];
            n++;
        }
    }
    if (count > 2 || n > 1) {
        *by_chain = true;
        return nullptr;
    }
    return in_bucket;
}

hash_table_node* hash_table::find_exact(const char* key) const
{
    if (!buckets_ || !key || index_.empty()) return nullptr;
    return find_exact(key, key_hash(key));
}

hash_table_node* hash_table::find_exact(const char* key, uint32_t hash) const
{
    if (!buckets_ || !key || index_.empty()) return nullptr;
    const size_t mask = index_.size() - 1;
    for (size_t at = hash & mask; index_[at].number; at = (at + 1) & mask) {
        const IndexSlot& s = index_[at];
        if (s.hash != hash) continue;
        hash_table_node* node = live_[s.number - 1];
        if (std::strcmp(node->key, key) == 0) return node;
    }
    return nullptr;
}

// ---- The chains ----

int16_t hash_table::free_chains(hash_table_node** array, int32_t count)
{
    version = ++next_table_version;
    if (!array) return 0;
    if (array == buckets_) {
        // Every node of the table is in its list of nodes or among those
        // removed while changes were pending; nodes inserted meanwhile are
        // in no chain yet, so the list is freed rather than the chains.
        for (hash_table_node* node : live_) free_node(node);
        live_.clear();
        live_folds_.clear();
        drop_pending_nodes();
        std::free(array);
        buckets_ = nullptr;
        forget_nodes();
        return 1;
    }
    for (int32_t i = 0; i < count; i++) {
        hash_table_node* node = array[i];
        while (node) {
            hash_table_node* next = node->next;
            free_node(node);
            node = next;
        }
        array[i] = nullptr;
    }
    std::free(array);
    if (array == buckets_) {
        buckets_ = nullptr;
        // The nodes are gone: so is everything that pointed at them.
        forget_nodes();
    }
    return 1;
}

void hash_table::link_node(hash_table_node* node, uint32_t index)
{
    hash_table_node* first = buckets_[index];
    if (!first) {
        node->next = nullptr;
        node->chain_count = 1;
        buckets_[index] = node;
        return;
    }
    node->chain_count = 0;
    node->next = first->next;
    first->next = node;
    first->chain_count++;
}

// Takes a node out of its chain: a first node hands its place and its
// count to the next one.
void hash_table::unlink_node(hash_table_node* node)
{
    const uint32_t index = node->fold % static_cast<uint32_t>(chains_count_);
    hash_table_node* first = buckets_[index];
    hash_table_node* prev = nullptr;
    for (hash_table_node* n = first; n && n != node; n = n->next) prev = n;
    if (!prev) {
        if (first != node) return;
        hash_table_node* next = node->next;
        buckets_[index] = next;
        if (next) next->chain_count = node->chain_count;
    } else {
        prev->next = node->next;
    }
    if (buckets_[index]) buckets_[index]->chain_count--;
}

// Relinks every node into count new chains: old buckets in index order,
// each chain from its first node; a node goes first into an empty bucket,
// else right after the first node.
void hash_table::relink_chains(int32_t count, hash_table_node** fresh)
{
    if (!fresh) fresh = static_cast<hash_table_node**>(std::calloc(static_cast<size_t>(count), sizeof(hash_table_node*)));
    // A relink put off until now has no way back: without memory for it the
    // table cannot go on (the containers' fatal path).
    if (!fresh) fatal_exit("FATAL: Malloc failed in hash_table::resize()\n", 0);
    hash_table_node** old = buckets_;
    const int32_t old_count = chains_count_;
    buckets_ = fresh;
    chains_count_ = count;
    const FastModulo mod(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < old_count; i++) {
        hash_table_node* node = old[i];
        while (node) {
            hash_table_node* next = node->next;
            link_node(node, mod(node->fold));
            node = next;
        }
    }
    std::free(old);
}

void hash_table::settle() const
{
    settle_counts();
    if (!pending_.empty()) const_cast<hash_table*>(this)->apply_pending();
}

namespace {

// Writes one bucket's chain node by node, in order: the first node carries
// the count.
struct ChainWriter {
    hash_table_node* first = nullptr;
    hash_table_node* last = nullptr;
    void add(hash_table_node* n)
    {
        n->chain_count = 0;
        n->next = nullptr;
        if (last) last->next = n;
        else first = n;
        last = n;
        first->chain_count++;
    }
};

// The numbers 0 .. n - 1 sorted by the bucket of their fold (a counting
// sort, ascending within each bucket): ids[start[b] .. start[b + 1]) are
// bucket b's.
void sort_by_bucket(const std::vector<uint32_t>& folds, int32_t n, uint32_t buckets, const FastModulo& mod,
                    std::vector<int32_t>& start, std::vector<int32_t>& ids)
{
    start.assign(static_cast<size_t>(buckets) + 1, 0);
    for (int32_t id = 0; id < n; id++) start[mod(folds[id]) + 1]++;
    for (uint32_t b = 0; b < buckets; b++) start[b + 1] += start[b];
    ids.resize(static_cast<size_t>(n));
    std::vector<int32_t> at(start.begin(), start.end() - 1);
    for (int32_t id = 0; id < n; id++) ids[at[mod(folds[id])]++] = id;
}

}  // namespace

// Makes the pending changes of the chains on compact lists of node numbers
// instead of the nodes themselves, with the outcome of the steps one by one:
// a relink is a counting sort of the listing by new bucket (in each bucket
// the node met first stays first and the others follow newest first), an
// insert goes right after its bucket's first node, a removal hands a first
// node's place to the next one. Only the final chains are written into the
// nodes. False when memory for the lists runs out (nothing has changed).
bool hash_table::replay_compact(const std::vector<hash_table_node*>& inserts)
{
    try {
        int32_t buckets = chains_count_;
        std::vector<hash_table_node*> node_of;
        std::vector<uint32_t> folds;
        // order holds the listing as node numbers with their folds, so that
        // a relink reads both in sequence.
        struct Listed {
            int32_t id;
            uint32_t fold;
        };
        std::vector<Listed> order;
        std::vector<int32_t> seg(static_cast<size_t>(buckets) + 1);
        const size_t expected = live_.size() + removed_.size();
        node_of.reserve(expected);
        folds.reserve(expected);
        order.reserve(expected);
        // The chains as they stand: each bucket's nodes in chain order. The
        // nodes' chain counts hold their numbers meanwhile.
        for (int32_t j = 0; j < buckets; j++) {
            seg[j] = static_cast<int32_t>(order.size());
            for (hash_table_node* n = buckets_[j]; n; n = n->next) {
                n->chain_count = static_cast<int32_t>(node_of.size());
                order.push_back(Listed{n->chain_count, n->fold});
                node_of.push_back(n);
                folds.push_back(n->fold);
            }
        }
        seg[buckets] = static_cast<int32_t>(order.size());
        // A bucket's chain: its first node, then the nodes inserted since the
        // last relink (newest first), then the rest of its part of `order`
        // from `cursor` on; removed nodes are passed over. A bucket no insert
        // or removal has reached since the last relink (not touched) is its
        // part of `order` as it stands: its first node, inserts and cursor
        // are set when something first reaches it, and the buckets reached
        // are listed (touched_list) so that a relink need not read every
        // bucket's flag.
        std::vector<int32_t> head, inserted, cursor;
        std::vector<uint8_t> touched;
        std::vector<int32_t> touched_list;
        std::vector<int32_t> next_inserted(node_of.size(), -1);
        std::vector<uint8_t> dead(node_of.size(), 0);
        auto restart = [&]() {
            head.resize(static_cast<size_t>(buckets));
            inserted.resize(static_cast<size_t>(buckets));
            cursor.resize(static_cast<size_t>(buckets));
            for (int32_t j : touched_list)
                if (static_cast<size_t>(j) < touched.size()) touched[static_cast<size_t>(j)] = 0;
            touched_list.clear();
            touched.resize(static_cast<size_t>(buckets), 0);
        };
        auto touch = [&](uint32_t j) {
            if (touched[j]) return;
            touched[j] = 1;
            touched_list.push_back(static_cast<int32_t>(j));
            head[j] = seg[j] < seg[j + 1] ? order[static_cast<size_t>(seg[j])].id : -1;
            inserted[j] = -1;
            cursor[j] = seg[j] + 1;
        };
        restart();
        auto chain_of = [&](int32_t j, auto&& emit) {
            if (!touched[j]) {
                for (int32_t p = seg[j]; p < seg[j + 1]; p++) emit(order[static_cast<size_t>(p)].id);
                return;
            }
            if (head[j] < 0) return;
            emit(head[j]);
            for (int32_t id = inserted[j]; id >= 0; id = next_inserted[id])
                if (!dead[id]) emit(id);
            for (int32_t p = cursor[j]; p < seg[j + 1]; p++) {
                const int32_t id = order[p].id;
                if (!dead[id] && id != head[j]) emit(id);
            }
        };
        std::vector<Listed> fresh_order;
        std::vector<int32_t> fresh_seg, place;
        // The inserts, in their order, each before the first recorded change
        // made after it.
        size_t next_insert = 0;
        auto insert_up_to = [&](size_t upto) {
            for (; next_insert < upto && next_insert < inserts.size(); next_insert++) {
                hash_table_node* node = inserts[next_insert];
                const int32_t id = static_cast<int32_t>(node_of.size());
                node_of.push_back(node);
                folds.push_back(node->fold);
                next_inserted.push_back(-1);
                dead.push_back(0);
                node->chain_count = id;
                const uint32_t j = node->fold % static_cast<uint32_t>(buckets);
                touch(j);
                if (head[j] < 0) {
                    head[j] = id;
                } else {
                    next_inserted[id] = inserted[j];
                    inserted[j] = id;
                }
            }
        };
        for (const PendingChange& c : pending_) {
            insert_up_to(c.inserts_before);
            if (c.kind() == CHANGE_REMOVE) {
                const int32_t id = c.node()->chain_count;
                dead[id] = 1;
                const uint32_t j = folds[id] % static_cast<uint32_t>(buckets);
                touch(j);
                if (head[j] != id) continue;
                while (inserted[j] >= 0 && dead[inserted[j]]) inserted[j] = next_inserted[inserted[j]];
                if (inserted[j] >= 0) {
                    head[j] = inserted[j];
                    inserted[j] = next_inserted[head[j]];
                } else {
                    while (cursor[j] < seg[j + 1] && dead[order[cursor[j]].id]) cursor[j]++;
                    head[j] = cursor[j] < seg[j + 1] ? order[cursor[j]++].id : -1;
                }
            } else {
                const int32_t count = c.buckets();
                const FastModulo mod(static_cast<uint32_t>(count));
                // The listing as it stands, in its order: the runs of
                // untouched buckets between the touched ones as they lie in
                // `order`, each touched bucket through its chain. It is read
                // twice, to count the new buckets and to fill them.
                std::sort(touched_list.begin(), touched_list.end());
                auto each_listed = [&](auto&& visit) {
                    int32_t from = 0;
                    auto run = [&](int32_t upto) {
                        const Listed* end = order.data() + seg[upto];
                        for (const Listed* p = order.data() + seg[from]; p < end; ++p) visit(*p);
                    };
                    for (int32_t j : touched_list) {
                        run(j);
                        chain_of(j, [&](int32_t id) { visit(Listed{id, folds[id]}); });
                        from = j + 1;
                    }
                    run(buckets);
                };
                size_t n = 0;
                fresh_seg.assign(static_cast<size_t>(count) + 1, 0);
                each_listed([&](const Listed& x) {
                    fresh_seg[mod(x.fold) + 1]++;
                    n++;
                });
                for (int32_t b = 0; b < count; b++) fresh_seg[b + 1] += fresh_seg[b];
                fresh_order.resize(n);
                // The node met first in a bucket goes first, the others fill
                // the bucket from its end backwards. place[b] is the next
                // place from the end, or ~ the bucket's start while its
                // first node is still to come.
                place.resize(static_cast<size_t>(count));
                {
                    const int32_t* starts = fresh_seg.data();
                    int32_t* places = place.data();
                    for (int32_t b = 0; b < count; b++) places[b] = ~starts[b];
                }
                each_listed([&](const Listed& x) {
                    const uint32_t b = mod(x.fold);
                    int32_t& at = place[b];
                    if (at < 0) {
                        fresh_order[static_cast<size_t>(~at)] = x;
                        at = fresh_seg[b + 1];
                    } else {
                        fresh_order[static_cast<size_t>(--at)] = x;
                    }
                });
                order.swap(fresh_order);
                seg.swap(fresh_seg);
                buckets = count;
                restart();
            }
        }
        insert_up_to(inserts.size());
        hash_table_node** chains =
            static_cast<hash_table_node**>(std::calloc(static_cast<size_t>(buckets), sizeof(hash_table_node*)));
        if (!chains) return false;
        for (int32_t j = 0; j < buckets; j++) {
            ChainWriter chain;
            chain_of(j, [&](int32_t id) { chain.add(node_of[static_cast<size_t>(id)]); });
            chains[j] = chain.first;
        }
        std::free(buckets_);
        buckets_ = chains;
        chains_count_ = buckets;
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

// The listing after a run of relinks (and the inserts between them) worked
// out without replaying every relink over every node.
//
// Level 0 is the chains as they stood when the relinks were put off, with
// the inserts made before the first relink; level k is the table after
// relink k and the inserts up to the next one. Nodes are numbered in the
// order they came: those of the standing chains in their listing order,
// then the inserts in theirs. In a bucket of level k the node that came
// first at relink k (the earliest of its nodes in the listing of level
// k - 1) is the first node, the inserts since follow newest first, and the
// nodes of the relink follow in the reverse of their order at level k - 1.
// So two nodes of one bucket compare by the level below only when both
// came with the relink and neither is the first node, and two nodes of
// different buckets compare by bucket alone. The first node of a bucket is
// worked out only where such a comparison asks for it; since the bucket
// counts of successive levels differ, two nodes seldom share a bucket for
// more than a level or two, except those with one fold, which share every
// bucket. The nodes of a bucket of an earlier level are found from the
// folds grouped by their remainder for a divisor of every bucket count.
class GrowthListing {
public:
    // folds: of every node by number; arrived[k]: the nodes present at
    // relink k (k from 1); arrived[0]: the number of the first insert (the
    // standing chains' nodes come before it);
    // counts[k]: the buckets of level k; standing_heads: each bucket's first
    // node at level 0, -1 for an empty one.
    GrowthListing(const std::vector<uint32_t>& folds, const std::vector<int32_t>& arrived,
                  const std::vector<int32_t>& counts, std::vector<int32_t>&& standing_heads)
        : folds_(folds), arrived_(arrived), counts_(counts), standing_heads_(std::move(standing_heads))
    {
        const int32_t levels = static_cast<int32_t>(counts_.size());
        until_.resize(static_cast<size_t>(levels));
        for (int32_t k = 0; k + 1 < levels; k++) until_[k] = arrived_[k + 1];
        until_[levels - 1] = static_cast<int32_t>(folds_.size());
        mods_.reserve(static_cast<size_t>(levels));
        for (int32_t c : counts_) mods_.emplace_back(static_cast<uint32_t>(c));
    }

    // Groups the nodes by fold modulo a divisor of every bucket count below
    // the top level; false when that divisor is too small for the groups to
    // narrow a search down (the caller then replays every relink).
    bool group()
    {
        uint32_t g = 0;
        for (size_t k = 0; k + 1 < counts_.size(); k++) g = std::gcd(g, static_cast<uint32_t>(counts_[k]));
        if (g < kLeastDivisor) return false;
        divisor_ = FastModulo(g);
        sort_by_bucket(folds_, until_[counts_.size() - 2], g, divisor_, group_start_, grouped_);
        return true;
    }

    // True when node x is listed before node y at level k (both present).
    // Sets failed() when the search nests too deep.
    bool before(int32_t k, int32_t x, int32_t y)
    {
        for (;;) {
            const uint32_t bx = mods_[k](folds_[x]);
            const uint32_t by = mods_[k](folds_[y]);
            if (bx != by) return bx < by;
            if (!known(k, bx)) prepare(k, x, y);
            const int32_t h = head(k, bx);
            if (failed_) return false;
            if (h == x) return true;
            if (h == y) return false;
            const bool x_new = x >= arrived_[k];
            const bool y_new = y >= arrived_[k];
            if (x_new || y_new) return x_new && y_new ? x > y : x_new;
            // Both came with the relink (or stood at level 0).
            if (k == 0) return x < y;
            std::swap(x, y);
            k--;
        }
    }

    bool failed() const { return failed_; }

private:
    static constexpr uint32_t kLeastDivisor = 10;
    static constexpr int kDeepest = 200;

    static uint64_t memo_key(int32_t k, uint32_t b)
    {
        return (static_cast<uint64_t>(static_cast<uint32_t>(k)) << 32) | b;
    }
    bool known(int32_t k, uint32_t b) const
    {
        return (k == 0 && standing_heads_[b] >= 0) || heads_.count(memo_key(k, b)) != 0;
    }

    // Before the first node of x's bucket at level k is asked for, the
    // first nodes of the buckets x and y share at the levels below are
    // worked out from the bottom up, so that a pair sharing many levels
    // does not nest one search inside another at each of them.
    void prepare(int32_t k, int32_t x, int32_t y)
    {
        int32_t j = k;
        while (j > 0 && x < arrived_[j] && y < arrived_[j] && mods_[j - 1](folds_[x]) == mods_[j - 1](folds_[y])) j--;
        for (int32_t i = j; i < k && !failed_; i++) head(i, mods_[i](folds_[x]));
    }

    // The first node of bucket b at level k, -1 for an empty bucket.
    int32_t head(int32_t k, uint32_t b)
    {
        if (k == 0 && standing_heads_[b] >= 0) return standing_heads_[b];
        const uint64_t key = memo_key(k, b);
        const auto found = heads_.find(key);
        if (found != heads_.end()) return found->second;
        if (++depth_ > kDeepest) failed_ = true;
        int32_t best = -1;
        bool best_new = false;
        // The bucket's nodes of level k, in the order they came.
        const uint32_t r = divisor_(b);
        const int32_t until = until_[k];
        for (int32_t p = group_start_[r]; p < group_start_[r + 1] && !failed_; p++) {
            const int32_t id = grouped_[p];
            if (id >= until) break;
            if (mods_[k](folds_[id]) != b) continue;
            const bool is_new = id >= arrived_[k];
            if (best < 0) {
                best = id;
                best_new = is_new;
            } else if (is_new || best_new) {
                // Nodes of the relink come before the inserts that follow
                // it, and the first insert into an empty bucket stays first.
                break;
            } else if (before(k - 1, id, best)) {
                best = id;
            }
        }
        depth_--;
        if (failed_) return -1;
        heads_.emplace(key, best);
        return best;
    }

    const std::vector<uint32_t>& folds_;
    const std::vector<int32_t>& arrived_;
    const std::vector<int32_t>& counts_;
    std::vector<int32_t> standing_heads_;
    std::vector<int32_t> until_;       // nodes present at the end of each level
    std::vector<FastModulo> mods_;
    FastModulo divisor_{1};
    std::vector<int32_t> group_start_;
    std::vector<int32_t> grouped_;     // node numbers by group, ascending in each
    std::unordered_map<uint64_t, int32_t> heads_;
    int depth_ = 0;
    bool failed_ = false;
};

}  // namespace

// Makes pending relinks without removals among them from a comparison of
// the nodes of each final bucket (see GrowthListing) instead of a replay
// of every relink. False, with nothing changed, when there are removals,
// when the bucket counts share no divisor large enough, when a search
// nests too deep or when memory runs out: the caller then replays.
bool hash_table::replay_growth(const std::vector<hash_table_node*>& inserts)
{
    if (!removed_.empty()) return false;
    for (const PendingChange& c : pending_)
        if (c.kind() != CHANGE_RELINK) return false;
    try {
        std::vector<hash_table_node*> node_of;
        std::vector<uint32_t> folds;
        const size_t total = live_.size();
        node_of.reserve(total);
        folds.reserve(total);
        std::vector<int32_t> standing_heads(static_cast<size_t>(chains_count_), -1);
        for (int32_t j = 0; j < chains_count_; j++) {
            for (hash_table_node* n = buckets_[j]; n; n = n->next) {
                if (n == buckets_[j]) standing_heads[j] = static_cast<int32_t>(node_of.size());
                node_of.push_back(n);
                folds.push_back(n->fold);
            }
        }
        const int32_t first_inserted = static_cast<int32_t>(node_of.size());
        for (hash_table_node* n : inserts) {
            node_of.push_back(n);
            folds.push_back(n->fold);
        }
        if (node_of.size() > static_cast<size_t>(INT32_MAX)) return false;
        std::vector<int32_t> arrived{first_inserted};
        std::vector<int32_t> counts{chains_count_};
        for (const PendingChange& c : pending_) {
            const uint64_t at = static_cast<uint64_t>(first_inserted) + c.inserts_before;
            arrived.push_back(static_cast<int32_t>(std::min<uint64_t>(at, node_of.size())));
            counts.push_back(c.buckets());
        }
        const int32_t top = static_cast<int32_t>(counts.size()) - 1;
        GrowthListing listing(folds, arrived, counts, std::move(standing_heads));
        if (!listing.group()) return false;

        // The nodes of each final bucket in the order they came: those of
        // the last relink, then the inserts after it.
        const uint32_t count = static_cast<uint32_t>(counts[top]);
        const int32_t n = static_cast<int32_t>(node_of.size());
        std::vector<int32_t> start, members;
        sort_by_bucket(folds, n, count, FastModulo(count), start, members);
        // Each bucket's chain, as node numbers: the relink's nodes sorted by
        // the level below (the first of them leads), then the inserts
        // newest first, then the rest of the relink's nodes last first.
        const int32_t relinked = arrived[top];
        std::vector<int32_t> chain_order(static_cast<size_t>(n));
        for (uint32_t b = 0; b < count; b++) {
            int32_t* m = members.data() + start[b];
            const int32_t size = start[b + 1] - start[b];
            int32_t old = 0;
            while (old < size && m[old] < relinked) old++;
            for (int32_t i = 1; i < old; i++) {
                const int32_t id = m[i];
                int32_t j = i;
                while (j > 0 && listing.before(top - 1, id, m[j - 1])) {
                    m[j] = m[j - 1];
                    j--;
                }
                m[j] = id;
                if (listing.failed()) return false;
            }
            int32_t* out = chain_order.data() + start[b];
            if (size == 0) continue;
            *out++ = m[0];
            for (int32_t i = size - 1; i >= old && i > 0; i--) *out++ = m[i];
            for (int32_t i = old - 1; i > 0; i--) *out++ = m[i];
        }
        hash_table_node** chains =
            static_cast<hash_table_node**>(std::calloc(static_cast<size_t>(count), sizeof(hash_table_node*)));
        if (!chains) return false;
        for (uint32_t b = 0; b < count; b++) {
            ChainWriter chain;
            for (int32_t p = start[b]; p < start[b + 1]; p++) chain.add(node_of[static_cast<size_t>(chain_order[p])]);
            chains[b] = chain.first;
        }
        std::free(buckets_);
        buckets_ = chains;
        chains_count_ = static_cast<int32_t>(count);
        return true;
    } catch (...) {
        return false;
    }
}

// The nodes inserted while changes were pending, in the order of their
// inserts: each such node (in the list of nodes, or removed since) holds
// -1 - its insert's number in its chain count.
std::vector<hash_table_node*> hash_table::pending_inserts() const
{
    std::vector<hash_table_node*> inserts;
    // A relink put off until now has no way back: without memory for it the
    // table cannot go on (the containers' fatal path).
    try {
        inserts.assign(pending_inserts_, nullptr);
    } catch (...) {
        fatal_exit("FATAL: Malloc failed in hash_table::resize()\n", 0);
    }
    auto place = [&](hash_table_node* node) {
        if (node->chain_count >= 0) return;
        const size_t at = static_cast<size_t>(-1 - static_cast<int64_t>(node->chain_count));
        if (at < inserts.size()) inserts[at] = node;
    };
    for (hash_table_node* node : live_) place(node);
    for (hash_table_node* node : removed_) place(node);
    // Every insert's node is one of them; a gap would be a fault of the
    // bookkeeping, and is closed up rather than followed.
    inserts.erase(std::remove(inserts.begin(), inserts.end(), nullptr), inserts.end());
    return inserts;
}

// Makes the changes of the chains that are still pending, in their order.
void hash_table::apply_pending()
{
    if (pending_.empty()) return;
    const std::vector<hash_table_node*> inserts = pending_inserts();
    if (replay_growth(inserts) || replay_compact(inserts)) {
        pending_.clear();
        pending_inserts_ = 0;
        drop_pending_nodes();
        return;
    }
    // Without memory for the compact lists: the nodes' own numbers are gone
    // from their chain counts, so count them again, then go step by step.
    for (int32_t j = 0; j < chains_count_; j++) {
        int32_t n = 0;
        for (hash_table_node* node = buckets_[j]; node; node = node->next) node->chain_count = 0, n++;
        if (buckets_[j]) buckets_[j]->chain_count = n;
    }
    size_t next_insert = 0;
    auto insert_up_to = [&](size_t upto) {
        for (; next_insert < upto && next_insert < inserts.size(); next_insert++)
            link_node(inserts[next_insert], inserts[next_insert]->fold % static_cast<uint32_t>(chains_count_));
    };
    for (const PendingChange& c : pending_) {
        insert_up_to(c.inserts_before);
        if (c.kind() == CHANGE_RELINK) relink_chains(c.buckets());
        else unlink_node(c.node());
    }
    insert_up_to(inserts.size());
    pending_.clear();
    pending_inserts_ = 0;
    drop_pending_nodes();
}

void hash_table::drop_pending_nodes()
{
    for (hash_table_node* node : removed_) free_node(node);
    removed_.clear();
}

// ---- Keyed operations ----

int16_t hash_table::set(const char* key, const char* value, int16_t autoresize)
{
    version = ++next_table_version;
    if (!buckets_ || !key) return 0;
    // While the counters are pending the check is recorded, to be asked
    // when they are brought up to date.
    if (autoresize) {
        if (counts_pending_) log_count_event(EVENT_CHECKS, 0);
        else resize(needs_resize(), 0);
    }
    const uint32_t hash = key_hash(key);
    if (hash_table_node* node = find_exact(key, hash)) return replace_value(node, value) ? 1 : 0;
    uint32_t fold = hash_table_fold(key);
    if (index_used_ + 1 > index_.size() / 2 && !index_grow()) return 0;
    // Insert numbers stay within a chain count: past that many inserts the
    // pending changes are made first (before the node is counted anywhere).
    if (!pending_.empty() && pending_inserts_ >= kMostPendingInserts) settle();
    hash_table_node* node = new_node(key, value, fold);
    if (!node) return 0;
    if (!live_add(node)) {
        free_node(node);
        return 0;
    }
    // With changes of the chains pending, the node joins its chain when they
    // are made; meanwhile its chain count holds its insert's number.
    const uint32_t index = index_of(fold);
    if (!pending_.empty()) {
        node->next = nullptr;
        node->chain_count = -1 - static_cast<int32_t>(pending_inserts_++);
    } else {
        link_node(node, index);
    }
    index_insert(node, hash);
    if (counts_pending_) {
        // The check this set made, if it made one, is the step just before.
        log_count_event(autoresize ? EVENT_INSERT | kEventChecked : EVENT_INSERT, fold);
    } else {
        count_join(lengths_[index], used_buckets_, max_chain_);
    }
    entries++;
    node_count++;
    return 1;
}

hash_table_node* hash_table::lookup_node(const char* key) const
{
    if (!buckets_ || !key) return nullptr;
    hash_table_node* found[2];
    int count;
    candidates(key, true, true, found, &count);
    uint32_t index = 0;
    bool by_chain;
    hash_table_node* node = decide(key, found, count, &index, &by_chain);
    if (!by_chain) return node;
    // Two spellings of the key in one bucket: the first in the chain wins.
    settle();
    for (node = buckets_[index]; node; node = node->next) {
        if (node->key[0] == key[0] && texts_equal(node->key, key, true, 0)) return node;
    }
    return nullptr;
}

int32_t hash_table::get(const char* key, char** value) const
{
    hash_table_node* node = lookup_node(key);
    if (value) *value = node ? node->value : nullptr;
    return node ? 1 : 0;
}

int16_t hash_table::remove(const char* key)
{
    version = ++next_table_version;
    if (!buckets_ || !key) return 0;
    hash_table_node* found[2];
    int count;
    candidates(key, false, ignore_case != 0, found, &count);
    uint32_t index = 0;
    bool by_chain;
    hash_table_node* node = decide(key, found, count, &index, &by_chain);
    if (by_chain) {
        settle();
        for (node = buckets_[index]; node; node = node->next) {
            if (texts_equal(node->key, key, ignore_case != 0, 0)) break;
        }
    }
    if (!node) return 0;
    bool deferred = false;
    if (!pending_.empty()) {
        try {
            // Room for this node, grown by doubling: a reserve of one more
            // each time would copy the whole list on every removal.
            if (removed_.size() == removed_.capacity()) removed_.reserve(removed_.size() * 2 + 16);
            pending_.push_back(PendingChange{CHANGE_REMOVE, 0, node, pending_inserts_});
            deferred = true;
        } catch (...) {
            settle();
        }
    }
    if (!deferred) unlink_node(node);
    index_erase(node, key_hash(node->key));
    live_remove(node);
    if (counts_pending_) {
        log_count_event(EVENT_REMOVE, node->fold);
        // A table that keeps its size while keys come and go makes no
        // resize, so its steps are cheap to replay: they pile up only so far.
        if (count_events_.size() > live_.size() * 4 + 4096) settle_counts();
    } else if (--lengths_[index_of(node->fold)] == 0) {
        used_buckets_--;
    }
    if (deferred) {
        // The chains still hold the node until the pending changes are made.
        free_value(node);
        node->key = nullptr;
        removed_.push_back(node);
        // Changes pile up only so far before they are made.
        if (pending_.size() > live_.size() * 4 + 4096) settle();
    } else {
        free_node(node);
    }
    entries--;
    node_count--;
    return 1;
}

int16_t hash_table::needs_resize() const
{
    settle_counts();
    if (!buckets_) return 0;
    return resize_direction(bucket_count_, used_buckets_, entries, load_limit);
}

int16_t hash_table::resize(int16_t direction, int32_t size)
{
    version = ++next_table_version;
    if (direction == 0) return 0;
    settle_counts();
    int32_t count = 0;
    if (!buckets_ && direction > 0) {
        count = size >= 1 ? size : HASH_TABLE_DEFAULT_BUCKETS;
    } else if (!next_bucket_count(direction, bucket_count_, &count)) {
        return 1;
    }
    if (!buckets_) {
        hash_table_node** fresh =
            static_cast<hash_table_node**>(std::calloc(static_cast<size_t>(count), sizeof(hash_table_node*)));
        if (!fresh) return 1;
        std::vector<uint32_t> lengths;
        try {
            lengths.assign(static_cast<size_t>(count), 0u);
        } catch (...) {
            std::free(fresh);
            return 1;
        }
        forget_nodes();
        lengths_.swap(lengths);
        buckets_ = fresh;
        chains_count_ = count;
        bucket_count_ = count;
        node_count = 0;
        max_chain_ = 0;
        used_buckets_ = 0;
        return 1;
    }
    // The counters come from the folds; the chains follow now for a small
    // table, later (when they are next walked) for a large one.
    const bool defer = !pending_.empty() || static_cast<int32_t>(live_.size()) >= kDeferRelinkFrom;
    hash_table_node** fresh = nullptr;
    if (defer) {
        try {
            pending_.push_back(PendingChange{CHANGE_RELINK, count, nullptr, pending_inserts_});
        } catch (...) {
            return 1;
        }
    } else {
        fresh = static_cast<hash_table_node**>(std::calloc(static_cast<size_t>(count), sizeof(hash_table_node*)));
        if (!fresh) return 1;
    }
    if (defer) {
        // The counts wait too: from here on the steps are recorded.
        counts_pending_ = true;
        counts_entries_ = entries;
        counts_changes_ = pending_.size();
        count_events_.clear();
        node_count = static_cast<int32_t>(live_.size());
        bucket_count_ = count;
        return 1;
    }
    if (!count_chains(count, count_events_.size())) {
        std::free(fresh);
        return 1;
    }
    relink_chains(count, fresh);
    bucket_count_ = count;
    return 1;
}
namespace {

// A hint that node will be read soon (nothing where the compiler has no
// such hint).
inline void prefetch_node(const hash_table_node* node)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(node);
#else
    (void)node;
#endif
}

// Calls visit(node) for every node in listing order; stops early when visit
// returns false.
template <typename Visit>
void walk_in_order(hash_table_node* const* buckets, int32_t count, Visit visit)
{
    if (!buckets) return;
    // The nodes lie wherever the heap put them: the first node of a bucket
    // some way ahead and the second node of one nearer are asked for early,
    // so that a walk of a large table does not wait for each in turn.
    constexpr int32_t kAhead = 16, kNear = 8;
    for (int32_t i = 0; i < count; i++) {
        if (i + kAhead < count && buckets[i + kAhead]) prefetch_node(buckets[i + kAhead]);
        if (i + kNear < count && buckets[i + kNear] && buckets[i + kNear]->next) prefetch_node(buckets[i + kNear]->next);
        hash_table_node* first = buckets[i];
        if (!first || first->chain_count <= 0) continue;
        for (hash_table_node* node = first; node; node = node->next) {
            if (!visit(node)) return;
        }
    }
}

// A new string array of copies of the picked texts (one per visited node
// with a non-null value) in listing order.
template <typename Pick>
char** copy_in_order(hash_table_node* const* buckets, int32_t bucket_count, int32_t* count, Pick pick)
{
    int32_t n = 0;
    walk_in_order(buckets, bucket_count, [&](hash_table_node* node) {
        if (node->value) n++;
        return true;
    });
    if (count) *count = 0;
    if (n == 0) return nullptr;
    char** out = static_cast<char**>(std::calloc(static_cast<size_t>(n), sizeof(char*)));
    if (!out) return nullptr;
    int32_t i = 0;
    bool failed = false;
    walk_in_order(buckets, bucket_count, [&](hash_table_node* node) {
        if (!node->value) return true;
        if (!(out[i] = copy_text(pick(node)))) {
            failed = true;
            return false;
        }
        i++;
        return i < n;
    });
    if (failed) {
        for (int32_t j = 0; j < i; j++) std::free(out[j]);
        std::free(out);
        return nullptr;
    }
    if (count) *count = i;
    return out;
}

}  // namespace

char** hash_table::values(int32_t* count) const
{
    return copy_in_order(buckets(), bucket_count(), count, [](hash_table_node* node) { return node->value; });
}

char** hash_table::keys(int32_t* count) const
{
    return copy_in_order(buckets(), bucket_count(), count, [](hash_table_node* node) { return node->key; });
}

void hash_table::each_listed(void (*visit)(void* context, const char* key, const char* value), void* context) const
{
    if (!visit) return;
    walk_in_order(buckets(), bucket_count(), [&](hash_table_node* node) {
        if (node->value) visit(context, node->key, node->value);
        return true;
    });
}

void hash_table::each_stored(void (*visit)(void* context, const char* key, const char* value), void* context) const
{
    if (!visit) return;
    // The list of nodes holds every node of the table and no removed one,
    // whatever changes of the chains are still put off.
    for (const hash_table_node* node : live_) {
        if (node->value) visit(context, node->key, node->value);
    }
}

int32_t hash_table::keys_and_values(char*** key_array, char*** value_array) const
{
    if (!key_array || !value_array || *key_array || *value_array) return 0;
    int32_t nk = 0, nv = 0;
    char** k = copy_in_order(buckets(), bucket_count(), &nk, [](hash_table_node* node) { return node->key; });
    char** v = copy_in_order(buckets(), bucket_count(), &nv, [](hash_table_node* node) { return node->value; });
    if (nk != nv || (nk > 0 && (!k || !v))) {
        for (int32_t i = 0; i < nk; i++) std::free(k[i]);
        for (int32_t i = 0; i < nv; i++) std::free(v[i]);
        std::free(k);
        std::free(v);
        return 0;
    }
    *key_array = k;
    *value_array = v;
    return nk;
}

int32_t hash_table::find_linear(const char* key, char** value, int16_t nocase) const
{
    if (!key || !*key) return 0;
    if (value) *value = nullptr;
    int32_t found = 0;
    walk_in_order(buckets(), bucket_count(), [&](hash_table_node* node) {
        if (!texts_equal(node->key, key, nocase != 0, 0)) return true;
        if (value) *value = node->value;
        found = 1;
        return false;
    });
    return found;
}

char* hash_table::find_key_by_value(const char* value, int16_t nocase, int32_t prefix_len,
                                    int32_t occurrence) const
{
    if (!value || !*value) return nullptr;
    if (occurrence < 1) occurrence = 1;
    int32_t seen = 0;
    char* key = nullptr;
    walk_in_order(buckets(), bucket_count(), [&](hash_table_node* node) {
        if (!node->value || !texts_equal(node->value, value, nocase != 0, prefix_len > 0 ? prefix_len : 0))
            return true;
        if (++seen < occurrence) return true;
        key = node->key;
        return false;
    });
    return key;
}

int32_t hash_table::trim_values(const char* chars, int32_t mode)
{
    version = ++next_table_version;
    if (!chars || !*chars) chars = "\t ";
    if (mode < 0 || mode > 2) return 0;
    walk_in_order(buckets(), bucket_count(), [&](hash_table_node* node) {
        if (!node->value) return true;
        if (mode == 0) trim_set(node->value, chars);
        else if (mode == 1) ltrim_set(node->value, chars);
        else rtrim_set(node->value, chars);
        return true;
    });
    return 0;
}

int16_t hash_table::clear()
{
    version = ++next_table_version;
    if (buckets_) {
        settle();
        for (int32_t i = 0; i < bucket_count_; i++) {
            hash_table_node* node = buckets_[i];
            while (node) {
                hash_table_node* next = node->next;
                free_node(node);
                node = next;
            }
            buckets_[i] = nullptr;
        }
    }
    forget_nodes();
    used_buckets_ = 0;
    entries = 0;
    node_count = 0;
    max_chain_ = 0;
    return 1;
}

// ============================================================ listings ===

namespace {

const char* const dash_line =
    "----------------------------------------------------------------------";  // 70

inline uintptr_t address_of(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// True when a key waiting on the console is Escape (other keys are dropped).
bool escape_pressed()
{
    if (console_keyboard_closed() || !console_kbhit()) return false;
    return console_getch() == 27;
}

}  // namespace

void hash_table::print_stats() const
{
    settle();
    console_open(0);
    int32_t used = 0;
    int32_t histogram[11] = {0};
    int64_t chain_sum = 0;
    if (buckets_) {
        for (int32_t i = 0; i < bucket_count_; i++) {
            hash_table_node* first = buckets_[i];
            if (!first) {
                histogram[0]++;
                continue;
            }
            used++;
            int32_t length = first->chain_count;
            histogram[length >= 10 ? 10 : (length < 0 ? 0 : length)]++;
            chain_sum += length;
        }
    }
    double use = (used > 0 && bucket_count_ > 0) ? static_cast<double>(used) / bucket_count_ * 100.0 : 0.0;
    console_printf("%d entries in table, %d bucket(s) (%.2f%% use)\n", node_count, bucket_count_, use);
    int64_t printed = 0;
    for (int32_t j = 0; j <= 10; j++) {
        console_printf("Buckets with %2d or more entries: %d\t", j, histogram[j]);
        int64_t total = j < 10 ? static_cast<int64_t>(j) * histogram[j] : chain_sum - printed;
        printed += total;
        console_printf("(Total: %" PRId64 ")\n", total);
    }
    double mean = used > 0 ? static_cast<double>(chain_sum) / used : 0.0;
    console_printf("Mean search distance per entry: %.2f\n", mean);
}

void hash_table::dump(int32_t limit, int16_t brief) const
{
    settle();
    console_open(0);
    if (!buckets_) return;
    if (!brief) {
        set_text_attribute(14);
        console_printf("%s\n", dash_line);
        console_printf("hash_table object:0x%" PRIxPTR " size:%d\n", address_of(buckets_), bucket_count_);
        console_printf("%s\n", dash_line);
        reset_text_colour();
    }
    int32_t walk = (limit < 1 || limit > bucket_count_) ? bucket_count_ : limit;
    int32_t found = 0;
    for (int32_t i = 0; i < walk; i++) {
        if (escape_pressed()) break;
        hash_table_node* first = buckets_[i];
        if (!first || first->chain_count <= 0) continue;
        found++;
        if (!brief) {
            set_text_attribute(11);
            console_printf("Bucket(%d) Node: 0x%" PRIxPTR " chained nodes:%d\n", i, address_of(first),
                           first->chain_count);
            reset_text_colour();
        }
        int32_t number = 1;
        for (hash_table_node* node = first; node; node = node->next, number++) {
            if (brief) {
                console_printf("%.30s %.40s\n", node->key ? node->key : "", node->value ? node->value : "");
                continue;
            }
            console_printf("   %d: 0x%" PRIxPTR " key:'%s' => '", number, address_of(node),
                           node->key ? node->key : "[null]");
            const char* value = node->value ? node->value : "[null]";
            if (std::strlen(value) > 20) console_printf("%-.30s...", value);
            else console_printf("%-.30s", value);
            console_printf("'\n");
        }
    }
    if (!brief) {
        set_text_attribute(14);
        console_printf("\nHash Table Statistics:\n");
        double share = bucket_count_ > 0 ? static_cast<double>(found) / bucket_count_ * 100.0 : 0.0;
        console_printf("Root size:%d Found:%d (%.2f%%) Max depth:%d Nodes:%d\n", bucket_count_, found, share,
                       max_chain_, node_count);
        console_printf("%s\n", dash_line);
        reset_text_colour();
    }
}

void hash_table::print_header(int32_t limit) const
{
    settle();
    console_open(0);
    if (!buckets_) {
        console_printf("table:\t\tNULL\n");
        console_printf("table size:\t%d\n", bucket_count_);
        return;
    }
    console_printf("table array:\t0x%" PRIxPTR "\n", address_of(buckets_));
    console_printf("table size:\t%d\n", bucket_count_);
    console_printf("bucket_count:\t%d\n", node_count);
    console_printf("total nodes:\t%d\n", entries);
    console_printf("max_depth:\t%d\n", max_chain_);
    console_printf("is_binary:\t%s\n", is_binary ? "True" : "False");
    console_printf("ignore_case:\t%s\n", ignore_case ? "True" : "False");
    int32_t shown = limit < bucket_count_ ? limit : bucket_count_;
    for (int32_t i = 0; i < shown; i++) {
        hash_table_node* first = buckets_[i];
        console_printf("root node: %d->0x%" PRIxPTR " '%.40s'\n", i, address_of(first),
                       first && first->key ? first->key : "");
    }
}
