/*
 * Answers questions about the interpreter, its variables and procedures, the running script and
 * the host machine through `info`, and lists the math functions through `functions`. The number of
 * words picks the path: `info` alone gives a summary, up to three words try the memory figures
 * first, and then one table serves two words and another serves more. A table entry answers by
 * itself, calls a shared helper, or passes its words on, without the leading `info`, to the
 * handler of another command. Answers are left as text in the interpreter's result, and the
 * returned status tells success or failure. Variable questions read the chain of call frames, and
 * procedure questions read the data attached to registered commands.
 */
#include "interp/commands/info.h"

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "interp/hooks.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/commands/math_functions.h"
#include "interp/registry.h"
#include "interp/commands/source_eval.h"
#include "interp/variables.h"
#include "platform/desktop.h"
#include "platform/memory_map.h"
#include "platform/system_info.h"
#include "support/hash_table.h"
#include "interp/command_kit.h"
#include "interp/command_util.h"
#include "support/heap_strings.h"
#include "support/paths_files.h"
#include "support/strings.h"
#include "support/windows_services.h"
#include "support/windows_version.h"

namespace {

// `info functions` runs the `functions` handler.
int yarelCommandFunctions(yarelInterp* interp, int argc, char** argv, void*);

// Text, not a number: `info tclversion` and the summary give it out as written. The patch level is
// answered separately and is not joined to it.
constexpr const char* interp_version = "1.27";
constexpr const char* patch_level = "0";

using kit::equals_nocase;
using kit::frame_level;
using kit::set_result;
using kit::set_result_int;

// Runs the registered command `name` with the given words (their first word
// is the subcommand as typed). *found tells whether the command exists.
int forward_to(yarelInterp* interp, const char* name, int argc, char** argv, bool* found) {
    // A missing command gives YAREL_OK and leaves the result alone, so callers must look at *found
    // before they trust the status.
    yarelCmd* cmd = yarelGetCommand(interp, name);
    *found = cmd && cmd->handler;
    if (!*found) return YAREL_OK;
    return kit::call_command(interp, *cmd, argc, argv);
}

// The pointer belongs to the variable, so a caller that wants to change the text, or keep it past
// a change of exe_name, must copy it. Null means that the variable does not exist or has no text.
const char* exe_name_value(yarelInterp* interp) {
    yarelVar* var = yarelGetVar(interp, "exe_name", -1);
    return var ? var->val : nullptr;
}

// Appends a name the way the variable lists (brace_tabs) and the parameter
// list write it: "{}" when empty, in braces when it holds a blank (or a tab).
void append_name(std::string& out, const char* name, bool brace_tabs = true) {
    // The separator goes in front of each name but the first. An empty name is still written as
    // "{}", so it adds an item and the list keeps its count.
    if (!out.empty()) out += ' ';
    if (brace_tabs) {
        command_util::append_list_element(out, name);
    } else if (!name || !*name) {
        // This form braces for blanks alone: "a b" becomes "{a b}", while a name with a tab stays
        // bare.
        out += "{}";
    } else if (strchr(name, ' ')) {
        out += '{';
        out += name;
        out += '}';
    } else {
        out += name;
    }
}

// The memory figures: mempercentfree as a percentage with two decimals, the
// others in bytes, or in megabytes with two decimals after "-mb".
int memory_percent(yarelInterp* interp, int, char**) {
    platform_memory_figures figures;
    platform_memory_status(&figures);
    // A total of 0 gives 0.00 instead of a division by zero. With 4 GB available of 16 GB the
    // answer is 25.00.
    double share = figures.total_physical
                       ? static_cast<double>(figures.available_physical) / static_cast<double>(figures.total_physical) * 100.0
                       : 0.0;
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%.2f", share);
    kit::set_result(interp, buffer);
    return YAREL_OK;
}

// The field is a template argument, so one body serves several table rows and each instance still
// has the plain handler signature that the table needs.
template <uint64_t platform_memory_figures::*Field>
int memory_value(yarelInterp* interp, int argc, char** argv) {
    platform_memory_figures figures;
    platform_memory_status(&figures);
    const uint64_t value = figures.*Field;
    char buffer[64];
    // 1048576 is 1024 * 1024, so 1572864 bytes print as "1.50" with "-mb". The option must be the
    // third word; any other third word is ignored and the figure stays in bytes.
    if (argc > 2 && !strcmp(argv[2], "-mb")) snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value) / 1048576.0);
    else snprintf(buffer, sizeof buffer, "%" PRIu64, value);
    kit::set_result(interp, buffer);
    return YAREL_OK;
}

// Their names are compared exactly, letter case included.
const kit::Subcommand memory_subcommands[] = {
    {"memavail", memory_value<&platform_memory_figures::available_physical>},
    {"memavailpage", memory_value<&platform_memory_figures::available_page>},
    {"memtotal", memory_value<&platform_memory_figures::total_physical>},
    {"memtotalpage", memory_value<&platform_memory_figures::total_page>},
    {"memavailvirtual", memory_value<&platform_memory_figures::available_virtual>},
    {"memtotalvirtual", memory_value<&platform_memory_figures::total_virtual>},
    {"mempercentfree", memory_percent},
};

// vars, globals and locals: the frame's names, filtered with three or more
// words, sorted ascending without regard to case.
int variable_list(yarelInterp* interp, int argc, char** argv) {
    // `vars` and `locals` both read the current frame. `globals` climbs to the frame without a
    // parent, which is the same frame when no procedure is running.
    yarelCallFrame* frame = interp->callframe;
    if (equals_nocase(argv[1], "globals")) {
        while (frame && frame->parent) frame = frame->parent;
    }
    const char* pattern = "*";
    const bool filtered = argc > 2;
    // The pattern counts only directly after the subcommand: in `info vars a* -nocase` it is "a*",
    // but when an option stands first the pattern stays "*". Options are found anywhere from the
    // third word on.
    if (filtered && argv[2][0] != '-') pattern = argv[2];
    const bool nocase = kit::has_word(argc, argv, 2, "-nocase");
    const bool constants_only = kit::has_word(argc, argv, 2, "-const");
    std::string joined;
    for (yarelVar* var = frame ? frame->vars : nullptr; var; var = var->next) {
        const char* name = var->name ? var->name : "";
        if (filtered) {
            // `-const` narrows the list together with the pattern: a name must pass both tests.
            if (constants_only && !var->is_constant) continue;
            if (!wildcard_match(name, pattern, nocase ? 1 : 0)) continue;
        }
        append_name(joined, name);
    }
    // An empty list is answered before the sort hook is looked at, so the hook is called only with
    // at least one name.
    if (joined.empty()) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    // Without the hook the names come out in the order of the frame's variable chain.
    if (!yarelHooks.sortList) {
        set_result(interp, joined);
        return YAREL_OK;
    }
    // The sorted list is heap memory owned by this function, released after the result has been
    // set.
    char* sorted = yarelHooks.sortList(joined.c_str(), 1, 1, 0, 0);
    kit::set_result(interp, sorted);
    free(sorted);
    return YAREL_OK;
}

// The procedure data of a command, or null (with the report made) when the
// name is not a command or carries none.
yarelProcData* procedure_data(yarelInterp* interp, const char* name) {
    yarelCmd* cmd = yarelGetCommand(interp, name);
    if (!cmd) {
        kit::command_error(interp, "proc '%s' not defined", name);
        return nullptr;
    }
    // Only procedures carry procedure data; a plug-in command's private
    // data has a shape of its own and is never read here.
    if (!cmd->privdata || cmd->flags == 0) {
        kit::command_error(interp, "proc '%s' data is empty", name);
        return nullptr;
    }
    return static_cast<yarelProcData*>(cmd->privdata);
}

// Lists names without their defaults, so parameters `a {b 5}` give "a b". When there is no
// procedure data the error text has already been set by procedure_data, and only the status is
// left to return.
int procedure_args(yarelInterp* interp, const char* name) {
    yarelProcData* data = procedure_data(interp, name);
    if (!data) return YAREL_ERROR;
    std::string out;
    for (int i = 0; i < data->param_count && data->params; i++) {
        // Every parameter is listed, an empty item (no words) as "{}".
        const yarelProcParam& param = data->params[i];
        append_name(out, param.words == 0 ? "" : param.name, false);
    }
    set_result(interp, out);
    return YAREL_OK;
}

// Gives the body text as the procedure data holds it. An unknown name is an error here and in
// procedure_args, whereas procedure_default answers 0.
int procedure_body(yarelInterp* interp, const char* name) {
    yarelProcData* data = procedure_data(interp, name);
    if (!data) return YAREL_ERROR;
    kit::set_result(interp, data->body);
    return YAREL_OK;
}

// Answers `info default proc param var`: the result tells whether the parameter has a default, and
// the default itself goes into the named variable. The table admits exactly five words, so argv[2]
// to argv[4] are present.
int procedure_default(yarelInterp* interp, int, char** argv) {
    const char* proc = argv[2];
    const char* param_name = argv[3];
    const char* var_name = argv[4];
    yarelCmd* cmd = yarelGetCommand(interp, proc);
    // The flags must be checked before the cast, because only a command with non-zero flags
    // carries data of this type.
    yarelProcData* data = cmd && cmd->flags != 0 ? static_cast<yarelProcData*>(cmd->privdata) : nullptr;
    // An unknown command, one that is no procedure, or a procedure without parameters gives 0
    // without an error, and the variable is not touched.
    if (!data || data->param_count <= 0 || !data->params) {
        kit::set_result(interp, "0");
        return YAREL_OK;
    }
    const char* value = nullptr;
    bool has_default = false;
    for (int i = 0; i < data->param_count; i++) {
        const yarelProcParam& param = data->params[i];
        // Two words mean a name with a default: `{b 5}` qualifies and a bare `a` does not. The
        // name is compared exactly, letter case included.
        if (param.words == 2 && param.def && param.name && !strcmp(param.name, param_name)) {
            value = param.def;
            has_default = true;
            break;
        }
    }
    // The variable is written even when no default was found, so it ends up empty rather than
    // keeping an older value. If it cannot be set, the command fails before it gives its 0 or 1.
    if (set_var(interp, var_name, has_default ? value : "", 0) != 0) {
        return kit::command_error(interp, "%s %s: Failed to set '%s'", argv[0], argv[1], var_name);
    }
    kit::set_result_bool(interp, has_default);
    return YAREL_OK;
}

// Counts the elements whose value does not begin with "/", which separates plain arguments from
// slash switches: the values "a.txt", "/q" and "b.txt" give 2. Element names play no part.
int array_argument_count(yarelInterp* interp, int, char** argv) {
    const char* name = argv[2];
    yarelVar* var = yarelGetVar(interp, name, -1);
    if (!var || var->type != YAREL_VAR_ARRAY) {
        return kit::command_error(interp, "%s: '%s' is not an array", argv[0], name);
    }
    // A variable can be of the array type and yet have no table, and that case gets its own
    // report.
    if (!var->table) {
        return kit::command_error(interp, "%s: Array '%s' does not exist", argv[0], name);
    }
    int32_t plain = 0;
    try {
        YAREL_MARK_POSITION();
        int32_t count = 0;
        // The call hands over an allocated list and its length, and argv_free releases both the
        // list and its texts. The loop also tests the list itself, so a null list counts nothing.
        char** values = var->table->values(&count);
        for (int32_t i = 0; i < count && values; i++) {
            if (values[i] && values[i][0] != '/') plain++;
        }
        argv_free(&values, count);
    } catch (...) {
        // The line of the counting code that was reached last.
        yarelReportError(interp, "%s %s: Exception at line %" PRId32 "\r\n", argv[0], argv[1], yarel_position_marker);
        return YAREL_ERROR;
    }
    set_result_int(interp, plain);
    return YAREL_OK;
}

// Gives the words recorded in a call frame, addressed by a number that is absolute when positive
// and relative to the current level otherwise.
int frame_words(yarelInterp* interp, char** argv) {
    const int current = frame_level(interp);
    const int32_t n = kit::read_atol(argv[2]);
    // At level 3, `info level 1` looks at level 0, `info level 0` at level 2 and `info level -1`
    // at level 1. The sum is done in long long so that a very negative number cannot overflow; the
    // next line then raises it to 0.
    long long target = n > 0 ? static_cast<long long>(n) - 1 : static_cast<long long>(current) + n - 1;
    if (target < 0) target = 0;
    if (target > current) {
        return kit::command_error(interp, "%s %s: Invalid callframe reference %d", argv[0], argv[1],
                                  static_cast<int32_t>(target));
    }
    // The climb stops at the first frame that is not above the target. The level is compared again
    // below because the chain may end, or skip that number.
    yarelCallFrame* frame = interp->callframe;
    while (frame && frame->level > target) frame = frame->parent;
    char* list = nullptr;
    if (frame && frame->level == target && frame->argc > 0 && frame->argv) {
        list = yarelBuildList(frame->argv, frame->argc, 0);
    }
    // A frame that was not found and one without words end the same way, with an error that quotes
    // the number as typed.
    if (!list || !*list) {
        free(list);
        return kit::command_error(interp, "%s %s: Failed to locate level %s", argv[0], argv[1], argv[2]);
    }
    // The list is handed to the interpreter, not copied, so it must not be freed here.
    kit::take_result(interp, list);
    return YAREL_OK;
}

// Gives the folder of the running script, or an empty string when there is no script path. The
// path is made full first, so that a script started by a relative name still yields a folder.
std::string script_folder() {
    if (!current_script_path[0]) return std::string();
    char full[PATH_BUFFER_SIZE] = "";
    full_path(current_script_path, full);
    char folder[PATH_BUFFER_SIZE] = "";
    path_directory(full, folder, PATH_MAX_CHARS);
    return folder;
}

// The escaped text is a separate heap copy, freed here once the result is set; the caller's text
// is not changed.
void set_escaped_result(yarelInterp* interp, const char* text) {
    char* escaped = yarelEscapeString(text);
    kit::set_result(interp, escaped);
    free(escaped);
}

// Host facts that the system commands answer; while those commands are not
// registered, the two-word questions are answered here from the same system
// services.
int host_fact(yarelInterp* interp, const char* command, int argc, char** argv) {
    // Prefers the registered command and uses the system services only when there is none. The
    // command looked up can differ from the word typed: `info netmask` runs `hostname`, which sees
    // "netmask" as its first word and can tell the questions apart by it.
    bool found = false;
    int status = forward_to(interp, command, argc - 1, argv + 1, &found);
    if (found) return status;
    char buffer[256] = "";
    if (!strcmp(command, "is_elevated")) {
        kit::set_result_bool(interp, token_is_elevated());
        return YAREL_OK;
    }
    if (!strcmp(command, "username")) {
        if (!platform_user_name(buffer, sizeof buffer)) return YAREL_ERROR;
        kit::set_result(interp, buffer);
        return YAREL_OK;
    }
    // Of the questions sent to `hostname`, only the two-word form of `hostname` itself can be
    // answered without that command. The others, `adapter_count` among them, end in the error
    // below.
    if (argc == 2 && equals_nocase(argv[1], "hostname")) {
        if (!platform_host_name(buffer, sizeof buffer)) return YAREL_ERROR;
        kit::set_result(interp, buffer);
        return YAREL_OK;
    }
    return kit::command_error(interp, "%s %s: Command '%s' is not available", argv[0], argv[1], command);
}

// Builds the answer to a bare `info`, one labelled line per fact. The Windows and executable lines
// are left out when their text is missing or empty; the version and the command count are always
// there.
int summary(yarelInterp* interp) {
    std::string out = "Tcl Version\t";
    out += interp_version;
    out += "\r\n";
    if (char* version = windows_version_text(0, 0, 0)) {
        if (*version) {
            out += "Windows:\t";
            out += version;
            out += "\r\n";
        }
        // Released inside the outer test, so that an empty version text is freed as well.
        free_dynamic(&version);
    }
    const char* exe = exe_name_value(interp);
    if (exe && *exe) {
        // yarelUnescapeString changes its argument in place, and this text belongs to the
        // variable, so the decoding is done on a copy.
        char* decoded = strdup(exe);
        if (decoded) {
            yarelUnescapeString(decoded);
            out += "Executable:\t";
            out += decoded;
            out += "\r\n";
            free(decoded);
        }
    }
    char count[48];
    snprintf(count, sizeof count, "Commands:\t%d\r\n", interp->command_counter);
    out += count;
    set_result(interp, out);
    return YAREL_OK;
}

// Asks for the type of each root from "A:\" to "Z:\" and keeps the letters whose type lies between
// 2 and 6. Drives C and D give "C D"; with no match the answer is "{}", so the result is not left
// blank.
std::string drive_letters() {
    std::string out;
    for (char letter = 'A'; letter <= 'Z'; letter++) {
        char root[4] = {letter, ':', '\\', 0};
        int type = drive_type(root);
        if (type >= 2 && type <= 6) {
            if (!out.empty()) out += ' ';
            out += letter;
        }
    }
    return out.empty() ? "{}" : out;
}

// Serves both `info frame` and `info level` without a number; words after `frame` are not used.
int frame_level_result(yarelInterp* interp, int, char**) {
    set_result_int(interp, frame_level(interp));
    return YAREL_OK;
}

// All network questions go through the one `hostname` command, with the subcommand still in
// argv[1] to say which fact is wanted.
int network_fact(yarelInterp* interp, int argc, char** argv) { return host_fact(interp, "hostname", argc, argv); }

// info with one word after it.
const kit::Subcommand two_word_subcommands[] = {
    {"commands", [](yarelInterp* interp, int, char** argv) -> int { return yarelCommandCommands(interp, 1, argv + 1, nullptr); }},
    {"disks",
     [](yarelInterp* interp, int, char**) -> int {
         set_result(interp, drive_letters());
         return YAREL_OK;
     }},
    {"executablename",
     [](yarelInterp* interp, int, char**) -> int {
         const char* exe = exe_name_value(interp);
         kit::set_result(interp, exe);
         return YAREL_OK;
     }},
    {"vars", variable_list},
    {"globals", variable_list},
    {"locals", variable_list},
    {"patchlevel", [](yarelInterp* interp, int, char**) -> int {
         set_result(interp, patch_level);
         return YAREL_OK;
     }},
    {"cmdcount",
     [](yarelInterp* interp, int, char**) -> int {
         char buffer[24];
         snprintf(buffer, sizeof buffer, "%u", static_cast<uint32_t>(interp->command_counter));
         set_result(interp, buffer);
         return YAREL_OK;
     }},
    {"frame", frame_level_result},
    {"is_elevated", [](yarelInterp* interp, int argc, char** argv) -> int { return host_fact(interp, "is_elevated", argc, argv); }},
    {"is_networked",
     [](yarelInterp* interp, int, char**) -> int {
         // One slot is enough, since the question is only whether there is any adapter at all.
         platform_adapter adapters[1];
         kit::set_result_bool(interp, platform_list_adapters(adapters, 1) > 0);
         return YAREL_OK;
     }},
    {"lib",
     [](yarelInterp* interp, int, char**) -> int {
         set_result(interp, "\\lib");
         return YAREL_OK;
     }},
    {"winver", yarelInfoWinver},
    {"username", [](yarelInterp* interp, int argc, char** argv) -> int { return host_fact(interp, "username", argc, argv); }},
    {"adapter_count", network_fact},
    {"script",
     [](yarelInterp* interp, int, char**) -> int {
         set_escaped_result(interp, current_script_path);
         return YAREL_OK;
     }},
    {"scriptpath",
     [](yarelInterp* interp, int, char**) -> int {
         // Tested first because without a script there is no folder to work out, and the answer is
         // then a visible "{}" instead of an empty text.
         if (!current_script_path[0]) {
             set_result(interp, "{}");
             return YAREL_OK;
         }
         set_escaped_result(interp, script_folder().c_str());
         return YAREL_OK;
     }},
    {"tclversion", [](yarelInterp* interp, int, char**) -> int {
         set_result(interp, interp_version);
         return YAREL_OK;
     }},
    {"nameofexecutable",
     [](yarelInterp* interp, int, char**) -> int {
         if (yarelVar* var = yarelGetVar(interp, "exe_name", -1)) kit::set_result(interp, var->val);
         return YAREL_OK;
     }},
    {"level", frame_level_result},
    // The desktop's monitor count; 0 where the system cannot tell.
    {"monitorcount",
     [](yarelInterp* interp, int, char**) -> int {
         kit::set_result_int(interp, platform_monitor_count());
         return YAREL_OK;
     }},
    {"functions", [](yarelInterp* interp, int, char** argv) -> int { return yarelCommandFunctions(interp, 1, argv + 1, nullptr); }},
    {"procname",
     [](yarelInterp* interp, int, char**) -> int {
         yarelCallFrame* frame = interp->callframe;
         // The outermost frame has no parent, so outside any procedure the answer is an empty
         // text, as it is for a frame without a name.
         const char* name = frame && frame->parent && frame->proc_name ? frame->proc_name : "";
         set_result(interp, name);
         return YAREL_OK;
     }},
    {"guid",
     [](yarelInterp* interp, int, char**) -> int {
         char* guid = new_guid_text();
         kit::set_result(interp, guid);
         free_dynamic(&guid);
         return YAREL_OK;
     }},
    {"hostname", network_fact},
    {"procs", [](yarelInterp* interp, int, char** argv) -> int { return yarelCommandProcs(interp, 1, argv + 1, nullptr); }},
    {"args", yarelArityError},
    {"is_dll",
     [](yarelInterp* interp, int, char**) -> int {
         set_result(interp, "0");
         return YAREL_OK;
     }},
};

// Runs when the two-word table has no match; the memory names have already been tried by then.
int two_words_unknown(yarelInterp* interp, int, char** argv) {
    return kit::command_error(interp, "%s: Unknown argument '%s'", argv[0], argv[1]);
}

// info with two or more words after it.
const kit::Subcommand longer_subcommands[] = {
    {"exists",
     [](yarelInterp* interp, int argc, char** argv) -> int {
         // A registered `is_set` decides when there is one. Otherwise the test is a plain lookup,
         // true for a variable that exists even when its text is empty.
         bool found = false;
         int status = forward_to(interp, "is_set", argc - 1, argv + 1, &found);
         if (found) return status;
         kit::set_result_bool(interp, yarelGetVar(interp, argv[2], -1));
         return YAREL_OK;
     }},
    {"procs", [](yarelInterp* interp, int argc, char** argv) -> int { return yarelCommandProcs(interp, argc - 1, argv + 1, nullptr); }},
    {"commands",
     [](yarelInterp* interp, int argc, char** argv) -> int { return yarelCommandCommands(interp, argc - 1, argv + 1, nullptr); }},
    {"argcount", array_argument_count},
    {"winver", yarelInfoWinver},
    {"default", procedure_default, 5, 5},
    {"vars", variable_list},
    {"globals", variable_list},
    {"locals", variable_list},
    {"args", [](yarelInterp* interp, int, char** argv) -> int { return procedure_args(interp, argv[2]); }},
    {"body", [](yarelInterp* interp, int, char** argv) -> int { return procedure_body(interp, argv[2]); }},
    {"disksize",
     [](yarelInterp* interp, int, char** argv) -> int {
         // Only the first character of the word is used, so "c", "c:" and "c:\temp" all ask about
         // "c:".
         char drive[3] = {argv[2][0], ':', 0};
         set_result_int(interp, disk_total_bytes(drive));
         return YAREL_OK;
     }},
    {"disktype",
     [](yarelInterp* interp, int, char** argv) -> int {
         // Built like the drive for `disksize`, with no backslash after the colon, unlike the
         // roots that drive_letters asks about.
         char drive[3] = {argv[2][0], ':', 0};
         set_result_int(interp, drive_type(drive));
         return YAREL_OK;
     }},
    {"frame", frame_level_result},
    {"adapter_id", network_fact},
    {"adapter_index", network_fact},
    {"adapter_name", network_fact},
    {"adapter_type", network_fact},
    {"dhcp_enabled", network_fact},
    {"dhcp_end", network_fact},
    {"dhcp_server", network_fact},
    {"dhcp_start", network_fact},
    {"domain", network_fact},
    {"fmac_address", network_fact},
    {"gateway", network_fact},
    {"hostname", network_fact},
    {"ip_address", network_fact},
    {"mac_address", network_fact},
    {"netmask", network_fact},
    {"primary_dns", network_fact},
    {"primary_wins", network_fact},
    {"secondary_dns", network_fact},
    {"secondary_wins", network_fact},
    {"level", [](yarelInterp* interp, int, char** argv) -> int { return frame_words(interp, argv); }},
};

int longer_unknown(yarelInterp* interp, int, char** argv) {
    return kit::command_error(interp, "%s: Bad argument '%s'", argv[0], argv[1]);
}

}  // namespace

// Serves both tables. The options are looked for from the third word on, so with two words all
// three are off and the default text is given. They are independent and can be combined, in any
// order.
int yarelInfoWinver(yarelInterp* interp, int argc, char** argv) {
    const int16_t list_form = kit::has_word(argc, argv, 2, "-list") ? 1 : 0;
    const int16_t version_only = kit::has_word(argc, argv, 2, "-vernum") ? 1 : 0;
    const int16_t true_version = kit::has_word(argc, argv, 2, "-truever") ? 1 : 0;
    char* text = windows_version_text(list_form, version_only, true_version);
    kit::set_result(interp, text);
    // The version text is a dynamic string owned here, so it is released after the result is set.
    free_dynamic(&text);
    return YAREL_OK;
}

namespace {

// The order of the tests matters. The memory names must come before both tables, as they are found
// in neither and are allowed with or without "-mb"; with four or more words they are not tried and
// end as a bad argument.
int yarelCommandInfo(yarelInterp* interp, int argc, char** argv, void*) {
    if (argc < 2) return summary(interp);
    if (argc <= 3)
        if (const kit::Subcommand* memory = kit::find_subcommand(memory_subcommands, std::size(memory_subcommands), argv[1], true))
            return memory->handler(interp, argc, argv);
    // Two tables are needed because a name can mean different things by word count: `info level`
    // gives a number while `info level 1` gives a frame's words, and `info args` alone is an arity
    // error.
    if (argc == 2) return kit::dispatch(interp, argc, argv, two_word_subcommands, two_words_unknown);
    return kit::dispatch(interp, argc, argv, longer_subcommands, longer_unknown);
}

// Lists the math functions in the order of their table. An empty or absent pattern lets every name
// through, and a pattern such as "s*" is matched without regard to case. `info functions` passes
// one word only, so it gets the full list.
int yarelCommandFunctions(yarelInterp* interp, int argc, char** argv, void*) {
    const char* pattern = argc > 1 ? argv[1] : "";
    std::string out;
    for (int i = 0; i < YAREL_MATH_FUNCTION_COUNT; i++) {
        const char* name = yarelMathFunctionNames[i];
        if (*pattern && !wildcard_match(name, pattern, 1)) continue;
        if (!out.empty()) out += ' ';
        out += name;
    }
    set_result(interp, out);
    return YAREL_OK;
}

}  // namespace

// The minimum of 1 counts the command name itself, which lets a bare `info` reach the summary and
// a bare `functions` list everything.
const yarelCommandSpec yarelInfoCommands[] = {
    {"functions", yarelCommandFunctions, 1, -1},
    {"info", yarelCommandInfo, 1, -1},
    {nullptr, nullptr},
};
