// make_music OUTPUT.xm: composes the demo's music and writes it as an XM file.
// The same bytes come out on every run.
#include <cstdio>
#include <exception>
#include <fstream>

#include "composition.h"
#include "xm_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_music OUTPUT.xm\n");
        return 2;
    }
    try {
        const std::vector<uint8_t> bytes = write_xm(compose_talu());
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "make_music: cannot write %s\n", argv[1]);
            return 1;
        }
        std::printf("make_music: wrote %zu bytes to %s\n", bytes.size(), argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_music: %s\n", error.what());
        return 1;
    }
    return 0;
}
