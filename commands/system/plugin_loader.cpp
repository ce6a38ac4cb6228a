// The command `lib`: loads plug-in libraries, registers the commands they
// export as ordinary commands, hands them the interpreter's routine table,
// unloads them and answers questions about them.
//
// File names: a name without an extension gets the system's library
// extension (".so", on Windows ".dll"); an extension ".dll" (any letter
// case) is replaced by it, so a script that names the Windows library finds
// the shared library of the same stem. A name with a folder part has its
// backslash sequences decoded first.
//
// Commands of a plug-in never outlive its code: unloading removes every
// command whose handler lies inside the library before the library is
// closed, even one its command list no longer names. A load that is rolled
// back removes only the commands it registered itself and puts back what
// "-replace" took away, so a built-in command (or a procedure) whose name a
// plug-in clashed with is never lost to a failed load.
#include "commands/system/plugin_loader.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "commands/system/system_state.h"
#include "interp/array_elements.h"
#include "interp/command_kit.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/registry.h"
#include "interp/variables.h"
#include "platform/dynamic_library.h"
#include "support/heap_strings.h"
#include "support/paths_files.h"

namespace {

// argv_free answers an int that carries nothing; plug-ins see a routine
// without a result.
void plugin_argv_free(char*** array, int count) { argv_free(array, count); }

}  // namespace

extern "C" const yarelPluginRoutineTable yarelPluginRoutines = {
    yarelGetVar,       set_var,       strcat_dynamic,        free_dynamic,
    yarelGetCallFrame, yarelFindCommandIndex, yarelGetCommand, TclTokenised3,
    plugin_argv_free,  yarelSetResult, malloc,               free,
    yarelArrayGet,     yarelArraySet,  argv_append,          yarelUnsetVar,
    yarelSetOrGetVar,
};

namespace {

// ---- The module table ----

yarelPluginModule*& modules = yarelSystemState.modules;
int& module_count = yarelSystemState.module_count;

// Appends an entry (the table grows by one); false when memory runs out.
bool append_module(const char* name, void* handle) {
    char* copy = strdup(name);
    if (!copy) return false;
    void* grown = realloc(modules, sizeof(yarelPluginModule) * (size_t)(module_count + 1));
    if (!grown) {
        free(copy);
        return false;
    }
    modules = static_cast<yarelPluginModule*>(grown);
    modules[module_count].name = copy;
    modules[module_count].module = handle;
    ++module_count;
    return true;
}

// Frees an entry's name, moves the later entries down and shrinks the table
// (freed when it becomes empty).
void remove_module(int index) {
    if (index < 0 || index >= module_count) return;
    free(modules[index].name);
    memmove(&modules[index], &modules[index + 1], sizeof(yarelPluginModule) * (size_t)(module_count - index - 1));
    --module_count;
    if (module_count == 0) {
        free(modules);
        modules = nullptr;
        return;
    }
    void* shrunk = realloc(modules, sizeof(yarelPluginModule) * (size_t)module_count);
    if (shrunk) modules = static_cast<yarelPluginModule*>(shrunk);
}

// ---- Options and reports ----

// The option words of `lib`, anywhere after the command word, compared
// exactly; any other word is passed over.
struct LibOptions {
    int list = 0;
    int nocomplain = 0;
    int verbose = 0;
    int unload = 0;
    int replace = 0;
    int info = 0;
    int modules = 0;
    int commands = 0;
    int description = 0;
    int loaded = 0;
};

LibOptions scan_lib_options(int argc, char** argv) {
    LibOptions o;
    const kit::Option options[] = {
        {"-list", &o.list, nullptr},
        {"-nocomplain", &o.nocomplain, nullptr},
        {"-verbose", &o.verbose, nullptr},
        {"-unload", &o.unload, nullptr},
        {"-replace", &o.replace, nullptr},
        {"-info", &o.info, nullptr},
        {"-modules", &o.modules, nullptr},
        {"-commands", &o.commands, nullptr},
        {"-description", &o.description, nullptr},
        {"-loaded", &o.loaded, nullptr},
    };
    kit::scan_options(argc, argv, 1, options, std::size(options), nullptr, 0, nullptr);
    return o;
}

// A failure of `lib` (the message gets the standard tail): reported with
// status 1, or status 0 and silence under -nocomplain.
int failure(yarelInterp* interp, const LibOptions& o, const char* format, ...) YAREL_PRINTF(3, 4);
int failure(yarelInterp* interp, const LibOptions& o, const char* format, ...) {
    if (o.nocomplain) return YAREL_OK;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0) vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return kit::command_error(interp, "%s", text.c_str());
}

// ---- File and module names ----

// The library's file name from the script's word, and its module name.
void library_names(const char* word, char* file, char* module) {
    snprintf(file, PATH_BUFFER_SIZE, "%s", word);
    if (strpbrk(file, "/\\")) yarelUnescapeString(file);
    const char* component = file;
    for (const char* p = file; *p; ++p)
        if (*p == '/' || *p == '\\') component = p + 1;
    char* dot = strrchr(const_cast<char*>(component), '.');
    const char* extension = platform_library_extension();
    if (!dot || dot == component) {
        if (strlen(file) + strlen(extension) <= (size_t)PATH_MAX_CHARS) strcat(file, extension);
    } else if (kit::equals_nocase(dot, ".dll")) {
        strcpy(dot, extension);
    }
    path_stem(file, module);
}

template <class F>
F lookup(void* library, const char* name) {
    return reinterpret_cast<F>(platform_library_symbol(library, name));
}

// ---- Commands bound to a library ----

// Removes every command whose handler lies inside library.
void remove_commands_of(yarelInterp* interp, void* library) {
    for (int i = 0; i < interp->command_count;) {
        const yarelCmd& cmd = interp->commands[i];
        if (cmd.handler && platform_library_contains(library, reinterpret_cast<const void*>(cmd.handler))) {
            std::string name = cmd.name;
            if (!yarelUnregisterCommand(interp, name.c_str())) ++i;
        } else {
            ++i;
        }
    }
}

// A command that "-replace" took out of the table. Its private data (a
// procedure's) is held alive until the load is settled, so that a rolled
// back load can put the command back as it was.
struct Displaced {
    std::string name;
    yarelCmdHandler handler;
    void* privdata;
    int16_t flags;
    int16_t min_words;
    int16_t max_words;
};

void displace(yarelInterp* interp, const char* name, std::vector<Displaced>& displaced) {
    yarelCmd* existing = yarelGetCommand(interp, name);
    if (!existing) return;
    Displaced d{existing->name,  existing->handler,   existing->privdata,
                existing->flags, existing->min_words, existing->max_words};
    if (d.privdata) yarelRetainProcData(static_cast<yarelProcData*>(d.privdata));
    if (yarelUnregisterCommand(interp, d.name.c_str())) {
        displaced.push_back(d);
    } else if (d.privdata) {
        yarelReleaseProcData(static_cast<yarelProcData*>(d.privdata));
    }
}

// The load stands: displaced commands are gone for good.
void settle_displaced(std::vector<Displaced>& displaced) {
    for (Displaced& d : displaced)
        if (d.privdata) yarelReleaseProcData(static_cast<yarelProcData*>(d.privdata));
    displaced.clear();
}

// The load is rolled back: displaced commands return, except those whose
// handlers belong to the library that is being closed.
void restore_displaced(yarelInterp* interp, void* library, std::vector<Displaced>& displaced) {
    for (Displaced& d : displaced) {
        bool of_library = platform_library_contains(library, reinterpret_cast<const void*>(d.handler));
        if (!of_library && yarelRegisterCommandWords(interp, d.name.c_str(), d.handler, d.privdata, d.flags, d.min_words,
                                                 d.max_words) == 0 &&
            d.privdata) {
            static_cast<yarelProcData*>(d.privdata)->orphaned = 0;  // registered again
        }
    }
    settle_displaced(displaced);
}

// Undoes a load: the commands it registered go (only while they are still
// the plug-in's), every other command bound into the library too, what
// "-replace" took away comes back, and the library is closed and leaves the
// table.
void roll_back(yarelInterp* interp, void* library, int index, const std::vector<std::string>& registered,
               std::vector<Displaced>& displaced) {
    for (const std::string& name : registered) {
        yarelCmd* cmd = yarelGetCommand(interp, name.c_str());
        if (cmd && platform_library_contains(library, reinterpret_cast<const void*>(cmd->handler)))
            yarelUnregisterCommand(interp, name.c_str());
    }
    remove_commands_of(interp, library);
    restore_displaced(interp, library, displaced);
    platform_library_close(library);
    remove_module(index);
}

// ---- lib ----

// One run of `lib`: its options, the library's file and module names, and
// the module's table entry (index -1 and no library while it is not loaded).
struct LibRun {
    yarelInterp* interp;
    LibOptions o;
    const char* word;
    bool talk;
    char file[PATH_BUFFER_SIZE];
    char module[PATH_BUFFER_SIZE];
    int index = -1;
    void* library = nullptr;
};

// -loaded and -modules, answered before any library name is read; false
// when neither applies.
bool answer_without_library(yarelInterp* interp, const LibOptions& o, int argc, char** argv) {
    if (o.loaded && argc >= 3) {
        const char* name = strcmp(argv[1], "-loaded") == 0 ? argv[2] : argv[1];
        kit::set_result_bool(interp, yarelPluginFindModule(name) >= 0);
        return true;
    }
    if (o.modules) {
        std::string names;
        for (int i = 0; i < module_count; ++i) {
            if (i) names += ' ';
            names += modules[i].name;
        }
        kit::set_result(interp, names.c_str());
        return true;
    }
    return false;
}

// -commands: the command names a loaded module exports.
int list_exported_commands(LibRun& run) {
    if (run.index < 0) return failure(run.interp, run.o, "%s: Module '%s' is not loaded", run.word, run.module);
    auto get_names = lookup<yarelPluginGetCommandList>(run.library, "_get_command_list");
    auto get_count = lookup<yarelPluginGetExportCount>(run.library, "_get_export_count");
    char** names = get_names && get_count ? get_names() : nullptr;
    if (!names) return failure(run.interp, run.o, "%s: Failed to link to exports in '%s'", run.word, run.file);
    const int count = get_count();
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (!names[i]) continue;
        if (!text.empty()) text += ' ';
        text += names[i];
    }
    kit::set_result(run.interp, text.c_str());
    return YAREL_OK;
}

// -info: a loaded module's version, date and address.
int describe_module(LibRun& run) {
    if (run.index < 0) return failure(run.interp, run.o, "%s: Module '%s' is not loaded", run.word, run.module);
    auto get_date = lookup<yarelPluginGetDllDate>(run.library, "_get_dll_date");
    auto get_version = lookup<yarelPluginGetDllVersion>(run.library, "_get_dll_version");
    if (!get_date || !get_version) return run.o.nocomplain ? YAREL_OK : YAREL_ERROR;
    const char* date = get_date();
    const int version = get_version();
    char text[512];
    snprintf(text, sizeof text, "%.2f %.400s 0x%" PRIxPTR, version * 0.01, date ? date : "",
             reinterpret_cast<uintptr_t>(run.library));
    kit::set_result(run.interp, text);
    return YAREL_OK;
}

// Opens the library and enters it in the module table; false (after the
// failure is reported) when it cannot be opened or entered.
bool open_library(LibRun& run, int* status) {
    run.library = platform_library_open(run.file);
    if (!run.library) {
        *status = failure(run.interp, run.o, "%s: Failed to link to library %s", run.word, run.file);
        return false;
    }
    if (!append_module(run.module, run.library)) {
        platform_library_close(run.library);
        *status = failure(run.interp, run.o, "%s: Failed to link to library %s", run.word, run.file);
        return false;
    }
    run.index = module_count - 1;
    return true;
}

// Registers (or with -unload takes away) the commands the library exports;
// the number of commands done. Each failure of one command is reported and
// the others go on.
int bind_exports(LibRun& run, std::vector<std::string>& registered, std::vector<Displaced>& displaced,
                 std::string& listed) {
    yarelInterp* interp = run.interp;
    const LibOptions& o = run.o;
    auto get_functions = lookup<yarelPluginGetFunctionList>(run.library, "_get_function_list");
    auto get_names = lookup<yarelPluginGetCommandList>(run.library, "_get_command_list");
    auto get_count = lookup<yarelPluginGetExportCount>(run.library, "_get_export_count");
    int count = 0;
    if (!get_count || !get_functions || !get_names) return count;
    char** names = get_names();
    char** functions = get_functions();
    if (!names || !functions) {
        kit::command_error(interp, "%s: No exported functions found", run.word);
        return count;
    }
    const int exports = get_count();
    for (int i = 0; i < exports; ++i) {
        const char* name = names[i];
        const char* function = functions[i];
        auto handler = function ? lookup<yarelCmdHandler>(run.library, function) : nullptr;
        if (!handler) {
            kit::command_error(interp, "%s: No exported DLL function '%s' in library %s", run.word,
                               function ? function : "", run.file);
            continue;
        }
        if (o.unload) {
            if (yarelUnregisterHandler(interp, handler)) ++count;
            continue;
        }
        if (!name) {
            kit::command_error(interp, "%s: Failed to register command '%s' -> '%s'", run.word, "", function);
            continue;
        }
        if (o.replace) displace(interp, name, displaced);
        const int rc = yarelRegisterCommand(interp, name, handler, nullptr, 0);
        if (rc == YAREL_DEFINED) {
            kit::command_error(interp, "lib: Command '%s' already defined", name);
        } else if (rc == YAREL_OK) {
            ++count;
            registered.push_back(name);
            if (run.talk) printf("%s: Loaded command '%s'\r\n", run.word, name);
            if (o.list) {
                if (!listed.empty()) listed += ' ';
                listed += name;
            }
        } else {
            kit::command_error(interp, "%s: Failed to register command '%s' -> '%s'", run.word, name, function);
        }
    }
    return count;
}

// Hands the program's routine table to the plug-in; a plug-in that does not
// take every routine is rolled back. The status of `lib`.
int hand_over_routines(LibRun& run, yarelPluginExportCommonRoutines export_routines,
                       const std::vector<std::string>& registered, std::vector<Displaced>& displaced) {
    if (export_routines) {
        const yarelPluginRoutineTable& r = yarelPluginRoutines;
        const int answer = export_routines(r.getVar, r.setVar, r.strcatDynamic, r.freeDynamic, r.getCallFrame,
                                           r.findCommandIndex, r.getCommand, r.tokenise, r.argvFree, r.setResult,
                                           r.malloc_, r.free_, r.arrayGet, r.arraySet, r.argvAppend, r.unsetVar,
                                           r.setOrGetVar);
        if (answer != YAREL_PLUGIN_ROUTINE_COUNT) {
            roll_back(run.interp, run.library, run.index, registered, displaced);
            // This message has no level tail.
            if (run.o.nocomplain) return YAREL_OK;
            yarelReportError(run.interp,
                             "lib: Error exporting common functions for '%s'. Check library version (%d export(s))\r\n",
                             run.module, answer);
            return YAREL_ERROR;
        }
    }
    settle_displaced(displaced);
    return YAREL_OK;
}

// Loads (or with -unload unloads) the library: its commands are bound or
// taken away, and a new plug-in gets the routine table.
int load_or_unload(LibRun& run) {
    const LibOptions& o = run.o;
    // From here on a load that fails in any way, an exception thrown by the
    // plug-in included, is undone before `lib` answers.
    std::vector<std::string> registered;
    std::vector<Displaced> displaced;
    try {
        auto export_routines = lookup<yarelPluginExportCommonRoutines>(run.library, "_export_common_routines");
        if (!o.unload) {
            auto init = lookup<yarelPluginLibInit>(run.library, "_lib_init");
            if (init) init();
        }

        std::string listed;
        const int count = bind_exports(run, registered, displaced, listed);

        if (o.unload) {
            remove_commands_of(run.interp, run.library);
            platform_library_close(run.library);
            remove_module(run.index);
        }

        if (run.talk) {
            if (o.unload) printf("%s: Unloaded '%s'\r\n", run.word, run.file);
            else printf("%s: Loaded %s - %d command(s)'\r\n", run.word, run.file, count);
        }
        if (o.list && !o.unload) kit::set_result(run.interp, listed);
        else kit::set_result_int(run.interp, count);
        if (o.unload) return YAREL_OK;

        return hand_over_routines(run, export_routines, registered, displaced);
    } catch (...) {
        if (!o.unload) roll_back(run.interp, run.library, run.index, registered, displaced);
        throw;
    }
}

int run_lib(yarelInterp* interp, int argc, char** argv) {
    YAREL_MARK_POSITION();
    LibRun run{interp, scan_lib_options(argc, argv), argv[0], false, {}, {}};
    const LibOptions& o = run.o;
    run.talk = o.verbose || debug_on;
    if (answer_without_library(interp, o, argc, argv)) return YAREL_OK;

    library_names(argv[1], run.file, run.module);
    run.index = yarelPluginFindModule(run.module);
    run.library = run.index >= 0 ? modules[run.index].module : nullptr;
    if (run.index >= 0 && o.verbose && !o.unload) printf("lib: Module %s already loaded\r\n", run.module);

    if (o.unload) {
        if (run.index < 0) return failure(interp, o, "%s: Module '%s' is not loaded", run.word, run.module);
        auto cleanup = lookup<yarelPluginLibCleanup>(run.library, "_lib_cleanup");
        if (cleanup && cleanup(0) == YAREL_PLUGIN_BUSY) {
            kit::set_result(interp, "0");
            return failure(interp, o, "%s: Module %s is busy. Can't be unloaded", run.word, run.module);
        }
    }
    if (o.commands) return list_exported_commands(run);
    if (o.info) return describe_module(run);

    if (run.index >= 0 && !o.unload && !o.replace) {
        if (o.description) {
            auto get_comment = lookup<yarelPluginGetDllComment>(run.library, "_get_dll_comment");
            const char* comment = get_comment ? get_comment() : nullptr;
            kit::set_result(interp, comment ? comment : "");
            return YAREL_OK;
        }
        return failure(interp, o, "%s: Library '%s' already loaded", run.word, run.file);
    }

    int status = YAREL_OK;
    if (run.index < 0 && !open_library(run, &status)) return status;
    return load_or_unload(run);
}

}  // namespace

int yarelPluginModuleCount() { return module_count; }

const yarelPluginModule* yarelPluginModuleAt(int i) {
    return i >= 0 && i < module_count ? &modules[i] : nullptr;
}

int yarelPluginFindModule(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < module_count; ++i)
        if (kit::equals_nocase(modules[i].name, name)) return i;
    return -1;
}

void yarelPluginCloseAll() {
    while (module_count > 0) {
        platform_library_close(modules[module_count - 1].module);
        remove_module(module_count - 1);
    }
}

namespace {

int yarelCommandLib(yarelInterp* interp, int argc, char** argv, void* privdata) {
    (void)privdata;
    try {
        return run_lib(interp, argc, argv);
    } catch (...) {
        char where[128];
        snprintf(where, sizeof where, "%.100s", argc > 0 && argv[0] ? argv[0] : "lib");
        yarelReportException(where, "Unhandled exception");
        throw;
    }
}

}  // namespace

const yarelCommandSpec yarelPluginCommands[] = {
    {"lib", yarelCommandLib, 2, -1},
    {nullptr, nullptr},
};
