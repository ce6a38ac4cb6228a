// Cuts random text into tokens and checks that every token lies inside it.
#include "tests/fuzz/fuzz_setup.h"
#include "interp/tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    yarelParser parser;
    yarelParserInit(&parser, begin);
    for (size_t guard = 0; guard <= 4 * size + 8; ++guard) {
        if (yarelNextToken(&parser) != 0) {
            // a malformed token; the parser stays usable
        }
        if (parser.type == PT_EOF) break;
        int n = yarelTokenLength(&parser);
        if (n > 0 && (parser.start < begin || parser.start + n > end)) std::abort();
    }
    return 0;
}
