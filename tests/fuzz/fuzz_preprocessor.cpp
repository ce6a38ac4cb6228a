// Runs random script text through the macro preprocessor and the number
// literal rewrite, as the program does before it evaluates a script.
#include "tests/fuzz/fuzz_setup.h"
#include "interp/number_literals.h"
#include "interp/preprocessor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start_once();
    fuzz::Session session;
    char* text = static_cast<char*>(std::malloc(size + 1));
    if (!text) return 0;
    std::memcpy(text, data, size);
    text[size] = 0;
    if (yarelPreprocess(&text, "", 1, 1, 0) > 0) yarelConvertNumberLiterals(&text);
    std::free(text);
    return 0;
}
