/*
 * Writes a small XM module byte by byte from a TestXm: the header and 256-entry order table, one
 * pattern per order entry, then one instrument holding one looped square-wave sample;
 * play_short_song then loads those bytes through the music module and plays them. Every multi-byte
 * field goes through put16 or put32, low byte first.
 */
#include "short_song.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>

#include "flow/music.h"

namespace {

void put16(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Copies at most width bytes of text and pads with zeros, so a longer text is cut and a text of
// exactly width bytes gets no terminator.
void put_text(std::vector<uint8_t>& out, const char* text, size_t width) {
    const size_t length = std::strlen(text);
    for (size_t i = 0; i < width; ++i) out.push_back(i < length ? static_cast<uint8_t>(text[i]) : 0);
}

void put_zeros(std::vector<uint8_t>& out, size_t count) { out.insert(out.end(), count, 0); }

}  // namespace

std::vector<uint8_t> build_test_xm(const TestXm& song) {
    std::vector<uint8_t> out;
    put_text(out, "Extended Module: ", 17);
    put_text(out, "test song", 20);
    out.push_back(0x1A);
    put_text(out, "taluvern tests", 20);
    put16(out, 0x0104);
    // The count includes this field: 4 bytes, eight 2-byte fields and the 256-byte order table, 4
    // + 16 + 256 = 276.
    put32(out, 276);  // header size from here: fields and the order table
    put16(out, song.order_count);
    put16(out, song.restart);
    put16(out, song.channels);
    put16(out, song.order_count);  // patterns
    put16(out, 1);                 // instruments
    put16(out, 1);                 // linear frequency table
    put16(out, song.speed);
    put16(out, song.bpm);
    for (int i = 0; i < 256; ++i) out.push_back(i < song.order_count ? static_cast<uint8_t>(i) : 0);

    for (int pattern = 0; pattern < song.order_count; ++pattern) {
        std::vector<uint8_t> cells;
        for (int row = 0; row < song.rows; ++row)
            for (int channel = 0; channel < song.channels; ++channel) {
                // Row 0 channel 0 is checked first, so with one-row patterns the jump cell is
                // never written.
                if (row == 0 && channel == 0) {
                    cells.push_back(0x80 | 0x01 | 0x02);  // note and instrument follow
                    // 49 + 2 * (pattern % 12): pattern 0 gets 49, pattern 3 gets 55, and pattern
                    // 12 repeats pattern 0's note.
                    cells.push_back(static_cast<uint8_t>(49 + 2 * (pattern % 12)));
                    cells.push_back(1);
                } else if (song.jump >= 0 && pattern == song.order_count - 1 && row == song.rows - 1 &&
                           channel == 0) {
                    cells.push_back(0x80 | 0x08 | 0x10);  // effect and parameter follow
                    cells.push_back(0x0B);                 // position jump
                    cells.push_back(static_cast<uint8_t>(song.jump));
                } else {
                    cells.push_back(0x80);  // empty
                }
            }
        // Pattern header: its own length 9 = 4 + 1 + 2 + 2, packing type 0, the row count and the
        // packed data size.
        put32(out, 9);
        out.push_back(0);
        put16(out, song.rows);
        put16(out, static_cast<int>(cells.size()));
        out.insert(out.end(), cells.begin(), cells.end());
    }

    // Instrument with one sample.
    constexpr uint32_t sample_length = 64;
    // 263 = 4 size + 22 name + 1 type + 2 sample count + 4 sample header size + 96 + 96 + 14 + 2
    // fadeout + 22 reserved.
    put32(out, 263);
    put_text(out, "square", 22);
    out.push_back(0);
    put16(out, 1);
    put32(out, 40);
    put_zeros(out, 96);       // every note plays sample 0
    put_zeros(out, 48 + 48);  // envelopes
    put_zeros(out, 14);       // envelope counts and flags, vibrato
    put16(out, 0);            // no fadeout
    put_zeros(out, 22);
    put32(out, sample_length);
    put32(out, 0);              // loop start
    put32(out, sample_length);  // loop length
    out.push_back(64);          // volume
    out.push_back(0);           // finetune
    out.push_back(1);           // 8-bit, forward loop
    out.push_back(128);         // panning
    out.push_back(0);           // relative note
    out.push_back(0);
    put_text(out, "square", 22);
    int8_t previous = 0;
    for (uint32_t i = 0; i < sample_length; ++i) {
        const int8_t value = i < sample_length / 2 ? 96 : -96;
        // Only bytes 0 and 32 are nonzero: 96, then -96 - 96 = -192, which wraps modulo 256 to 64
        // and back to -96 when the deltas are summed in 8 bits.
        out.push_back(static_cast<uint8_t>(static_cast<int8_t>(value - previous)));  // delta coded
        previous = value;
    }
    return out;
}

TestXm ending_song() {
    TestXm song;
    song.restart = song.order_count;
    return song;
}

void play_short_song(const TestXm& song) {
    music_open();
    const std::vector<uint8_t> bytes = build_test_xm(song);
    std::unique_ptr<MusicModule> module = music_load_memory(bytes.data(), bytes.size(), "test.xm");
    ASSERT_NE(nullptr, module);
    music_play(std::move(module));
}
