// List commands that treat a list as a queue (lpush, lpop, lpeek, ltail),
// turn lists into other text and back (join, split), map a lambda over a
// list (lmap) and convert between lists and arrays (list_to_array,
// array_to_list).
#include "commands/data/list_queue_commands.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/data/list_elements.h"
#include "interp/command_kit.h"
#include "interp/command_util.h"
#include "interp/array_elements.h"
#include "interp/commands/functional.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/value_cache.h"
#include "interp/variables.h"
#include "support/hash_table.h"
#include "support/heap_strings.h"
#include "support/strings.h"

namespace {

using list_elements::Elements;


// Decimal text of a 32-bit value, as "%li" prints it on the target.
std::string index_text(int64_t value) { return kit::int_text(static_cast<int32_t>(static_cast<uint32_t>(value))); }

// ---- Queue commands ----

enum QueueOperation { kPush, kPop, kPeek, kTail, kUnknown };

QueueOperation queue_operation(const char* word) {
    if (!strcmp(word, "lpush")) return kPush;
    if (!strcmp(word, "lpop")) return kPop;
    if (!strcmp(word, "lpeek")) return kPeek;
    if (!strcmp(word, "ltail")) return kTail;
    return kUnknown;
}

// lpush, lpop, lpeek and ltail: one worker that picks its operation by the
// command word, so a command renamed to another word fails ("Syntax error").
int queue_command(yarelInterp* interp, int argc, char** argv) {
    YAREL_MARK_POSITION();
    kit::set_result(interp, "");
    const QueueOperation op = queue_operation(argv[0]);
    if (op == kUnknown) return kit::command_error(interp, "%s: %s Syntax error", argv[0], argv[1]);
    if (op == kPush && argc < 3) return yarelArityError(interp, argc, argv);

    const bool use_var = op != kTail && kit::has_word(argc, argv, op == kPush ? 3 : 2, "-var");
    const char* text = argv[1];
    if (use_var) {
        yarelVar* var = yarelGetVar(interp, argv[1], -1);
        if (!var) return kit::command_error(interp, "%s: Variable '%s' not found", argv[0], argv[1]);
        if ((op == kPush || op == kPop) && var->is_constant)
            return kit::command_error(interp, "%s: Can't assign to const '%s'", argv[0], argv[1]);
        text = var->val ? var->val : "";
    }
    Elements list;
    list.count = yarelSplitWords(text, &list.items, 0);

    std::string out;
    switch (op) {
        case kPush: {
            list_elements::join_blank_or_tab(out, list.items, 0, list.count, false);
            if (argv[2][0]) {
                if (!out.empty()) out += ' ';
                list_elements::write_blank_or_tab(out, argv[2]);
            }
            if (!use_var) {
                kit::set_result(interp, out);
                return YAREL_OK;
            }
            return set_var(interp, argv[1], out.c_str(), 0) ? YAREL_ERROR : YAREL_OK;
        }
        case kPop: {
            int32_t n = 1;
            const int at = kit::find_word(argc, argv, 2, "-n");
            if (at > 0 && at + 1 < argc) n = kit::read_atol(argv[at + 1]);
            if (n < 1) n = 1;
            const int taken = n < list.count ? n : list.count;
            list_elements::join_blank_or_tab(out, list.items, 0, taken, false);
            if (use_var) {
                std::string rest;
                list_elements::join_blank_or_tab(rest, list.items, taken, list.count, false);
                if (set_var(interp, argv[1], rest.c_str(), 0) != 0) return YAREL_ERROR;
            }
            kit::set_result(interp, out);
            return YAREL_OK;
        }
        case kPeek:
            if (list.count > 0) kit::set_result(interp, list.at(0));
            return YAREL_OK;
        case kTail:
            list_elements::join_blank_or_tab(out, list.items, 1, list.count, false);
            kit::set_result(interp, out);
            return YAREL_OK;
        default:
            return YAREL_ERROR;
    }
}

int yarelCommandLpush(yarelInterp* interp, int argc, char** argv, void*) { return queue_command(interp, argc, argv); }
int yarelCommandLpop(yarelInterp* interp, int argc, char** argv, void*) { return queue_command(interp, argc, argv); }
int yarelCommandLpeek(yarelInterp* interp, int argc, char** argv, void*) { return queue_command(interp, argc, argv); }
int yarelCommandLtail(yarelInterp* interp, int argc, char** argv, void*) { return queue_command(interp, argc, argv); }

// ---- join ----

// One element of join: "{}" stands for a blank.
void join_piece(std::string& out, const char* piece) {
    if (!strcmp(piece, "{}")) out += ' ';
    else out += piece;
}

int yarelCommandJoin(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    struct Joined {
        std::string out;
        const char* separator;
        int count = 0;
    } joined;
    joined.separator = argc > 2 && argv[2][0] ? argv[2] : " ";
    const size_t length = strlen(argv[1]);
    if (!strpbrk(argv[1], "\"\\{[\t\r\n")) {
        // Plain words between blanks: each run of blanks between two words
        // becomes one separator. The words are counted first, so that the
        // text is written once, in a block of its size; words one blank
        // apart joined by a blank are the text itself.
        const size_t separator_length = strlen(joined.separator);
        const char* const text = argv[1];
        const char* const end = text + length;
        // Hands each word to each: its start and end.
        auto each_word = [text, end](auto each) {
            for (const char* p = text; p < end;) {
                while (p < end && *p == ' ') p++;
                if (p == end) break;
                const char* word_end = static_cast<const char*>(memchr(p, ' ', static_cast<size_t>(end - p)));
                if (!word_end) word_end = end;
                each(p, word_end);
                p = word_end;
            }
        };
        size_t words = 0, bytes = 0;
        bool one_blank_apart = length > 0 && text[0] != ' ' && text[length - 1] != ' ';
        each_word([&](const char* from, const char* to) {
            if (to + 1 < end && to[1] == ' ') one_blank_apart = false;
            words++;
            bytes += static_cast<size_t>(to - from);
        });
        if (words > 0 && one_blank_apart && strcmp(joined.separator, " ") == 0) {
            kit::same_text_result(interp, text, length);
            return YAREL_OK;
        }
        const size_t total = words > 0 ? bytes + (words - 1) * separator_length : 0;
        char* out = static_cast<char*>(malloc(total + 1));
        if (!out) throw std::bad_alloc();
        char* at = out;
        each_word([&](const char* from, const char* to) {
            if (at > out) {
                memcpy(at, joined.separator, separator_length);
                at += separator_length;
            }
            memcpy(at, from, static_cast<size_t>(to - from));
            at += to - from;
        });
        *at = '\0';
        kit::take_result(interp, out, total);
        return YAREL_OK;
    }
    // Each element is written as the splitter hands it over.
    joined.out.reserve(length + 16);
    yarelEachTclElement(argv[1], [](void* context, const char* e, size_t n) {
        Joined& j = *static_cast<Joined*>(context);
        if (j.count++ > 0) j.out += j.separator;
        if (e[0] != '{') {
            j.out.append(e, n);
            return;
        }
        if (n == 2 && e[1] == '}') {
            j.out += ' ';
            return;
        }
        // An element that begins with a brace is split once more.
        Elements parts;
        parts.count = TclTokenised3(e, &parts.items, 0);
        for (int k = 0; k < parts.count; k++) {
            if (k > 0) j.out += j.separator;
            join_piece(j.out, parts.at(k));
        }
    }, &joined);
    kit::set_result(interp, joined.out);
    return YAREL_OK;
}

// ---- split ----

// Characters that split writes inside braces when it splits into characters.
bool braced_character(char c) {
    return c == '\b' || c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '"' || c == '$';
}

int store_piece(yarelInterp* interp, const char* array, int64_t index, const char* piece) {
    const std::string subscript = index_text(index);
    if (yarelArraySet(interp, array, subscript.c_str(), piece, 0, 0, 0) == 0) return YAREL_OK;
    return kit::command_error(interp, "%s: Failed to set array %s(%s)=%s", "split", array, subscript.c_str(), piece);
}

int split_characters(yarelInterp* interp, const char* text, const char* array) {
    if (!*text) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    const size_t n = strlen(text);
    if (array) {
        for (size_t i = 0; i < n; i++) {
            const char piece[2] = {text[i], '\0'};
            if (store_piece(interp, array, static_cast<int64_t>(i), piece) != YAREL_OK) return YAREL_ERROR;
        }
        kit::set_result_int(interp, static_cast<int32_t>(n));
        return YAREL_OK;
    }
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; i++) {
        if (i > 0) out += ' ';
        if (braced_character(text[i])) {
            out += '{';
            out += text[i];
            out += '}';
        } else {
            out += text[i];
        }
    }
    kit::set_result(interp, out);
    return YAREL_OK;
}

// split of a text that is not empty at any of chars, written straight into
// the result's list text: the pieces split_by_chars_keep_empty gives, an
// empty one as {} and one with a blank or a tab in braces; a text without
// any of chars is the result itself.
int split_into_list(yarelInterp* interp, const char* text, const char* chars) {
    // What each character is: 1 ends a piece (one of chars, or the end of
    // the text), 2 a blank or tab inside a piece.
    unsigned char kind[256] = {};
    kind[static_cast<unsigned char>(' ')] = 2;
    kind[static_cast<unsigned char>('\t')] = 2;
    for (const char* c = chars; *c; ++c) kind[static_cast<unsigned char>(*c)] = 1;
    kind[0] = 1;
    // Hands each piece to each (its start, length and whether it holds a
    // blank or tab) and the character that ends it.
    auto pieces = [&](auto each) {
        const char* start = text;
        bool blank = false;
        for (const char* p = text;; ++p) {
            const unsigned char k = kind[static_cast<unsigned char>(*p)];
            if (k == 0) continue;
            if (k == 2) {
                blank = true;
                continue;
            }
            each(start, static_cast<size_t>(p - start), blank, *p);
            if (*p == 0) break;
            start = p + 1;
            blank = false;
        }
    };
    // The size of the list first: the text is written once, in a block of
    // that size. Pieces that need no braces, one blank apart, are the text
    // itself, and so is a text with no piece to split off.
    int count = 0;
    size_t size = 0;
    bool same = true;
    pieces([&](const char*, size_t n, bool blank, char end) {
        size += (count++ > 0) + n + (n == 0 || blank ? 2 : 0);
        same = same && n > 0 && !blank && (end == ' ' || end == 0);
    });
    if (count == 1 || same) {
        kit::same_text_result(interp, text, strlen(text));
        return YAREL_OK;
    }
    char* out = static_cast<char*>(malloc(size + 1));
    if (!out) throw std::bad_alloc();
    char* at = out;
    pieces([&](const char* start, size_t n, bool blank, char) {
        if (at > out) *at++ = ' ';
        if (n == 0 || blank) *at++ = '{';
        memcpy(at, start, n);
        at += n;
        if (n == 0 || blank) *at++ = '}';
    });
    *at = '\0';
    kit::take_result(interp, out, size);
    return YAREL_OK;
}

int yarelCommandSplit(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    const char* text = argv[1];
    bool literal = false;
    const char* array = nullptr;
    const char* chars = nullptr;
    // A -array without a word after it is itself the characters, so the
    // words are scanned by hand.
    for (int i = 2; i < argc; i++) {
        if (!strcmp(argv[i], "-literal")) literal = true;
        else if (!strcmp(argv[i], "-array") && i + 1 < argc) array = argv[++i];
        else if (!chars) chars = argv[i];
    }
    if (!chars && !array) {
        kit::set_result(interp, text);
        return YAREL_OK;
    }
    if (!chars) chars = "";
    if (array && yarelGetVar(interp, array, -1))
        return kit::command_error(interp, "%s: Array variable '%s' exists", "split", array);
    if (!*chars) return split_characters(interp, text, array);

    if (!literal && !array && *text) return split_into_list(interp, text, chars);
    Elements pieces;
    if (*text) {
        pieces.count = literal ? split_by_string(text, &pieces.items, chars, 1)
                               : split_by_chars_keep_empty(text, &pieces.items, chars);
    }
    if (pieces.count <= 0) {
        // Nothing to split: status 1 without a message.
        if (array) store_piece(interp, array, 0, text);
        return YAREL_ERROR;
    }
    if (array) {
        for (int i = 0; i < pieces.count; i++)
            if (store_piece(interp, array, i, pieces.at(i)) != YAREL_OK) return YAREL_ERROR;
        return YAREL_OK;
    }
    if (pieces.count == 1) {
        kit::set_result(interp, pieces.at(0));
        return YAREL_OK;
    }
    std::string out;
    for (int i = 0; i < pieces.count; i++) {
        if (i > 0) out += ' ';
        const char* piece = pieces.at(i);
        if (!*piece) out += "{}";
        else list_elements::write_blank_or_tab(out, piece);
    }
    kit::set_result(interp, out);
    return YAREL_OK;
}

// ---- lmap ----

int yarelCommandLMap(yarelInterp* interp, int, char** argv, void* privdata) {
    YAREL_MARK_POSITION();
    Elements list;
    list.count = TclTokenised3(argv[2], &list.items, 0);
    std::string out;
    bool wrote = false;
    for (int i = 0; i < list.count; i++) {
        command_util::Words words({"apply", argv[1], list.at(i)});
        if (!words.ok()) return YAREL_ERROR;
        if (yarelCommandApply(interp, words.count(), words.data(), privdata) == YAREL_ERROR) return YAREL_ERROR;
        const char* r = yarelResultText(interp);
        if (wrote) out += ' ';
        if (!*r) out += "{}";
        else list_elements::write_blank_or_tab(out, r);
        wrote = true;
    }
    kit::set_result(interp, wrote ? out : std::string("{}"));
    return YAREL_OK;
}

// ---- Lists and arrays ----

int yarelCommandListToArray(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    int32_t base = argc > 3 ? kit::read_atol(argv[3]) : 0;
    if (base < 0) base = 0;
    Elements list;
    list.count = yarelSplitWords(argv[1], &list.items, 0);
    for (int i = 0; i < list.count; i++) {
        const std::string subscript = index_text(int64_t(base) + i);
        if (yarelArraySet(interp, argv[2], subscript.c_str(), list.at(i), 0, 0, 0) != 0) {
            kit::command_error(interp, "%s: Failed to write %s(%d)", argv[0], argv[2], i);
            kit::set_result(interp, "");
            return YAREL_ERROR;
        }
    }
    kit::set_result_int(interp, list.count);
    return YAREL_OK;
}

int yarelCommandArrayToList(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    const bool values_only = kit::has_word(argc, argv, 2, "-values");
    // The target is the first word that is not an option.
    const char* target = nullptr;
    for (int i = 2; i < argc && !target; i++)
        if (argv[i][0] != '-') target = argv[i];
    yarelVar* var = yarelGetVar(interp, argv[1], -1);
    if (!var) return kit::command_error(interp, "%s: Array '%s' does not exist", argv[0], argv[1]);
    if (var->type != YAREL_VAR_ARRAY) return kit::command_error(interp, "%s: %s is not an array", argv[0], argv[1]);
    if (!var->table) return kit::command_error(interp, "%s: Array '%s' is empty", argv[0], argv[1]);

    Elements keys, values;
    const int32_t count = var->table->keys_and_values(&keys.items, &values.items);
    keys.count = values.count = count;
    std::string out;
    if (values_only) list_elements::join_blank_or_tab(out, values.items, 0, count, false);
    for (int32_t i = 0; i < count && !values_only; i++) {
        if (i > 0) out += ' ';
        out += '{';
        list_elements::write_blank_or_tab(out, keys.at(i));
        out += ' ';
        list_elements::write_blank_or_tab(out, values.at(i));
        out += '}';
    }
    if (count == 0) out += "{}";  // out is still empty
    if (target && set_var(interp, target, out.c_str(), 0) != 0)
        return kit::command_error(interp, "%s: Failed to set variable '%s'", argv[0], target);
    kit::set_result(interp, out);
    return YAREL_OK;
}

}  // namespace

namespace {
// split reads its words only unless it writes an array.
bool split_reads_only(int argc, char** argv) {
    for (int i = 2; i < argc; i++)
        if (!strcmp(argv[i], "-array")) return false;
    return true;
}
}  // namespace

void yarelMarkJoinSplitReaders() {
    yarelMarkReadOnlyCommand(yarelCommandJoin, nullptr);
    yarelMarkReadOnlyCommand(yarelCommandSplit, split_reads_only);
    // Both read their words before they set their result, and reach no
    // variable but the new array of split -array: they may be given a
    // bracketed command's long result as the list or text (split without
    // -array), and run while a result is lent.
    yarelMarkResultTakingCommand(yarelCommandJoin, [](int, char**, int word) { return word == 1; });
    yarelMarkResultTakingCommand(yarelCommandSplit,
                                 [](int argc, char** argv, int word) { return word == 1 && split_reads_only(argc, argv); });
    yarelMarkLentKeepingCommand(yarelCommandJoin);
    yarelMarkLentKeepingCommand(yarelCommandSplit);
}

const yarelCommandSpec yarelListQueueCommands[] = {
    {"lpush", yarelCommandLpush, 2, -1},
    {"lpop", yarelCommandLpop, 2, -1},
    {"lpeek", yarelCommandLpeek, 2, -1},
    {"ltail", yarelCommandLtail, 2, -1},
    {"join", yarelCommandJoin, 2, -1},
    {"split", yarelCommandSplit, 2, -1},
    {"lmap", yarelCommandLMap, 3, -1},
    {"list_to_array", yarelCommandListToArray, 3, -1},
    {"array_to_list", yarelCommandArrayToList, 2, -1},
    {nullptr, nullptr},
};
