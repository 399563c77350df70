// A user library without the word hook.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) int32_t SomethingElse(int32_t x) { return x + 1; }
