// Evaluates random script text in a fresh interpreter.
#include "tests/fuzz/fuzz_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start_once();
    std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::Session session;
    yarelEval(&session.interp, text.c_str(), 0);
    return 0;
}
