// `store`: one process-wide table of named text accumulators. Each entry
// collects its pieces in a chunked Buffer, so adding costs a copy of the
// piece only; the whole text is put together when it is taken out.
#include "commands/data/text_store_commands.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "commands/data/data_state.h"
#include "interp/command_kit.h"
#include "interp/interp_state.h"
#include "interp/variables.h"
#include "support/stack.h"

namespace {

constexpr int32_t STORE_DEFAULT_CHUNK = 1048576;
constexpr int32_t STORE_SMALLEST_CHUNK = 1024;

// One accumulator: a name (empty for the unnamed entry) and its buffer.
using StoreEntry = yarelStoreEntry;

// The table, in the order the entries were made (in the data record).
std::vector<StoreEntry>& store_table = yarelDataState.store;

// Frees an entry's buffer and the text it has collected.
void destroy_entry(StoreEntry& entry) {
    if (!entry.buffer) return;
    free(entry.buffer->detach());
    delete entry.buffer;
    entry.buffer = nullptr;
}

// An absent or empty name designates the unnamed entry.
StoreEntry* find_entry(const char* name) {
    const char* key = name ? name : "";
    for (StoreEntry& e : store_table)
        if (e.name == key) return &e;
    return nullptr;
}

void remove_entry(StoreEntry* entry) {
    destroy_entry(*entry);
    store_table.erase(store_table.begin() + (entry - store_table.data()));
    if (store_table.empty()) std::vector<StoreEntry>().swap(store_table);
}

// The words of a call with the options taken out.
struct StoreWords {
    const char* sub = "";
    int left = 0;                 // words left for choosing the form
    const char* name = nullptr;   // the first word after the subcommand
    const char* text = nullptr;   // the second
    const char* var = nullptr;    // -var
    int32_t chunk = STORE_DEFAULT_CHUNK;
};

StoreWords read_words(int argc, char** argv) {
    StoreWords w;
    w.sub = argv[1];
    int var_given = 0, size_given = 0;
    const char* size_text = nullptr;
    const kit::Option options[] = {{"-var", &var_given, &w.var}, {"-size", &size_given, &size_text}};
    char* positional[4] = {};
    int npositional = 0;
    const char* bad = nullptr;
    bool complete = kit::scan_options(argc, argv, 2, options, 2, positional, 4, &npositional, &bad);
    // An option with no word after it is no option: it stays a word.
    int count = npositional;
    if (!complete) {
        if (count < 4) positional[count] = argv[argc - 1];
        ++count;
    }
    w.left = 2 + count;
    if (count > 0) w.name = positional[0];
    if (count > 1) w.text = positional[1];
    if (size_given) {
        int32_t n = kit::read_atol(size_text);
        w.chunk = n < STORE_SMALLEST_CHUNK ? STORE_SMALLEST_CHUNK : n;
    }
    return w;
}

int syntax_error(yarelInterp* interp, const StoreWords& w) {
    return kit::command_error(interp, "%s: Syntax error '%s'", "store", w.sub);
}

int store_add(yarelInterp* interp, const StoreWords& w, const char* name, const char* text) {
    StoreEntry* entry = find_entry(name);
    if (!entry) {
        try {
            StoreEntry fresh;
            if (name) fresh.name = name;
            store_table.push_back(std::move(fresh));
            store_table.back().buffer = new Buffer(w.chunk);
        } catch (const std::bad_alloc&) {
            if (!store_table.empty() && !store_table.back().buffer) store_table.pop_back();
            return syntax_error(interp, w);
        }
        entry = &store_table.back();
    }
    entry->buffer->addstr(text ? text : "");
    return YAREL_OK;
}

// Gives text to the variable of -var, or makes it the result.
int hand_out(yarelInterp* interp, const char* var, char* text) {
    if (!var) {
        kit::take_result(interp, text);
        return YAREL_OK;
    }
    int status = set_var(interp, var, text, -1) == 0 ? YAREL_OK : YAREL_ERROR;
    free(text);
    kit::set_result(interp, "");
    return status;
}

// True when -var names a variable that cannot take the text: one of
// another type than a plain variable.
bool var_refuses(yarelInterp* interp, const char* var) {
    if (!var) return false;
    yarelVar* v = yarelGetVar(interp, var, -1);
    return v && v->type != YAREL_VAR_AUTO;
}

int store_get(yarelInterp* interp, const StoreWords& w, const char* name) {
    if (store_table.empty()) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    StoreEntry* entry = find_entry(name);
    if (!entry) {
        yarelReportError(interp, "store: Object not found\r\n");
        return YAREL_ERROR;
    }
    // A variable that cannot take the text leaves the entry where it is, so
    // that nothing is lost.
    if (var_refuses(interp, w.var)) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    char* text = entry->buffer->detach();
    remove_entry(entry);
    return hand_out(interp, w.var, text ? text : kit::dup_text(""));
}

int store_peek(yarelInterp* interp, const StoreWords& w, const char* name) {
    if (store_table.empty()) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    StoreEntry* entry = find_entry(name);
    if (!entry) {
        yarelReportError(interp, "store: object not found\r\n");
        return YAREL_ERROR;
    }
    if (var_refuses(interp, w.var)) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    Buffer* b = entry->buffer;
    return hand_out(interp, w.var, kit::dup_text(b->chunk(), size_t(b->len)));
}

int store_length(yarelInterp* interp, const char* name) {
    if (store_table.empty()) {
        kit::set_result(interp, "0");
        return YAREL_OK;
    }
    StoreEntry* entry = find_entry(name);
    if (!entry) {
        return kit::command_error(interp, "store: Object not found");
    }
    kit::set_result_int(interp, entry->buffer->len);
    return YAREL_OK;
}

int store_list(yarelInterp* interp) {
    std::string out;
    for (const StoreEntry& e : store_table) {
        if (!out.empty()) out += ' ';
        if (e.name.empty()) out += "{}";
        else if (e.name.find(' ') != std::string::npos) out += "{" + e.name + "}";
        else out += e.name;
        out += ' ';
        out += kit::int_text(e.buffer ? e.buffer->len : 0);
    }
    kit::set_result(interp, out);
    return YAREL_OK;
}

int store_exists(yarelInterp* interp, const char* name) {
    kit::set_result_bool(interp, find_entry(name) != nullptr);
    return YAREL_OK;
}

int yarelCommandStore(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    StoreWords w = read_words(argc, argv);
    auto is = [&](const char* s) { return kit::equals_nocase(w.sub, s); };
    if (w.left == 2) {
        if (is("get")) return store_get(interp, w, nullptr);
        if (is("length")) return store_length(interp, nullptr);
        if (is("peek")) return store_peek(interp, w, nullptr);
        if (is("list")) return store_list(interp);
        if (is("clear")) {
            yarelStoreClear();
            kit::set_result(interp, "0");
            return YAREL_OK;
        }
        if (is("exists")) return store_exists(interp, nullptr);
    } else if (w.left == 3) {
        if (is("add")) return store_add(interp, w, nullptr, w.name);
        if (is("get")) return store_get(interp, w, w.name);
        if (is("length")) return store_length(interp, w.name);
        if (is("peek")) return store_peek(interp, w, w.name);
        if (is("exists")) return store_exists(interp, w.name);
    } else if (w.left == 4) {
        if (is("add")) return store_add(interp, w, w.name, w.text);
    }
    return syntax_error(interp, w);
}

}  // namespace

void yarelStoreClear() {
    for (StoreEntry& e : store_table) destroy_entry(e);
    std::vector<StoreEntry>().swap(store_table);
}

const yarelCommandSpec yarelStoreCommands[] = {
    {"store", yarelCommandStore, 2, -1},
    {nullptr, nullptr},
};
