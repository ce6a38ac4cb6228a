// Three small containers shared by the interpreter and the command
// libraries:
//
// - Stack: a bounded stack of fixed capacity holding either integer words or
//   owned heap strings (string mode).
// - KeyList: a small singly linked list of key-value pairs in insertion
//   order, searched linearly.
// - Buffer: a string builder that collects characters in a fixed chunk and
//   appends the chunk to a growing heap string each time it fills.
//
// Plus flush_chunk/add_to_chunk, which do Buffer's work for a chunk that the
// caller keeps itself.
#pragma once

#include <cstddef>
#include <cstdint>

// A slot of a Stack or a key/value cell of a KeyList: an integer, a plain
// pointer or a pointer to an owned heap string.
typedef intptr_t container_word;

// ---------------------------------------------------------------- Stack ---

class Stack {
public:
    container_word* items;  // capacity_ slots (integers, or char* in string mode)
    int32_t defaulted;      // 1 when init took the default capacity of 100
    int32_t capacity_;      // number of slots
    int32_t top;            // items on the stack; slot top - 1 is the top
    int16_t string_mode;    // 1: owned strings (pushstr/popstr); 0: integers
    int16_t verbose;        // always 0

    // Zeroes the fields, then init(capacity, string_mode).
    Stack(int32_t capacity, int16_t string_mode);
    // Frees owned strings and the slots.
    ~Stack();
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;

    // A capacity of 0 or less means 100 (and sets defaulted). Allocates the
    // slots (the old ones are released first); 1 on success, 0 when the
    // allocation fails (the stack then has no slots).
    int16_t init(int32_t capacity, int16_t string_mode);
    // In string mode frees the strings on the stack; frees the slots; every
    // field becomes 0.
    void release();
    // 1 when the slots exist and the capacity is above 0.
    int16_t is_valid() const;
    // Frees the strings (string mode), nulls the used slots, top becomes 0.
    void clear();
    // Integer push: -1 when full, -2 on a string stack; else the slot index.
    int32_t push(int32_t value);
    // String push of a heap copy: -1 for a null/empty text, an integer stack
    // or a full stack; else the slot index (the new top - 1).
    int32_t pushstr(const char* text);
    // The slot's content for 0 <= index < top; 0 otherwise. In string mode
    // the word is the char* of the string (still owned by the stack).
    container_word get(int32_t index) const;
    // The string in slot index (string mode), or null; still owned.
    const char* get_string(int32_t index) const;
    // Removes the top item: 0 when empty; otherwise the integer on an
    // integer stack. On a string stack the string is freed and 0 returned
    // (use popstr to take strings).
    int32_t pop();
    // Takes the top string (the caller owns it); null when empty or not in
    // string mode.
    char* popstr();
    // The top slot's content without removing it; 0 when empty.
    container_word peek() const;
    int32_t size() const { return top; }
    int32_t capacity() const { return capacity_; }
    // 1 when top is 0 or less.
    int32_t is_empty() const { return top <= 0 ? 1 : 0; }
};

// -------------------------------------------------------------- KeyList ---

// Cell tags (compared on their low six bits).
enum : int16_t {
    KEYLIST_TAG_NONE = 0,   // no value yet
    KEYLIST_TAG_WORD = 3,   // integer or plain pointer
    KEYLIST_TAG_TEXT = 30,  // owned heap string
};

struct KeyListNode {
    int16_t key_tag;
    container_word key;
    int16_t value_tag;
    container_word value;
    KeyListNode* next;

    // The key or value as text when its tag is TEXT, else null.
    const char* key_text() const;
    const char* value_text() const;
};

class KeyList {
public:
    int32_t count;          // number of nodes
    int16_t nocase;         // text keys compare without ASCII case
    KeyListNode* tail;
    KeyListNode* head;
    int16_t ready;          // 0 from the constructor, 1 after reset

    KeyList();
    // reset()
    ~KeyList();
    KeyList(const KeyList&) = delete;
    KeyList& operator=(const KeyList&) = delete;

    // Frees every node with its text key and value; head, tail, count and
    // nocase become 0.
    void free_nodes();
    // free_nodes, then ready becomes 1.
    void reset();
    // Null for a null/empty key; the existing node for a known key;
    // otherwise a new node (heap copy of the key, no value) at the tail.
    KeyListNode* add_key(const char* key);
    // Null when a node is already keyed by that pointer; otherwise a new
    // node keyed by the pointer (tag WORD) at the tail.
    KeyListNode* add_pointer(const void* pointer);
    // add_key, then the value becomes the integer (tag WORD).
    KeyListNode* set_int(const char* key, int32_t value);
    // add_key, then the value becomes a heap copy (tag TEXT), freeing an old
    // text value. Null for a null/empty key, and for a null/empty value
    // (the node then keeps its old value).
    KeyListNode* set_string(const char* key, const char* value);
    // The key's text value, or null (absent key or non-text value).
    const char* get_string(const char* key) const;
    // The key's value word whatever its tag; 0 when absent.
    container_word get_value(const char* key) const;
    // First node with a text key equal to key; with prefix_len >= 1 the
    // first min(strlen(key), prefix_len) characters are compared instead.
    KeyListNode* find(const char* key, int32_t prefix_len) const;
    // First node keyed by that pointer (tag WORD).
    KeyListNode* find_pointer(const void* pointer) const;
    // Unlinks and frees the first text-keyed node equal to key (or, with
    // prefix_len > 0, agreeing on the first prefix_len characters); 1 when
    // one was removed.
    int16_t remove(const char* key, int32_t prefix_len);
    // The n-th node from the head (0-based), null past the end.
    KeyListNode* nth(int32_t n) const;
    // The key or value word of the n-th node when its tag is set; 0 past the
    // end or for an empty cell.
    container_word key_at(int32_t n) const;
    container_word value_at(int32_t n) const;

private:
    KeyListNode* append_node();
    bool keys_equal(const char* a, const char* b, int32_t n) const;
};

// --------------------------------------------------------------- Buffer ---

enum { BUFFER_DEFAULT_CHUNK = 8192 };

class Buffer {
public:
    int32_t chunk_size;     // chunk capacity; 0 when no chunk could be made
    int32_t len;            // characters now in the chunk
    char* chunk_;           // chunk_size + 1 bytes
    char* result;           // everything flushed so far (heap string) or null
    int32_t add_count;      // addstr/addchar calls that passed their checks
    int32_t flush_count;    // flushes done

private:
    // strlen(result) as of the last flush, valid while result is still
    // result_seen (saves rescanning a long result on every flush).
    size_t result_len;
    const char* result_seen;

public:

    // An 8192-character chunk; chunk_size 0 when it cannot be allocated.
    Buffer();
    // A zeroed chunk of size characters (8192 when size is below 1 or the
    // allocation fails); ends the process when no chunk can be made.
    explicit Buffer(int32_t size);
    // Frees the chunk; the result is not freed (take it with detach).
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    // Appends the text; a null text or a buffer without a chunk is a fatal
    // stop.
    void addstr(const char* text);
    // Appends one character; a buffer without a chunk is a fatal stop.
    void addchar(char c);
    char* chunk() { return chunk_; }
    // Moves the chunk's characters to the end of result and clears the chunk.
    void flush();
    // Flushes and hands result to the caller (a heap string, "" when nothing
    // was added); null when the buffer has no chunk.
    char* detach();
};

// For a chunk kept by the caller (size + 1 zeroed bytes, a counter starting
// at 0 and a result pointer starting null):
// Appends *len characters of chunk to *result and clears them; *len becomes
// 0 in every case.
void flush_chunk(char** result, char* chunk, int32_t* len);
// Stores the text's characters at *len, flushing each time *len reaches
// size. Call flush_chunk once more at the end.
void add_to_chunk(char** result, const char* text, char* chunk, int32_t* len, int32_t size);
