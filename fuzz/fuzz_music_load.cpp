// libFuzzer target: the music loader on any bytes.  libopenmpt itself is not
// instrumented; the fuzzer steers by our own checks around it and by the walk
// over the order list and pattern effects that decides whether a song ends,
// which runs on every module that loads.
#include <cstdint>
#include <cstdlib>

#include "flow/music.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MusicModule* module = nullptr;
    const AudioResult result = module_load_memory(data, size, "fuzz.xm", &module);
    if (result != AudioResult::ok) {
        if (module != nullptr) std::abort();
        return 0;
    }
    if (module == nullptr) std::abort();
    module_free(module);
    return 0;
}
