// List text and backslash escaping: the splitters, the joiners and the two
// backslash routines. Elements are collected in std::string (amortised
// growth, so element length is unbounded) and each result array is allocated
// once at its final size, with malloc so that argv_free can release it.
#include "interp/list_text.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "interp/command_util.h"
#include "support/strings.h"

using command_util::has_blank_or_tab;
using command_util::heap_copy;

namespace {

// Collects the elements of one split; a null slot stands for an empty
// grouped element.
struct ElementSink {
    // When set, add only raises count and finish answers it without building an array, so a null
    // holder will do.
    bool count_only;
    std::vector<char*> items;
    int count = 0;

    explicit ElementSink(bool only) : count_only(only) {}
    // Frees what finish did not hand over. After a successful finish items is empty; if the array
    // could not be allocated, the strings are released here.
    ~ElementSink() {
        for (char* s : items) free(s);
    }
    // Each element counts, empty or not. An empty one becomes a null slot only when the caller
    // asks for that; otherwise it is an allocated empty string.
    void add(const std::string& text, bool as_null_when_empty) {
        count++;
        if (count_only) return;
        if (text.empty() && as_null_when_empty) {
            items.push_back(nullptr);
            return;
        }
        char* copy = static_cast<char*>(malloc(text.size() + 1));
        if (copy) memcpy(copy, text.c_str(), text.size() + 1);
        items.push_back(copy);
    }
    // Hands the array to *holder; returns the count.
    int finish(char*** holder) {
        if (count_only || !holder) return count;
        if (items.empty()) return 0;
        char** arr = static_cast<char**>(malloc(items.size() * sizeof(char*)));
        if (!arr) return 0;
        memcpy(arr, items.data(), items.size() * sizeof(char*));
        int n = static_cast<int>(items.size());
        // The strings belong to the caller's array now; left in items, they would be freed by the
        // destructor while the caller still uses them.
        items.clear();
        *holder = arr;
        return n;
    }
};

// Turns down a split that has nowhere to put its result. A null holder is accepted only for
// counting. A holder that already points at an array is refused even then, so an earlier array is
// not overwritten and lost.
bool holder_busy(char*** holder, int16_t count_only) {
    if (!holder) return !count_only;
    return *holder != nullptr;
}

void rtrim_blank_tab(std::string& s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
}

// One character inside a braced group of the word and line splitters: inner
// braces stay in the text, the brace that closes the group ends the element.
template <typename Flush>
void braced_char(char c, int& depth, std::string& pending, Flush flush) {
    // The caller has dropped the opening brace and set depth to 1. For {a {b} c} the inner pair
    // takes depth to 2 and back to 1 and stays in the text; the last brace brings it to 0 and
    // flushes "a {b} c".
    if (c == '{') {
        depth++;
        pending += c;
    } else if (c == '}') {
        if (--depth == 0) flush();
        else pending += c;
    } else {
        pending += c;
    }
}

}  // namespace

namespace {

// An element being gathered, and while its bytes are one run of the text,
// where that run begins: a sink that can keep a place in the text instead
// of a copy (an add taking the place as a third argument) is told it.
struct Pending {
    const char* text;
    std::string bytes;
    size_t from = 0;
    bool run = false;
    explicit Pending(const char* t) : text(t) {}
    // Appends the n bytes of text at at.
    void take(size_t at, size_t n) {
        // Clearing bytes is enough to start a new element, as the first take afterwards sets from
        // and run again. A gap ends the run: in a quoted a, line feed, b, the a is at 1 and the b
        // at 3, and since 1 + 1 is not 3, the bytes "ab" match no stretch of the text.
        if (bytes.empty()) {
            from = at;
            run = true;
        } else if (run && from + bytes.size() != at) {
            run = false;
        }
        bytes.append(text + at, n);
    }
    const char* place() const { return run && !bytes.empty() ? text + from : nullptr; }
};

// The form is chosen at compile time by the signature of the sink's add: one that takes a third
// argument is given the place, while others, such as ElementSink, get the bytes alone.
template <class Sink>
void hand_on(Sink& sink, const std::string& bytes, bool null_when_empty, const char* place) {
    if constexpr (requires { sink.add(bytes, null_when_empty, place); }) sink.add(bytes, null_when_empty, place);
    else sink.add(bytes, null_when_empty);
}

// The elements of TclTokenised3, each handed to sink.add(text, null_when_empty).
template <class Sink>
void tokenise3(const char* text, Sink& sink) {
    // Each turn of the main loop deals with one quote, line end, escape, group or plain element.
    // The text a {b c} [d e] gives three elements: "a", "b c" and "{[d e]}".
    size_t n = strlen(text);
    size_t pos = 0;
    while (pos < n && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n')) pos++;

    Pending pending(text);
    bool in_quote = false;
    while (pos < n) {
        char c = text[pos];
        // A closing quote hands on even an empty element, so "" counts. A quote that follows
        // ordinary characters does not get here, because the plain run below takes it with them:
        // a"b" stays one element, quotes included.
        if (c == '"') {
            if (!in_quote) {
                in_quote = true;
            } else {
                hand_on(sink, pending.bytes, true, pending.place());
                pending.bytes.clear();
                in_quote = false;
            }
            pos++;
            continue;
        }
        // CR LF ends the element even inside quotes, and the quote stays open for what follows. A
        // lone CR or LF inside quotes is skipped instead, which joins the text on both sides.
        if (c == '\r' && pos + 1 < n && text[pos + 1] == '\n') {
            if (!pending.bytes.empty()) hand_on(sink, pending.bytes, false, pending.place());
            pending.bytes.clear();
            pos += 2;
            continue;
        }
        if (c == '\r' || c == '\n') {
            pos++;
            continue;
        }
        if (c == '\\') {
            if (pos + 1 >= n) break;  // a backslash at the very end ends the scan
            // The pair is kept as written, backslash included, so an escaped quote or brace does
            // not act as syntax here.
            pending.take(pos, 2);
            pos += 2;
            continue;
        }
        if (in_quote) {
            pending.take(pos, 1);
            pos++;
            continue;
        }
        // A brace groups only at the start of an element. The scan counts braces and gives
        // backslashes no meaning. When the group is never closed, the rest of the text becomes the
        // element.
        if (c == '{' && pending.bytes.empty()) {
            int depth = 1;
            size_t q = pos + 1;
            while (q < n) {
                if (text[q] == '{') depth++;
                else if (text[q] == '}' && --depth == 0) break;
                q++;
            }
            const std::string braced(text + pos + 1, q - pos - 1);
            hand_on(sink, braced, true, braced.empty() ? nullptr : text + pos + 1);
            pos = q < n ? q + 1 : n;
            continue;
        }
        // The braces put round a bracketed group are not in the text, so no place can be given for
        // it. Without a matching closing bracket the text falls through to the plain rule and
        // splits at blanks.
        if (c == '[' && pending.bytes.empty()) {
            int depth = 0;
            size_t q = pos;
            for (; q < n; q++) {
                if (text[q] == '[') depth++;
                else if (text[q] == ']' && --depth == 0) break;
            }
            if (q < n) {
                std::string elem = "{";
                elem.append(text + pos, q - pos + 1);
                elem += '}';
                hand_on(sink, elem, false, nullptr);
                pos = q + 1;
                continue;
            }
        }
        // A plain element up to the next blank, tab, CR or LF: runs without
        // a backslash are taken whole.
        while (pos < n) {
            size_t run = pos;
            while (run < n) {
                const char d = text[run];
                if (d == ' ' || d == '\t' || d == '\r' || d == '\n' || d == '\\') break;
                run++;
            }
            if (run > pos) {
                pending.take(pos, run - pos);
                pos = run;
            }
            if (pos >= n || text[pos] != '\\') break;
            if (pos + 1 >= n) break;  // left for the end-of-scan rule
            pending.take(pos, 2);
            pos += 2;
        }
        if (!pending.bytes.empty()) hand_on(sink, pending.bytes, false, pending.place());
        pending.bytes.clear();
        if (pos < n && (text[pos] == ' ' || text[pos] == '\t')) pos++;
        // A CR or LF separator is consumed by the rules above on the next pass.
    }
    // Left over here is the text of an unclosed quote or escapes at the very end. Cutting the tail
    // does not move the start, so the place stays right.
    std::string& rest = pending.bytes;
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r' || rest.back() == '\n'))
        rest.pop_back();
    if (!rest.empty()) hand_on(sink, pending.bytes, false, pending.place());
}

// Hands each element to a routine instead of storing it.
struct CallbackSink {
    // The element lies in a buffer that is reused or released after the call, so the callback must
    // copy what it wants to keep.
    void (*each)(void* context, const char* element, size_t length);
    void* context;
    void add(const std::string& text, bool) { each(context, text.c_str(), text.size()); }
};

// Hands each element on as its place in the text when it is one run there.
struct TclSpanSink {
    // With in_text true, element points into the caller's text and is not terminated after length
    // bytes. With false it is a buffer that is good only during the call.
    void (*each)(void* context, const char* element, size_t length, bool in_text);
    void* context;
    void add(const std::string& text, bool, const char* in_text) {
        each(context, in_text ? in_text : text.c_str(), text.size(), in_text != nullptr);
    }
};

}  // namespace

// The answer 0 covers an empty text, a refused holder and a failed array allocation alike.
int TclTokenised3(const char* text, char*** holder, int16_t count_only) {
    if (!text || !*text || holder_busy(holder, count_only)) return 0;
    ElementSink sink(count_only != 0);
    tokenise3(text, sink);
    return sink.finish(holder);
}

void yarelEachTclElement(const char* text, void (*each)(void* context, const char* element, size_t length),
                         void* context) {
    if (!text || !*text || !each) return;
    CallbackSink sink{each, context};
    tokenise3(text, sink);
}

void yarelEachTclSpan(const char* text, void (*each)(void* context, const char* element, size_t length, bool in_text),
                      void* context) {
    if (!text || !*text || !each) return;
    TclSpanSink sink{each, context};
    tokenise3(text, sink);
}

namespace {

// Hands the elements of the list-walking commands' split to sink.
template <typename Sink>
void split_list(const char* text, Sink& sink, int* newline_after_quote, int16_t keep_empty) {
    yarelListWalk walk(text, keep_empty != 0);
    while (walk.next()) {
        // A sink with add_walked sees the walk itself and can use an element's place without a
        // copy; other sinks get the bytes.
        if constexpr (requires { sink.add_walked(walk); }) sink.add_walked(walk);
        else sink.add(walk.bytes(), walk.null_when_empty());
    }
    // Written only when one was found, so the caller must set it to 0 beforehand, as both callers
    // do.
    if (newline_after_quote && walk.newline_after_quote()) *newline_after_quote = 1;
}


// Hands each element on with the place of its run in the text, when it is one.
struct SpanCallbackSink {
    void (*each)(void* context, const char* element, size_t length, bool is_null, bool in_text);
    void* context;
    void add_walked(const yarelListWalk& walk) {
        if (walk.in_text()) each(context, walk.place(), walk.length(), false, true);
        else each(context, walk.bytes().c_str(), walk.length(), walk.is_null(), false);
    }
};

}  // namespace

// The walk keeps the pointer, not a copy, so the text must outlive it. Blanks at both ends are
// left out by moving i_ and end_, while total_ keeps the full length: next() needs it to see a
// line end right after a closing quote that the trimming cut off.
yarelListWalk::yarelListWalk(const char* text, bool keep_empty) : text_(text ? text : ""), keep_empty_(keep_empty) {
    total_ = strlen(text_);
    i_ = 0;
    end_ = total_;
    while (i_ < end_ && is_blank_char(text_[i_])) i_++;
    while (end_ > i_ && is_blank_char(text_[end_ - 1])) end_--;
}

// While the bytes follow one another only from_ and len_ change and nothing is copied. In a"b" the
// a is at 0 and the b at 2, so the run breaks and pending_ is built up as "ab".
void yarelListWalk::take(size_t i) {
    if (len_ == 0) {
        from_ = i;
        len_ = 1;
        run_ = true;
        return;
    }
    if (run_) {
        if (from_ + len_ == i) {
            len_++;
            return;
        }
        // The run breaks: its bytes are copied out, the rest follows them.
        pending_.assign(text_ + from_, len_);
        run_ = false;
    }
    pending_ += text_[i];
    len_++;
}

void yarelListWalk::clear() {
    len_ = 0;
    run_ = false;
    pending_.clear();
}

// During a run pending_ is out of date and is filled here on demand. The reference is good until
// the walk moves on.
const std::string& yarelListWalk::bytes() const {
    if (run_) pending_.assign(text_ + from_, len_);
    return pending_;
}

// Position, depth, quote state and previous character are members, so each call carries on where
// the last one returned. A true answer means an element is ready to read; false means the end.
bool yarelListWalk::next() {
    // Clearing waits until the next call so that the element handed out last stays readable in
    // between.
    if (clear_) {
        clear();
        clear_ = false;
    }
    while (i_ < end_) {
        const size_t i = i_++;
        const char c = text_[i];
        // The text on both sides of the tab joins, so a, tab, b gives "ab". prev_ is left alone,
        // and a blank after the tab is judged by the character before it.
        if (c == '\t' && !in_quote_ && depth_ == 0) continue;  // dropped: no separator
        // Inside braces a quote is ordinary text. group_ records that an element was begun, so
        // that a closing "" at the end of the text still counts when empty elements are kept.
        if (c == '"' && depth_ == 0) {
            in_quote_ = !in_quote_;
            group_ = true;
            if (!in_quote_ && i + 1 < total_ && (text_[i + 1] == '\r' || text_[i + 1] == '\n')) quote_line_end_ = true;
            prev_ = c;
            continue;
        }
        if (in_quote_ && (c == '{' || c == '}')) {  // dropped inside quotes at depth 0
            prev_ = c;
            continue;
        }
        // Only the outermost braces are dropped: {a {b}} gives "a {b}". The closing brace does not
        // end the element, so {a}b gives "ab".
        if (!in_quote_ && c == '{') {
            depth_++;
            if (depth_ == 1) group_ = true;
            else take(i);
            prev_ = c;
            continue;
        }
        // A closing brace with no group open does not match here and is taken as text below.
        if (!in_quote_ && c == '}' && depth_ > 0) {
            depth_--;
            if (depth_ > 0) take(i);
            prev_ = c;
            continue;
        }
        if (!in_quote_ && depth_ == 0 && c == ' ') {
            // A row of blanks separates once. After {} the previous character is a brace, so the
            // blank hands out an empty element, whatever keep_empty_ says.
            const bool ends = prev_ != ' ' && prev_ != '\r' && prev_ != '\n';
            prev_ = c;
            if (ends) {
                group_ = false;
                return hand_out(true);
            }
            continue;
        }
        // A CR counts as a line end only with an LF after it; a lone CR is text. A line end right
        // after a blank ends nothing, as the blank has done so. After another line end it ends an
        // empty element: a, two line feeds, b gives three elements with keep_empty_ and two
        // without.
        if (!in_quote_ && depth_ == 0 && (c == '\n' || (c == '\r' && i + 1 < end_ && text_[i + 1] == '\n'))) {
            if (c == '\r') i_++;
            const bool ends = prev_ != ' ';
            prev_ = '\n';
            if (ends) {
                group_ = false;
                if (len_ > 0 || keep_empty_) return hand_out(true);
                clear();
            }
            continue;
        }
        take(i);
        prev_ = c;
    }
    // The last element has no separator after it, so it is handed out here, once. An unclosed
    // quote or brace gives what it has gathered.
    if (finished_) return false;
    finished_ = true;
    if (len_ > 0) return hand_out(false);
    if (keep_empty_ && group_) return hand_out(true);
    return false;
}

bool yarelListWalk::hand_out(bool null_when_empty) {
    null_when_empty_ = null_when_empty;
    clear_ = true;
    return true;
}

int yarelSplitList(const char* text, char*** holder, int* newline_after_quote, int16_t count_only,
                   int16_t keep_empty) {
    if (newline_after_quote) *newline_after_quote = 0;
    if (!text || !*text || holder_busy(holder, count_only)) return 0;
    ElementSink sink(count_only != 0);
    split_list(text, sink, newline_after_quote, keep_empty);
    return sink.finish(holder);
}


void yarelEachListSpan(const char* text,
                       void (*each)(void* context, const char* element, size_t length, bool is_null, bool in_text),
                       void* context, int* newline_after_quote) {
    if (newline_after_quote) *newline_after_quote = 0;
    if (!text || !*text || !each) return;
    SpanCallbackSink sink{each, context};
    split_list(text, sink, newline_after_quote, 1);
}

size_t yarelListElementsAtMost(const char* text, size_t len) {
    size_t separators = 0;
    // Nothing is parsed, so blanks inside groups count too: {a b} gives 2, although it is one
    // element.
    for (size_t k = 0; k < len; ++k) separators += text[k] == ' ' || text[k] == '\n' || text[k] == '\t';
    return separators + 1 < len / 2 + 1 ? separators + 1 : len / 2 + 1;
}

// Empty elements count: a {} b has length 3.
int yarelListLength(const char* text) { return yarelSplitList(text, nullptr, nullptr, 1, 1); }

// Unlike the list walk, this ends a word at an opening quote or brace and again at the closing
// one: a{b c}d gives "a", "b c" and "d". Flush cuts trailing blanks and skips empty words, so {}
// and "" add nothing. An unclosed group is flushed at the end of the text.
int yarelSplitWords(const char* text, char*** holder, int16_t count_only) {
    if (!text || !*text || holder_busy(holder, count_only)) return 0;
    ElementSink sink(count_only != 0);
    std::string pending;
    auto flush = [&]() {
        rtrim_blank_tab(pending);
        if (!pending.empty()) sink.add(pending, false);
        pending.clear();
    };
    size_t n = strlen(text), i = 0;
    while (i < n && (text[i] == ' ' || text[i] == '\t')) i++;
    int depth = 0;
    bool in_quote = false;
    for (; i < n; i++) {
        char c = text[i];
        if (in_quote) {
            if (c == '"') {
                flush();
                in_quote = false;
            } else {
                pending += c;
            }
            continue;
        }
        if (depth > 0) {
            braced_char(c, depth, pending, flush);
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n') {
            flush();
        } else if (c == '\r' && i + 1 < n && text[i + 1] == '\n') {
            flush();
            i++;
        } else if (c == '"') {
            flush();
            in_quote = true;
        } else if (c == '{') {
            flush();
            depth = 1;
        } else {
            pending += c;
        }
    }
    flush();
    return sink.finish(holder);
}

// Line ends inside braces do not split. Text before an opening brace becomes an element of its own
// and the outer braces are dropped: "if {a", line feed, "b}" gives "if" and then a and b with the
// line feed between them. Lines of blanks alone are skipped.
int yarelSplitLines(const char* text, char*** holder) {
    if (!text || !*text || !holder || *holder) return 0;
    ElementSink sink(false);
    std::string pending;
    auto flush = [&]() {
        size_t b = 0;
        while (b < pending.size() && (pending[b] == ' ' || pending[b] == '\t')) b++;
        pending.erase(0, b);
        rtrim_blank_tab(pending);
        if (!pending.empty()) sink.add(pending, false);
        pending.clear();
    };
    size_t n = strlen(text);
    int depth = 0;
    for (size_t i = 0; i < n; i++) {
        char c = text[i];
        if (depth > 0) {
            braced_char(c, depth, pending, flush);
            continue;
        }
        if (c == '\n') {
            flush();
        } else if (c == '\r' && i + 1 < n && text[i + 1] == '\n') {
            flush();
            i++;
        } else if (c == '{') {
            flush();
            depth = 1;
        } else {
            pending += c;
        }
    }
    flush();
    return sink.finish(holder);
}

// The words a, "b c" and an empty one give a {b c} {}. A word that starts with a brace counts as
// grouped already and goes out unchanged. A limit of 0 or less, or one above count, takes all the
// words; with none to join the answer is null.
char* yarelBuildList(char** words, int count, int limit) {
    if (!words) return nullptr;
    int n = (limit > 0 && count >= limit) ? limit : count;
    if (n <= 0) return nullptr;
    std::string out;
    for (int i = 0; i < n; i++) {
        if (i) out += ' ';
        const char* w = words[i];
        if (!w || !*w) out += "{}";
        else if (w[0] != '{' && has_blank_or_tab(w)) {
            out += '{';
            out += w;
            out += '}';
        } else {
            out += w;
        }
    }
    return heap_copy(out);
}

// The rules differ from yarelBuildList: a single word goes out bare even with blanks in it, a tab
// alone does not call for braces, and a word that starts with a brace is wrapped again if it holds
// a blank. The returned pointer is also the one in *holder, so it must be freed only once.
char* yarelArgvToList(char** holder, int count, char** words) {
    if (!holder || *holder) return nullptr;
    if (!words || count <= 0) return nullptr;
    std::string out;
    if (count == 1) {
        out = words[0] ? words[0] : "";
    } else {
        for (int i = 0; i < count; i++) {
            if (i) out += ' ';
            const char* w = words[i];
            if (!w || !*w) out += "{}";
            else if (strchr(w, ' ')) {
                out += '{';
                out += w;
                out += '}';
            } else {
                out += w;
            }
        }
    }
    *holder = heap_copy(out);
    return *holder;
}

// Strips braces inside the caller's own words, so they must be writable and are changed for any
// later reader.
char* yarelJoinArgs(char** words, int count, int first) {
    if (!words) return nullptr;
    if (first < 0) first = 0;
    std::string out;
    // A single argument is copied as it is, with its braces.
    if (count - first == 1) {
        out = words[first] ? words[first] : "";
        return heap_copy(out);
    }
    for (int i = first; i < count; i++) {
        char* w = words[i];
        if (i > first) out += ' ';
        if (!w) continue;
        size_t len = strlen(w);
        if (len >= 2 && w[0] == '{' && w[len - 1] == '}') {
            // Whole rows of outer braces go: {{a b}} has lead 2 and trail 2, which keeps 7 - 4 = 3
            // bytes, "a b". As that holds a blank, it is then written with one pair, {a b}.
            size_t lead = 0, trail = 0;
            while (lead < len && w[lead] == '{') lead++;
            while (trail < len - lead && w[len - 1 - trail] == '}') trail++;
            size_t keep = len - lead - trail;
            memmove(w, w + lead, keep);
            w[keep] = '\0';
        }
        if (has_blank_or_tab(w)) {
            out += '{';
            out += w;
            out += '}';
        } else {
            out += w;
        }
    }
    return heap_copy(out);
}

// Quotes, blanks and line ends are left as they are; a$b[c] becomes a\$b\[c\]. yarelUnescapeString
// gives the original back. A null text gives an empty string.
char* yarelEscapeString(const char* text) {
    std::string out;
    if (text) {
        for (const char* p = text; *p; p++) {
            char c = *p;
            if (c == '\\') out += "\\\\";
            else if (c == '$' || c == '[' || c == ']' || c == '{' || c == '}') {
                out += '\\';
                out += c;
            } else {
                out += c;
            }
        }
    }
    return heap_copy(out);
}

// Works in place and returns the same pointer. Each pair shrinks to one byte, so the writer never
// passes the reader.
char* yarelUnescapeString(char* text) {
    if (!text) return nullptr;
    char* w = text;
    for (char* r = text; *r; r++) {
        // A backslash at the very end has nothing to escape and is kept. Stepping over both bytes
        // of a pair makes two backslashes and an n come out as a backslash and an n, not as a line
        // feed.
        if (*r == '\\' && r[1]) {
            r++;
            switch (*r) {
                case 'r': *w++ = '\r'; break;
                case 'n': *w++ = '\n'; break;
                case 't': *w++ = '\t'; break;
                default: *w++ = *r; break;
            }
        } else {
            *w++ = *r;
        }
    }
    *w = '\0';
    return text;
}
