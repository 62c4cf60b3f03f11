#pragma once
// Packed pictures: the program's own dictionary coder.
//
// A blob is a little-endian int32 size field followed by its payload.
//   size >= 0: a code stream that unpacks to `size` bytes;
//   size <  0: the next -size bytes are the unpacked data, stored verbatim.
// Code stream: bits least significant first; each token is a dictionary index
// of the current width (8..12 bits) followed by an 8-bit literal, except the
// last token, whose string ends exactly at `size`.  The dictionary starts with
// the 256 single bytes and is reset after entry 4095 is added.
#include <cstddef>
#include <cstdint>
#include <vector>

// First 20 bytes of every unpacked picture; width and height are big-endian.
struct ImageHeader {
    char signature[12];  // "BytePerPixel", no terminator
    uint8_t width_be[2];
    uint8_t height_be[2];
    uint8_t reserved[4];  // zero
};
static_assert(sizeof(ImageHeader) == 20);

// Unpacked picture layout: header, 768-byte palette (8-bit values), pixels.
inline constexpr size_t image_palette_offset = 20;
inline constexpr size_t image_pixel_offset = 788;

ImageHeader make_image_header(uint16_t width, uint16_t height);

// The whole blob, size field included; the decoder never reads past `length`.
struct PackedImage {
    const uint8_t* bytes;
    size_t length;
};

enum class UnpackResult {
    ok,
    truncated,        // the blob ends before the data it announces
    bad_code,         // a code at or above the next free dictionary index
    string_past_end,  // a string or literal that runs past the declared size
    out_of_memory,
    wrong_size,  // the size field is not the size the caller expects
};

// For callers that take a picture of any size (the decoder's own tests, the
// fuzz target): the blob's size field is trusted, within what its payload
// could possibly hold.  The program and the tools always name the size.
inline constexpr size_t any_image_size = SIZE_MAX;

// Unpacks `packed` into `image` (resized to the unpacked length), which must
// be `expected_size` bytes long; a size field that says otherwise is refused
// before anything is allocated.  On failure `image` is left empty and nothing
// outside the blob, the dictionary or the output was touched.
UnpackResult unpack_image(const PackedImage& packed, size_t expected_size, std::vector<uint8_t>& image);
const char* unpack_result_text(UnpackResult result);

// Encoder for the same format: size field, code stream (greedy longest
// match), and zero spare bytes that keep the decoder's read-ahead inside.
std::vector<uint8_t> pack_image(const uint8_t* data, size_t size);
