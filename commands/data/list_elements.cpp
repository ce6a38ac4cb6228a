#include "commands/data/list_elements.h"

#include <cstring>

namespace list_elements {

bool has_blank_or_tab(const char* text) { return text && strpbrk(text, " \t") != nullptr; }

bool has_blank(const char* text) { return text && strchr(text, ' ') != nullptr; }

void write_blank_or_tab(std::string& out, const char* text) {
    if (!text || !*text) return;
    if (has_blank_or_tab(text)) {
        out += '{';
        out += text;
        out += '}';
    } else {
        out += text;
    }
}

bool join_blank_or_tab(std::string& out, char* const* elements, int first, int last, bool lead_blank) {
    bool wrote = false;
    for (int i = first; i < last; i++) {
        const char* e = elements[i];
        if (!e || !*e) continue;
        if (wrote || (lead_blank && !out.empty())) out += ' ';
        write_blank_or_tab(out, e);
        wrote = true;
    }
    return wrote;
}

void yarelEscapeListElement(std::string& out, const char* text) {
    if (!text) return;
    for (const char* p = text; *p; p++) {
        switch (*p) {
            case '{': case '}': case '[': case ']': case '$': case '\\':
                out += '\\';
                break;
            default:
                break;
        }
        out += *p;
    }
}

void write_escaped(std::string& out, const char* text) {
    if (!text || !*text) {
        out += "{}";
        return;
    }
    const size_t start = out.size();
    yarelEscapeListElement(out, text);
    if (out.find(' ', start) != std::string::npos) {
        out.insert(start, 1, '{');
        out += '}';
    }
}

}  // namespace list_elements
