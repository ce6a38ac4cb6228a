// hash_table: the chained hash table from text keys to text values behind
// every array variable and dictionary.
//
// The table owns copies of its keys and values; lookups hand out pointers
// into the table. The bucket of a key comes from its MD5 text folded into 32
// bits, a new node joins a chain right after the bucket's first node, and
// growth is by a fixed step; together these fix the order in which keys are
// listed, which scripts can see (array names, dictionary listings).
//
// Listing order: buckets in index order, each chain from its first node on;
// a bucket counts only when its first node's chain_count is above 0.
//
// How it is kept: the counters (used buckets, chain lengths, the longest
// chain) follow the rules exactly, from a count of nodes per bucket that a
// resize works out from the folds alone. In a large table even that count is
// put off: the resize records where it stood, and the sets and removals
// after it record their steps (the resize checks made, the folds put in and
// taken out). When anything asks for the counters (bucket_count(),
// used_buckets(), max_chain(), needs_resize(), a walk of the chains, a
// lookup that meets two spellings of one key), the steps are replayed: each
// recorded check asks the rule as it would have been asked then, and every
// resize it finds counts the nodes present at that moment. The chains
// themselves, whose order is what a listing shows, are relinked only when
// someone walks them, by exactly the steps a relink at each resize would
// have taken. After growth alone (no removal since the relinks were put
// off) the final chains are worked out from the nodes of each final bucket
// instead: their order follows from the buckets they had at the levels
// below, and only the rare pairs that share a bucket at several levels need
// a look further down. Keyed operations find their node through an index
// of the keys, so a table that only grows and answers lookups neither
// counts nor relinks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A node is one heap block: the fields, then the key's text, then the
// value's room (the value as first stored and whatever the heap rounds the
// block up by). The value lives in that room while it fits (value_room
// bytes, terminator included) and in a block of its own (value_room 0) once
// it has outgrown it.
struct hash_table_node {
    hash_table_node* next;
    char* key;              // the text after the fields, in the node's block
    char* value;            // owned: in the node's room or a block of its own
    int32_t chain_count;    // in a bucket's first node: nodes in the bucket
    uint32_t fold;          // hash_table_fold(key), kept so resizing needs no digest
    uint32_t live_slot;     // the node's place in the table's list of nodes
    uint32_t value_room;    // bytes of the node's value room; 0: value has its own block
};

// The key's MD5 text (32 lower-case hex characters) folded into 32 bits:
// h = (h << 1) ^ c for each character, unsigned. 0 for a null key.
uint32_t hash_table_fold(const char* key);

// Bucket index of key for a table of bucket_count buckets: the 32 hex
// characters of the key's MD5 folded as h = (h << 1) ^ c in 32 bits, then
// h modulo bucket_count. 0 for a null key or a count below 1.
uint32_t hash_table_hash(const char* key, int32_t bucket_count);

enum {
    HASH_TABLE_DEFAULT_BUCKETS = 250,
    HASH_TABLE_GROW_BY = 100,
    HASH_TABLE_MIN_AUTORESIZE = 200,
};

class hash_table {
public:
    hash_table_node** buckets_;  // bucket_count chain heads, or null
    int32_t entries;             // nodes (kept by set and remove)
    int32_t node_count;          // nodes (also recounted by resize); size()
    // Read when the counters are brought up to date: set them only while
    // none are pending (a table that has not resized itself since).
    int32_t grow_by;             // buckets added on growth: 100
    int32_t node_size;           // bytes per node
    double load_limit;           // mean chain length that triggers growth: 2.5
    int16_t ignore_case;         // remove() compares keys without ASCII case
    int16_t is_binary;           // reserved mode flag, always 0 in practice
    // Changes with every change of the entries or of their listing order,
    // and no two tables (nor two states of one table) share a value, so a
    // text written from the table is known to be current by it.
    uint64_t version = 0;

    // size buckets, or 250 when size is below 1.
    hash_table(int32_t size, int16_t is_binary);
    hash_table();
    // release()
    ~hash_table();
    hash_table(const hash_table&) = delete;
    hash_table& operator=(const hash_table&) = delete;

    // What the destructor does, callable to drop the contents for good: the
    // chains and the bucket array are freed and the table takes no entries
    // afterwards. Safe to call more than once.
    void release();

    // Frees every node (key, value) of the count buckets of array and the
    // array itself; nulls buckets_. 0 for a null array, else 1.
    int16_t free_chains(hash_table_node** array, int32_t count);

    // Stores a copy of value (a null value stores "") under an exact copy of
    // key, replacing the value of a byte-for-byte equal key. With autoresize
    // the table first grows or shrinks as needs_resize says. 1 stored; 0 for
    // a table without buckets, a null key or a failed allocation.
    int16_t set(const char* key, const char* value, int16_t autoresize);
    // 1 when found, with *value pointing at the table's own value; 0 and
    // *value null otherwise. value may be null.
    int32_t get(const char* key, char** value) const;
    // The first node of the key's bucket whose key equals it ignoring ASCII
    // case; null when absent, for a null key or a table without buckets.
    hash_table_node* lookup_node(const char* key) const;
    // Removes the key's node from its bucket (ASCII case ignored while
    // ignore_case is set); 1 when removed.
    int16_t remove(const char* key);
    // +1 grow, -1 shrink, 0 stay; only tables of 200 or more buckets with
    // more than half of them used ever answer other than 0.
    int16_t needs_resize() const;
    // The counters that follow the resizes, brought up to date first.
    int32_t bucket_count() const
    {
        settle_counts();
        return bucket_count_;
    }
    int32_t used_buckets() const  // non-empty buckets
    {
        settle_counts();
        return used_buckets_;
    }
    int32_t max_chain() const  // longest chain recorded (a high-water mark)
    {
        settle_counts();
        return max_chain_;
    }
    // True while the table has a bucket array (it has not been released).
    bool has_buckets() const { return buckets_ != nullptr; }
    // direction > 0 grows (by grow_by, or to size/250 when there are no
    // buckets), < 0 shrinks (to max(grow_by, bucket_count / 2)); the nodes
    // are relinked into the new array. 0 for direction 0, else 1 (also when
    // the new array cannot be allocated; the table is then unchanged).
    int16_t resize(int16_t direction, int32_t size);
    int32_t size() const { return node_count; }
    // The chains, brought up to date first.
    hash_table_node** buckets() const
    {
        settle();
        return buckets_;
    }
    // The node whose key equals key byte for byte, or null.
    hash_table_node* find_exact(const char* key) const;
    // The same for a key whose index hash is already known.
    hash_table_node* find_exact(const char* key, uint32_t hash) const;

    // New string arrays (free with argv_free) in listing order:
    // copies of all non-null values / of the keys whose value is non-null.
    char** values(int32_t* count) const;
    char** keys(int32_t* count) const;
    // Parallel arrays of key and value copies; both *keys and *values must
    // be null on entry, else 0 and nothing is made. Returns the count.
    int32_t keys_and_values(char*** keys, char*** values) const;
    // Hands visit the key and value of each node whose value is non-null,
    // in listing order (the pairs keys_and_values copies), copying none.
    void each_listed(void (*visit)(void* context, const char* key, const char* value), void* context) const;
    // The same pairs in the order the table keeps its nodes instead (not
    // the listing order), for work whose outcome does not depend on the
    // order, such as measuring a listing: it reads one array of nodes
    // instead of following the chains.
    void each_stored(void (*visit)(void* context, const char* key, const char* value), void* context) const;

    // The first node in listing order whose key equals key (ASCII case
    // ignored when nocase); 1 found with *value set. *value is nulled first;
    // a null or empty key gives 0 and leaves *value alone.
    int32_t find_linear(const char* key, char** value, int16_t nocase) const;
    // The key of the occurrence-th node (0 and 1: the first) in listing order
    // whose value equals value (ASCII case ignored when nocase; only the
    // first prefix_len characters when prefix_len > 0); null when none or for
    // an empty value. The key still belongs to the table.
    char* find_key_by_value(const char* value, int16_t nocase, int32_t prefix_len,
                            int32_t occurrence) const;
    // Trims every value in place: mode 0 both ends, 1 left, 2 right, other
    // modes nothing; a null or empty chars means tab and blank. Returns 0.
    int32_t trim_values(const char* chars, int32_t mode);

    // Console listings: statistics, the contents (brief: key and value per
    // line; limit < 1 or beyond the table: every bucket; Escape stops the
    // walk) and the fields.
    void print_stats() const;
    void dump(int32_t limit, int16_t brief) const;
    void print_header(int32_t limit) const;

    // Frees every node and empties every bucket, keeping the bucket array;
    // the counters become 0. Returns 1.
    int16_t clear();

private:
    int32_t used_buckets_ = 0;   // non-empty buckets
    int32_t bucket_count_ = 0;   // length of buckets_ (once the chains are settled)
    int32_t max_chain_ = 0;      // longest chain recorded (high-water mark)

    struct IndexSlot {
        uint32_t hash;          // key_hash of the node's key
        uint32_t number;        // the node's live_slot + 1; 0 for an empty slot
    };
    // A change of the chains not made yet: a relink into `buckets` buckets
    // or the removal of a node, made after inserts_before of the inserts
    // made meanwhile (inserts are not recorded: see pending_inserts()). The
    // kind is in the low two bits of a word, above them the node's address
    // (nodes are heap blocks, aligned to at least 4) or the bucket count.
    class PendingChange {
    public:
        PendingChange(int32_t kind, int32_t buckets, hash_table_node* node, uint32_t inserts)
            : word_((node ? static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node))
                          : static_cast<uint64_t>(static_cast<uint32_t>(buckets)) << 2) |
                    static_cast<uint64_t>(kind & 3)),
              inserts_before(inserts)
        {
        }
        int32_t kind() const { return static_cast<int32_t>(word_ & 3); }
        int32_t buckets() const { return static_cast<int32_t>(word_ >> 2); }
        hash_table_node* node() const
        {
            return reinterpret_cast<hash_table_node*>(static_cast<uintptr_t>(word_ & ~static_cast<uint64_t>(3)));
        }

    private:
        uint64_t word_;

    public:
        uint32_t inserts_before;
    };

    // A step taken while the counters are pending: an insert (with the
    // resize check its set made first, or without), a removal, or a run of
    // resize checks made by sets that replaced a value. The kind is in the
    // low two bits of word, the check flag or the run's length above them.
    struct CountEvent {
        uint32_t fold;
        uint32_t word;
    };
    void settle_counts() const;
    void apply_counts();
    void log_count_event(uint32_t kind, uint32_t fold);
    bool next_bucket_count(int16_t direction, int32_t from, int32_t* count) const;

    void init_fields();
    void link_node(hash_table_node* node, uint32_t index);
    void unlink_node(hash_table_node* node);
    void relink_chains(int32_t count, hash_table_node** fresh = nullptr);
    uint32_t index_of(uint32_t fold) const;
    void settle() const;
    void apply_pending();
    bool replay_compact(const std::vector<hash_table_node*>& inserts);
    bool replay_growth(const std::vector<hash_table_node*>& inserts);
    std::vector<hash_table_node*> pending_inserts() const;
    void drop_pending_nodes();
    void forget_nodes();
    bool index_grow();
    void index_insert(hash_table_node* node, uint32_t hash);
    void index_erase(hash_table_node* node, uint32_t hash);
    bool live_add(hash_table_node* node);
    void live_remove(hash_table_node* node);
    bool count_chains(int32_t count, size_t before_event, size_t prefix = SIZE_MAX);
    void candidates(const char* key, bool first_byte, bool nocase, hash_table_node* found[2], int* count) const;
    hash_table_node* decide(const char* key, hash_table_node* const found[2], int count, uint32_t* bucket,
                            bool* by_chain) const;

    int32_t chains_count_ = 0;                 // buckets of the chains in buckets_
    std::vector<IndexSlot> index_;             // open addressing on key_hash
    uint32_t index_used_ = 0;
    std::vector<uint32_t> lengths_;            // nodes per bucket, bucket_count entries
    std::vector<hash_table_node*> live_;       // every node of the table
    std::vector<uint32_t> live_folds_;         // their folds, in the same places
    std::vector<PendingChange> pending_;       // changes of the chains not made yet
    uint32_t pending_inserts_ = 0;             // inserts made since they began
    std::vector<hash_table_node*> removed_;    // removed while changes were pending
    // The counters pending: the table's steps since a resize whose counts
    // were not worked out, and where things stood at that resize.
    bool counts_pending_ = false;
    std::vector<CountEvent> count_events_;
    int32_t counts_entries_ = 0;               // entries at that resize
    size_t counts_changes_ = 0;                // pending_ changes up to and with it
};
