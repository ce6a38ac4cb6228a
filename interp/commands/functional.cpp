// Commands that build a command from others (`pipe`, `K`, `apply`, `let`)
// and the two that wait (`after`, `vwait`). There is one thread and there
// are no timers: `after` blocks for its whole delay, and `vwait` polls,
// pumping window messages through the hook table while it waits.
#include "interp/commands/functional.h"

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <vector>

#include "interp/array_elements.h"
#include "interp/command_kit.h"
#include "interp/command_util.h"
#include "interp/commands/conditions.h"
#include "interp/eval.h"
#include "interp/expressions.h"
#include "interp/hooks.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/procedures.h"
#include "interp/registry.h"
#include "interp/variables.h"
#include "platform/clock.h"
#include "platform/runtime.h"
#include "support/heap_strings.h"
#include "support/windows_services.h"

using kit::frame_level;
using command_util::has_blank_or_tab;
using command_util::Words;

namespace {

// A name for a temporary procedure: a new GUID text, or, when no GUID can
// be made, a name of the same form from a process-wide counter.
std::string temporary_proc_name() {
    // The GUID text is heap memory that free_dynamic releases through the pointer's address, so it
    // is copied into a std::string before it goes.
    if (char* guid = new_guid_text()) {
        std::string name = guid;
        free_dynamic(&guid);
        return name;
    }
    // The counter lives in the layer's shared state, so fallback names do not repeat between
    // calls. The mask keeps 48 bits, which is what twelve hex digits can hold: a serial of 26
    // prints as 00000000001A in the last group.
    uint64_t& serial = yarelInterpLayer.temporary_proc_serial;
    char buf[40];
    snprintf(buf, sizeof buf, "00000000-0000-0000-0000-%012" PRIX64, (uint64_t)(++serial & 0xFFFFFFFFFFFFull));
    return buf;
}

// Splits name(sub) into its parts; false when text is no element reference.
bool split_element(const char* text, std::string* name, std::string* sub) {
    // The first "(" opens the index and the last character must close it, so "a(b(c))" gives name
    // "a" and index "b(c)". "(x)" is refused because its name would be empty. "a()" is accepted
    // with an empty index, which callers have to check for themselves.
    const char* open = strchr(text, '(');
    size_t len = strlen(text);
    if (!open || open == text || len < 2 || text[len - 1] != ')') return false;
    name->assign(text, (size_t)(open - text));
    sub->assign(open + 1, (size_t)(text + len - 1 - (open + 1)));
    return true;
}

// v + delta with the 64-bit wrap of the two's-complement machine, without
// the undefined behaviour of signed overflow.
int64_t wrapping_add(int64_t v, int64_t delta) { return (int64_t)((uint64_t)v + (uint64_t)delta); }

// Joins its words with blanks, cuts the text at commas into stages and runs them in order, handing
// each stage the result left by the one before as its first argument. The first stage takes the
// result the interpreter holds on entry. Any C++ exception on the way becomes a command error.
int yarelCommandPipe(yarelInterp* interp, int argc, char** argv, void*) {
    try {
        std::string all;
        for (int i = 1; i < argc; ++i) {
            if (i > 1) all += ' ';
            all += argv[i];
        }
        std::vector<std::string> stages;
        size_t from = 0;
        for (;;) {
            // The cut is made on the joined text, so every comma ends a stage, wherever it stands.
            // Empty stages, as in "a,,b", are dropped here; a stage of blanks alone gets through
            // and is skipped below when it yields no words.
            size_t comma = all.find(',', from);
            std::string stage = all.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            if (!stage.empty()) stages.push_back(stage);
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        for (const std::string& stage : stages) {
            std::vector<std::string> words;
            size_t p = 0;
            while (p < stage.size()) {
                size_t blank = stage.find(' ', p);
                if (blank == std::string::npos) blank = stage.size();
                if (blank > p) words.push_back(stage.substr(p, blank - p));
                p = blank + 1;
            }
            if (words.empty()) continue;
            // The current result goes in as plain text after the first word:
            // a result holding blanks becomes several words.
            std::string text = words[0] + " " + yarelResultText(interp);
            // With the result "5 6", the stage "foo x" becomes "foo 5 6 x". When the result is
            // empty and the stage is one word, the text ends in a blank, which the next line
            // trims.
            for (size_t i = 1; i < words.size(); ++i) text += " " + words[i];
            while (!text.empty() && text.back() == ' ') text.pop_back();
            // The first stage that does not return 0 ends the pipe. Its status goes to the caller
            // and the later stages do not run.
            int st = yarelEval(interp, text.c_str(), 0);
            if (st != 0) return st;
        }
        return 0;
    } catch (...) {
        return kit::command_error(interp, "%s: Exception in expression", argv[0]);
    }
}

// The result is the first argument as it stands; further words are accepted but not looked at.
int yarelCommandK(yarelInterp* interp, int, char** argv, void*) {
    kit::set_result(interp, argv[1]);
    return 0;
}

}  // namespace

// Runs a procedure without a lasting name: the first argument, a list of parameters, body and an
// optional namespace, is defined through yarelCommandProc under a temporary name, called with the
// remaining words, and removed again. The handler is called directly rather than through
// yarelEval, so the arguments are not parsed a second time.
int yarelCommandApply(yarelInterp* interp, int argc, char** argv, void*) {
    char** parts = nullptr;
    int n = yarelSplitList(argv[1], &parts, nullptr, 0, 1);
    // The split list must be freed on both paths: here before the error return, and below once its
    // parts have been copied into strings.
    if (n < 2 || n > 3) {
        argv_free(&parts, n);
        return kit::command_error(interp, "apply: 1st argument must be a list pair ?namespace?");
    }
    std::string params = parts[0] ? parts[0] : "";
    std::string body = parts[1] ? parts[1] : "";
    std::string name = temporary_proc_name();
    // A third item "ns" gives a name such as "ns::" followed by the GUID. The definition, call and
    // removal all use this same full name.
    if (n == 3) name = std::string(parts[2] ? parts[2] : "") + "::" + name;
    argv_free(&parts, n);

    {
        // The inner block releases the words of the definition before the procedure runs. If
        // defining fails, the command stops here with status 1, before the call and the removal.
        Words def({"proc", name, params, body});
        if (!def.ok() || yarelCommandProc(interp, def.count(), def.data(), nullptr) != 0) return 1;
    }
    // Starting from 1 makes a missing command or a failed copy of the words an error, while
    // control still goes on to the removal below.
    int st = 1;
    if (yarelCmd* cmd = yarelGetCommand(interp, name.c_str())) {
        std::vector<std::string> words{name};
        for (int i = 2; i < argc; ++i) words.emplace_back(argv[i]);
        Words call(words);
        // Handler and data are copied out of the record first, so that the record is not read
        // again once the body runs; a body can itself define or remove commands.
        yarelCmdHandler handler = cmd->handler;
        void* data = cmd->privdata;
        if (call.ok()) st = handler(interp, call.count(), call.data(), data);
    }

    // The temporary procedure goes again, through `undef` when it is there.
    int removed;
    // `undef` is looked up at each call, since it may not be registered or may have been replaced.
    if (yarelCmd* undef = yarelGetCommand(interp, "undef")) {
        Words words({"undef", name});
        removed = words.ok() ? undef->handler(interp, words.count(), words.data(), undef->privdata) : 1;
    } else {
        // A name that is already gone counts as removed and gives 0. The value is 1 when the
        // command is still there and unregistering it returns zero.
        removed = yarelGetCommand(interp, name.c_str()) && !yarelUnregisterCommand(interp, name.c_str()) ? 1 : 0;
    }
    // A failed removal outranks the outcome of the body. Otherwise the body's own status is passed
    // on unchanged, whether or not it is 0.
    if (removed != 0) {
        kit::command_error(interp, "apply: Failed to undefine temporary proc %s", name.c_str());
        return removed;
    }
    return st;
}

namespace {

// Words before the operator are targets and words after it form the value, so `let a b = 1 + 2`
// works the value out once and stores it in both a and b. The command's result is that of the last
// target handled.
int yarelCommandLet(yarelInterp* interp, int argc, char** argv, void*) {
    static const char* const ops[] = {"=", ":=", "++", "--", "+=", "-="};
    int op_at = 0;
    // The search starts at index 2 so that at least one target stands before the operator, and it
    // stops at the first operator found. Because of that start, 0 can serve as "not found".
    for (int i = 2; i < argc && !op_at; ++i)
        for (const char* op : ops)
            if (strcmp(argv[i], op) == 0) {
                op_at = i;
                break;
            }
    if (!op_at) return yarelArityError(interp, argc, argv);
    const std::string op = argv[op_at];
    int status = 0;
    try {
        // The value, computed once.
        bool have_value = false;
        std::string value;
        if (op_at + 1 < argc) {
            const char* first = argv[op_at + 1];
            // A value word that still begins with "$" is read as a direct reference, without the
            // expression evaluator, and the words after it are not used. A missing or empty
            // element, or a variable that is not of the plain type, gives no value, and the empty
            // string is stored instead.
            if (first[0] == '$') {
                std::string name, sub;
                if (split_element(first + 1, &name, &sub)) {
                    char* v = nullptr;
                    if (!sub.empty() && yarelArrayGet(interp, name.c_str(), sub.c_str(), &v, 0) && v && *v) {
                        value = v;
                        have_value = true;
                    }
                } else if (!strchr(first + 1, '(')) {
                    yarelVar* var = yarelGetVar(interp, first + 1, -1);
                    if (var && var->type == YAREL_VAR_AUTO && var->val) {
                        value = var->val;
                        have_value = true;
                    }
                }
            } else if (op == ":=") {
                // `:=` takes the words as text and does not evaluate them, so `let x := 1` stores
                // what was typed. The joined copy is heap memory owned here.
                char* joined = yarelJoinArgs(argv, argc, op_at + 1);
                if (joined) {
                    value = joined;
                    have_value = true;
                    free(joined);
                }
            } else {
                std::string text;
                // The words are joined without blanks, so `1 + 2` reaches the evaluator as "1+2".
                for (int i = op_at + 1; i < argc; ++i) text += argv[i];
                char* v = nullptr;
                status = yarelExprEval(interp, text.c_str(), &v);
                if (v) {
                    value = v;
                    have_value = true;
                    free(v);
                }
            }
        }
        const char* stored = have_value ? value.c_str() : "";

        kit::set_result(interp, "");
        for (int t = 1; t < op_at; ++t) {
            const char* target = argv[t];
            std::string name, sub;
            if (split_element(target, &name, &sub)) {
                // An element with an empty index is passed over without a report, and the loop
                // goes on to the next target.
                if (sub.empty()) continue;
                if (op == "++" || op == "--") {
                    char* old = nullptr;
                    // Stepping needs an element that exists and is not empty; otherwise it is left
                    // alone. Plain variables differ: see below.
                    if (yarelArrayGet(interp, name.c_str(), sub.c_str(), &old, 0) && old && *old) {
                        std::string next = kit::int_text(wrapping_add(kit::read_atoi64(old), op == "++" ? 1 : -1));
                        yarelArraySet(interp, name.c_str(), sub.c_str(), next.c_str(), 0, 0, 0);
                        kit::set_result(interp, next);
                    }
                } else {
                    yarelArraySet(interp, name.c_str(), sub.c_str(), stored, 0, 0, 0);
                    kit::set_result(interp, stored);
                }
                continue;
            }
            if (op == "++" || op == "--") {
                yarelVar* var = yarelGetVar(interp, target, -1);
                // A variable that does not exist counts as 0, so `let n ++` creates n with 1 and
                // `let n --` creates it with -1.
                int64_t old = var && var->val ? kit::read_atoi64(var->val) : 0;
                std::string next = kit::int_text(wrapping_add(old, op == "++" ? 1 : -1));
                set_var(interp, target, next.c_str(), -1);
                kit::set_result(interp, next);
            } else if (op == "+=" || op == "-=") {
                char* v = nullptr;
                // The last word is evaluated anew for each target. If that fails, the target keeps
                // its value.
                status = yarelExprEval(interp, argv[argc - 1], &v);
                if (status == 0 && v) {
                    yarelVar* var = yarelGetVar(interp, target, -1);
                    double old = var && var->val ? kit::read_atof(var->val) : 0.0;
                    double delta = kit::read_atof(v);
                    char buf[512];
                    // "%f" writes six decimals, so 1 += 2 stores "3.000000". The largest double
                    // needs 309 digits, a sign, the point and six decimals, 317 characters, which
                    // fits the buffer.
                    snprintf(buf, sizeof buf, "%f", op == "+=" ? old + delta : old - delta);
                    set_var(interp, target, buf, -1);
                    kit::set_result(interp, buf);
                }
                free(v);
            } else {
                set_var(interp, target, stored, -1);
                kit::set_result(interp, stored);
            }
        }
    } catch (...) {
        yarelReportException("yarelCommandLet", nullptr);
    }
    return status;
}

// Waits, then evaluates the remaining words as a script and returns its status. Several words are
// rebuilt into one line, with braces around those that hold a blank or tab, so `after 100 puts {a
// b}` still passes "a b" as one word.
int yarelCommandAfter(yarelInterp* interp, int argc, char** argv, void*) {
    int32_t ms = kit::read_atoi(argv[1]);
    // A negative delay must become 0 before the unsigned cast below, where -1 would turn into
    // 4294967295 ms, about 49 days.
    if (ms < 0) ms = 0;
    std::string text;
    if (argc == 3) {
        text = argv[2];  // a single word stands as it is
    } else {
        for (int i = 2; i < argc; ++i) {
            if (i > 2) text += ' ';
            if (has_blank_or_tab(argv[i])) text += std::string("{") + argv[i] + "}";
            else text += argv[i];
        }
    }
    sleep_ms((uint32_t)ms);
    return yarelEval(interp, text.c_str(), 0);
}

// Polls the variable's `changed` flag and does not clear it, so a variable already marked on entry
// returns at once. The result is 1 both when the variable was written and when the time ran out.
int yarelCommandVwait(yarelInterp* interp, int argc, char** argv, void*) {
    // A last word "/?" or "--help" asks for the help, as it would with too
    // few words: no wait (for a variable of that name, for ever).
    const char* last = argv[argc - 1];
    if (argc >= 2 && (strcmp(last, "/?") == 0 || kit::equals_nocase(last, "--help")))
        return yarelArityError(interp, argc, argv);
    std::string name = argv[1];
    // The limit is in milliseconds, and 0 or no word means no limit. A negative number ends the
    // wait after the first poll.
    int32_t timeout = argc >= 3 ? kit::read_atoi(argv[2]) : 0;
    auto written = [&]() {
        yarelVar* var = yarelGetVar(interp, name.c_str(), -1);
        return var && var->changed;
    };
    if (!written()) {
        uint32_t started = tick_count_ms();
        for (;;) {
            sleep_ms(10);
            // Pumping gives window handlers a chance to run and write the variable. The hook may
            // be null, and then the loop just sleeps.
            if (yarelHooks.pumpMessages) yarelHooks.pumpMessages();
            if (written()) break;
            // Unsigned subtraction stays right when the 32-bit tick count wraps: from 0xFFFFFFF0
            // to 0x10 gives 32 ms. Comparing in 64 bits keeps a long elapsed time from turning
            // negative.
            if (timeout != 0 && (int64_t)(uint32_t)(tick_count_ms() - started) > (int64_t)timeout) break;
        }
    }
    kit::set_result(interp, "1");
    return 0;
}

}  // namespace

// The minimum word counts include the command's own name, which is why the handlers read argv[1]
// without a check. A caller that runs a handler directly must keep to them too. The null entry
// ends the table.
const yarelCommandSpec yarelFunctionalCommands[] = {
    {"K", yarelCommandK, 2, -1},
    {"after", yarelCommandAfter, 3, -1},
    {"apply", yarelCommandApply, 3, -1},
    {"let", yarelCommandLet, 3, -1},
    {"pipe", yarelCommandPipe, 1, -1},
    {"vwait", yarelCommandVwait, 2, -1},
    {nullptr, nullptr},
};
