// hash_table: chained hash table of text keys and values.
#include "support/hash_table.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "support/console.h"
#include "support/digests.h"
#include "support/strings.h"

namespace {

char* copy_text(const char* s)
{
    if (!s) s = "";
    size_t n = std::strlen(s);
    char* out = static_cast<char*>(std::malloc(n + 1));
    if (out) std::memcpy(out, s, n + 1);
    return out;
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

void free_node(hash_table_node* node)
{
    std::free(node->key);
    std::free(node->value);
    std::free(node);
}

}  // namespace

uint32_t hash_table_fold(const char* key)
{
    if (!key) return 0;
    char digest[33];
    md5_string(digest, key, std::strlen(key));
    uint32_t h = 0;
    for (int i = 0; i < 32; i++) h = (h << 1) ^ static_cast<unsigned char>(digest[i]);
    return h;
}

uint32_t hash_table_hash(const char* key, int32_t bucket_count)
{
    if (!key || bucket_count < 1) return 0;
    return hash_table_fold(key) % static_cast<uint32_t>(bucket_count);
}

uint32_t hash_table::index_of(uint32_t fold) const
{
    return bucket_count > 0 ? fold % static_cast<uint32_t>(bucket_count) : 0;
}

void hash_table::init_fields()
{
    buckets_ = nullptr;
    used_buckets = 0;
    entries = 0;
    bucket_count = 0;
    node_count = 0;
    max_chain = 0;
    grow_by = HASH_TABLE_GROW_BY;
    node_size = static_cast<int32_t>(sizeof(hash_table_node));
    load_limit = 2.5;
    ignore_case = 1;
    is_binary = 0;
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
    int16_t binary = is_binary;
    if (buckets_) free_chains(buckets_, bucket_count);
    init_fields();
    is_binary = binary;
    node_size = 0;
}

int16_t hash_table::free_chains(hash_table_node** array, int32_t count)
{
    if (!array) return 0;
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
    if (array == buckets_) buckets_ = nullptr;
    return 1;
}

void hash_table::link_node(hash_table_node* node, uint32_t index)
{
    hash_table_node* first = buckets_[index];
    if (!first) {
        node->next = nullptr;
        node->chain_count = 1;
        buckets_[index] = node;
        used_buckets++;
        return;
    }
    node->chain_count = 0;
    node->next = first->next;
    first->next = node;
    first->chain_count++;
}

int16_t hash_table::set(const char* key, const char* value, int16_t autoresize)
{
    if (!buckets_ || !key) return 0;
    if (autoresize) resize(needs_resize(), 0);
    uint32_t fold = hash_table_fold(key);
    uint32_t index = index_of(fold);
    hash_table_node* first = buckets_[index];
    for (hash_table_node* node = first; node; node = node->next) {
        if (std::strcmp(node->key, key) == 0) {
            char* copy = copy_text(value);
            if (!copy) return 0;
            std::free(node->value);
            node->value = copy;
            return 1;
        }
    }
    hash_table_node* node = static_cast<hash_table_node*>(std::calloc(1, sizeof(hash_table_node)));
    if (!node) return 0;
    node->key = copy_text(key);
    node->value = copy_text(value);
    node->fold = fold;
    if (!node->key || !node->value) {
        free_node(node);
        return 0;
    }
    link_node(node, index);
    if (first && first->chain_count > max_chain) max_chain = first->chain_count;
    entries++;
    node_count++;
    return 1;
}

hash_table_node* hash_table::lookup_node(const char* key) const
{
    if (!buckets_ || !key) return nullptr;
    uint32_t index = hash_table_hash(key, bucket_count);
    for (hash_table_node* node = buckets_[index]; node; node = node->next) {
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
    if (!buckets_ || !key) return 0;
    uint32_t index = hash_table_hash(key, bucket_count);
    hash_table_node* first = buckets_[index];
    if (!first) return 0;
    hash_table_node* prev = nullptr;
    hash_table_node* node = first;
    for (; node; prev = node, node = node->next) {
        if (texts_equal(node->key, key, ignore_case != 0, 0)) break;
    }
    if (!node) return 0;
    if (!prev) {
        hash_table_node* next = node->next;
        buckets_[index] = next;
        if (next) next->chain_count = node->chain_count;
        else used_buckets--;
    } else {
        prev->next = node->next;
    }
    free_node(node);
    if (buckets_[index]) buckets_[index]->chain_count--;
    entries--;
    node_count--;
    return 1;
}

int16_t hash_table::needs_resize() const
{
    if (bucket_count < HASH_TABLE_MIN_AUTORESIZE || !buckets_ || used_buckets <= 0) return 0;
    if (!(bucket_count < 2 * used_buckets)) return 0;
    double mean = static_cast<double>(entries) / used_buckets;
    if (mean > load_limit) return 1;
    if (mean >= 1.0) return 0;
    return -1;
}

int16_t hash_table::resize(int16_t direction, int32_t size)
{
    if (direction == 0) return 0;
    int64_t wanted;
    if (direction < 0) {
        wanted = bucket_count / 2;
        if (wanted < grow_by) wanted = grow_by;
    } else if (!buckets_) {
        wanted = size >= 1 ? size : HASH_TABLE_DEFAULT_BUCKETS;
    } else if (grow_by < 1) {
        wanted = static_cast<int64_t>(bucket_count) * 2;
    } else {
        wanted = static_cast<int64_t>(bucket_count) + grow_by;
    }
    if (wanted < 1 || wanted > 0x7fffffff) return 1;
    hash_table_node** fresh =
        static_cast<hash_table_node**>(std::calloc(static_cast<size_t>(wanted), sizeof(hash_table_node*)));
    if (!fresh) return 1;

    hash_table_node** old = buckets_;
    int32_t old_count = bucket_count;
    buckets_ = fresh;
    bucket_count = static_cast<int32_t>(wanted);
    node_count = 0;
    max_chain = 0;
    used_buckets = 0;
    if (old) {
        for (int32_t i = 0; i < old_count; i++) {
            hash_table_node* node = old[i];
            while (node) {
                hash_table_node* next = node->next;
                uint32_t index = index_of(node->fold);
                link_node(node, index);
                if (buckets_[index]->chain_count > max_chain) max_chain = buckets_[index]->chain_count;
                node_count++;
                node = next;
            }
        }
        std::free(old);
    }
    return 1;
}

namespace {

// Calls visit(node) for every node in listing order; stops early when visit
// returns false.
template <typename Visit>
void walk_in_order(hash_table_node* const* buckets, int32_t count, Visit visit)
{
    if (!buckets) return;
    for (int32_t i = 0; i < count; i++) {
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
    return copy_in_order(buckets_, bucket_count, count, [](hash_table_node* node) { return node->value; });
}

char** hash_table::keys(int32_t* count) const
{
    return copy_in_order(buckets_, bucket_count, count, [](hash_table_node* node) { return node->key; });
}

int32_t hash_table::keys_and_values(char*** key_array, char*** value_array) const
{
    if (!key_array || !value_array || *key_array || *value_array) return 0;
    int32_t nk = 0, nv = 0;
    char** k = copy_in_order(buckets_, bucket_count, &nk, [](hash_table_node* node) { return node->key; });
    char** v = copy_in_order(buckets_, bucket_count, &nv, [](hash_table_node* node) { return node->value; });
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
    walk_in_order(buckets_, bucket_count, [&](hash_table_node* node) {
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
    walk_in_order(buckets_, bucket_count, [&](hash_table_node* node) {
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
    if (!chars || !*chars) chars = "\t ";
    if (mode < 0 || mode > 2) return 0;
    walk_in_order(buckets_, bucket_count, [&](hash_table_node* node) {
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
    if (buckets_) {
        for (int32_t i = 0; i < bucket_count; i++) {
            hash_table_node* node = buckets_[i];
            while (node) {
                hash_table_node* next = node->next;
                free_node(node);
                node = next;
            }
            buckets_[i] = nullptr;
        }
    }
    used_buckets = 0;
    entries = 0;
    node_count = 0;
    max_chain = 0;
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
    console_open(0);
    int32_t used = 0;
    int32_t histogram[11] = {0};
    int64_t chain_sum = 0;
    if (buckets_) {
        for (int32_t i = 0; i < bucket_count; i++) {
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
    double use = (used > 0 && bucket_count > 0) ? static_cast<double>(used) / bucket_count * 100.0 : 0.0;
    console_printf("%d entries in table, %d bucket(s) (%.2f%% use)\n", node_count, bucket_count, use);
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
    console_open(0);
    if (!buckets_) return;
    if (!brief) {
        set_text_attribute(14);
        console_printf("%s\n", dash_line);
        console_printf("hash_table object:0x%" PRIxPTR " size:%d\n", address_of(buckets_), bucket_count);
        console_printf("%s\n", dash_line);
        reset_text_colour();
    }
    int32_t walk = (limit < 1 || limit > bucket_count) ? bucket_count : limit;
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
        double share = bucket_count > 0 ? static_cast<double>(found) / bucket_count * 100.0 : 0.0;
        console_printf("Root size:%d Found:%d (%.2f%%) Max depth:%d Nodes:%d\n", bucket_count, found, share,
                       max_chain, node_count);
        console_printf("%s\n", dash_line);
        reset_text_colour();
    }
}

void hash_table::print_header(int32_t limit) const
{
    console_open(0);
    if (!buckets_) {
        console_printf("table:\t\tNULL\n");
        console_printf("table size:\t%d\n", bucket_count);
        return;
    }
    console_printf("table array:\t0x%" PRIxPTR "\n", address_of(buckets_));
    console_printf("table size:\t%d\n", bucket_count);
    console_printf("bucket_count:\t%d\n", node_count);
    console_printf("total nodes:\t%d\n", entries);
    console_printf("max_depth:\t%d\n", max_chain);
    console_printf("is_binary:\t%s\n", is_binary ? "True" : "False");
    console_printf("ignore_case:\t%s\n", ignore_case ? "True" : "False");
    int32_t shown = limit < bucket_count ? limit : bucket_count;
    for (int32_t i = 0; i < shown; i++) {
        hash_table_node* first = buckets_[i];
        console_printf("root node: %d->0x%" PRIxPTR " '%.40s'\n", i, address_of(first),
                       first && first->key ? first->key : "");
    }
}
