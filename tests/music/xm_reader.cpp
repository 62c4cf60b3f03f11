/*
 * Checks an XM module in file order: the fixed header and order table, then each pattern's packed
 * cells, then each instrument's header, sample headers and sample data. A Cursor holds the read
 * position, and each section calls fits on its bytes before reading little-endian fields relative
 * to that position. Reading stops at the first inconsistency, with its text in error and the
 * fields read so far kept, while success leaves error empty and bytes_read at the end of the last
 * sample's data.
 */
#include "xm_reader.h"

#include <cstring>

namespace {

// The readers do no bounds checks of their own, so callers must call fits for the whole range
// first.
struct Cursor {
    std::span<const uint8_t> file;
    size_t at = 0;
    // Tests at <= size first, so that at + count can never overflow: with size 100 and at 90,
    // fits(10) is true and fits(11) is false.
    bool fits(size_t count) const { return at <= file.size() && count <= file.size() - at; }
    unsigned u8(size_t offset) const { return file[at + offset]; }
    // Low byte first: the bytes 0x04 0x01 give 0x0104.
    unsigned u16(size_t offset) const { return u8(offset) | (u8(offset + 1) << 8); }
    uint32_t u32(size_t offset) const { return u16(offset) | (static_cast<uint32_t>(u16(offset + 2)) << 16); }
};

}  // namespace

XmFileInfo read_xm(std::span<const uint8_t> file) {
    XmFileInfo info;
    Cursor c{file, 0};
    // The 80 bytes reach the last fixed field, at offsets 78 and 79.
    if (!c.fits(80)) return info.error = "file shorter than the XM header", info;
    if (std::memcmp(file.data(), "Extended Module: ", 17) != 0) return info.error = "no XM signature", info;
    // Byte 37 follows the 17-byte signature and a 20-byte name.
    if (c.u8(37) != 0x1A) return info.error = "no 0x1A after the module name", info;
    info.version = static_cast<int>(c.u16(58));
    info.header_size = c.u32(60);
    info.song_length = static_cast<int>(c.u16(64));
    info.restart = static_cast<int>(c.u16(66));
    info.channels = static_cast<int>(c.u16(68));
    info.patterns = static_cast<int>(c.u16(70));
    info.instruments = static_cast<int>(c.u16(72));
    info.speed = static_cast<int>(c.u16(76));
    info.bpm = static_cast<int>(c.u16(78));
    if (info.version != 0x0104) return info.error = "version is not 0x0104", info;
    // header_size counts from offset 60: 20 bytes of fields (60 to 79) plus a 256-entry order
    // table starting at 80.
    if (info.header_size < 20 + 256) return info.error = "header too small for the order table", info;
    // Together with the size check above, this keeps every order entry read below inside the file.
    if (!c.fits(60 + static_cast<size_t>(info.header_size))) return info.error = "header runs past the end", info;
    if (info.song_length < 1 || info.song_length > 256) return info.error = "song length out of range", info;
    if (info.channels < 1 || info.channels > 32) return info.error = "channel count out of range", info;
    if (info.patterns < 1 || info.patterns > 256) return info.error = "pattern count out of range", info;
    if (info.instruments > 128) return info.error = "instrument count out of range", info;
    for (int i = 0; i < info.song_length; ++i) {
        const int order = static_cast<int>(c.u8(80 + static_cast<size_t>(i)));
        if (order >= info.patterns) return info.error = "order entry names a missing pattern", info;
        info.orders.push_back(order);
    }
    // Patterns start where header_size says the header ends, not at a fixed offset.
    c.at = 60 + info.header_size;

    for (int p = 0; p < info.patterns; ++p) {
        if (!c.fits(9)) return info.error = "pattern header past the end", info;
        const uint32_t header_length = c.u32(0);
        const unsigned rows = c.u16(5);
        const unsigned packed_size = c.u16(7);
        // Offsets 0 to 8 hold the header fields, so a header_length under 9 would overlap the cell
        // data.
        if (header_length < 9 || c.u8(4) != 0) return info.error = "bad pattern header", info;
        if (rows < 1 || rows > 256) return info.error = "pattern row count out of range", info;
        if (!c.fits(static_cast<size_t>(header_length) + packed_size)) return info.error = "pattern data past the end", info;
        // Every cell must decode, and the data must hold exactly rows x channels cells.
        const std::span<const uint8_t> data = file.subspan(c.at + header_length, packed_size);
        size_t at = 0;
        size_t cells = 0;
        while (at < data.size()) {
            uint8_t fields[5] = {0, 0, 0, 0, 0};
            const uint8_t first = data[at];
            // A first byte with bit 7 set is a mask of which of the five fields follow. Otherwise
            // all five follow, and that byte is itself the first field. For example, 0x83 gives
            // mask 0x03, so two field bytes follow it.
            const unsigned mask = first & 0x80 ? first & 0x1F : 0x1F;
            if (first & 0x80) ++at;
            for (unsigned i = 0; i < 5; ++i)
                if (mask & (1u << i)) {
                    if (at >= data.size()) return info.error = "pattern cell cut short", info;
                    fields[i] = data[at++];
                }
            if (fields[0] > 97) return info.error = "note out of range", info;
            // 0 stands for no instrument, so values up to the instrument count pass.
            if (fields[1] > info.instruments) return info.error = "cell names a missing instrument", info;
            ++cells;
        }
        // An empty pattern (packed_size 0) holds no cells and skips this count.
        if (packed_size != 0 && cells != static_cast<size_t>(rows) * static_cast<size_t>(info.channels))
            return info.error = "pattern does not hold rows x channels cells", info;
        info.pattern_rows.push_back(static_cast<int>(rows));
        c.at += header_length + packed_size;
    }

    for (int i = 0; i < info.instruments; ++i) {
        if (!c.fits(29)) return info.error = "instrument header past the end", info;
        const uint32_t header_size = c.u32(0);
        const unsigned sample_count = c.u16(27);
        // 29 bytes reach the sample count at offset 27; the header size counts from the
        // instrument's start.
        if (header_size < 29 || !c.fits(header_size)) return info.error = "instrument header size bad", info;
        uint32_t sample_header_size = 40;
        // The sample header size at offset 29 is read only when there are samples, otherwise it
        // stays at 40.
        if (sample_count > 0) {
            if (header_size < 33) return info.error = "instrument header too small", info;
            sample_header_size = c.u32(29);
            if (sample_header_size < 40) return info.error = "sample header too small", info;
        }
        c.at += header_size;
        std::vector<XmSampleInfo> own;
        for (unsigned s = 0; s < sample_count; ++s) {
            if (!c.fits(sample_header_size)) return info.error = "sample header past the end", info;
            XmSampleInfo sample;
            sample.length_bytes = c.u32(0);
            sample.loop_start_bytes = c.u32(4);
            sample.loop_length_bytes = c.u32(8);
            sample.type = static_cast<uint8_t>(c.u8(14));
            // The second test subtracts instead of adding, so the length plus the loop start
            // cannot overflow.
            if ((sample.type & 3) != 0 &&
                (sample.loop_start_bytes > sample.length_bytes ||
                 sample.loop_length_bytes > sample.length_bytes - sample.loop_start_bytes))
                return info.error = "sample loop outside the sample", info;
            if ((sample.type & 0x10) && (sample.length_bytes % 2 != 0 || sample.loop_start_bytes % 2 != 0 ||
                                         sample.loop_length_bytes % 2 != 0))
                return info.error = "16-bit sample with an odd byte count", info;
            own.push_back(sample);
            c.at += sample_header_size;
        }
        // All sample data follows all sample headers of the instrument, in the same order.
        for (const XmSampleInfo& sample : own) {
            if (!c.fits(sample.length_bytes)) return info.error = "sample data past the end", info;
            c.at += sample.length_bytes;
            info.samples.push_back(sample);
        }
    }
    info.bytes_read = c.at;
    return info;
}
