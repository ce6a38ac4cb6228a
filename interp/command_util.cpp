// Small routines shared by the command families of the core.
#include "interp/command_util.h"

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "interp/command_kit.h"
#include "interp/interp_state.h"
#include "interp/options.h"
#include "interp/registry.h"
#include "support/strings.h"

namespace command_util {

size_t matching_close(const std::string& t, size_t start, char open, char close) {
    int pos = find_matching_bracket(t.c_str() + start, open, close);
    if (pos < 1) return std::string::npos;
    return start + static_cast<size_t>(pos) - 1;
}

bool has_blank_or_tab(const char* s) { return strpbrk(s, " \t") != nullptr; }

namespace {

// The length of text and whether it holds a blank or a tab, in one pass:
// the elements written are short as a rule, and a byte loop over a short
// text beats the library's searches; a long one goes to them.
size_t measure_element(const char* text, bool* blank_or_tab) {
    constexpr size_t kShort = 64;
    bool found = false;
    for (size_t n = 0; n < kShort; n++) {
        const char c = text[n];
        if (c == '\0') {
            *blank_or_tab = found;
            return n;
        }
        found |= c == ' ' || c == '\t';
    }
    *blank_or_tab = found || has_blank_or_tab(text + kShort);
    return kShort + strlen(text + kShort);
}

}  // namespace

void append_list_element(std::string& out, const char* text, bool braces_for_empty) {
    if (!text || !*text) {
        if (braces_for_empty) out += "{}";
        return;
    }
    bool braced = false;
    const size_t n = measure_element(text, &braced);
    if (braced) out += '{';
    out.append(text, n);
    if (braced) out += '}';
}

size_t list_element_size(const char* text, bool braces_for_empty) {
    if (!text || !*text) return braces_for_empty ? 2 : 0;
    bool braced = false;
    const size_t n = measure_element(text, &braced);
    return n + (braced ? 2 : 0);
}

char* heap_copy(const std::string& text) { return kit::dup_text(text.data(), text.size()); }

int run_handler(yarelInterp* interp, yarelCmdHandler handler, std::vector<std::string> words) {
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return handler(interp, static_cast<int>(words.size()), argv.data(), nullptr);
}

int run_command(yarelInterp* interp, std::vector<std::string> words) {
    yarelCmd* cmd = yarelGetCommand(interp, words[0].c_str());
    if (!cmd || !cmd->handler) return -1;
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(kit::dup_text(w.c_str()));
    const int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);  // handlers may look at argv[argc]
    int status = kit::call_command(interp, *cmd, argc, argv.data());
    for (char* w : argv) free(w);
    return status;
}

Words::Words(std::initializer_list<const char*> words) {
    for (const char* w : words) list.push_back(strdup(w ? w : ""));
    list.push_back(nullptr);
}

Words::Words(const std::vector<std::string>& words) {
    for (const std::string& w : words) list.push_back(strdup(w.c_str()));
    list.push_back(nullptr);
}

Words::~Words() {
    for (char* w : list) free(w);
}

bool Words::ok() const {
    for (size_t i = 0; i + 1 < list.size(); ++i)
        if (!list[i]) return false;
    return true;
}

}  // namespace command_util
