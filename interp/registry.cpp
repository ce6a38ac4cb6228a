// The command registry: a heap array of records sorted by name. Insertion
// puts a new record in its place (binary search and a move), so the table is
// sorted at every moment a lookup can happen; storage grows in powers of two.
//
// Beside the table, each interpreter has a hash index from name to record
// position, so that the lookup the evaluator makes for every command costs
// one hash and one comparison instead of a binary search. The index is
// rebuilt whenever the table may have changed (every registration, removal
// and re-sort counts a new table version), and every hit is checked against
// the record's name, with the binary search as the answer when in doubt.
#include "interp/registry.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "interp/command_kit.h"
#include "interp/interp_state.h"
#include "support/strings.h"

// ---- Procedure data ----

static void free_proc_data_now(yarelProcData* data) {
    free(data->arglist);
    free(data->body);
    if (data->params) {
        for (int32_t i = 0; i < data->param_count; ++i) {
            free(data->params[i].name);
            free(data->params[i].def);
        }
        free(data->params);
    }
    free(data);
}

yarelProcData* yarelAllocProcData() {
    return static_cast<yarelProcData*>(calloc(1, sizeof(yarelProcData)));
}

void yarelFreeProcData(void* privdata) {
    if (!privdata) return;
    yarelProcData* data = static_cast<yarelProcData*>(privdata);
    if (data->active_calls > 0) {
        data->orphaned = 1;  // the last running call frees it
        return;
    }
    free_proc_data_now(data);
}

void yarelRetainProcData(yarelProcData* data) {
    if (data) ++data->active_calls;
}

void yarelReleaseProcData(yarelProcData* data) {
    if (!data) return;
    if (data->active_calls > 0) --data->active_calls;
    if (data->active_calls == 0 && data->orphaned) free_proc_data_now(data);
}

// ---- Table storage ----

static int capacity_for(int count) {
    if (count <= 0) return 0;
    int cap = 16;
    while (cap < count) cap *= 2;
    return cap;
}

static int compare_names(const char* a, const char* b) {
    return strcmp(a, b);  // strcmp compares as unsigned char
}

int yarelCompareCommands(const void* a, const void* b) {
    const yarelCmd* x = static_cast<const yarelCmd*>(a);
    const yarelCmd* y = static_cast<const yarelCmd*>(b);
    return compare_names(x->name ? x->name : "", y->name ? y->name : "");
}

// ---- Name index ----

namespace {

// Counts changes of any command table; an index built at another version is
// rebuilt before it is used.
// (In the interpreter layer record.)
uint64_t& table_version = yarelInterpLayer.table_version;

using NameIndex = yarelNameIndex;

// A few interpreters at a time (the program's, the preprocessor's, one made
// by `interp`); the oldest index gives way to a new interpreter.
NameIndex (&name_indexes)[YAREL_NAME_INDEXES] = yarelInterpLayer.name_indexes;
unsigned& next_victim = yarelInterpLayer.next_victim;

inline uint32_t name_hash(const char* s) {
    uint32_t h = 2166136261u;
    for (; *s; ++s) h = (h ^ (unsigned char)*s) * 16777619u;
    return h;
}

void build_index(NameIndex& ix, const yarelInterp* interp) {
    ix.interp = interp;
    ix.table = interp->commands;
    ix.count = interp->command_count;
    ix.version = table_version;
    uint32_t size = 64;
    while (size < (uint32_t)ix.count * 2u) size *= 2;
    ix.slots.assign(size, 0);
    ix.mask = size - 1;
    for (int32_t i = 0; i < ix.count; ++i) {
        const char* name = ix.table[i].name;
        if (!name) continue;
        uint32_t at = name_hash(name) & ix.mask;
        while (ix.slots[at]) at = (at + 1) & ix.mask;
        ix.slots[at] = i + 1;
    }
}

NameIndex& index_of(const yarelInterp* interp) {
    for (NameIndex& ix : name_indexes) {
        if (ix.interp == interp) {
            if (ix.table != interp->commands || ix.count != interp->command_count || ix.version != table_version)
                build_index(ix, interp);
            return ix;
        }
    }
    NameIndex& ix = name_indexes[next_victim++ % YAREL_NAME_INDEXES];
    build_index(ix, interp);
    return ix;
}

void table_changed() { ++table_version; }

}  // namespace

int yarelFindCommandIndex(const yarelCmd* table, int count, const char* name) {
    if (!table || count <= 0 || !name) return 0;
    if (name[0] == ':' && name[1] == ':') name += 2;
    if (compare_names(table[0].name, name) == 0) return 1;
    if (compare_names(table[count - 1].name, name) == 0) return count;
    int lo = 0, hi = count - 1;
    while (hi - lo > 1) {
        int mid = (lo + hi) / 2;
        int c = compare_names(table[mid].name, name);
        if (c == 0) return mid + 1;
        if (c > 0) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return 0;
}

yarelCmd* yarelGetCommand(yarelInterp* interp, const char* name) {
    if (!interp || !name || !interp->commands || interp->command_count <= 0 || !interp->commands_sorted)
        return nullptr;
    const char* bare = name[0] == ':' && name[1] == ':' ? name + 2 : name;
    NameIndex& ix = index_of(interp);
    for (uint32_t at = name_hash(bare) & ix.mask; ix.slots[at]; at = (at + 1) & ix.mask) {
        const int32_t i = ix.slots[at] - 1;
        const char* candidate = interp->commands[i].name;
        if (candidate && strcmp(candidate, bare) == 0) return &interp->commands[i];
    }
    // Not in the index: the binary search over the table has the last word
    // (the table may have been changed behind the registry's back).
    int index = yarelFindCommandIndex(interp->commands, interp->command_count, name);
    if (index) ix.version = 0;
    return index ? &interp->commands[index - 1] : nullptr;
}

int yarelRegisterCommand(yarelInterp* interp, const char* name, yarelCmdHandler handler, void* privdata,
                         int16_t flags) {
    return yarelRegisterCommandWords(interp, name, handler, privdata, flags, 0, -1);
}

int yarelRegisterCommandWords(yarelInterp* interp, const char* name, yarelCmdHandler handler, void* privdata,
                              int16_t flags, int16_t min_words, int16_t max_words) {
    YAREL_MARK_POSITION();
    if (!interp || !name) return 1;
    // The binary search, as yarelGetCommand would answer (registrations come
    // in runs, and the name index is rebuilt only for lookups).
    if (interp->commands && interp->command_count > 0 && interp->commands_sorted &&
        yarelFindCommandIndex(interp->commands, interp->command_count, name))
        return YAREL_DEFINED;
    char* copy = strdup(name);
    if (!copy) return 1;
    const int count = interp->command_count;
    if (capacity_for(count + 1) > capacity_for(count)) {
        void* grown = realloc(interp->commands, sizeof(yarelCmd) * (size_t)capacity_for(count + 1));
        if (!grown) {
            free(copy);
            return 1;
        }
        interp->commands = static_cast<yarelCmd*>(grown);
    }
    // Insertion point: the first record whose name is greater.
    int lo = 0, hi = count;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (compare_names(interp->commands[mid].name, copy) < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    memmove(&interp->commands[lo + 1], &interp->commands[lo], sizeof(yarelCmd) * (size_t)(count - lo));
    interp->commands[lo].name = copy;
    interp->commands[lo].handler = handler;
    interp->commands[lo].privdata = privdata;
    interp->commands[lo].flags = flags;
    interp->commands[lo].min_words = min_words;
    interp->commands[lo].max_words = max_words;
    interp->command_count = count + 1;
    interp->commands_sorted = 1;
    table_changed();
    return 0;
}

void yarelSortCommandTable(yarelInterp* interp) {
    if (!interp || !interp->commands || interp->command_count <= 0) return;
    interp->commands_sorted = 0;
    qsort(interp->commands, (size_t)interp->command_count, sizeof(yarelCmd), yarelCompareCommands);
    interp->commands_sorted = 1;
    table_changed();
}

int yarelCountCommandsSharingData(yarelInterp* interp, void* privdata) {
    if (!interp || !interp->commands) return 0;
    int n = 0;
    for (int i = 0; i < interp->command_count; ++i)
        if (interp->commands[i].privdata == privdata) ++n;
    return n;
}

int yarelUnregisterCommand(yarelInterp* interp, const char* name) {
    YAREL_MARK_POSITION();
    if (!interp || !name || !interp->commands || interp->command_count <= 0) return 0;
    int found = -1;
    for (int i = 0; i < interp->command_count; ++i) {
        if (strcmp(interp->commands[i].name, name) == 0) {
            found = i;
            break;
        }
    }
    if (found < 0) return 0;
    yarelCmd* cmd = &interp->commands[found];
    if (cmd->privdata && yarelCountCommandsSharingData(interp, cmd->privdata) == 1)
        yarelFreeProcData(cmd->privdata);
    free(cmd->name);
    table_changed();
    const int count = interp->command_count;
    memmove(&interp->commands[found], &interp->commands[found + 1],
            sizeof(yarelCmd) * (size_t)(count - found - 1));
    interp->command_count = count - 1;
    if (interp->command_count == 0) {
        free(interp->commands);
        interp->commands = nullptr;
    } else if (capacity_for(count - 1) < capacity_for(count)) {
        void* shrunk = realloc(interp->commands, sizeof(yarelCmd) * (size_t)capacity_for(count - 1));
        if (shrunk) interp->commands = static_cast<yarelCmd*>(shrunk);
    }
    return 1;
}

const char* yarelFindCommandByHandler(yarelInterp* interp, yarelCmdHandler handler) {
    if (!interp || !interp->commands) return nullptr;
    for (int i = 0; i < interp->command_count; ++i)
        if (interp->commands[i].handler == handler) return interp->commands[i].name;
    return nullptr;
}

int yarelUnregisterHandler(yarelInterp* interp, yarelCmdHandler handler) {
    if (!interp || !handler) return 0;
    for (;;) {
        const char* name = yarelFindCommandByHandler(interp, handler);
        if (!name) return 1;
        std::string copy = name;  // the record goes away with the removal
        if (!yarelUnregisterCommand(interp, copy.c_str())) return 0;
    }
}

int yarelFreeCommandTable(yarelInterp* interp) {
    if (!interp) return 1;
    const int count = interp->command_count;
    for (int i = 0; i < count; ++i) {
        yarelCmd* cmd = &interp->commands[i];
        free(cmd->name);
        cmd->name = nullptr;
        void* data = cmd->privdata;
        if (!data) continue;
        bool seen = false;
        for (int j = 0; j < i; ++j) {
            if (interp->commands[j].privdata == data) {
                seen = true;
                break;
            }
        }
        if (!seen) yarelFreeProcData(data);
    }
    free(interp->commands);
    interp->commands = nullptr;
    interp->command_count = 0;
    interp->commands_sorted = 0;
    table_changed();
    return 0;
}

// ---- Commands ----

namespace {

int yarelCommandIsCommand(yarelInterp* interp, int, char** argv, void*) {
    kit::set_result_bool(interp, yarelGetCommand(interp, argv[1]));
    return YAREL_OK;
}

}  // namespace

static int list_commands(yarelInterp* interp, int argc, char** argv, bool procs_only) {
    const char* pattern = argc > 1 ? argv[1] : nullptr;
    std::string names;
    bool any = false;
    for (int i = 0; i < interp->command_count; ++i) {
        const yarelCmd& cmd = interp->commands[i];
        if (procs_only && cmd.flags != 1) continue;
        if (pattern && !wildcard_match(cmd.name, pattern, 1)) continue;
        if (any) names += ' ';
        names += cmd.name;
        any = true;
    }
    kit::set_result(interp, names);
    return YAREL_OK;
}

int yarelCommandCommands(yarelInterp* interp, int argc, char** argv, void*) {
    return list_commands(interp, argc, argv, false);
}

int yarelCommandProcs(yarelInterp* interp, int argc, char** argv, void*) {
    return list_commands(interp, argc, argv, true);
}

namespace {

int yarelCommandAlias(yarelInterp* interp, int argc, char** argv, void*) {
    const bool nocomplain = kit::has_word(argc, argv, 3, "-nocomplain");
    kit::set_result(interp, "0");
    const char* alias = argv[1];
    const char* existing = argv[2];
    yarelCmd* cmd = yarelGetCommand(interp, existing);
    if (!cmd) {
        if (nocomplain) return YAREL_OK;
        return kit::command_error(interp, "%s: Command '%s' not found", "alias", existing);
    }
    if (yarelGetCommand(interp, alias)) {
        if (nocomplain) return YAREL_OK;
        return kit::command_error(interp, "alias: Alias '%s' already exists", alias);
    }
    if (!cmd->handler) {
        return kit::command_error(interp, "%s: Error retrieving '%s'", "alias", existing);
    }
    // Registration may move the table: take the fields first.
    yarelCmdHandler handler = cmd->handler;
    void* privdata = cmd->privdata;
    int16_t flags = cmd->flags;
    // The second name takes the word counts of the first: the handler is the same.
    const int16_t min_words = cmd->min_words, max_words = cmd->max_words;
    if (yarelRegisterCommandWords(interp, alias, handler, privdata, flags, min_words, max_words) != 0) {
        return kit::command_error(interp, "alias: Failed to register '%s' as alias for '%s'", alias, existing);
    }
    kit::set_result(interp, "1");
    return YAREL_OK;
}

}  // namespace

const yarelCommandSpec yarelRegistryCommands[] = {
    {"alias", yarelCommandAlias, 3, -1},
    {"commands", yarelCommandCommands, 1, -1},
    {"is_command", yarelCommandIsCommand, 2, 2},
    {"procs", yarelCommandProcs, 1, -1},
    {nullptr, nullptr},
};
