// Variable tests and inspection commands.
#include "interp/commands/var_tests.h"

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>

#include "interp/array_elements.h"
#include "interp/command_kit.h"
#include "interp/command_util.h"
#include "interp/eval.h"
#include "interp/interp_state.h"
#include "interp/registry.h"
#include "interp/variables.h"
#include "support/console.h"
#include "support/hash_table.h"
#include "support/numbers.h"
#include "support/stack.h"
#include "support/strings.h"

using kit::frame_level;
using kit::root_frame;

namespace {

// Handlers that look a variable up and either answer through the interpreter's result or print
// what they find. The tests share truth() for their answer, and most of them treat a missing
// variable as an ordinary case rather than an error. Commands that follow a name to its value go
// through resolved_value, which overwrites the result on the way, so they set their own result
// last. The listings write to the console, where colour changes and buffered text must stay in
// step, and walk the variable list of one call frame.
int truth(yarelInterp* interp, bool value) {
    kit::set_result_bool(interp, value);
    return YAREL_OK;
}

// The value of the variable that text names (as a copy), or false.
bool resolved_value(yarelInterp* interp, const char* text, std::string* out) {
    // The pointer leads into the interpreter's result, which the next lookup or set_result
    // replaces; hence the copy. Empty text gives null, and a leading `$` adds one more step of
    // lookup.
    const char* v = yarelResolveVarValue(interp, text);
    if (!v) return false;
    *out = v;
    return true;
}

// Colour changes go to the console; what was printed before must go first.
void colour(int c) {
    fflush(stdout);
    set_foreground(c);
}

void rule(int n) {
    std::string line(static_cast<size_t>(n), '-');
    printf("%s", line.c_str());
}

unsigned long long address_of(const void* p) { return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)); }

// Returns either a fixed word or the caller's buffer, so the buffer must hold 256 bytes and
// outlive the use of the word. The container types are named by their type; other variables are
// classified by the text of their value.
const char* kind_word(const yarelVar* v, char* buffer) {
    if (v->type == YAREL_VAR_STRUCT) return "struct";
    if (v->type == YAREL_VAR_ARRAY) return "array";
    if (v->type == YAREL_VAR_STACK) return "stack";
    if (!yarelValueKind(v->val ? v->val : "", buffer, 256)) return "string";
    return buffer;
}

// The order decides: protection outranks the type, and the type outranks the kind of text. A
// protected integer thus gets 12, not 10.
int kind_colour(const yarelVar* v, const char* kind) {
    if (v->is_protected) return 12;
    if (v->type == YAREL_VAR_STACK) return 15;
    if (v->type == YAREL_VAR_STRUCT) return 5;
    if (v->type == YAREL_VAR_ARRAY) return 11;
    if (strcmp(kind, "integer") == 0) return 10;
    if (strcmp(kind, "int64") == 0) return 13;
    if (strcmp(kind, "float") == 0) return 14;
    if (strcmp(kind, "list") == 0) return 9;
    return 7;
}

int yarelCommandIsEmpty(yarelInterp* interp, int, char** argv, void*) {
    const char* name = argv[1];
    if (!*name) return truth(interp, true);
    // An element reference is judged by the element's value. One that does not resolve answers
    // "0", whereas a plain name without a variable answers "1".
    if (strchr(name, '(')) {
        char* value = nullptr;
        if (yarelGetArrayElementRef(interp, name, &value, 0)) return truth(interp, !value || !*value);
        return truth(interp, false);
    }
    yarelVar* v = yarelGetVar(interp, name, -1);
    if (!v) return truth(interp, true);
    // A container without entries is empty whatever its text says. One with entries still goes on
    // to the text test at the end, so it counts as filled only if its val is non-empty too.
    if (v->type == YAREL_VAR_ARRAY || v->type == YAREL_VAR_DICT) {
        if (!v->table || v->table->size() == 0) return truth(interp, true);
    } else if (v->type == YAREL_VAR_STACK) {
        if (v->stack && v->stack->top == 0) return truth(interp, true);
    }
    return truth(interp, !v->val || !*v->val);
}

int yarelCommandIsSet(yarelInterp* interp, int argc, char** argv, void*) {
    // The option affects only the lookup of array elements; a plain name is looked up the same way
    // with or without it.
    const bool nocase = kit::has_word(argc, argv, 1, "-nocase");
    // The name is every word that is not an option, joined.
    std::string name;
    // Words are joined without a space, so `arr(my key)` split in two is looked up as
    // `arr(mykey)`. A word that starts with "-" is dropped even if it was meant as part of the
    // name.
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-') name += argv[i];
    if (name.find('(') != std::string::npos) {
        char* value = nullptr;
        return truth(interp, yarelGetArrayElementRef(interp, name.c_str(), &value, nocase ? 1 : 0) != 0);
    }
    return truth(interp, yarelGetVar(interp, name.c_str(), -1) != nullptr);
}

int yarelCommandIsConst(yarelInterp* interp, int argc, char** argv, void*) {
    // The command table allows this command without a name, so argc must be tested before argv[1]
    // is read.
    if (argc < 2) return truth(interp, false);
    yarelVar* v = yarelGetVar(interp, argv[1], -1);
    return truth(interp, v && v->is_constant);
}

int yarelCommandIsNull(yarelInterp* interp, int, char** argv, void*) {
    // Tests the word itself and looks up no variable.
    return truth(interp, argv[1][0] == '\0');
}

int yarelCommandIsNumeric(yarelInterp* interp, int argc, char** argv, void*) {
    std::string text = argv[1];
    // Works on a copy, so the caller's word stays as it was: "3,14" is tested as "3.14".
    if (kit::has_word(argc, argv, 2, "-comma"))
        for (char& c : text)
            if (c == ',') c = '.';
    return truth(interp, !text.empty() && is_number_chars(text.c_str()));
}

int yarelCommandIsProc(yarelInterp* interp, int, char** argv, void*) {
    yarelCmd* cmd = yarelGetCommand(interp, argv[1]);
    return truth(interp, cmd && cmd->flags != 0);
}

int yarelCommandIsStatic(yarelInterp* interp, int, char** argv, void*) {
    yarelVar* v = yarelGetVar(interp, argv[1], -1);
    // The answer comes from is_protected, the same flag that kind_colour tests first.
    return truth(interp, v && v->is_protected);
}

int yarelCommandIsPointer(yarelInterp* interp, int argc, char** argv, void*) {
    if (argc < 2) return truth(interp, false);
    yarelVar* v = yarelGetVar(interp, argv[1], -1);
    // Unlike the constant and static tests, a missing variable is an error here.
    if (!v) {
        return kit::command_error(interp, "%s: Variable '%s' not found", argv[0], argv[1]);
    }
    return truth(interp, v->is_pointer != 0);
}

int yarelCommandIsArray(yarelInterp* interp, int, char** argv, void*) {
    yarelVar* v = yarelGetVar(interp, argv[1], -1);
    return truth(interp, v && v->type == YAREL_VAR_ARRAY);
}

int yarelCommandSetResult(yarelInterp* interp, int, char** argv, void*) {
    kit::set_result(interp, argv[1]);
    return YAREL_OK;
}

int yarelCommandItem(yarelInterp* interp, int argc, char** argv, void*) {
    // Counts only as the last word, and never as argv[1], so `item -literal` looks up a variable
    // of that name.
    const bool literal = argc >= 3 && strcmp(argv[argc - 1], "-literal") == 0;
    kit::set_result(interp, "");
    if (literal) {
        // With -literal the first word is the value itself and the next one its fallback. Four
        // words are needed for a fallback, since with three argv[2] is the option.
        if (argv[1][0]) kit::set_result(interp, argv[1]);
        else kit::set_result(interp, argc >= 4 ? argv[2] : "");
        return YAREL_OK;
    }
    std::string value;
    bool found = resolved_value(interp, argv[1], &value);
    // A value of "{}" is handed out as the empty text. The fallback is still not used then, as it
    // depends on found and not on the value being empty.
    if (found && value == "{}") value.clear();
    if (!found) value = argc >= 3 ? argv[2] : "";
    kit::set_result(interp, value);
    return YAREL_OK;
}

int yarelCommandType(yarelInterp* interp, int argc, char** argv, void*) {
    const bool vars_only = argc > 2 && strcmp(argv[2], "-var") == 0;
    const char* name = argv[1];
    yarelCallFrame* frame = interp->callframe;
    // A leading "::" selects the root frame and is cut off before the search; other names are
    // searched in the current frame only.
    if (name[0] == ':' && name[1] == ':') {
        name += 2;
        frame = root_frame(interp);
    }
    yarelVar* v = yarelFindVarInFrame(frame, name);
    std::string out;
    if (v && v->type >= YAREL_VAR_CONST && v->type <= YAREL_VAR_STACK) {
        if (v->is_constant) out = "const ";
        out += yarelTypeName(v->type);
    } else if (v && v->is_constant) {
        out = "const";
    } else {
        // Without a type to name, the text decides: the variable's value or, when there is no
        // variable, the word itself. With -var this step is skipped and the answer is "undefined".
        char kind[256] = "";
        const char* text = v ? (v->val ? v->val : "") : argv[1];
        if (!vars_only && yarelValueKind(text, kind, sizeof kind)) out = kind;
        else out = "undefined";
    }
    kit::set_result(interp, out);
    return YAREL_OK;
}

int yarelCommandChain(yarelInterp* interp, int argc, char** argv, void*) {
    const char* fallback = argc > 2 ? argv[2] : nullptr;
    int32_t limit = 0;
    // The first -depth with a word after it counts.
    for (int i = 2; i + 1 < argc; ++i) {
        if (strcmp(argv[i], "-depth") == 0) {
            // Zero and negative depths both mean no limit.
            limit = kit::read_atol(argv[i + 1]);
            if (limit < 0) limit = 0;
            break;
        }
    }
    std::string current = argv[1];
    std::string last;
    bool any = false;
    // Names already followed: a cycle of names ends the walk.
    std::set<std::string> visited;
    // Each value becomes the next name. If a holds b, b holds c and c holds 5, the walk ends at 5,
    // provided no variable is named 5; with -depth 1 it ends at b.
    for (int32_t steps = 0; limit == 0 || steps < limit; ++steps) {
        // If a holds b and b holds a, the walk reads both and stops when a comes up again, with
        // "a" as the last value.
        if (!visited.insert(current).second) break;
        std::string value;
        if (!resolved_value(interp, current.c_str(), &value)) break;
        last = value;
        any = true;
        current = value;
    }
    if (any) {
        kit::set_result(interp, last);
        return YAREL_OK;
    }
    if (fallback) {
        kit::set_result(interp, fallback);
        return YAREL_OK;
    }
    // The result is emptied after the report, so the caller gets the error status with an empty
    // result.
    kit::command_error(interp, "%s: No intermediate variable '%s'", argv[0], argv[1]);
    kit::set_result(interp, "");
    return YAREL_ERROR;
}

int yarelCommandVarname(yarelInterp* interp, int, char** argv, void*) {
    const char* text = argv[1];
    // Works on the text alone, whether or not such a variable exists: "::arr(3)" gives "arr".
    if (text[0] == ':' && text[1] == ':') text += 2;
    const char* open = strchr(text, '(');
    std::string out = open ? std::string(text, static_cast<size_t>(open - text)) : std::string(text);
    kit::set_result(interp, out);
    return YAREL_OK;
}

int yarelCommandInspect(yarelInterp* interp, int argc, char** argv, void*) {
    std::string name = argv[1];
    size_t open = name.find('(');
    if (open != std::string::npos && open > 0) {
        // The position (from 1) of the matching ")"; a subscript lies between.
        int close = find_matching_bracket(name.c_str() + open, '(', ')');
        // For "a(1)" the bracket closes at position 3 and the name becomes "a", so the array
        // itself is shown. For "a()" it closes at 2 and the name stays whole.
        if (close > 2) name.resize(open);
    }
    yarelVar* v = yarelGetVar(interp, name.c_str(), -1);
    if (!v) {
        kit::command_error(interp, "%s: Variable '%s' not found", argv[0], name.c_str());
        // A missing variable is reported but does not stop the script: the status is OK, and the
        // result "0" or "1" tells the two outcomes apart.
        kit::set_result(interp, "0");
        return YAREL_OK;
    }
    colour(13);
    rule(70);
    printf("INSPECT Var '%s' at 0x%llx", argv[1], address_of(v));
    if (argc > 2) printf(" (%s)", argv[2]);
    printf("\r\n");
    rule(70);
    colour(7);
    printf("Level:          '%" PRId32 "'\r\n", v->level);
    printf("Name:           '%s'\r\n", v->name ? v->name : "");
    printf("Value:          '");
    const char* val = v->val ? v->val : "";
    // At most 50 bytes are shown, and those outside 32 to 127 appear as dots, so that control
    // characters in a value cannot disturb the console.
    for (int i = 0; i < 50 && val[i]; ++i) {
        unsigned char c = static_cast<unsigned char>(val[i]);
        putchar(c < 32 || c > 127 ? '.' : c);
    }
    printf("'\r\n");
    // A type number outside 0 to 11 is set off in another colour, and the raw number is printed
    // beside the name.
    const bool odd_type = v->type < 0 || v->type > 11;
    if (odd_type) colour(12);
    printf("Type:            %" PRId32 " (%s)\r\n", v->type, yarelTypeName(v->type));
    if (odd_type) colour(7);
    printf("Subscript:      '%-.50s'...\r\n", v->subscript ? v->subscript : "<NULL>");
    printf("Size:            %" PRId32 "\r\n", v->size);
    printf("List:          0x%llx\r\n", address_of(v->list));
    printf("Stack:         0x%llx\r\n", address_of(v->stack));
    printf("Table:         0x%llx\r\n", address_of(v->table));
    uint32_t variant_word = 0;
    // Copying the first four bytes avoids reading the field through a pointer of another type.
    memcpy(&variant_word, v->variant, sizeof variant_word);
    printf("Variant:       0x%" PRIx32 "\r\n", variant_word);
    printf("Parent:        0x%llx\r\n", address_of(v->parent));
    printf("Next->:        0x%llx\r\n", address_of(v->next));
    printf("Changed:         %d\r\n", v->changed);
    printf("is_pointer       %d\r\n", v->is_pointer);
    printf("is_constant      %d\r\n", v->is_constant);
    printf("is_protected     %d\r\n", v->is_protected);
    printf("ignore_case      %d\r\n", v->ignore_case);
    colour(13);
    rule(70);
    colour(7);
    printf("\r\n");
    fflush(stdout);
    kit::set_result(interp, "1");
    return YAREL_OK;
}

int yarelCommandWalk(yarelInterp* interp, int argc, char** argv, void*) {
    int32_t count = 0;
    // The first word is a row count unless it starts with "-"; zero or less lists every variable
    // in the frame.
    if (argc > 1 && argv[1][0] != '-') {
        count = kit::read_atol(argv[1]);
        if (count < 0) count = 0;
    }
    yarelCallFrame* frame = interp->callframe;
    // The first -level with a word after it counts.
    for (int i = 1; i + 1 < argc; ++i) {
        if (strcmp(argv[i], "-level") == 0) {
            frame = yarelGetCallFrame(interp, kit::read_atol(argv[i + 1]));
            break;
        }
    }
    if (!frame) return YAREL_ERROR;
    colour(14);
    printf("%s: Level %" PRId32 "\r\n\r\n", argv[0], frame->level);
    printf("    Type Address   Name                    Value\r\n");
    rule(75);
    printf("\n");
    colour(7);
    int32_t shown = 0;
    for (yarelVar* v = frame->vars; v; v = v->next) {
        if (count > 0 && shown >= count) break;
        // The literal is eight characters wide, like the %8s of the other branch, so the columns
        // line up.
        if (v->is_constant) printf("   const");
        else printf("%8s", yarelTypeName(v->type));
        printf(" 0x%llx ", address_of(v));
        const char* name = v->name ? v->name : "";
        // Both forms fill 23 columns: a name of 25 characters shows 20 and three dots, a shorter
        // one is padded to 22 and a space.
        if (strlen(name) > 22) printf("%-20.20s...", name);
        else printf("%-22.22s ", name);
        printf("'%-.35s'\r\n", v->val ? v->val : "");
        ++shown;
    }
    printf("\r\n");
    fflush(stdout);
    return YAREL_OK;
}

int yarelCommandVars(yarelInterp* interp, int argc, char** argv, void*) {
    bool wide = false, list_mode = false, quiet = false;
    enum { AUTO, CONSTS, ALL } mode = AUTO;
    const char* pattern = nullptr;
    yarelCallFrame* frame = interp->callframe;
    // -const, -auto and -all override one another in their order.
    for (int i = 1; i < argc; ++i) {
        const char* w = argv[i];
        if (strcmp(w, "-wide") == 0) wide = true;
        else if (strcmp(w, "-const") == 0) mode = CONSTS;
        else if (strcmp(w, "-auto") == 0) mode = AUTO;
        else if (strcmp(w, "-all") == 0) mode = ALL;
        else if (strcmp(w, "-list") == 0) list_mode = true;
        else if (strcmp(w, "-quiet") == 0) quiet = true;
        else if (strcmp(w, "-level") == 0) {
            if (i + 1 < argc) {
                // Advancing i consumes the number, which would otherwise be taken for the pattern.
                // Negative levels become 0.
                int32_t n = kit::read_atol(argv[++i]);
                frame = yarelGetCallFrame(interp, n < 0 ? 0 : n);
            }
        } else if (w[0] != '-') {
            // When several patterns are given, the last one counts.
            pattern = w;
        }
    }
    // Shared by both output forms, so they agree on which variables match. Variables without a
    // name are left out in every mode.
    auto selected = [&](const yarelVar* v) {
        if (!v->name || !*v->name) return false;
        if (pattern && !wildcard_match(v->name, pattern, 1)) return false;
        if (mode == AUTO) return v->is_constant == 0;
        if (mode == CONSTS) return v->is_constant != 0;
        return true;
    };
    int32_t count = 0;
    // The list form returns the names as its result and prints nothing. The frame may be null here
    // and below, which gives an empty list or a count of 0.
    if (list_mode) {
        std::string out;
        for (yarelVar* v = frame ? frame->vars : nullptr; v; v = v->next) {
            if (!selected(v)) continue;
            if (count++) out += ' ';
            // Braces keep a name with a space together as one list element.
            if (strchr(v->name, ' ')) out += std::string("{") + v->name + "}";
            else out += v->name;
        }
        kit::set_result(interp, out);
        return YAREL_OK;
    }
    if (!quiet) {
        printf("\r\nDefined ");
        if (mode == AUTO) printf("variables ");
        else if (mode == CONSTS) printf("constants ");
        if (pattern) printf("matching '%s' ", pattern);
        printf("at level %" PRId32 "\r\n", frame ? frame->level : 0);
        rule(75);
        printf("\n");
    }
    for (yarelVar* v = frame ? frame->vars : nullptr; v; v = v->next) {
        if (!selected(v)) continue;
        ++count;
        // With -quiet the matches are still counted, but nothing is printed.
        if (quiet) continue;
        char buffer[256] = "";
        const char* kind = kind_word(v, buffer);
        const int c = kind_colour(v, kind);
        colour(c);
        printf("%-8.8s", kind);
        printf("%s", v->is_pointer ? "* " : "  ");
        colour(7);
        const char* name = v->name;
        // Unless -wide is given, a name takes 21 columns: 19 characters and two dots when longer
        // than 20, else padded to 20 and a space.
        if (wide) printf("%s ", name);
        else if (strlen(name) > 20) printf("%-19.19s..", name);
        else printf("%-20.20s ", name);
        colour(c);
        // Containers show a tag in place of their text. Other values fill 48 columns: up to 47
        // characters are padded, while from 48 on the first 46 are followed by two dots.
        if (v->type == YAREL_VAR_ARRAY) printf("<array>");
        else if (v->type == YAREL_VAR_STRUCT) printf("<struct>");
        else if (v->type == YAREL_VAR_STACK) printf("<stack>");
        else if (!v->val || !*v->val) printf("<empty>");
        else if (strlen(v->val) < 48) printf("%-48.48s", v->val);
        else printf("%-46.46s..", v->val);
        printf("\r\n");
        colour(7);
    }
    if (count == 0 && !quiet) printf("<no matches found> (try: %s -const)\r\n", argv[0]);
    fflush(stdout);
    // The number of matches is the result, with or without the printed listing.
    kit::set_result_int(interp, count);
    return YAREL_OK;
}

}  // namespace

// The counts include the command word. is_const, is_pointer, vars and walk may come alone, so
// their handlers test argc before reading argv[1]; the others rely on the minimum of 2 given here.
const yarelCommandSpec yarelVarTestCommands[] = {
    {"chain", yarelCommandChain, 2, -1},
    {"inspect", yarelCommandInspect, 2, -1},
    {"is_array", yarelCommandIsArray, 2, -1},
    {"is_const", yarelCommandIsConst, 1, -1},
    {"is_empty", yarelCommandIsEmpty, 2, -1},
    {"is_null", yarelCommandIsNull, 2, -1},
    {"is_numeric", yarelCommandIsNumeric, 2, -1},
    {"is_pointer", yarelCommandIsPointer, 1, -1},
    {"is_proc", yarelCommandIsProc, 2, -1},
    {"is_set", yarelCommandIsSet, 2, -1},
    {"is_static", yarelCommandIsStatic, 2, -1},
    {"item", yarelCommandItem, 2, -1},
    {"setresult", yarelCommandSetResult, 2, -1},
    {"type", yarelCommandType, 2, -1},
    {"varname", yarelCommandVarname, 2, -1},
    {"vars", yarelCommandVars, 1, -1},
    {"walk", yarelCommandWalk, 1, -1},
    {nullptr, nullptr},
};
