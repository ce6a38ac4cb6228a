/*
 * Runs the tokenizer over short script texts and checks the kind and the text of each token it
 * returns. Most tests are tables: expectTokens hands each text to tokens(), which drives
 * yarelNextToken until the end token or a malformed one and turns the steps into strings to
 * compare. The last test drives the parser itself, because it checks the parser's pointers against
 * the bounds of the text rather than the token contents.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "interp/tokenizer.h"

namespace {

// The text lives in a block of exactly its own size, so that a read past
// its terminator is caught by the address sanitizer.
struct ExactText {
    std::unique_ptr<char[]> block;
    explicit ExactText(const std::string& s) : block(new char[s.size() + 1]) {
        memcpy(block.get(), s.c_str(), s.size() + 1);
    }
    const char* get() const { return block.get(); }
};

// Tokens as "KIND:text" (a variable with a subscript as "PT_VAR:name(sub)").
std::vector<std::string> tokens(const std::string& source, int* malformed_at = nullptr) {
    // The parser points into this block, so the block must outlive the loop; each token is copied
    // into a string before the function returns.
    ExactText text(source);
    yarelParser p;
    yarelParserInit(&p, text.get());
    std::vector<std::string> out;
    // The bound turns a tokenizer that stops advancing into a failed comparison instead of a hang.
    for (int guard = 0; guard < 1000; ++guard) {
        // A nonzero return means a malformed token. The scan stops there and the fields of p are
        // not read.
        if (yarelNextToken(&p)) {
            if (malformed_at) *malformed_at = (int)out.size();
            out.push_back("MALFORMED");
            break;
        }
        // A token may have no start pointer; an empty string stands in, since std::string must not
        // be built from null.
        std::string t = std::string(yarelTokenNames[p.type]) + ":" +
                        std::string(p.start ? p.start : "", (size_t)yarelTokenLength(&p));
        // Name and subscript are separate spans: `$a(1 2)` gives the name `a` and the subscript `1
        // 2`, joined here as `PT_VAR:a(1 2)`.
        if (p.type == PT_VAR && p.has_subscript)
            t += "(" + std::string(p.subscript_start, (size_t)p.subscript_len) + ")";
        out.push_back(t);
        if (p.type == PT_EOF) break;
    }
    return out;
}

struct TokenCase {
    const char* text;
    std::vector<std::string> expected;
};

void expectTokens(const std::vector<TokenCase>& cases) {
    for (const TokenCase& c : cases) {
        EXPECT_EQ(tokens(c.text), c.expected) << "text: [" << c.text << "]";
    }
}

}  // namespace

// A text that stops inside a command gets an empty PT_EOL before PT_EOF, while `a\n` has already
// ended its command and gets none. Leading blanks count as PT_EOL, not PT_SEP.
TEST(Tokenizer, CommandsAndSeparators) {
    expectTokens({
        {"a;b", {"PT_ESC:a", "PT_EOL:;", "PT_ESC:b", "PT_EOL:", "PT_EOF:"}},
        {"a ; b", {"PT_ESC:a", "PT_SEP: ", "PT_EOL:; ", "PT_ESC:b", "PT_EOL:", "PT_EOF:"}},
        {"a\r\nb", {"PT_ESC:a", "PT_EOL:\r\n", "PT_ESC:b", "PT_EOL:", "PT_EOF:"}},
        {"a\rb", {"PT_ESC:a", "PT_EOL:\r", "PT_ESC:b", "PT_EOL:", "PT_EOF:"}},
        {"a \t b", {"PT_ESC:a", "PT_SEP: \t ", "PT_ESC:b", "PT_EOL:", "PT_EOF:"}},
        {"  a", {"PT_EOL:  ", "PT_ESC:a", "PT_EOL:", "PT_EOF:"}},
        {"", {"PT_EOF:"}},
        {"a\n", {"PT_ESC:a", "PT_EOL:\n", "PT_EOF:"}},
    });
}

// An unclosed brace or quote is not malformed: the token runs to the end of the text. Inside
// braces a quoted `}` does not close the group, yet a lone quote, as in `{x "y}`, does not hide
// the closing brace.
TEST(Tokenizer, QuotesAndBraces) {
    expectTokens({
        {"\"a;b\"", {"PT_ESC:a;b", "PT_EOL:", "PT_EOF:"}},
        {"{a;b}", {"PT_STR:a;b", "PT_EOL:", "PT_EOF:"}},
        {"{a {b} c}", {"PT_STR:a {b} c", "PT_EOL:", "PT_EOF:"}},
        {"{a \"}\" b}", {"PT_STR:a \"}\" b", "PT_EOL:", "PT_EOF:"}},
        {"{x \"y}", {"PT_STR:x \"y}", "PT_EOL:", "PT_EOF:"}},
        {"{open", {"PT_STR:open", "PT_EOL:", "PT_EOF:"}},
        {"\"open", {"PT_ESC:open", "PT_EOL:", "PT_EOF:"}},
        {"a(\"key\")", {"PT_ESC:a(\"key\"", "PT_ESC:)", "PT_EOL:", "PT_EOF:"}},
        {"\"a $x b\"", {"PT_ESC:a ", "PT_VAR:x", "PT_ESC: b", "PT_EOL:", "PT_EOF:"}},
        {"{a\\}b}", {"PT_STR:a\\}b", "PT_EOL:", "PT_EOF:"}},
    });
}

// The newline that ends a comment is not part of it, so `a;# c\nb` yields two PT_EOL tokens in a
// row.
TEST(Tokenizer, CommentsOnlyAtCommandStart) {
    expectTokens({
        {"# x\nb", {"PT_EOL:\n", "PT_ESC:b", "PT_EOL:", "PT_EOF:"}},
        {"puts #x", {"PT_ESC:puts", "PT_SEP: ", "PT_ESC:#x", "PT_EOL:", "PT_EOF:"}},
        {"a;# c\nb", {"PT_ESC:a", "PT_EOL:;", "PT_EOL:\n", "PT_ESC:b", "PT_EOL:", "PT_EOF:"}},
        {"# only a comment", {"PT_EOF:"}},
    });
}

TEST(Tokenizer, Variables) {
    expectTokens({
        {"$ x", {"PT_STR:$", "PT_SEP: ", "PT_ESC:x", "PT_EOL:", "PT_EOF:"}},
        {"$a(1 2)", {"PT_VAR:a(1 2)", "PT_EOL:", "PT_EOF:"}},
        {"$a.b::c", {"PT_VAR:a.b::c", "PT_EOL:", "PT_EOF:"}},
        {"$::x", {"PT_VAR:::x", "PT_EOL:", "PT_EOF:"}},
        {"$$x", {"PT_VAR:$x", "PT_EOL:", "PT_EOF:"}},
        {"${my var}", {"PT_VAR:{my var}", "PT_EOL:", "PT_EOF:"}},
        {"$a(b(c))", {"PT_VAR:a(b(c))", "PT_EOL:", "PT_EOF:"}},
        {"$a(x", {"PT_VAR:a", "PT_ESC:(x", "PT_EOL:", "PT_EOF:"}},
        {"x$a", {"PT_ESC:x", "PT_VAR:a", "PT_EOL:", "PT_EOF:"}},
        {"$a:::b", {"PT_VAR:a", "PT_ESC::::b", "PT_EOL:", "PT_EOF:"}},
    });
}

// Braces shield a `]` but quotes do not: `[a [b] "]" c]` ends at the bracket between the quotes
// and leaves `" c]` as a further token.
TEST(Tokenizer, BracketsAndExpansion) {
    expectTokens({
        {"[a [b] \"]\" c]", {"PT_CMD:a [b] \"", "PT_ESC:\" c]", "PT_EOL:", "PT_EOF:"}},
        {"[a {]} b]", {"PT_CMD:a {]} b", "PT_EOL:", "PT_EOF:"}},
        {"[open", {"PT_CMD:open", "PT_EOL:", "PT_EOF:"}},
        {"abc$x[c]d", {"PT_ESC:abc", "PT_VAR:x", "PT_CMD:c", "PT_ESC:d", "PT_EOL:", "PT_EOF:"}},
        {"{*}$list", {"PT_EXPAND:", "PT_VAR:list", "PT_EOL:", "PT_EOF:"}},
        {"{*}", {"PT_EXPAND:", "PT_EOL:", "PT_EOF:"}},
    });
}

TEST(Tokenizer, Backslashes) {
    expectTokens({
        {"\\$x", {"PT_ESC:\\$x", "PT_EOL:", "PT_EOF:"}},
        {"\"\\$x\"", {"PT_ESC:\\$x", "PT_EOL:", "PT_EOF:"}},
        {"a\\ b", {"PT_ESC:a\\ b", "PT_EOL:", "PT_EOF:"}},
        {"\"a\\\"b\"", {"PT_ESC:a\\\"b", "PT_EOL:", "PT_EOF:"}},
        {"[a \\] b]", {"PT_CMD:a \\] b", "PT_EOL:", "PT_EOF:"}},
    });
}

// Only the last entry is compared, as good tokens may come first, such as the `x` in `x ${`. `{*}`
// is malformed before a blank but accepted at the end of the text.
TEST(Tokenizer, MalformedTokens) {
    for (const char* text : {"$(a)", "$)", "${abc", "{*} $list", "{*}\tx", "x ${"}) {
        std::vector<std::string> t = tokens(text);
        ASSERT_FALSE(t.empty());
        EXPECT_EQ(t.back(), "MALFORMED") << text;
    }
}

// Whatever a text ends with, every token stays inside it and the scan ends.
TEST(Tokenizer, NeverReadsPastTheEnd) {
    const char* endings[] = {"\\",      "a\\",   "a\\ ",   "\"a\\",   "\"a\\ ", "{a\\",  "{a\\\\",
                             "[a\\",    "$",     "$$",     "$::",     "${",     "$a(",   "$a(1",
                             "\"",      "{",     "[",      "{*",      "{*}",    "#",     "a\"b\\",
                             "\"a\"\\", "$a\\ ", "x\\ \\", "\"\\\\", "\"\\ ",  "\\ ",   "a\"\\ "};
    for (const char* ending : endings) {
        // Each ending is tried alone, after a finished word and inside an open quote.
        for (const std::string& prefix : {std::string(), std::string("cmd "), std::string("\"q ")}) {
            const std::string source = prefix + ending;
            ExactText text(source);
            yarelParser p;
            yarelParserInit(&p, text.get());
            const char* first = text.get();
            const char* last = text.get() + source.size();  // the terminator
            int count = 0;
            for (; count < 100; ++count) {
                if (yarelNextToken(&p)) break;
                ASSERT_GE(p.len, 0) << source;
                ASSERT_TRUE(p.p >= first && p.p <= last) << source;
                // The end pointer is the token's last character, so it must lie before the
                // terminator; empty tokens have no span to check.
                if (yarelTokenLength(&p) > 0) {
                    ASSERT_GE(p.start, first) << source;
                    ASSERT_LT(p.end, last) << source;
                }
                if (p.type == PT_EOF) break;
            }
            EXPECT_LT(count, 100) << "no end for [" << source << "]";
        }
    }
}
