#include "assets/packed_image.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

constexpr int dictionary_size = 4096;
constexpr int first_free_index = 256;
constexpr int first_code_width = 8;

// The longest string a code can name: entry 256 + k is at most k + 2 bytes
// long, and the highest entry a code can name is 4094 (4095 is reset away).
constexpr size_t longest_string = dictionary_size - first_free_index;

// Width and reset rules shared by the decoder and the encoder.
struct CodeWidth {
    int next_free = first_free_index;
    int width = first_code_width;
    int limit = 1 << first_code_width;

    // Called after every token; returns true when the dictionary was reset.
    bool after_token() {
        if (next_free > limit) {
            limit *= 2;
            ++width;
        }
        if (next_free == dictionary_size) {
            *this = CodeWidth{};
            return true;
        }
        return false;
    }
};

int32_t read_size_field(const uint8_t* bytes) {
    uint32_t raw = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return int32_t(raw);
}

// Least-significant-bit-first reader that only fetches bytes inside the blob.
// Fetching ahead is harmless; a field is refused only if its own bits lie
// beyond the end.
struct BitReader {
    const uint8_t* next;
    const uint8_t* end;
    uint64_t bits = 0;
    int count = 0;

    bool read(int width, uint32_t& value) {
        if (count < width) {
            while (count <= 56 && next != end) {
                bits |= uint64_t(*next++) << count;
                count += 8;
            }
            if (count < width) return false;
        }
        value = uint32_t(bits & ((uint64_t(1) << width) - 1));
        bits >>= width;
        count -= width;
        return true;
    }
};

// Copies an earlier string of the output to position `to`.  The string ends
// at or before `to`, so copying 16 bytes at a time forward never reads a byte
// of it that this copy already wrote; bytes written past its end are garbage
// that the following tokens overwrite.  Near the end of the output, where
// that spill would leave the block, the copy is exact.
inline void copy_string(uint8_t* out, size_t to, size_t from, size_t length, size_t size) {
    if (to + length + 16 <= size) {
        for (size_t k = 0; k < length; k += 16) std::memmove(out + to + k, out + from + k, 16);
    } else {
        std::memcpy(out + to, out + from, length);
    }
}

UnpackResult decode_stream(const uint8_t* payload, size_t payload_length, size_t size, uint8_t* out) {
    // Each entry's string already sits in the output (it is exactly the
    // output of the token that added it), so a token is one copy from there.
    uint32_t string_start[dictionary_size];
    uint16_t string_length[dictionary_size];

    BitReader reader{payload, payload + payload_length};
    CodeWidth state;
    size_t p = 0;
    while (p < size) {
        uint32_t code;
        if (!reader.read(state.width, code)) return UnpackResult::truncated;
        if (code >= uint32_t(state.next_free)) return UnpackResult::bad_code;

        size_t length = code < first_free_index ? 1 : string_length[code];
        if (length > size - p) return UnpackResult::string_past_end;
        if (code < first_free_index)
            out[p] = uint8_t(code);
        else
            copy_string(out, p, string_start[code], length, size);

        size_t end = p + length;
        if (end == size) break;  // the last token carries no literal

        uint32_t literal;
        if (!reader.read(8, literal)) return UnpackResult::truncated;
        out[end] = uint8_t(literal);
        string_start[state.next_free] = uint32_t(p);
        string_length[state.next_free] = uint16_t(length + 1);
        ++state.next_free;
        p = end + 1;
        state.after_token();
    }
    return UnpackResult::ok;
}

// Whether a code stream of `payload_length` bytes could possibly unpack to
// `size` bytes: every token takes 8 bits or more and yields at most one
// longest string plus its literal.  Refusing the rest up front keeps an
// absurd size field from allocating gigabytes for a few bytes of payload.
bool size_fits_payload(size_t size, size_t payload_length) {
    size_t max_tokens = payload_length;
    return size / (longest_string + 1) <= max_tokens;
}

}  // namespace

ImageHeader make_image_header(uint16_t width, uint16_t height) {
    ImageHeader header{};
    std::memcpy(header.signature, "BytePerPixel", sizeof header.signature);
    header.width_be[0] = uint8_t(width >> 8);
    header.width_be[1] = uint8_t(width);
    header.height_be[0] = uint8_t(height >> 8);
    header.height_be[1] = uint8_t(height);
    return header;
}

UnpackResult unpack_image(const PackedImage& packed, size_t expected_size, std::vector<uint8_t>& image) {
    image.clear();
    if (packed.length < 4) return UnpackResult::truncated;
    int32_t size_field = read_size_field(packed.bytes);
    const uint8_t* payload = packed.bytes + 4;
    size_t payload_length = packed.length - 4;

    size_t size = size_field < 0 ? size_t(-int64_t(size_field)) : size_t(size_field);
    if (expected_size != any_image_size && size != expected_size) return UnpackResult::wrong_size;
    if (size_field < 0 ? size > payload_length : !size_fits_payload(size, payload_length))
        return UnpackResult::truncated;

    try {
        image.resize(size);
    } catch (const std::bad_alloc&) {
        image = std::vector<uint8_t>();
        return UnpackResult::out_of_memory;
    }

    if (size_field < 0) {
        if (size != 0) std::memcpy(image.data(), payload, size);
        return UnpackResult::ok;
    }
    UnpackResult result = decode_stream(payload, payload_length, size, image.data());
    if (result != UnpackResult::ok) image = std::vector<uint8_t>();
    return result;
}

const char* unpack_result_text(UnpackResult result) {
    switch (result) {
        case UnpackResult::ok:
            return "ok";
        case UnpackResult::truncated:
            return "the packed data ends too early";
        case UnpackResult::bad_code:
            return "the packed data holds an unknown code";
        case UnpackResult::string_past_end:
            return "the packed data runs past its declared size";
        case UnpackResult::out_of_memory:
            return "not enough memory to unpack";
        case UnpackResult::wrong_size:
            return "the packed data announces a size other than expected";
    }
    return "unknown unpack result";
}

namespace {

// Least-significant-bit-first writer.  It also replays how a reader that tops
// up 16 bits at a time whenever it holds 16 or fewer would fetch, so the blob
// can be padded to cover that read-ahead.
struct BitWriter {
    std::vector<uint8_t>& out;
    uint64_t bits = 0;
    int count = 0;
    int read_ahead_held = 0;
    size_t read_ahead_bytes = 0;

    void write(uint32_t value, int width) {
        while (read_ahead_held <= 16) {  // looping covers a reader that refills twice
            read_ahead_held += 16;
            read_ahead_bytes += 2;
        }
        read_ahead_held -= width;

        bits |= uint64_t(value) << count;
        count += width;
        while (count >= 8) {
            out.push_back(uint8_t(bits));
            bits >>= 8;
            count -= 8;
        }
    }

    void finish(size_t payload_start) {
        if (count > 0) out.push_back(uint8_t(bits));
        size_t used = out.size() - payload_start;
        size_t padded = used + 2;
        if (padded < read_ahead_bytes) padded = read_ahead_bytes;
        out.resize(payload_start + padded, 0);
    }
};

// Children of dictionary entries, keyed by (entry, next byte); open
// addressing, cleared on every dictionary reset.
struct ChildTable {
    static constexpr uint32_t slots = 8192;
    static constexpr uint32_t empty = 0xFFFFFFFF;
    uint32_t keys[slots];
    uint16_t values[slots];

    void clear() { std::memset(keys, 0xFF, sizeof keys); }

    static uint32_t slot_of(uint32_t key) { return (key * 2654435761u) >> 19; }

    int find(uint32_t code, uint8_t byte) const {
        uint32_t key = code << 8 | byte;
        for (uint32_t i = slot_of(key);; i = (i + 1) & (slots - 1)) {
            if (keys[i] == key) return values[i];
            if (keys[i] == empty) return -1;
        }
    }

    void add(uint32_t code, uint8_t byte, uint16_t child) {
        uint32_t key = code << 8 | byte;
        uint32_t i = slot_of(key);
        while (keys[i] != empty) i = (i + 1) & (slots - 1);
        keys[i] = key;
        values[i] = child;
    }
};

}  // namespace

std::vector<uint8_t> pack_image(const uint8_t* data, size_t size) {
    if (size > size_t(std::numeric_limits<int32_t>::max()))
        throw std::length_error("pack_image: more than 2^31 - 1 bytes");

    std::vector<uint8_t> out;
    out.reserve(size / 2 + 16);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(size >> shift));

    auto children = std::make_unique<ChildTable>();
    children->clear();
    BitWriter writer{out};
    CodeWidth state;
    size_t p = 0;
    while (p < size) {
        // Greedy: the longest dictionary string matching the input at p.
        uint32_t code = data[p];
        size_t end = p + 1;
        while (end < size) {
            int child = children->find(code, data[end]);
            if (child < 0) break;
            code = uint32_t(child);
            ++end;
        }
        writer.write(code, state.width);
        if (end == size) break;  // the string reaches the last byte: no literal

        writer.write(data[end], 8);
        children->add(code, data[end], uint16_t(state.next_free));
        ++state.next_free;
        p = end + 1;
        if (state.after_token()) children->clear();
    }
    writer.finish(4);
    return out;
}
