// Small routines shared by the command families of the core.
#include "interp/command_util.h"

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "interp/interp_state.h"
#include "interp/options.h"
#include "interp/registry.h"
#include "support/strings.h"

namespace command_util {

int frame_level(const yarelInterp* interp) {
    return interp && interp->callframe ? interp->callframe->level : 0;
}

yarelCallFrame* root_frame(yarelInterp* interp) {
    yarelCallFrame* f = interp ? interp->callframe : nullptr;
    while (f && f->parent) f = f->parent;
    return f;
}

bool has_global_prefix(const char* name) { return name && name[0] == ':' && name[1] == ':'; }

yarelCallFrame* scope_of(yarelInterp* interp, const char* name, const char** bare) {
    if (has_global_prefix(name)) {
        *bare = name + 2;
        return root_frame(interp);
    }
    *bare = name;
    return interp->callframe;
}

bool verbose_or_debug() { return opt_verbose != 0 || debug_on != 0; }

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool in_set(char c, const char* set) { return c != 0 && strchr(set, c) != nullptr; }

bool equals_nocase(const char* a, const char* b) {
    if (!a || !b) return false;
    while (*a && *b) {
        if (to_lower_ascii(*a) != to_lower_ascii(*b)) return false;
        ++a;
        ++b;
    }
    return *a == *b;
}

bool equals_nocase(const std::string& a, const char* b) {
    size_t n = strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; i++)
        if (to_lower_ascii(a[i]) != to_lower_ascii(b[i])) return false;
    return true;
}

size_t matching_close(const std::string& t, size_t start, char open, char close) {
    int pos = find_matching_bracket(t.c_str() + start, open, close);
    if (pos < 1) return std::string::npos;
    return start + static_cast<size_t>(pos) - 1;
}

bool has_blank_or_tab(const char* s) { return strpbrk(s, " \t") != nullptr; }

char* dup_text(const char* s) {
    if (!s) s = "";
    size_t n = strlen(s);
    char* out = static_cast<char*>(malloc(n + 1));
    if (out) memcpy(out, s, n + 1);
    return out;
}

char* heap_copy(const std::string& text) {
    char* out = static_cast<char*>(malloc(text.size() + 1));
    if (out) memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

int32_t read_int(const char* text) {
    if (!text) return 0;
    long long v = strtoll(text, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

std::string int64_text(int64_t v) {
    char buf[32];
    snprintf(buf, sizeof buf, "%" PRId64, v);
    return buf;
}

void set_result_int(yarelInterp* interp, int64_t v) { yarelSetResult(interp, int64_text(v).c_str(), 0); }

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
    for (auto& w : words) argv.push_back(dup_text(w.c_str()));
    const int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);  // handlers may look at argv[argc]
    int status = cmd->handler(interp, argc, argv.data(), cmd->privdata);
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
