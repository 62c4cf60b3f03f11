// libFuzzer target: the music loader on any bytes.  libopenmpt itself is not
// instrumented; the fuzzer steers by our own checks around it and by the walk
// over the order list and pattern effects that decides whether a song ends,
// which runs on every module that loads.
#include <cstdint>

#include "flow/music.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Loaded or refused, the song is freed here.
    music_load_memory(data, size, "fuzz.xm");
    return 0;
}
