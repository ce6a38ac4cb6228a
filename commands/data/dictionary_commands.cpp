// `dict`: dictionary variables and dictionary text.
//
// A dictionary variable owns a hash_table; every subcommand that writes a
// table as text lists it in the table's own order (bucket by the key's
// digest, then chain order), so the same operations on the same keys give
// the same text in every run. Texts are split with the general list
// splitter, and every key and value is written "{}" when empty, in braces
// when it holds a blank or a tab, else as it is.
#include "commands/data/dictionary_commands.h"

#include <cinttypes>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "interp/command_kit.h"
#include "interp/command_util.h"
#include "interp/commands/define_remove.h"
#include "interp/eval.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/value_cache.h"
#include "interp/variables.h"
#include "support/console.h"
#include "support/hash_table.h"
#include "support/heap_strings.h"
#include "support/strings.h"

namespace {

constexpr int32_t DICT_BUCKETS = 100;
constexpr int32_t TEMPORARY_BUCKETS = 50;

// The elements of a list text; an empty grouped element reads as "".
struct Elements {
    char** items = nullptr;
    int count = 0;
    explicit Elements(const char* text) { count = TclTokenised3(text ? text : "", &items, 0); }
    ~Elements() { argv_free(&items, count); }
    Elements(const Elements&) = delete;
    Elements& operator=(const Elements&) = delete;
    const char* at(int i) const { return i >= 0 && i < count && items && items[i] ? items[i] : ""; }
};

// The writing rule of dictionary text.
void append_element(std::string& out, const char* s) { command_util::append_list_element(out, s); }

void append_pair(std::string& out, const char* key, const char* value) {
    if (!out.empty()) out += ' ';
    append_element(out, key);
    out += ' ';
    append_element(out, value);
}

// True when the splitter gives back s as the writing rule writes it: s
// holds none of the characters it reads otherwise (braces, brackets,
// double quotes, backslashes, line ends), so that s written as it is, in
// braces or as "{}" is one element holding exactly s.
bool splits_back(const char* s) {
    // A byte loop for the short texts most keys and values are.
    for (int n = 0; n < 64; n++) {
        switch (s[n]) {
            case '\0': return true;
            case '{': case '}': case '[': case ']': case '"': case '\\': case '\r': case '\n': return false;
            default: break;
        }
    }
    return s[64 + strcspn(s + 64, "{}[]\"\\\r\n")] == '\0';
}

// The table as dictionary text, in the table's listing order, written into
// a block of its size (measured in a first pass over the nodes, in any
// order). *as_stored, when given, tells whether every key and value splits
// back as it is.
std::string table_text(const hash_table& table, bool* as_stored = nullptr) {
    struct Written {
        std::string out;
        size_t size = 0;
        bool first = true;
        bool as_stored = true;
    } w;
    table.each_stored([](void* context, const char* key, const char* value) {
        Written& m = *static_cast<Written*>(context);
        m.size += (m.first ? 0 : 1) + command_util::list_element_size(key) + 1 + command_util::list_element_size(value);
        m.first = false;
        if (m.as_stored) m.as_stored = splits_back(key) && splits_back(value);
    }, &w);
    if (as_stored) *as_stored = w.as_stored;
    w.out.reserve(w.size);
    table.each_listed([](void* context, const char* key, const char* value) {
        append_pair(static_cast<Written*>(context)->out, key, value);
    }, &w);
    return std::move(w.out);
}

// The node whose key equals key byte for byte (the table's own lookup
// ignores letter case within a bucket).
hash_table_node* exact_node(const hash_table* table, const char* key) {
    if (!table || !key || !table->has_buckets()) return nullptr;
    return table->find_exact(key);
}

// Stores a pair; the table grows by its own rule (never below 200 buckets),
// which keeps the listing order of a dictionary the table's own.
bool table_put(hash_table& table, const char* key, const char* value) { return table.set(key, value, 1) != 0; }

uintptr_t address_of(const void* p) { return reinterpret_cast<uintptr_t>(p); }

void set_pending_dictionary(yarelInterp* interp) { interp->result_type = YAREL_VAR_DICT; }

bool is_dictionary(const yarelVar* v) { return v && v->type == YAREL_VAR_DICT; }

// Makes name (current frame) a new dictionary variable with an empty table
// of 100 buckets. Null when that fails; no half-made dictionary is left.
yarelVar* create_dictionary(yarelInterp* interp, const char* name) {
    if (set_var(interp, name, "<dict>", -1) != 0) return nullptr;
    yarelVar* v = yarelGetVar(interp, name, -1);
    if (!v || v->type != YAREL_VAR_AUTO || v->table) return nullptr;
    hash_table* table = new (std::nothrow) hash_table(DICT_BUCKETS, 0);
    if (!table || !table->buckets()) {
        delete table;
        yarelUnsetVar(interp, name);
        return nullptr;
    }
    v->type = YAREL_VAR_DICT;
    v->table = table;
    v->changed = 1;
    return v;
}

// The dictionary a writing subcommand works on: found, or made when the
// name is free.
enum class Target { FOUND, NOT_DICTIONARY, CREATE_FAILED, NO_TABLE };

Target writable_dictionary(yarelInterp* interp, const char* name, yarelVar** out) {
    yarelVar* v = yarelGetVar(interp, name, -1);
    if (v && !is_dictionary(v)) return Target::NOT_DICTIONARY;
    if (!v) {
        v = create_dictionary(interp, name);
        if (!v) return Target::CREATE_FAILED;
    }
    if (!v->table) return Target::NO_TABLE;
    *out = v;
    return Target::FOUND;
}

int not_a_dictionary(yarelInterp* interp, char** argv) {
    return kit::command_error(interp, "%s %s: Variable '%s' is not a dictionary", argv[0], argv[1], argv[2]);
}

int mismatched_pairs(yarelInterp* interp, char** argv, int64_t count) {
    return kit::command_error(interp, "%s %s: Mismatched key/value pairs (%" PRId64 ")", argv[0], argv[1], count);
}

// ---- Key paths ----

// "k2 {k3 {... {kn value}}}" for the keys k2..kn: the text a new first key
// of a key path receives.
std::string nested_text(char** keys, int nkeys, const char* value) {
    std::string out;
    append_element(out, keys[0]);
    for (int i = 1; i < nkeys; ++i) {
        out += " {";
        append_element(out, keys[i]);
    }
    out += ' ';
    append_element(out, value);
    out.append(size_t(nkeys > 1 ? nkeys - 1 : 0), '}');
    return out;
}

// The dictionary text with the value at the key path set: the entry of the
// first key is rewritten (its value, or the text below it, recursively),
// or appended when the text has none. A text with an odd element count is
// no dictionary text and starts afresh.
std::string set_in_text(const char* text, char** keys, int nkeys, const char* value) {
    Elements e(text);
    std::vector<std::string> items;
    if (e.count % 2 == 0)
        for (int i = 0; i < e.count; ++i) items.emplace_back(e.at(i));
    bool found = false;
    for (size_t i = 0; i + 1 < items.size(); i += 2) {
        if (items[i] != keys[0]) continue;
        items[i + 1] = nkeys == 1 ? std::string(value) : set_in_text(items[i + 1].c_str(), keys + 1, nkeys - 1, value);
        found = true;
        break;
    }
    if (!found) {
        items.emplace_back(keys[0]);
        items.push_back(nkeys == 1 ? std::string(value) : nested_text(keys + 1, nkeys - 1, value));
    }
    std::string out;
    for (size_t i = 0; i + 1 < items.size(); i += 2) append_pair(out, items[i].c_str(), items[i + 1].c_str());
    return out;
}

// The value at a key path in text; *stopped names the key word where the
// search ended without success. Returns 0 found, 1 not found, 2 an odd
// element count.
int lookup_path(const char* text, char** keys, int nkeys, std::string* value, const char** stopped) {
    int k = 0;
    std::string current;
    if (const hash_table* table = nkeys > 0 ? yarelKeptDictTable(text) : nullptr) {
        // The text is the table's, and each of its elements is the key or
        // value as the table holds it: the table's own lookup finds what
        // the first even element equal to the key would give (keys are
        // unique, and a node without a value is not in the text).
        *stopped = keys[0];
        const hash_table_node* node = table->find_exact(keys[0]);
        if (!node || !node->value) return 1;
        current = node->value;
        k = 1;
    } else if (const yarelDictIndex* index = nkeys > 0 ? yarelKeptDictIndex(text) : nullptr) {
        // The first key through the key index kept with the text.
        *stopped = keys[0];
        const int32_t count = index->elements.count;
        if (count == 1) return 1;
        if (count % 2 != 0) return 2;
        const int32_t place = index->find_first(std::string_view(keys[0]));
        if (place < 0) return 1;
        current.assign(index->elements.at(place + 1), index->elements.length(place + 1));
        k = 1;
    } else {
        current = text ? text : "";
    }
    for (; k < nkeys; ++k) {
        *stopped = keys[k];
        Elements e(current.c_str());
        if (e.count == 1) return 1;
        if (e.count % 2 != 0) return 2;
        bool found = false;
        for (int i = 0; i + 1 < e.count; i += 2) {
            if (strcmp(e.at(i), keys[k]) != 0) continue;
            current = e.at(i + 1);
            found = true;
            break;
        }
        if (!found) return 1;
    }
    *value = current;
    return 0;
}

// get and filter share the lookup; only their messages differ.
int path_lookup(yarelInterp* interp, int argc, char** argv, bool filter) {
    if (argc == 3) {
        kit::set_result(interp, argv[2]);
        return YAREL_OK;
    }
    std::string value;
    const char* stopped = "";
    int rc = lookup_path(argv[2], argv + 3, argc - 3, &value, &stopped);
    if (rc == 0) {
        kit::set_result(interp, value);
        return YAREL_OK;
    }
    kit::set_result(interp, "");
    if (rc == 2)
        return kit::command_error(interp, filter ? "%s %s: Missing value to go with key" : "%s %s: Missing key value",
                                  argv[0], argv[1]);
    if (yarelGetVar(interp, argv[2], -1))
        return kit::command_error(interp, "%s %s: Received varname '%s', expected dict list rvalue", argv[0], argv[1],
                                  argv[2]);
    return kit::command_error(interp, filter ? "%s %s: Key '%s' not known in dictionary" : "%s %s: Key '%s' not in dictionary",
                              argv[0], argv[1], stopped);
}

// Fills a table with the pairs of a text; false for an odd element count.
bool fill_table(hash_table& table, const char* text) {
    Elements e(text);
    if (e.count % 2 != 0) return false;
    for (int i = 0; i + 1 < e.count; i += 2) table_put(table, e.at(i), e.at(i + 1));
    return true;
}

// ---- Subcommands ----

int dict_create(yarelInterp* interp, int argc, char** argv) {
    if (argc == 2) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    if (argc == 3) return yarelArityError(interp, argc, argv);
    if ((argc - 2) % 2 != 0) return kit::command_error(interp, "%s %s: Mismatched key/value pair", argv[0], argv[1]);
    std::string out;
    for (int i = 2; i + 1 < argc; i += 2) append_pair(out, argv[i], argv[i + 1]);
    kit::set_result(interp, out);
    set_pending_dictionary(interp);
    return YAREL_OK;
}

int dict_set(yarelInterp* interp, int argc, char** argv) {
    yarelVar* v = nullptr;
    switch (writable_dictionary(interp, argv[2], &v)) {
    case Target::FOUND: break;
    case Target::NOT_DICTIONARY: return not_a_dictionary(interp, argv);
    case Target::CREATE_FAILED:
        return kit::command_error(interp, "%s %s: Can't create dictionary var '%s'", argv[0], argv[1], argv[2]);
    case Target::NO_TABLE: return kit::command_error(interp, "%s set:Unexpected error setting '%s'", argv[0], argv[2]);
    }
    const char* key = argv[3];
    const char* value = argv[argc - 1];
    std::string stored;
    if (argc == 5) {
        stored = value;
    } else {
        char** path = argv + 4;
        const int npath = argc - 5;
        char* old = nullptr;
        hash_table_node* node = exact_node(v->table, key);
        if (node) old = node->value;
        stored = old ? set_in_text(old, path, npath, value) : nested_text(path, npath, value);
    }
    if (!table_put(*v->table, key, stored.c_str()))
        return kit::command_error(interp, "%s set:Unexpected error setting '%s'", argv[0], argv[2]);
    v->changed = 1;
    std::string out = key;
    out += ' ';
    if (stored.empty()) out += "{}";
    else if (stored.find(' ') != std::string::npos) out += "{" + stored + "}";
    else out += stored;
    kit::set_result(interp, out);
    return YAREL_OK;
}

int dict_get(yarelInterp* interp, int argc, char** argv) { return path_lookup(interp, argc, argv, false); }

int dict_filter(yarelInterp* interp, int argc, char** argv) { return path_lookup(interp, argc, argv, true); }

int dict_item(yarelInterp* interp, int argc, char** argv) {
    int nocase = 0, glob = 0;
    const kit::Option options[] = {{"-nocase", &nocase, nullptr}, {"-glob", &glob, nullptr}};
    // The last other word is the fallback.
    std::vector<char*> rest(static_cast<size_t>(argc));
    int others = 0;
    kit::scan_options(argc, argv, 4, options, std::size(options), rest.data(), argc, &others);
    const char* fallback = others ? rest[size_t(others - 1)] : "";
    Elements e(argv[2]);
    const char* wanted = argv[3];
    for (int i = 0; i < e.count; i += 2) {
        const char* key = e.at(i);
        bool match = glob ? wildcard_match(key, wanted, nocase ? 1 : 0) != 0
                          : (nocase ? kit::equals_nocase(key, wanted) : strcmp(key, wanted) == 0);
        if (match) {
            kit::set_result(interp, e.at(i + 1));
            return YAREL_OK;
        }
    }
    kit::set_result(interp, fallback);
    return YAREL_OK;
}

// The dictionary variable named by word 3 with its table, or null.
yarelVar* dictionary_with_table(yarelInterp* interp, const char* name) {
    yarelVar* v = yarelGetVar(interp, name, -1);
    return is_dictionary(v) && v->table ? v : nullptr;
}

int dict_walk(yarelInterp* interp, int argc, char** argv) {
    bool bare = false;
    int32_t limit = 0;
    // Every other word is a limit and the last counts.
    for (int i = 3; i < argc; ++i) {
        if (strcmp(argv[i], "-bare") == 0) {
            bare = true;
        } else {
            limit = kit::read_atol(argv[i]);
            if (limit < 0) limit = 0;
        }
    }
    yarelVar* v = dictionary_with_table(interp, argv[2]);
    if (!v) return kit::command_error(interp, "%s %s: Dictionary variable '%s' not found", argv[0], argv[1], argv[2]);
    v->table->dump(limit, bare ? 1 : 0);
    fflush(stdout);
    return YAREL_OK;
}

void dash_line() {
    console_printf("%s\r\n", std::string(70, '-').c_str());
}

int dict_debug(yarelInterp* interp, int argc, char** argv) {
    int32_t limit = 0;
    if (argc > 3) {
        limit = kit::read_atol(argv[3]);
        if (limit < 0) limit = 0;
    }
    yarelVar* v = yarelGetVar(interp, argv[2], -1);
    console_open(0);
    set_text_attribute(13);
    dash_line();
    console_printf("Dict object\t0x%" PRIxPTR " (%.40s)\r\n", address_of(v), argv[2]);
    dash_line();
    reset_text_colour();
    if (v) {
        console_printf("this->next\t0x%" PRIxPTR "\r\n", address_of(v->next));
        console_printf("this->parent\t0x%" PRIxPTR "\r\n", address_of(v->parent));
        console_printf("this->val\t%.50s\r\n", v->val ? v->val : "");
        console_printf("this->table\t0x%" PRIxPTR "\r\n", address_of(v->table));
        if (v->table) v->table->print_header(limit);
        else console_printf("table:\t\tNULL\n");
    }
    set_text_attribute(13);
    dash_line();
    reset_text_colour();
    fflush(stdout);
    return YAREL_OK;
}

int dict_info(yarelInterp* interp, int, char** argv) {
    yarelVar* v = dictionary_with_table(interp, argv[2]);
    if (!v) return YAREL_ERROR;
    console_printf("Dictionary '%s' at address 0x%" PRIxPTR " %i item(s)\r\n", argv[2], address_of(v), v->table->size());
    v->table->print_stats();
    fflush(stdout);
    return YAREL_OK;
}

int dict_exists(yarelInterp* interp, int argc, char** argv) {
    yarelVar* v = dictionary_with_table(interp, argv[2]);
    bool yes = v != nullptr && argc == 3;
    for (int i = 3; v && !yes && i < argc; ++i) yes = exact_node(v->table, argv[i]) != nullptr;
    kit::set_result_bool(interp, yes);
    return YAREL_OK;
}

int dict_size(yarelInterp* interp, int, char** argv) {
    yarelVar* v = yarelGetVar(interp, argv[2], -1);
    if (v) {
        if (!is_dictionary(v) || !v->table) return kit::command_error(interp, "%s %s: Not a dictionary", argv[0], argv[1]);
        kit::set_result_int(interp, v->table->size());
        return YAREL_OK;
    }
    const int count = Elements(argv[2]).count;
    if (count % 2 != 0)
        return kit::command_error(interp, "%s %s: Mismatched key/value pair in '%s'", argv[0], argv[1], argv[2]);
    kit::set_result_int(interp, count / 2);
    return YAREL_OK;
}

int dict_unset(yarelInterp* interp, int argc, char** argv) {
    yarelVar* v = dictionary_with_table(interp, argv[2]);
    if (!v) return not_a_dictionary(interp, argv);
    for (int i = 3; i < argc; ++i) v->table->remove(argv[i]);
    v->changed = 1;
    kit::take_result(interp, yarelDictToList(interp, v));
    set_pending_dictionary(interp);
    return YAREL_OK;
}

int dict_merge(yarelInterp* interp, int argc, char** argv) {
    if (argc == 3) {
        kit::set_result(interp, argv[2]);
        set_pending_dictionary(interp);
        return YAREL_OK;
    }
    hash_table merged(TEMPORARY_BUCKETS, 0);
    for (int i = 2; i < argc; ++i)
        if (!fill_table(merged, argv[i]))
            return kit::command_error(interp, "%s %s: Missing value to go with key in '%s'", argv[0], argv[1], argv[i]);
    kit::set_result(interp, table_text(merged));
    set_pending_dictionary(interp);
    return YAREL_OK;
}

int dict_keys_or_values(yarelInterp* interp, int argc, char** argv, bool values) {
    Elements e(argv[2]);
    if (e.count % 2 != 0) return mismatched_pairs(interp, argv, e.count);
    const char* pattern = argc > 3 ? argv[3] : nullptr;
    std::string out;
    for (int i = 0; i + 1 < e.count; i += 2) {
        if (pattern && !wildcard_match(e.at(i), pattern, 1)) continue;
        if (!out.empty()) out += ' ';
        append_element(out, e.at(values ? i + 1 : i));
    }
    kit::set_result(interp, out);
    return YAREL_OK;
}

int dict_keys(yarelInterp* interp, int argc, char** argv) { return dict_keys_or_values(interp, argc, argv, false); }

int dict_values(yarelInterp* interp, int argc, char** argv) { return dict_keys_or_values(interp, argc, argv, true); }

int dict_remove(yarelInterp* interp, int argc, char** argv) {
    if (argc == 3) {
        kit::set_result(interp, argv[2]);
        set_pending_dictionary(interp);
        return YAREL_OK;
    }
    hash_table table(TEMPORARY_BUCKETS, 0);
    if (!fill_table(table, argv[2])) return mismatched_pairs(interp, argv, Elements(argv[2]).count);
    for (int i = 3; i < argc; ++i)
        if (!table.remove(argv[i]))
            return kit::command_error(interp, "%s %s: Failed to remove key '%s'", argv[0], argv[1], argv[i]);
    kit::set_result(interp, table_text(table));
    set_pending_dictionary(interp);
    return YAREL_OK;
}

int dict_replace(yarelInterp* interp, int argc, char** argv) {
    if (argc == 3) {
        kit::set_result(interp, argv[2]);
        set_pending_dictionary(interp);
        return YAREL_OK;
    }
    if ((argc - 3) % 2 != 0) return mismatched_pairs(interp, argv, argc - 3);
    hash_table table(TEMPORARY_BUCKETS, 0);
    // A text with an odd element count has a key without a value: it is
    // refused as remove refuses it, never read past its last element.
    if (!fill_table(table, argv[2])) return mismatched_pairs(interp, argv, Elements(argv[2]).count);
    for (int i = 3; i + 1 < argc; i += 2) table_put(table, argv[i], argv[i + 1]);
    kit::set_result(interp, table_text(table));
    set_pending_dictionary(interp);
    return YAREL_OK;
}

// The dictionary of lappend and append (created when missing) and the
// current value of the key argv[3] ("" when it has none); another status,
// reported, when the variable cannot take the key.
int open_key_for_update(yarelInterp* interp, char** argv, yarelVar** v, std::string* value) {
    switch (writable_dictionary(interp, argv[2], v)) {
    case Target::FOUND: break;
    case Target::NOT_DICTIONARY: return not_a_dictionary(interp, argv);
    case Target::CREATE_FAILED:
        return kit::command_error(interp, "%s %s: Can't create dictionary var '%s'", argv[0], argv[1], argv[2]);
    case Target::NO_TABLE: return YAREL_ERROR;
    }
    if (hash_table_node* node = exact_node((*v)->table, argv[3])) *value = node->value ? node->value : "";
    return YAREL_OK;
}

int dict_lappend(yarelInterp* interp, int argc, char** argv) {
    yarelVar* v = nullptr;
    std::string value;
    if (int status = open_key_for_update(interp, argv, &v, &value); status != YAREL_OK) return status;
    const char* key = argv[3];
    for (int i = 4; i < argc; ++i) {
        if (!value.empty()) value += ' ';
        append_element(value, argv[i]);
    }
    table_put(*v->table, key, value.c_str());
    v->changed = 1;
    kit::take_result(interp, yarelDictToList(interp, v));
    set_pending_dictionary(interp);
    return YAREL_OK;
}

int dict_append(yarelInterp* interp, int argc, char** argv) {
    yarelVar* v = nullptr;
    std::string value;
    if (int status = open_key_for_update(interp, argv, &v, &value); status != YAREL_OK) return status;
    const char* key = argv[3];
    for (int i = 4; i < argc; ++i) value += argv[i];
    if (!table_put(*v->table, key, value.c_str()))
        return kit::command_error(interp, "%s %s: Failed to set key '%s' in dictionary '%s'", argv[0], argv[1], key,
                                  argv[2]);
    v->changed = 1;
    kit::set_result(interp, std::string(key) + " " + value);
    set_pending_dictionary(interp);
    return YAREL_OK;
}

// The two iterator names of for and map, or false.
bool iterator_names(const char* text, std::string* key, std::string* value, int* count) {
    Elements names(text);
    *count = names.count;
    if (names.count != 2) return false;
    *key = names.at(0);
    *value = names.at(1);
    return true;
}

int dict_for(yarelInterp* interp, int, char** argv) {
    std::string key_var, value_var;
    int count = 0;
    if (!iterator_names(argv[2], &key_var, &value_var, &count)) {
        kit::set_result(interp, "");
        return kit::command_error(interp, "%s %s: Incorrect number of iterator variables (%i)", argv[0], argv[1], count);
    }
    yarelVar* kv = yarelGetVar(interp, key_var.c_str(), -1);
    if (kv && kv->type != YAREL_VAR_AUTO)
        return kit::command_error(interp, "%s %s: keyVariable exists and is not an auto type", argv[0], argv[1]);
    yarelVar* vv = yarelGetVar(interp, value_var.c_str(), -1);
    if (vv && vv->type != YAREL_VAR_AUTO)
        return kit::command_error(interp, "%s %s: valueVariable exists and is not an auto type", argv[0], argv[1]);
    Elements e(argv[3]);
    // The body may change anything, the words included: keep a copy.
    const std::string body = argv[4];
    int status = YAREL_ERROR;  // a text without pairs
    for (int i = 0; i + 1 < e.count; i += 2) {
        if (set_var(interp, key_var.c_str(), e.at(i), -1) != 0) {
            kit::set_result(interp, "");
            return kit::command_error(interp, "%s %s: Failed to set keyVariable '%s'", argv[0], argv[1], key_var.c_str());
        }
        if (set_var(interp, value_var.c_str(), e.at(i + 1), -1) != 0) {
            kit::set_result(interp, "");
            return kit::command_error(interp, "%s %s: Failed to set valueVariable '%s'", argv[0], argv[1],
                                      value_var.c_str());
        }
        status = yarelEval(interp, body.c_str(), 0);
        if (status == YAREL_RETURN || status == YAREL_BREAK || status == YAREL_EXIT || status == YAREL_STOP)
            return status;
    }
    kit::set_result(interp, "");
    return status;
}

int dict_map(yarelInterp* interp, int, char** argv) {
    std::string key_var, value_var;
    int count = 0;
    if (!iterator_names(argv[2], &key_var, &value_var, &count))
        return kit::command_error(interp, "%s %s: Expected keyVariable + valueVariable pair (found %i)", argv[0], argv[1],
                                  count);
    Elements e(argv[3]);
    hash_table table(TEMPORARY_BUCKETS, 0);
    for (int i = 0; i < e.count; i += 2) table_put(table, e.at(i), e.at(i + 1));
    const std::string body = argv[4];
    for (int i = 0; i < e.count; i += 2) {
        if (set_var(interp, key_var.c_str(), e.at(i), -1) != 0)
            return kit::command_error(interp, "%s %s: Failed to set keyVariable '%s'", argv[0], argv[1], key_var.c_str());
        if (set_var(interp, value_var.c_str(), e.at(i + 1), -1) != 0)
            return kit::command_error(interp, "%s %s: Failed to set valueVariable '%s'", argv[0], argv[1],
                                      value_var.c_str());
        int status = yarelEval(interp, body.c_str(), 0);
        if (status == YAREL_CONTINUE) continue;
        if (status != YAREL_OK) return status;
        yarelVar* kv = yarelGetVar(interp, key_var.c_str(), -1);
        if (!kv)
            return kit::command_error(interp, "%s %s: Failed to access keyVariable '%s'", argv[0], argv[1],
                                      key_var.c_str());
        const std::string new_key = kv->val ? kv->val : "";
        yarelVar* vv = yarelGetVar(interp, value_var.c_str(), -1);
        if (!vv)
            return kit::command_error(interp, "%s %s: Failed to access valueVariable '%s'", argv[0], argv[1],
                                      value_var.c_str());
        table_put(table, new_key.c_str(), vv->val ? vv->val : "");
    }
    kit::set_result(interp, table_text(table));
    set_pending_dictionary(interp);
    return YAREL_OK;
}

int dict_with(yarelInterp* interp, int argc, char** argv) {
    yarelVar* v = yarelGetVar(interp, argv[2], -1);
    if (!v) return kit::command_error(interp, "%s %s: Variable '%s' not found", argv[0], argv[1], argv[2]);
    int unset = 0;
    const kit::Option options[] = {{"-unset", &unset, nullptr}};
    // The last other word is the body.
    std::vector<char*> rest(static_cast<size_t>(argc));
    int others = 0;
    kit::scan_options(argc, argv, 3, options, std::size(options), rest.data(), argc, &others);
    const char* body_word = others ? rest[size_t(others - 1)] : argv[argc - 1];
    if (!v->val) return kit::command_error(interp, "%s %s: Unexpected error", argv[0], argv[1]);
    Elements e(v->val);
    if (e.count % 2 != 0) return mismatched_pairs(interp, argv, argc - 2 - 1);
    std::vector<std::string> keys;
    for (int i = 0; i + 1 < e.count; i += 2) {
        keys.emplace_back(e.at(i));
        if (set_var(interp, e.at(i), e.at(i + 1), -1) != 0)
            return kit::command_error(interp, "%s %s: Failed to set '%s'", argv[0], argv[1], e.at(i));
    }
    const std::string body = body_word;
    int status = yarelEval(interp, body.c_str(), 0);
    if (unset) {
        for (const std::string& key : keys) {
            std::string w0 = "unset", w1 = key, w2 = "-nocomplain";
            char* words[] = {w0.data(), w1.data(), w2.data(), nullptr};
            if (yarelCommandUnset(interp, 3, words, nullptr) != YAREL_OK)
                return kit::command_error(interp, "%s %s: Failed to unset '%s'", argv[0], argv[1], key.c_str());
        }
    }
    return status;
}

int dict_clear(yarelInterp* interp, int argc, char** argv) {
    const bool complain = !kit::has_word(argc, argv, 2, "-nocomplain");
    int64_t done = 0;
    for (int i = 2; i < argc; ++i, ++done) {
        if (!yarelDictClear(interp, argv[i]) && complain) {
            kit::set_result_int(interp, done);
            return kit::command_error(interp, "%s %s: Failed to clear dictionary '%s'", argv[0], argv[1], argv[i]);
        }
    }
    kit::set_result_int(interp, done);
    return YAREL_OK;
}

int dict_unknown(yarelInterp* interp, int, char** argv) {
    return kit::command_error(interp, "%s: Unknown option '%s'", argv[0], argv[1]);
}

// In the order the subcommands are tested.
const kit::Subcommand dictSubcommands[] = {
    {"create", dict_create},
    {"set", dict_set, 5},
    {"get", dict_get, 3},
    {"item", dict_item, 4},
    {"walk", dict_walk, 3},
    {"debug", dict_debug, 3},
    {"info", dict_info, 3},
    {"exists", dict_exists, 3},
    {"size", dict_size, 3, 3},
    {"unset", dict_unset, 3},
    {"merge", dict_merge, 3},
    {"for", dict_for, 5, 5},
    {"keys", dict_keys, 3},
    {"values", dict_values, 3},
    {"remove", dict_remove, 3},
    {"replace", dict_replace, 3},
    {"lappend", dict_lappend, 4},
    {"append", dict_append, 4},
    {"filter", dict_filter, 3},
    {"map", dict_map, 5},
    {"with", dict_with, 4},
    {"clear", dict_clear, 3},
};

int yarelCommandDict(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    interp->result_type = 0;
    try {
        return kit::dispatch(interp, argc, argv, dictSubcommands, dict_unknown);
    } catch (...) {
        yarelReportException("yarelCommandDict", nullptr);
        return YAREL_ERROR;
    }
}

}  // namespace

char* yarelDictToList(yarelInterp*, yarelVar* var) {
    if (!var || var->type != YAREL_VAR_DICT || !var->table || var->table->size() < 1) return nullptr;
    std::string text = table_text(*var->table);
    return kit::dup_text(text.c_str(), text.size());
}

void yarelDictToKeptText(yarelInterp*, yarelVar* var, std::string* text, bool* as_stored) {
    if (as_stored) *as_stored = false;
    if (!text) return;
    text->clear();
    if (!var || var->type != YAREL_VAR_DICT || !var->table || var->table->size() < 1) return;
    *text = table_text(*var->table, as_stored);
}

int yarelDictClear(yarelInterp* interp, const char* name) {
    if (!name || !*name) return 0;
    yarelVar* v = yarelGetVar(interp, name, -1);
    if (!is_dictionary(v)) return 0;
    if (v->table) v->table->clear();
    v->changed = 1;
    return 1;
}

namespace {
// dict get only reads its words: the evaluator may lend it variable values.
bool dict_reads_only(int argc, char** argv) { return argc > 1 && kit::equals_nocase(argv[1], "get"); }
}  // namespace

void yarelMarkDictReaders() { yarelMarkReadOnlyCommand(yarelCommandDict, dict_reads_only); }

const yarelCommandSpec yarelDictCommands[] = {
    {"dict", yarelCommandDict, 2, -1},
    {nullptr, nullptr},
};
