/*
 * Reads an XM module straight from its bytes without playing it. It checks the signature and takes
 * song length, restart position and channel count from fixed header offsets. It then checks
 * whether the pattern, instrument and sample data the headers describe fits in the file. It also
 * follows the order list through Bxx and Dxx effects to tell whether playback ever runs off the
 * end. read_pattern_flow decodes only each cell's effect and parameter into per-row RowFlow
 * values, which xm_steps_past_end walks with one visited flag per order and row. The fixed-offset
 * reads up to byte 73 assume a header that passed is_xm_header.
 */
#include "flow/xm_layout.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr char xm_signature[] = "Extended Module: ";
constexpr size_t xm_signature_length = sizeof(xm_signature) - 1;

int read_le16(const uint8_t* bytes) { return bytes[0] | (bytes[1] << 8); }
uint32_t read_le32(const uint8_t* bytes) {
    return static_cast<uint32_t>(read_le16(bytes)) | (static_cast<uint32_t>(read_le16(bytes + 2)) << 16);
}

// The order flow of one pattern row: where a position jump (Bxx) goes and to
// which row a pattern break (Dxx) leads; -1 for none.  With several in one
// row the rightmost channel's counts.
struct RowFlow {
    int jump = -1;
    int break_row = -1;
};

struct PatternFlow {
    int rows = 64;
    std::vector<RowFlow> flow;  // empty: no jumps or breaks at all
};

// Reads the patterns' jumps and breaks from an XM file; false if the
// pattern data is cut off or malformed.
bool read_pattern_flow(const uint8_t* data, size_t size, int channels, std::vector<PatternFlow>& patterns) {
    const int pattern_count = read_le16(data + 70);
    // The header-size field at 60 counts from offset 60 itself, so a value of 276 puts the first
    // pattern at byte 336.
    size_t at = 60 + static_cast<size_t>(read_le32(data + 60));
    patterns.assign(static_cast<size_t>(pattern_count), PatternFlow{});
    for (PatternFlow& pattern : patterns) {
        // Testing at > size first keeps size - at from wrapping.
        if (at > size || size - at < 9) return false;
        const uint32_t header_length = read_le32(data + at);
        // Pattern header: 4-byte length, packing type at 4, row count at 5, packed data size at 7.
        pattern.rows = read_le16(data + at + 5);
        const size_t packed_size = static_cast<size_t>(read_le16(data + at + 7));
        if (header_length < 9 || size - at < header_length) return false;
        at += header_length;
        if (size - at < packed_size) return false;
        if (pattern.rows == 0) pattern.rows = 64;
        // At most 256 rows keeps the walk's index order * 256 + row inside its table.
        if (pattern.rows > 256) return false;  // the format's limit, and the walk's
        const uint8_t* cell = data + at;
        const uint8_t* const end = cell + packed_size;
        at += packed_size;
        // A pattern with no data keeps an empty flow, so every row counts as plain.
        if (packed_size == 0) continue;
        pattern.flow.assign(static_cast<size_t>(pattern.rows), RowFlow{});
        for (int row = 0; row < pattern.rows; ++row)
            for (int channel = 0; channel < channels; ++channel) {
                uint8_t fields[5] = {};
                if (cell >= end) return false;
                const uint8_t first = *cell;
                // High bit set: bits 0 to 4 say which of note, instrument, volume, effect and
                // parameter follow; otherwise all five bytes are stored.
                if ((first & 0x80) != 0) {
                    ++cell;
                    for (int bit = 0; bit < 5; ++bit)
                        if ((first & (1 << bit)) != 0) {
                            if (cell >= end) return false;
                            fields[bit] = *cell++;
                        }
                } else {
                    if (end - cell < 5) return false;
                    for (uint8_t& field : fields) field = *cell++;
                }
                RowFlow& flow = pattern.flow[static_cast<size_t>(row)];
                if (fields[3] == 0x0B) flow.jump = fields[4];
                // The Dxx parameter is read as two decimal digits: 0x12 gives 1 * 10 + 2 = 12.
                if (fields[3] == 0x0D) flow.break_row = (fields[4] >> 4) * 10 + (fields[4] & 0x0F);
            }
    }
    return true;
}

}  // namespace

bool is_xm_header(const uint8_t* data, size_t size) {
    return size >= xm_header_minimum && std::memcmp(data, xm_signature, xm_signature_length) == 0;
}

XmHeader read_xm_header(const uint8_t* data) {
    return {read_le16(data + 64), read_le16(data + 66), read_le16(data + 68)};
}

bool xm_steps_past_end(const uint8_t* data, size_t size, int song_length, int channels) {
    std::vector<PatternFlow> patterns;
    // The order table starts at byte 80, one byte per entry.
    if (size < 80 + static_cast<size_t>(song_length)) return true;
    if (!read_pattern_flow(data, size, channels, patterns)) return true;  // the player stops where the data does
    const PatternFlow empty_pattern;
    std::vector<bool> played(static_cast<size_t>(song_length) * 256, false);
    int order = 0;
    int row = 0;
    for (;;) {
        if (order >= song_length) return true;
        const int pattern_number = data[80 + order];
        // A pattern number beyond the patterns read counts as an empty 64-row pattern.
        const PatternFlow& pattern = pattern_number < static_cast<int>(patterns.size())
                                         ? patterns[static_cast<size_t>(pattern_number)]
                                         : empty_pattern;
        // A break to a row the pattern lacks starts it at row 0.
        if (row >= pattern.rows) row = 0;
        const size_t index = static_cast<size_t>(order) * 256 + static_cast<size_t>(row);
        // The next position depends only on order and row, so a repeat means an endless loop; at
        // most song_length * 256 steps are taken.
        if (played[index]) return false;
        played[index] = true;
        const RowFlow flow = pattern.flow.empty() ? RowFlow{} : pattern.flow[static_cast<size_t>(row)];
        if (flow.jump >= 0) {
            order = flow.jump;
            // A jump and a break in one row go to the jump's order at the break's row.
            row = flow.break_row >= 0 ? flow.break_row : 0;
        } else if (flow.break_row >= 0) {
            ++order;
            row = flow.break_row;
        } else if (++row >= pattern.rows) {
            ++order;
            row = 0;
        }
    }
}

bool xm_cut_off(const uint8_t* data, size_t size) {
    // 64-bit sums of 32-bit lengths cannot wrap past size.
    uint64_t at = 60 + static_cast<uint64_t>(read_le32(data + 60));
    const auto fits = [&](uint64_t length) { return at + length <= size; };
    for (int pattern = read_le16(data + 70); pattern > 0; --pattern) {
        if (!fits(9)) return true;
        // Each pattern spans its header length plus its packed data size.
        at += read_le32(data + at) + static_cast<uint64_t>(read_le16(data + at + 7));
    }
    for (int instrument = read_le16(data + 72); instrument > 0; --instrument) {
        // An instrument header's size is at 0 and its sample count at 27.
        if (!fits(29)) return true;
        const uint64_t header_size = read_le32(data + at);
        const int sample_count = read_le16(data + at + 27);
        if (sample_count == 0) {
            at += header_size;
            continue;
        }
        if (!fits(33)) return true;
        // Read before at moves past the instrument header, since it sits inside that header.
        const uint64_t sample_header_size = read_le32(data + at + 29);
        at += header_size;
        uint64_t sample_bytes = 0;
        for (int sample = 0; sample < sample_count; ++sample) {
            // At least 18 bytes are needed to read the length and byte 17.
            if (!fits(std::max<uint64_t>(sample_header_size, 18))) return true;
            const uint64_t length = read_le32(data + at);
            // 0xAD in the reserved byte: ModPlug's 4-bit ADPCM, half the bytes
            // and a 16-byte table.
            sample_bytes += data[at + 17] == 0xAD ? (length + 1) / 2 + 16 : length;
            at += sample_header_size;
        }
        // Sample data follows all of the instrument's sample headers.
        at += sample_bytes;
    }
    return at > size;
}
