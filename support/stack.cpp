// Stack, KeyList and Buffer.
#include "support/stack.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/strings.h"

namespace {

// Returns a malloc'd copy including the terminator, or null when memory runs out; the caller
// releases it with free. The text must not be null, because strlen reads it unchecked.
char* copy_text(const char* s)
{
    size_t n = std::strlen(s);
    char* out = static_cast<char*>(std::malloc(n + 1));
    if (out) std::memcpy(out, s, n + 1);
    return out;
}

inline int fold(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// Masking to the low six bits lets a tag carry higher bits and still count as text: 0x5e & 0x3f is
// 30.
bool is_text_tag(int16_t tag)
{
    return (tag & 0x3f) == KEYLIST_TAG_TEXT;
}

bool is_word_tag(int16_t tag)
{
    return (tag & 0x3f) == KEYLIST_TAG_WORD;
}

}  // namespace

// ================================================================ Stack ===

Stack::Stack(int32_t capacity, int16_t mode)
    : items(nullptr), defaulted(0), capacity_(0), top(0), string_mode(0), verbose(0)
{
    init(capacity, mode);
}

Stack::~Stack()
{
    release();
}

int16_t Stack::init(int32_t capacity, int16_t mode)
{
    // A second init replaces the old slots instead of leaking them.
    if (items) {
        // release frees the strings by the old string_mode and top, so it has to run before either
        // is overwritten below. It also zeroes capacity_, which is put back so that the field
        // keeps the old number if the allocation fails; is_valid still gives 0 then, because items
        // is null.
        int32_t keep_capacity = capacity_;
        release();
        capacity_ = keep_capacity;
    }
    if (capacity <= 0) {
        capacity = 100;
        defaulted = 1;
    }
    items = static_cast<container_word*>(std::malloc(static_cast<size_t>(capacity) * sizeof(container_word)));
    if (!items) return 0;
    capacity_ = capacity;
    string_mode = mode ? 1 : 0;
    top = 0;
    return 1;
}

void Stack::release()
{
    if (items) {
        if (string_mode) {
            // Slots below top are the live ones. popstr lowers top before handing a string out, so
            // a string taken by the caller is not freed again here.
            for (int32_t i = 0; i < top; i++) std::free(reinterpret_cast<char*>(items[i]));
        }
        std::free(items);
    }
    items = nullptr;
    defaulted = 0;
    capacity_ = 0;
    top = 0;
    string_mode = 0;
    verbose = 0;
}

int16_t Stack::is_valid() const
{
    return (items && capacity_ > 0) ? 1 : 0;
}

void Stack::clear()
{
    if (items) {
        for (int32_t i = 0; i < top; i++) {
            if (string_mode) std::free(reinterpret_cast<char*>(items[i]));
            items[i] = 0;
        }
    }
    top = 0;
}

int32_t Stack::push(int32_t value)
{
    if (!items || top >= capacity_) return -1;
    if (string_mode) return -2;
    items[top] = value;
    // Returns the index just filled and then raises top: the first push on an empty stack gives 0,
    // the same number that get takes.
    return top++;
}

int32_t Stack::pushstr(const char* text)
{
    if (!text || !*text || !string_mode) return -1;
    if (!items || top >= capacity_) return -1;
    // The copy is made before top moves, so a failed allocation leaves the stack unchanged.
    char* copy = copy_text(text);
    if (!copy) return -1;
    items[top] = reinterpret_cast<container_word>(copy);
    top++;
    return top - 1;
}

container_word Stack::get(int32_t index) const
{
    if (!items || index < 0 || index >= top) return 0;
    return items[index];
}

const char* Stack::get_string(int32_t index) const
{
    if (!string_mode) return nullptr;
    return reinterpret_cast<const char*>(get(index));
}

int32_t Stack::pop()
{
    if (!items || top <= 0) return 0;
    top--;
    container_word w = items[top];
    if (string_mode) {
        // A string popped as a number would be lost: free it here.
        std::free(reinterpret_cast<char*>(w));
        items[top] = 0;
        return 0;
    }
    return static_cast<int32_t>(w);
}

char* Stack::popstr()
{
    if (!items || top <= 0 || !string_mode) return nullptr;
    top--;
    char* s = reinterpret_cast<char*>(items[top]);
    // Ownership moves to the caller, who releases the text with free; the cleared slot no longer
    // refers to it.
    items[top] = 0;
    return s;
}

container_word Stack::peek() const
{
    if (!items || top <= 0) return 0;
    return items[top - 1];
}

// ============================================================== KeyList ===

const char* KeyListNode::key_text() const
{
    return is_text_tag(key_tag) ? reinterpret_cast<const char*>(key) : nullptr;
}

const char* KeyListNode::value_text() const
{
    return is_text_tag(value_tag) ? reinterpret_cast<const char*>(value) : nullptr;
}

KeyList::KeyList() : count(0), nocase(0), tail(nullptr), head(nullptr), ready(0) {}

KeyList::~KeyList()
{
    reset();
}

void KeyList::free_nodes()
{
    KeyListNode* node = head;
    while (node) {
        KeyListNode* next = node->next;
        // A key from add_pointer is tagged WORD and is not freed: the list owns its text copies,
        // not the objects that pointers refer to.
        if (is_text_tag(node->key_tag)) std::free(reinterpret_cast<char*>(node->key));
        if (is_text_tag(node->value_tag)) std::free(reinterpret_cast<char*>(node->value));
        std::free(node);
        node = next;
    }
    head = tail = nullptr;
    count = 0;
    // The case rule goes with the nodes, so a list reused after reset compares exactly until
    // nocase is set again.
    nocase = 0;
}

void KeyList::reset()
{
    free_nodes();
    ready = 1;
}

KeyListNode* KeyList::append_node()
{
    // calloc leaves both tags at KEYLIST_TAG_NONE and next null, so a node starts with empty cells
    // and already ends the list.
    KeyListNode* node = static_cast<KeyListNode*>(std::calloc(1, sizeof(KeyListNode)));
    if (!node) return nullptr;
    if (tail) tail->next = node;
    else head = node;
    tail = node;
    count++;
    return node;
}

bool KeyList::keys_equal(const char* a, const char* b, int32_t n) const
{
    // n < 0: whole strings; otherwise the first n characters.
    for (int32_t i = 0; n < 0 || i < n; i++) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (nocase ? fold(ca) != fold(cb) : ca != cb) return false;
        // The bytes matched, so a terminator in a is one in b too. Stopping here keeps a prefix
        // compare inside short strings, as with "ab" and "ab" for n = 5.
        if (ca == 0) return true;
    }
    return true;
}

KeyListNode* KeyList::add_key(const char* key)
{
    if (!key || !*key) return nullptr;
    // Uniqueness is checked under the current nocase setting: with it on, adding "Name" after
    // "name" returns the older node with its spelling unchanged.
    if (KeyListNode* found = find(key, 0)) return found;
    // The copy is made before the node is linked, so running out of memory cannot leave a node
    // without a key.
    char* copy = copy_text(key);
    if (!copy) return nullptr;
    KeyListNode* node = append_node();
    if (!node) {
        std::free(copy);
        return nullptr;
    }
    node->key_tag = KEYLIST_TAG_TEXT;
    node->key = reinterpret_cast<container_word>(copy);
    return node;
}

KeyListNode* KeyList::add_pointer(const void* pointer)
{
    if (find_pointer(pointer)) return nullptr;
    KeyListNode* node = append_node();
    if (!node) return nullptr;
    node->key_tag = KEYLIST_TAG_WORD;
    node->key = reinterpret_cast<container_word>(pointer);
    return node;
}

KeyListNode* KeyList::set_int(const char* key, int32_t value)
{
    KeyListNode* node = add_key(key);
    if (!node) return nullptr;
    if (is_text_tag(node->value_tag)) std::free(reinterpret_cast<char*>(node->value));
    node->value_tag = KEYLIST_TAG_WORD;
    node->value = value;
    return node;
}

KeyListNode* KeyList::set_string(const char* key, const char* value)
{
    if (!key || !*key) return nullptr;
    KeyListNode* node = add_key(key);
    if (!node) return nullptr;
    // By now add_key may have appended the key, so a null or empty value still leaves a node
    // behind, with tag NONE if the key is new.
    if (!value || !*value) return nullptr;
    // Copying before the old text is freed lets value point at this node's own current value.
    char* copy = copy_text(value);
    if (!copy) return nullptr;
    if (is_text_tag(node->value_tag)) std::free(reinterpret_cast<char*>(node->value));
    node->value_tag = KEYLIST_TAG_TEXT;
    node->value = reinterpret_cast<container_word>(copy);
    return node;
}

const char* KeyList::get_string(const char* key) const
{
    KeyListNode* node = find(key, 0);
    return node ? node->value_text() : nullptr;
}

container_word KeyList::get_value(const char* key) const
{
    KeyListNode* node = find(key, 0);
    return node ? node->value : 0;
}

KeyListNode* KeyList::find(const char* key, int32_t prefix_len) const
{
    if (!key || !*key) return nullptr;
    int32_t n = -1;
    if (prefix_len >= 1) {
        size_t len = std::strlen(key);
        // The length is capped by the key's own length, so a short key also acts as a prefix: "co"
        // with prefix_len 5 gives n = 2 and matches "color", while prefix_len 0 leaves n at -1 and
        // compares whole keys.
        n = len < static_cast<size_t>(prefix_len) ? static_cast<int32_t>(len) : prefix_len;
    }
    for (KeyListNode* node = head; node; node = node->next) {
        if (!is_text_tag(node->key_tag) || !node->key) continue;
        if (keys_equal(reinterpret_cast<const char*>(node->key), key, n)) return node;
    }
    return nullptr;
}

KeyListNode* KeyList::find_pointer(const void* pointer) const
{
    for (KeyListNode* node = head; node; node = node->next) {
        if (is_word_tag(node->key_tag) && node->key == reinterpret_cast<container_word>(pointer)) return node;
    }
    return nullptr;
}

int16_t KeyList::remove(const char* key, int32_t prefix_len)
{
    if (!key) return 0;
    KeyListNode* prev = nullptr;
    for (KeyListNode* node = head; node; prev = node, node = node->next) {
        if (!is_text_tag(node->key_tag) || !node->key) continue;
        const char* k = reinterpret_cast<const char*>(node->key);
        // prefix_len goes to keys_equal as given, without the cap that find applies: "colour" with
        // 3 removes "column", but "co" with 5 leaves "color" in place.
        if (!keys_equal(k, key, -1) && !(prefix_len > 0 && keys_equal(k, key, prefix_len))) continue;
        if (prev) prev->next = node->next;
        else head = node->next;
        // Removing the last node moves tail back to prev, which is null when the list becomes
        // empty; append_node relies on that.
        if (tail == node) tail = prev;
        std::free(reinterpret_cast<char*>(node->key));
        if (is_text_tag(node->value_tag)) std::free(reinterpret_cast<char*>(node->value));
        std::free(node);
        count--;
        return 1;
    }
    return 0;
}

KeyListNode* KeyList::nth(int32_t n) const
{
    if (n < 0) return nullptr;
    KeyListNode* node = head;
    for (int32_t i = 0; node && i < n; i++) node = node->next;
    return node;
}

container_word KeyList::key_at(int32_t n) const
{
    KeyListNode* node = nth(n);
    return (node && (node->key_tag & 0x3f)) ? node->key : 0;
}

container_word KeyList::value_at(int32_t n) const
{
    KeyListNode* node = nth(n);
    return (node && (node->value_tag & 0x3f)) ? node->value : 0;
}

// =============================================================== Buffer ===

namespace {

[[noreturn]] void buffer_add_fatal(const char* text, int32_t chunk_size)
{
    const char* shown = text ? text : "(null)";
    // The first snprintf has no buffer and just measures, so the message is allocated to fit
    // however long the text is.
    int needed = std::snprintf(nullptr, 0, "FATAL: Buffer::addstr() s:%s buflen:%d\n", shown, chunk_size);
    char* message = needed > 0 ? static_cast<char*>(std::malloc(static_cast<size_t>(needed) + 1)) : nullptr;
    if (!message) fatal_exit("FATAL: Buffer::addstr()\n", 0);
    std::snprintf(message, static_cast<size_t>(needed) + 1, "FATAL: Buffer::addstr() s:%s buflen:%d\n", shown,
                  chunk_size);
    fatal_exit(message, 0);
}

// Appends n characters of chunk to the heap string *result whose text is
// old_len long; returns the new text length (a NUL among the appended bytes
// ends the text there, as strlen would see it).
size_t append_to_result(char** result, size_t old_len, const char* chunk, size_t n)
{
    // The block holds the old text, the new bytes and a terminator: 5 old and 3 new characters
    // take 9 bytes. A null *result makes realloc act as malloc, and n = 0 still yields a
    // terminated string, which is how detach gets "" from an empty buffer.
    char* grown = static_cast<char*>(std::realloc(*result, old_len + n + 1));
    if (!grown) fatal_exit("FATAL: Malloc failed in Buffer::flush()\n", 0);
    std::memcpy(grown + old_len, chunk, n);
    grown[old_len + n] = 0;
    *result = grown;
    // addchar can put a NUL in the chunk. Returning its position makes the next append start
    // there.
    const void* nul = std::memchr(grown + old_len, 0, n);
    return nul ? static_cast<size_t>(static_cast<const char*>(nul) - grown) : old_len + n;
}

}  // namespace

Buffer::Buffer()
    : chunk_size(BUFFER_DEFAULT_CHUNK), len(0), chunk_(nullptr), result(nullptr), add_count(0), flush_count(0),
      result_len(0), result_seen(nullptr)
{
    chunk_ = static_cast<char*>(std::malloc(BUFFER_DEFAULT_CHUNK + 1));
    if (!chunk_) chunk_size = 0;
    else chunk_[0] = 0;
}

Buffer::Buffer(int32_t size)
    : chunk_size(0), len(0), chunk_(nullptr), result(nullptr), add_count(0), flush_count(0),
      result_len(0), result_seen(nullptr)
{
    if (size >= 1) chunk_ = static_cast<char*>(std::calloc(static_cast<size_t>(size) + 1, 1));
    if (chunk_) {
        chunk_size = size;
        return;
    }
    chunk_ = static_cast<char*>(std::calloc(BUFFER_DEFAULT_CHUNK + 1, 1));
    if (!chunk_) fatal_exit("FATAL: Malloc failed in ::Buffer()", 0);
    chunk_size = BUFFER_DEFAULT_CHUNK;
}

Buffer::~Buffer()
{
    std::free(chunk_);
    chunk_ = nullptr;
    chunk_size = 0;
    len = 0;
    // The pointer is dropped without free, so text that was not taken with detach or copied from
    // result beforehand can no longer be reached through the buffer.
    result = nullptr;
    add_count = 0;
    flush_count = 0;
    result_seen = nullptr;
    result_len = 0;
}

void Buffer::addstr(const char* text)
{
    if (!text || chunk_size <= 0 || !chunk_) buffer_add_fatal(text, chunk_size);
    add_count++;
    size_t left = std::strlen(text);
    while (left > 0) {
        // space is at least 1, since len returns to 0 whenever it reaches chunk_size, so the loop
        // makes progress. With chunk_size 4 and len 3, "hello" is stored as "h", a flush, "ello",
        // and a second flush that leaves len at 0.
        size_t space = static_cast<size_t>(chunk_size - len);
        size_t take = left < space ? left : space;
        std::memcpy(chunk_ + len, text, take);
        len += static_cast<int32_t>(take);
        text += take;
        left -= take;
        if (len >= chunk_size) {
            chunk_[len] = 0;
            flush();
        }
    }
}

void Buffer::addchar(char c)
{
    if (chunk_size <= 0 || !chunk_) {
        char text[2] = {c, 0};
        buffer_add_fatal(text, chunk_size);
    }
    add_count++;
    chunk_[len++] = c;
    // Flushing as soon as the chunk is full keeps len below chunk_size between calls, the
    // condition that keeps the unchecked store above inside the chunk.
    if (len >= chunk_size) {
        chunk_[len] = 0;
        flush();
    }
}

void Buffer::flush()
{
    if (chunk_size <= 0 || !chunk_) return;
    size_t old_len = 0;
    // The stored length is used while result is the pointer that the last flush left. If outside
    // code puts another string there, strlen measures it; code that keeps the same block must not
    // change its length.
    if (result) old_len = (result == result_seen) ? result_len : std::strlen(result);
    result_len = append_to_result(&result, old_len, chunk_, static_cast<size_t>(len));
    result_seen = result;
    // Clearing the whole chunk, spare byte included, keeps chunk() a terminated string while it
    // fills again.
    std::memset(chunk_, 0, static_cast<size_t>(chunk_size) + 1);
    len = 0;
    flush_count++;
}

char* Buffer::detach()
{
    if (chunk_size <= 0 || !chunk_) return nullptr;
    flush();
    char* out = result;
    // Forgetting the pointer and its length lets the buffer be used again: the next flush starts a
    // new string. The two counters run on.
    result = nullptr;
    result_seen = nullptr;
    result_len = 0;
    return out;
}

// ======================================================= caller's chunk ===

void flush_chunk(char** result, char* chunk, int32_t* len)
{
    if (!len) return;
    if (result && chunk && *chunk && *len > 0) {
        size_t old_len = *result ? std::strlen(*result) : 0;
        size_t n = static_cast<size_t>(*len);
        char* grown = static_cast<char*>(std::realloc(*result, old_len + n + 1));
        if (grown) {
            std::memcpy(grown + old_len, chunk, n);
            grown[old_len + n] = 0;
            *result = grown;
        }
        std::memset(chunk, 0, n);
    }
    *len = 0;
}

void add_to_chunk(char** result, const char* text, char* chunk, int32_t* len, int32_t size)
{
    if (!text || !chunk || !*text || !len) return;
    if (size < 1) return;
    if (*len < 0) *len = 0;
    // A chunk left full by the caller is flushed first, so the next store starts at index 0.
    if (*len >= size) flush_chunk(result, chunk, len);
    for (; *text; ++text) {
        chunk[(*len)++] = *text;
        if (*len >= size) {
            chunk[*len] = 0;
            flush_chunk(result, chunk, len);
        }
    }
}
