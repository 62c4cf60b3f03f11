// libFuzzer target: the picture decoder on any bytes.  Beyond the sanitizers'
// checks it holds the decoder to its promises: the size asked for or nothing,
// a refused size only where the size field differs, and a picture that
// unpacks packs again to a blob that unpacks to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "assets/packed_image.h"
#include "assets/pictures.h"

namespace {

// Limits that keep each run short: a larger size field is unpacked only at
// the program's two sizes (where it is refused), a larger picture is not
// packed again.
constexpr size_t any_size_limit = 1 << 20;
constexpr size_t round_trip_limit = 1 << 16;

void require(bool condition) {
    if (!condition) std::abort();
}

size_t announced_size(const uint8_t* data) {
    const int32_t field =
        int32_t(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24);
    return field < 0 ? size_t(-int64_t(field)) : size_t(field);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const PackedImage packed{data, size};
    // Any size first: its picture is the one packed again.
    const size_t expected_sizes[] = {any_image_size, font_image_size, background_image_size};
    std::vector<uint8_t> any_image;
    for (const size_t expected : expected_sizes) {
        if (expected == any_image_size && size >= 4 && announced_size(data) > any_size_limit) continue;
        std::vector<uint8_t> image;
        const UnpackResult result = unpack_image(packed, expected, image);
        if (expected != any_image_size && size >= 4 && announced_size(data) != expected)
            require(result == UnpackResult::wrong_size);
        if (result != UnpackResult::ok) {
            require(image.empty());
            continue;
        }
        require(size >= 4 && image.size() == announced_size(data));
        if (expected == any_image_size) any_image = std::move(image);
    }

    if (!any_image.empty() && any_image.size() <= round_trip_limit) {
        const std::vector<uint8_t> again = pack_image(any_image.data(), any_image.size());
        std::vector<uint8_t> back;
        require(unpack_image(PackedImage{again.data(), again.size()}, any_image.size(), back) == UnpackResult::ok);
        require(back == any_image);
    }
    return 0;
}
