// The array command, dim and array_set.
#include "interp/commands/array_command.h"

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "interp/array_elements.h"
#include "interp/command_kit.h"
#include "interp/command_util.h"
#include "interp/commands/define_remove.h"
#include "interp/hooks.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/commands/loops.h"
#include "interp/options.h"
#include "interp/variables.h"
#include "support/hash_table.h"
#include "support/heap_strings.h"
#include "support/strings.h"

using kit::frame_level;
using kit::verbose_or_debug;
using kit::equals_nocase;
using command_util::run_handler;

namespace {

// `array create` runs `dim`, `array set` runs `array_set` (guarded as the
// registered command is).
int yarelCommandDim(yarelInterp* interp, int argc, char** argv, void*);
// Declared ahead because array_create and the subcommand table name these handlers, while their
// bodies stand after the public functions.
int yarelCommandArraySet(yarelInterp* interp, int argc, char** argv, void*);
// A named array with static storage, because kit::guarded takes it as a template argument and a
// bare string literal cannot be one.
constexpr char kArraySetWhere[] = "yarelCommandArraySet";

// Only the first character counts, so a negative number such as "-5" is an option word too;
// array_find, for one, does not read it as an occurrence. A null word is not an option.
bool is_option_word(const char* w) { return w && w[0] == '-'; }

using kit::starts_nocase;

// An element text for a listing: braced when it holds a blank or a tab.
void add_element(std::string& out, const char* text) { command_util::append_list_element(out, text, false); }

// The integer comparison used while the list sorter's own is not installed.
int compare_integers_fallback(const void* a, const void* b) {
    // The list sorter's reading: blanks, a sign, digits, saturating.
    int64_t x = kit::read_saturated64(*static_cast<char* const*>(a));
    // qsort passes the addresses of list entries, not the texts, so each argument is a pointer to
    // a char* and is dereferenced once before reading.
    int64_t y = kit::read_saturated64(*static_cast<char* const*>(b));
    // Compared rather than subtracted: the difference of two 64-bit values can overflow, and
    // cutting it down to int could turn its sign.
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Switches shared by several subcommands. A default-made object has all of them off, which
// array_sort_list uses when it fills in only nocomplain.
struct ArrayOptions {
    bool nocomplain = false;
    bool pair = false;
    bool nocase = false;
};

// The options every subcommand sees, wherever they stand after the command.
ArrayOptions array_options(int argc, char** argv) {
    ArrayOptions o;
    // The search starts at word 1, not after the array name, so these switches are position-free;
    // the words themselves stay in argv, and each subcommand that reads positions has to step over
    // them.
    o.nocomplain = kit::has_word(argc, argv, 1, "-nocomplain");
    o.pair = kit::has_word(argc, argv, 1, "-pair");
    o.nocase = kit::has_word(argc, argv, 1, "-nocase");
    return o;
}

// Speaks only in verbose or debug mode and without -nocomplain. The message is all that is held
// back: array_get_names and array_sort_list return YAREL_ERROR either way.
void report_no_such_array_variable(yarelInterp* interp, char** argv, const char* name, const ArrayOptions& o) {
    if (!o.nocomplain && verbose_or_debug())
        kit::command_error(interp, "%s %s: No such array variable '%s'", argv[0], argv[1], name);
}

void report_no_such_array(yarelInterp* interp, char** argv, const char* name, const ArrayOptions& o) {
    if (!o.nocomplain && verbose_or_debug())
        kit::command_error(interp, "%s %s: No such array '%s'", argv[0], argv[1], name);
}

// Unlike the two reports above, this one does not depend on verbose or debug mode; only
// -nocomplain silences it. array_get_names uses it for "get" and the quieter one for "names".
void report_no_array_variable(yarelInterp* interp, char** argv, const char* name, const ArrayOptions& o) {
    if (!o.nocomplain)
        kit::command_error(interp, "%s %s: No array variable '%s'", argv[0], argv[1], name);
}

// ------------------------------------------------------------ subcommands ---

int array_create(yarelInterp* interp, int argc, char** argv) {
    // Without a size word the table gets size 1. A given size below 1 is refused here, although
    // dim itself would raise it to 1.
    int32_t size = argc > 3 ? kit::read_atol(argv[3]) : 1;
    // The words are laid out as dim reads them: command word, array name, size.
    if (size >= 1) return run_handler(interp, yarelCommandDim, {"dim", argv[2], kit::int_text(size)});
    return kit::command_error(interp, "%s create: size <=0 (try: array set)", argv[0]);
}

// Accepts a plain name or name(subscript). The plain form asks whether the variable has a table,
// the other whether that table holds the subscript. A word that starts with "(" is taken whole as
// a name.
int array_exists(yarelInterp* interp, int, char** argv) {
    const char* word = argv[2];
    std::string name = word;
    std::string subscript;
    bool has_subscript = false;
    const char* open = strchr(word, '(');
    if (open && open != word) {
        has_subscript = true;
        name.assign(word, static_cast<size_t>(open - word));
        // The position (from 1) of the matching ")".
        int close = find_matching_bracket(open, '(', ')');
        // The position counts the opening bracket as 1, so the text between the brackets is close
        // - 2 long. For "a(key)" open points at "(key)", close is 5 and 3 characters are taken.
        // For "a()" close is 2, the subscript stays empty and the syntax error below follows.
        if (close > 2) subscript.assign(open + 1, static_cast<size_t>(close - 2));
        if (subscript.empty()) {
            kit::command_error(interp, "%s %s: Syntax error '%s'", argv[0], argv[1], word);
            kit::set_result(interp, "0");
            return YAREL_ERROR;
        }
    }
    yarelVar* v = yarelGetVar(interp, name.c_str(), -1);
    bool found = v && v->table;
    // The table is consulted only when the variable has one, so a subscript on a missing or plain
    // variable gives a false result rather than an error.
    if (found && has_subscript) {
        char* value = nullptr;
        // An array marked ignore_case is searched by find_linear with its no-case argument set;
        // any other goes through the table's keyed get.
        found = v->ignore_case ? v->table->find_linear(subscript.c_str(), &value, 1) != 0
                               : v->table->get(subscript.c_str(), &value) != 0;
    }
    kit::set_result_bool(interp, found);
    return YAREL_OK;
}

// Serves both "get" and "names": the names flag leaves out the values and also picks which report
// is made for a missing array.
int array_get_names(yarelInterp* interp, int argc, char** argv, const ArrayOptions& o, bool names) {
    const bool exact = kit::has_word(argc, argv, 3, "-exact");
    // The first word after the name that is not an option.
    const char* pattern = nullptr;
    // The scan ends at the first hit, so later plain words are ignored. With no plain word pattern
    // stays null and each listed entry is taken.
    for (int i = 3; i < argc && !pattern; ++i)
        if (!is_option_word(argv[i])) pattern = argv[i];
    yarelVar* v = yarelGetVar(interp, argv[2], -1);
    if (!v || !v->table) {
        if (names) report_no_such_array_variable(interp, argv, argv[2], o);
        else report_no_array_variable(interp, argv, argv[2], o);
        return YAREL_ERROR;
    }
    // The pairs are read where the table keeps them, in listing order:
    // nothing in the loop changes the table, so no copies are made.
    struct Walk {
        // Everything the callback needs travels in this struct: the lambda captures nothing, so it
        // can be passed as a plain function with the struct as its context pointer. Names are
        // matched without case when either the array is marked so or -nocase was given.
        const char* pattern;
        int16_t nocase;
        bool exact, pair, names, first;
        std::string out;
    } walk{pattern, static_cast<int16_t>((v->ignore_case || o.nocase) ? 1 : 0), exact, o.pair, names, true, {}};
    v->table->each_listed(
        [](void* context, const char* key, const char* value) {
            Walk& w = *static_cast<Walk*>(context);
            if (!key) key = "";
            if (w.pattern) {
                bool take = wildcard_match(key, w.pattern, w.nocase) != 0;
                // -exact widens the choice rather than narrowing it: a key the wildcard match
                // refused is still taken when it equals the pattern literally, as a key holding
                // wildcard characters may.
                if (!take && w.exact) take = w.nocase ? equals_nocase(key, w.pattern) : strcmp(key, w.pattern) == 0;
                if (!take) return;
            }
            // A pair is braced and followed by a blank; otherwise a blank
            // comes between entries.
            if (w.pair) w.out += '{';
            else if (!w.first) w.out += ' ';
            add_element(w.out, key);
            if (!w.names) {
                w.out += ' ';
                add_element(w.out, value);
            }
            // With -pair the elements a=1 and b=2 come out as "{a 1} {b 2} ", with a blank after
            // the last one too; without it they read "a 1 b 2". Code that compares or splits the
            // result depends on this.
            if (w.pair) w.out += "} ";
            w.first = false;
        },
        &walk);
    kit::set_result(interp, walk.out);
    return YAREL_OK;
}

int array_size(yarelInterp* interp, int, char** argv) {
    yarelVar* v = yarelGetVar(interp, argv[2], -1);
    // For a missing variable or one without a table the result is not touched here, and the status
    // is still YAREL_OK.
    if (v && v->table) kit::set_result_int(interp, v->table->size());
    return YAREL_OK;
}

int array_trim(yarelInterp* interp, int argc, char** argv) {
    yarelVar* v = yarelGetVar(interp, argv[2], -1);
    if (!v || !v->table) {
        return kit::command_error(interp, "%s %s: Invalid array", argv[0], argv[1]);
    }
    const char* last = argv[argc - 1];
    // The side is read from the last word only: 1 for -left, 2 for -right, 0 when it is neither.
    int32_t mode = strcmp(last, "-left") == 0 ? 1 : (strcmp(last, "-right") == 0 ? 2 : 0);
    const char* chars = "\t ";
    // Word 3 is the character set when it is the only extra word and not a side, or when there are
    // exactly five words. So "array trim a xy" and "array trim a xy -left" both use "xy", while
    // "array trim a -left" keeps tab and blank.
    if ((argc == 4 && mode == 0) || argc == 5) chars = argv[3];
    v->table->trim_values(chars, mode);
    return YAREL_OK;
}

// "sort" and "list" share this body and differ only in the qsort step. The output goes to one of
// three places: an array given by -array, a variable, or the result.
int array_sort_list(yarelInterp* interp, int argc, char** argv, bool sort) {
    // The word after the last "-array" that has one.
    const int target_at = kit::find_word(argc - 1, argv, 1, "-array");
    // The search above was given argc - 1 words, so a hit is never the last word and target_at + 1
    // stays inside argv.
    const char* target = target_at >= 0 ? argv[target_at + 1] : nullptr;
    const bool keys = kit::has_word(argc, argv, 1, "-names");
    const bool numeric = kit::has_word(argc, argv, 1, "-numeric");
    // Counted from word 0, so "array", the subcommand and the array name already make three; a
    // fourth plain word is what sends the text into a variable further down.
    int plain_words = 0;
    for (int i = 0; i < argc; ++i)
        if (!is_option_word(argv[i])) ++plain_words;
    // The first of -reverse and -normal decides, so the loop stops there.
    bool descending = false;
    for (int i = 2; i < argc; ++i) {
        if (strcmp(argv[i], "-reverse") == 0) {
            descending = true;
            break;
        }
        if (strcmp(argv[i], "-normal") == 0) break;
    }
    yarelVar* v = yarelGetVar(interp, argv[2], -1);
    if (!v || !v->table) {
        ArrayOptions quiet;
        quiet.nocomplain = kit::has_word(argc, argv, 1, "-nocomplain");
        report_no_such_array_variable(interp, argv, argv[2], quiet);
        return YAREL_ERROR;
    }
    int32_t count = 0;
    // The list belongs to this function and must be given back with argv_free on each way out
    // after this point. Being separate from the table, it can be reordered without touching the
    // array, and stores into the target cannot disturb it.
    char** items = keys ? v->table->keys(&count) : v->table->values(&count);
    if (sort && items && count > 1) {
        int (*compare)(const void*, const void*);
        // The hook is looked up at each numeric sort, so a comparison installed later is used from
        // then on.
        if (numeric) compare = yarelHooks.compareIntegers ? yarelHooks.compareIntegers : compare_integers_fallback;
        else compare = descending ? compare_strings_nocase_desc : compare_strings_nocase_asc;
        qsort(items, static_cast<size_t>(count), sizeof(char*), compare);
    }
    int status = YAREL_OK;
    if (target) {
        for (int32_t i = 0; i < count; ++i) {
            // Items go to subscripts 0 to count - 1. The target is not emptied first, so elements
            // it already had under other subscripts stay. A failed store ends the command with the
            // earlier items left in place.
            if (yarelArraySet(interp, target, kit::int_text(i).c_str(), items[i], 0, 0, 0) != 0) {
                kit::command_error(interp, "array sort: Failed to write %s(%" PRId32 ")", target, i);
                argv_free(&items, count);
                return YAREL_ERROR;
            }
        }
        kit::set_result_int(interp, count);
    } else {
        std::string out;
        for (int32_t i = 0; i < count; ++i) {
            if (i) out += ' ';
            add_element(out, items[i]);
        }
        // Only the count is returned when the text is stored in a variable; without a variable the
        // text itself is the result.
        if (plain_words >= 4) {
            set_var(interp, argv[3], out.c_str(), 0);
            kit::set_result_int(interp, count);
        } else {
            kit::set_result(interp, out);
        }
    }
    argv_free(&items, count);
    return status;
}

int array_statistics(yarelInterp* interp, int argc, char** argv) {
    const ArrayOptions o = array_options(argc, argv);
    yarelVar* v = yarelGetVar(interp, argv[2], -1);
    if (!v || !v->table) {
        report_no_such_array(interp, argv, argv[2], o);
        return YAREL_ERROR;
    }
    fflush(stdout);
    v->table->print_stats();
    fflush(stdout);
    return YAREL_OK;
}

// Frees the table of an array variable that is going away. A variable that
// owns its table releases it after every link has forgotten it; a link only
// shares its target's table, so the elements are removed (the target sees
// an empty array) and the link forgets the table, which stays its owner's.
void release_array_table(yarelVar* v) {
    if (!v->table) return;
    if (v->parent) {
        v->table->clear();
    } else {
        // Has to come before the delete: a link still holding the pointer afterwards would refer
        // to freed memory.
        yarelReleaseSharedData(v);
        delete v->table;
    }
    // Cleared in both cases, so that the unset which follows finds no table on this variable and
    // cannot release it a second time.
    v->table = nullptr;
}

// Takes several words, each a whole array or a single element, and returns how many were removed.
// Words are handled in order, so those before a failing one are already gone when the error is
// returned.
int array_unset(yarelInterp* interp, int argc, char** argv) {
    const ArrayOptions o = array_options(argc, argv);
    const bool allow_const = kit::has_word(argc, argv, 1, "-const");
    int32_t count = 0;
    for (int i = 2; i < argc; ++i) {
        const char* word = argv[i];
        // Options may stand between the names; they were collected above for the whole command, so
        // one at the end also covers the words before it.
        if (is_option_word(word)) continue;
        const char* open = strchr(word, '(');
        if (!open) {
            yarelVar* v = yarelGetVar(interp, word, -1);
            if (!v) {
                if (o.nocomplain) continue;
                // Outside verbose and debug mode a missing name does not stop the loop, and this
                // "0" is replaced by the final count. In those modes the command ends here with an
                // error.
                kit::set_result(interp, "0");
                if (verbose_or_debug()) {
                    report_no_such_array(interp, argv, word, o);
                    return YAREL_ERROR;
                }
                continue;
            }
            // Either -const or -nocomplain gets past this check. Without them a constant ends the
            // whole command, not just this word.
            if (v->is_constant && !allow_const && !o.nocomplain) {
                if (verbose_or_debug())
                    kit::command_error(interp, "%s: Can't unset a const '%s'", argv[0], word);
                kit::set_result(interp, "0");
                return YAREL_ERROR;
            }
            // A structure keeps its type so that unset releases its members.
            if (v->type != YAREL_VAR_STRUCT) {
                release_array_table(v);
                // unset hands array variables to the array command, so the type is changed first;
                // left as an array, the variable would be sent back here instead of being removed.
                v->type = YAREL_VAR_AUTO;
            }
            // The decision about constants has been made above, so the mark is dropped before the
            // unset command meets the variable.
            v->is_constant = 0;
            if (run_handler(interp, yarelCommandUnset, {"unset", word}) != YAREL_OK) {
                kit::set_result(interp, "0");
                return YAREL_ERROR;
            }
            ++count;
            continue;
        }
        const char* close = strrchr(word, ')');
        // The distance between the brackets must be at least 2, which leaves one character of
        // subscript: "a(x)" gives 2 and passes, "a()" gives 1 and fails. A last ")" that stands
        // before the "(" gives a negative distance and fails as well.
        if (!close || close - open < 2) {
            kit::command_error(interp, "%s %s: %s Syntax error", argv[0], argv[1], word);
            kit::set_result(interp, "0");
            return YAREL_ERROR;
        }
        // The element word goes to unset whole, brackets included. With -nocomplain a failure is
        // passed over and simply not counted.
        if (run_handler(interp, yarelCommandUnset, {"unset", word}) == YAREL_OK) {
            ++count;
        } else if (!o.nocomplain) {
            kit::set_result(interp, "0");
            return YAREL_ERROR;
        }
    }
    kit::set_result_int(interp, count);
    return YAREL_OK;
}

int array_swap(yarelInterp* interp, int argc, char** argv) {
    // With fewer than five words the variable is not looked up at all, so too few words and a
    // missing array share the syntax error below.
    yarelVar* v = argc >= 5 ? yarelGetVar(interp, argv[2], -1) : nullptr;
    if (!v || !v->table) {
        yarelReportError(interp, "%s %s: Syntax error\r\n", argv[0], argv[1]);
        kit::set_result(interp, "");
        return YAREL_ERROR;
    }
    kit::set_result(interp, "0");
    char* first = nullptr;
    char* second = nullptr;
    // Both subscripts must exist before anything is written, so an unknown one leaves the array as
    // it was.
    if (!v->table->get(argv[3], &first) || !v->table->get(argv[4], &second)) {
        return kit::command_error(interp, "%s %s: Subscript '%s' not found in %s", argv[0], argv[1], argv[3], argv[2]);
    }
    // Copies first: storing one value may move the other.
    std::string a = first ? first : "", b = second ? second : "";
    if (!v->table->set(argv[3], b.c_str(), 1) || !v->table->set(argv[4], a.c_str(), 1)) {
        return kit::command_error(interp, "%s %s: Failed to update %s", argv[0], argv[1], argv[2]);
    }
    // The values were written straight into the table, not through yarelArraySet, so the variable
    // is marked as changed by hand.
    v->changed = 1;
    kit::set_result(interp, "1");
    return YAREL_OK;
}

int array_walk(yarelInterp* interp, int argc, char** argv) {
    bool integer = false, bare = false;
    int32_t limit = 0;
    // Words after -integer are not read, so the scan stops there.
    for (int i = 3; i < argc; ++i) {
        if (strcmp(argv[i], "-integer") == 0) {
            integer = true;
            break;
        }
        // Each word other than -bare is read as the limit, the last one winning, and negative
        // numbers become 0. A limit has to stand before -integer to be seen.
        if (strcmp(argv[i], "-bare") == 0) bare = true;
        else limit = kit::read_atol(argv[i]) < 0 ? 0 : kit::read_atol(argv[i]);
    }
    yarelVar* v = yarelGetVar(interp, argv[2], -1);
    if (!v || !v->table) {
        return kit::command_error(interp, "%s %s: Variable '%s' not found", argv[0], argv[1], argv[2]);
    }
    const int32_t elements = v->table->size();
    if (integer) {
        printf("ARRAY WALK: %s (%" PRId32 " elements)\r\n\r\n", argv[2], elements);
        // A limit of 0, or one not below the element count, means the full count: 5 elements with
        // limit 3 print subscripts 0 to 2, with limit 9 subscripts 0 to 4.
        int32_t end = (limit > 0 && limit < elements) ? limit : elements;
        for (int32_t i = 0; i < end; ++i) {
            char* value = nullptr;
            // Only the subscripts 0 to end - 1 are probed and gaps are skipped without a line, so
            // elements with other keys do not show in this form.
            if (v->table->get(kit::int_text(i).c_str(), &value)) printf("%" PRId32 ":\t'%s'\r\n", i, value ? value : "");
        }
        fflush(stdout);
    } else {
        fflush(stdout);
        // This form passes the limit on unclamped and leaves the choice of elements to the table.
        // Standard output is flushed on both sides to keep the dump in order with other output.
        v->table->dump(limit, bare ? 1 : 0);
        fflush(stdout);
    }
    return YAREL_OK;
}

int array_item(yarelInterp* interp, int argc, char** argv) {
    const ArrayOptions o = array_options(argc, argv);
    const bool nocase = kit::has_word(argc, argv, 2, "-nocase");
    // The fallback is the first word after the subscript that is neither
    // option.
    const char* fallback = nullptr;
    for (int i = 4; i < argc && !fallback; ++i)
        if (strcmp(argv[i], "-nocase") != 0 && strcmp(argv[i], "-nocomplain") != 0) fallback = argv[i];
    kit::set_result(interp, "");
    yarelVar* v = yarelGetVar(interp, argv[2], -1);
    if (!v) {
        if (!o.nocomplain) {
            if (verbose_or_debug())
                kit::command_error(interp, "%s %s: Array '%s' not found (Use -nocomplain)", argv[0], argv[1], argv[2]);
            return YAREL_ERROR;
        }
        // -nocomplain turns a missing variable into a success that yields the fallback word. A
        // variable that exists but has no table is an error below, with or without it.
        kit::set_result(interp, fallback);
        return YAREL_OK;
    }
    if (!v->table) {
        return kit::command_error(interp, "array item: Empty variable");
    }
    char* value = nullptr;
    // An entry found with a null value counts as not found and yields the fallback.
    if (v->table->find_linear(argv[3], &value, nocase ? 1 : 0) && value) kit::set_result(interp, value);
    else kit::set_result(interp, fallback);
    return YAREL_OK;
}

int array_find(yarelInterp* interp, int argc, char** argv) {
    bool nocase = false;
    int32_t prefix = 0, occurrence = 0;
    // The occurrence is read only at its own position, so the words are
    // scanned by hand.
    for (int i = 4; i < argc; ++i) {
        if (strcmp(argv[i], "-nocase") == 0) {
            nocase = true;
        } else if (strcmp(argv[i], "-length") == 0) {
            if (i + 1 < argc) {
                // The increment consumes the number, so it is not examined again as a word of its
                // own. In "array find a v 2 -length 3" the occurrence is 2 and the prefix 3.
                // Lengths below 1 become 0, the same as giving no -length.
                prefix = kit::read_atol(argv[++i]);
                if (prefix < 1) prefix = 0;
            }
        } else if (i == 4 && !is_option_word(argv[i])) {
            occurrence = kit::read_atol(argv[i]);
            if (occurrence < 0) occurrence = 0;
        }
    }
    yarelVar* v = yarelGetVar(interp, argv[2], -1);
    if (!v || !v->table) {
        return kit::command_error(interp, "%s %s: Array '%s' not found", argv[0], argv[1], argv[2]);
    }
    const char* key = v->table->find_key_by_value(argv[3], nocase ? 1 : 0, prefix, occurrence);
    kit::set_result(interp, key);
    return YAREL_OK;
}

int array_setint(yarelInterp* interp, int argc, char** argv) {
    bool is_const = false, nocase = false;
    int32_t base = 0;
    // Holds indexes into argv rather than texts. Options may stand among the lists, so the index
    // is also what the error message needs for its argument number.
    std::vector<int> lists;
    // The list words are kept by position: a failing one is named by it.
    for (int i = 3; i < argc; ++i) {
        if (strcmp(argv[i], "-const") == 0) is_const = true;
        else if (strcmp(argv[i], "-nocase") == 0) nocase = true;
        else if (strcmp(argv[i], "-base") == 0) {
            if (i + 1 < argc) {
                base = kit::read_atol(argv[++i]);
                if (base < 0) base = 0;
            }
        } else {
            lists.push_back(i);
        }
    }
    if (!argv[3][0]) {
        return kit::command_error(interp, "%s %s: Requires at least 1 list item", argv[0], argv[1]);
    }
    // Kept in 64 bits because the base and the item counts are added up; the sum is cut to
    // INT32_MAX only when it is passed on.
    int64_t next = base;
    for (size_t k = 0; k < lists.size(); ++k) {
        const int i = lists[k];
        int32_t stored = 0;
        // The array becomes constant only after its last list is in.
        const bool last = k + 1 == lists.size();
        int32_t start = next > INT32_MAX ? INT32_MAX : static_cast<int32_t>(next);
        // The constant mark has to wait for the last list, since yarelArraySetInt refuses an array
        // that is already constant and a second list would fail. An error leaves the earlier lists
        // stored.
        int status = yarelArraySetInt(interp, argv[2], argv[i], &stored, start, last && is_const, nocase);
        if (status != YAREL_OK) {
            kit::command_error(interp, "%s %s: Error setting '%s' using '%.40s'... (arg %d)", argv[0], argv[1], argv[2],
                               argv[i], i);
            return status;
        }
        // The next list continues where this one ended: with base 10, a list of two items fills 10
        // and 11, and the following list starts at 12.
        next += stored;
    }
    return YAREL_OK;
}

int array_append(yarelInterp* interp, int argc, char** argv) {
    int32_t count = argc > 4 ? kit::read_atol(argv[4]) : 0;
    yarelVar* target = yarelGetVar(interp, argv[2], -1);
    yarelVar* source = yarelGetVar(interp, argv[3], -1);
    // Both sizes are taken before the first store and not read again. That makes appending an
    // array to itself end: with three elements, t and s stay 3 and the copies go to subscripts 3,
    // 4 and 5.
    const int32_t t = (target && target->table) ? target->table->size() : 0;
    const int32_t s = (source && source->table) ? source->table->size() : 0;
    // A missing count, one below 1 or one beyond the source all mean the whole source. A source
    // that does not exist has size 0, so nothing is copied.
    if (count < 1 || count >= s) count = s;
    // Both arrays are treated as vectors: source subscript i goes to target subscript t + i, and a
    // subscript the source lacks is stored as an empty text, which keeps the positions aligned.
    for (int32_t i = 0; i < count; ++i) {
        char* value = nullptr;
        // A copy: the store may grow the table the value lives in.
        std::string text = yarelArrayGet(interp, argv[3], kit::int_text(i).c_str(), &value, 0) && value ? value : "";
        yarelArraySet(interp, argv[2], kit::int_text(static_cast<long long>(t) + i).c_str(), text.c_str(), 0, 0, 0);
    }
    kit::set_result_int(interp, static_cast<long long>(t) + count);
    return YAREL_OK;
}

// Fills count consecutive subscripts with one value. For example "array blank a 3 x -start 5"
// stores "x" under 5, 6 and 7.
int array_blank(yarelInterp* interp, int argc, char** argv) {
    int32_t count = kit::read_atol(argv[3]);
    if (count < 0) count = 0;
    // Word 4 is the value unless it is -start itself; in that case, or when it is absent, the
    // elements are filled with empty texts.
    const char* value = (argc > 4 && strcmp(argv[4], "-start") != 0) ? argv[4] : "";
    int32_t start = 0;
    // The first -start with a word after it counts.
    for (int i = 4; i + 1 < argc; ++i) {
        if (strcmp(argv[i], "-start") == 0) {
            start = kit::read_atol(argv[i + 1]);
            if (start < 0) start = 0;
            break;
        }
    }
    int32_t stored = 0;
    int status = YAREL_OK;
    for (int32_t k = 0; k < count; ++k) {
        status = yarelArraySet(interp, argv[2], kit::int_text(static_cast<long long>(start) + k).c_str(), value, 0, 0, 0);
        if (status != 0) break;
        ++stored;
    }
    // Set on failure as well, so the caller can tell how many elements were written before the
    // store that failed.
    kit::set_result_int(interp, stored);
    return status ? YAREL_ERROR : YAREL_OK;
}

// The subcommands after "find" and an unknown one need four words.
const kit::Subcommand array_subcommands[] = {
    {"create", array_create},
    {"exist", array_exists, 0, -1, true},
    {"is_set", array_exists},
    {"get", [](yarelInterp* interp, int argc, char** argv) -> int {
         return array_get_names(interp, argc, argv, array_options(argc, argv), false);
     }},
    {"names", [](yarelInterp* interp, int argc, char** argv) -> int {
         return array_get_names(interp, argc, argv, array_options(argc, argv), true);
     }},
    {"size", array_size},
    {"trim", array_trim},
    {"sort", [](yarelInterp* interp, int argc, char** argv) -> int { return array_sort_list(interp, argc, argv, true); }},
    {"list", [](yarelInterp* interp, int argc, char** argv) -> int { return array_sort_list(interp, argc, argv, false); }},
    {"foreach", [](yarelInterp* interp, int argc, char** argv) -> int { return yarelArrayForeach(interp, argc - 1, argv + 1); }},
    {"statistics", array_statistics},
    {"unset", array_unset},
    {"swap", array_swap},
    {"walk", array_walk},
    {"item", array_item, 4},
    {"find", array_find, 4},
    {"set",
     [](yarelInterp* interp, int argc, char** argv) -> int {
         // Dropping the first word makes "set" the command word and puts the array name at
         // argv[1], where the handler expects it. The guard is the one used for the registered
         // array_set.
         return kit::guarded<yarelCommandArraySet, kArraySetWhere>(interp, argc - 1, argv + 1, nullptr);
     },
     4},
    {"setint", array_setint, 4},
    {"append", array_append, 4},
    {"blank", array_blank, 4},
};

// Reached for a subcommand that is not in the table. A short command is reported as having too few
// words before its name is called not implemented.
int array_unknown(yarelInterp* interp, int argc, char** argv) {
    if (argc < 4) return yarelArityError(interp, argc, argv);
    return kit::command_error(interp, "array %s: Not implemented", argv[1]);
}

}  // namespace

// Works in two stages: it finds or creates the array, then splits the list and stores the items
// one by one through yarelArraySet. An error halfway leaves the items already stored.
int yarelArraySetInt(yarelInterp* interp, const char* name, const char* list, int32_t* count, int32_t base,
                     int is_const, int nocase) {
    YAREL_MARK_POSITION();
    try {
        // Zeroed before any check and filled in only after the last item is stored, so a caller
        // reading it after an error sees 0.
        if (count) *count = 0;
        if (!list || !*list || !name || !*name) return YAREL_ERROR;
        yarelVar* v = yarelGetVar(interp, name, -1);
        // An existing variable is used only when it already has the array type; a plain one is
        // never turned into an array here.
        if (v && v->type != YAREL_VAR_ARRAY) {
            return kit::command_error(interp, "array setint: '%s' exists and is not an array", name);
        }
        if (v && v->is_constant) {
            return kit::command_error(interp, "%s: Can't assign to const '%s'", "array setint", name);
        }
        if (!v) {
            // The variable is made with the placeholder text first and then looked up again, since
            // set_var returns only a status; type and table are added to the record that was
            // found.
            if (set_var(interp, name, "<array>", 0) == 0) v = yarelGetVar(interp, name, -1);
            if (!v) {
                return kit::command_error(interp, "array setint: Failed to create array variable '%s'", name);
            }
            v->type = YAREL_VAR_ARRAY;
            v->table = new hash_table(100, 0);
        }
        char** items = nullptr;
        int n = TclTokenised3(list, &items, 0);
        if (n <= 0) {
            argv_free(&items, n);
            return YAREL_ERROR;
        }
        for (int i = 0; i < n; ++i) {
            // The sum is formed in a wider type, so a base near INT32_MAX does not wrap to a
            // negative subscript.
            std::string key = kit::int_text(static_cast<long long>(base) + i);
            if (yarelArraySet(interp, name, key.c_str(), items[i], 0, 0, 0) != 0) {
                kit::command_error(interp, "array setint: Failed to create set array element for '%s'", name);
                argv_free(&items, n);
                return YAREL_ERROR;
            }
        }
        argv_free(&items, n);
        if (count) *count = n;
        // Both marks go on after the items are stored, and they are only ever switched on: a later
        // call without them leaves an earlier mark in place.
        if (is_const) v->is_constant = 1;
        if (nocase) v->ignore_case = 1;
        kit::set_result(interp, "");
        return YAREL_OK;
    } catch (...) {
        // Exceptions end here and become an ordinary error status, so callers need only check the
        // return value.
        yarelReportException("yarelArraySetInt", nullptr);
        return YAREL_ERROR;
    }
}

int yarelCommandArray(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    return kit::dispatch(interp, argc, argv, array_subcommands, array_unknown);
}

namespace {

// Reads argv[1] and argv[2] without looking at the word count, so a caller must supply three
// words, as array_create does.
int yarelCommandDim(yarelInterp* interp, int, char** argv, void*) {
    YAREL_MARK_POSITION();
    yarelVar* v = yarelGetVar(interp, argv[1], -1);
    // A variable of any type blocks the name, but only an existing array is reported; other types
    // return the error without a message from here.
    if (v) {
        if (v->type == YAREL_VAR_ARRAY)
            kit::command_error(interp, "%s: Array '%s' already exists", argv[0], argv[1]);
        return YAREL_ERROR;
    }
    if (set_var(interp, argv[1], "<array>", 0) != 0) return YAREL_ERROR;
    v = yarelGetVar(interp, argv[1], -1);
    if (!v) return YAREL_ERROR;
    int32_t size = kit::read_atol(argv[2]);
    v->type = YAREL_VAR_ARRAY;
    // The number is the size of the hash table, not a limit on subscripts, and the new array holds
    // no elements yet. Values below 1 are raised to 1.
    v->table = new hash_table(size < 1 ? 1 : size, 0);
    return YAREL_OK;
}

// Takes the pairs either as one list word or as separate words. Afterwards count and items
// describe both forms alike, so a single loop stores them.
int yarelCommandArraySet(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    const bool is_const = kit::has_word(argc, argv, 3, "-const");
    const bool nocase = kit::has_word(argc, argv, 3, "-nocase");
    // The flags are expected last.
    const int words = argc - (is_const ? 1 : 0) - (nocase ? 1 : 0);
    const char* name = argv[1];
    yarelVar* v = yarelGetVar(interp, name, -1);
    if (v && v->is_constant) {
        return kit::command_error(interp, "%s: Can't assign to const '%s'", "array set", name);
    }
    char** split = nullptr;
    int count = 0;
    char** items;
    // Three words besides the flags mean one list to split: "array_set a {x 1 y 2} -const" has
    // argc 4 and words 3, and the list gives count 4, two pairs. "array_set a x 1" has words 4, so
    // count is 2 and items points into argv.
    if (words == 3) {
        count = TclTokenised3(argv[2], &split, 0);
        items = split;
    } else {
        count = words - 2;
        items = argv + 2;
    }
    // Names and values must pair up, so an odd count is refused before anything is stored.
    if (count <= 0 || count % 2 != 0) {
        kit::command_error(interp, "array set: Bad list pair count (%i) for '%s'", count, name);
        // split is still null when the pairs came as separate words, and the count passed is 0
        // then, because those words belong to the caller.
        argv_free(&split, words == 3 ? count : 0);
        return YAREL_ERROR;
    }
    int stored = 0;
    // A pair that cannot be stored is passed over; the result counts only the pairs that went in.
    for (int i = 0; i + 1 < count; i += 2)
        if (yarelArraySet(interp, name, items[i], items[i + 1], is_const ? 1 : 0, 0, nocase ? 1 : 0) == 0)
            ++stored;
    // Only the split list is owned here; in the other form items points at the caller's words,
    // which must not be freed.
    if (words == 3) argv_free(&split, count);
    if (is_const) yarelSetVarConst(interp, name);
    kit::set_result_int(interp, stored);
    return YAREL_OK;
}

}  // namespace

// Handlers this unit offers for registration, closed by an entry of null pointers that marks the
// end.
const yarelCommandSpec yarelArrayCommands[] = {
    {"array", kit::guarded<yarelCommandArray, yarelArrayWhere>, 3, -1},
    {"array_set", kit::guarded<yarelCommandArraySet, kArraySetWhere>, 3, -1},
    {"dim", yarelCommandDim, 3, -1},
    {nullptr, nullptr},
};
