/*
 * Turns an XmModule into the bytes of an XM file. write_xm checks the module-wide limits, writes
 * the fixed header and the 256-entry order table, then appends every pattern through put_pattern
 * and every instrument through put_instrument. All output is appended to one vector, with
 * multi-byte values little-endian. Pattern and instrument checks run mid-write, but a throw
 * discards the partly built vector, so the caller gets either the whole file or an exception.
 */
#include "xm_writer.h"

#include <stdexcept>

namespace {

void put_u8(std::vector<uint8_t>& out, unsigned value) { out.push_back(static_cast<uint8_t>(value)); }

// Low byte first: 0x0104 becomes 04 01.
void put_u16(std::vector<uint8_t>& out, unsigned value) {
    put_u8(out, value & 0xFF);
    put_u8(out, (value >> 8) & 0xFF);
}

// Low 16-bit half first, so 276 becomes 14 01 00 00.
void put_u32(std::vector<uint8_t>& out, uint32_t value) {
    put_u16(out, value & 0xFFFF);
    put_u16(out, value >> 16);
}

// Fixed-width text field, padded with `pad`.
void put_text(std::vector<uint8_t>& out, const std::string& text, size_t width, uint8_t pad) {
    // Exactly `width` bytes always come out. Longer text throws, shorter text is padded, and text
    // of exactly `width` bytes gets no terminator.
    if (text.size() > width) throw std::invalid_argument("text too long for its field: " + text);
    for (size_t i = 0; i < width; ++i) put_u8(out, i < text.size() ? static_cast<uint8_t>(text[i]) : pad);
}

void put_pattern(std::vector<uint8_t>& out, const XmPattern& pattern, int channels) {
    if (pattern.rows < 1 || pattern.rows > 256) throw std::invalid_argument("pattern row count out of range");
    // For example, 64 rows at 8 channels need exactly 512 cells, laid out row by row.
    if (pattern.cells.size() != static_cast<size_t>(pattern.rows) * static_cast<size_t>(channels))
        throw std::invalid_argument("pattern cell count does not match rows x channels");
    std::vector<uint8_t> packed;
    for (const XmCell& cell : pattern.cells) {
        if (cell.note > 97) throw std::invalid_argument("note out of range");
        const uint8_t fields[5] = {cell.note, cell.instrument, cell.volume, cell.effect, cell.param};
        // Bit i is set when field i is nonzero: bit 0 note through bit 4 param. An empty cell gets
        // mask 0 and packs to the single byte 0x80.
        unsigned mask = 0;
        for (unsigned i = 0; i < 5; ++i)
            if (fields[i] != 0) mask |= 1u << i;
        if (mask == 0x1F) {
            // All five present: the plain form is shorter (a note never has bit 7 set).
            for (uint8_t field : fields) put_u8(packed, field);
        } else {
            // For example, a cell with only a note and an instrument gives mask 0x03 and is
            // written as 0x83, note, instrument: three bytes instead of five.
            put_u8(packed, 0x80 | mask);
            for (unsigned i = 0; i < 5; ++i)
                if (mask & (1u << i)) put_u8(packed, fields[i]);
        }
    }
    // The packed size goes into the 16-bit field written below, so a larger size could not be
    // stored.
    if (packed.size() > 0xFFFF) throw std::invalid_argument("packed pattern larger than 65535 bytes");
    // 9 counts this 4-byte length, the packing byte and the two 16-bit fields.
    put_u32(out, 9);  // pattern header length
    put_u8(out, 0);   // packing type
    put_u16(out, static_cast<unsigned>(pattern.rows));
    put_u16(out, static_cast<unsigned>(packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
}

void put_instrument(std::vector<uint8_t>& out, const XmInstrument& instrument) {
    const XmSample& sample = instrument.sample;
    const std::vector<XmEnvelopePoint>& envelope = instrument.volume_envelope;
    if (envelope.size() > 12) throw std::invalid_argument("more than 12 envelope points");
    // A sustain of -1 always passes. With an empty envelope, any sustain of 0 or more throws.
    if (instrument.volume_sustain >= static_cast<int>(envelope.size()))
        throw std::invalid_argument("sustain point beyond the envelope");
    // Written as a subtraction so that start plus length cannot overflow. Unlooped samples skip
    // the check.
    if (sample.loop_length != 0 &&
        (sample.loop_start > sample.frames.size() || sample.loop_length > sample.frames.size() - sample.loop_start))
        throw std::invalid_argument("sample loop outside the sample");
    if (sample.volume > 64) throw std::invalid_argument("sample volume above 64");

    // The fields written from here up to the sample header add up to exactly 263 bytes, so adding
    // or removing one means changing this count.
    put_u32(out, 263);  // instrument header size, counted from its first byte
    put_text(out, instrument.name, 22, 0);
    put_u8(out, 0);     // instrument type
    put_u16(out, 1);    // one sample
    put_u32(out, 40);   // sample header size
    for (int i = 0; i < 96; ++i) put_u8(out, 0);  // every note plays sample 0
    for (size_t i = 0; i < 12; ++i) {
        put_u16(out, i < envelope.size() ? envelope[i].tick : 0);
        put_u16(out, i < envelope.size() ? envelope[i].value : 0);
    }
    for (int i = 0; i < 12; ++i) put_u32(out, 0);  // no panning envelope
    // Number of volume points, followed by the number of panning points (0).
    put_u8(out, static_cast<unsigned>(envelope.size()));
    put_u8(out, 0);
    // With no sustain a 0 is written, but bit 1 of the volume type below stays clear, so the point
    // is ignored.
    put_u8(out, instrument.volume_sustain < 0 ? 0 : static_cast<unsigned>(instrument.volume_sustain));
    put_u8(out, 0);  // volume loop start
    put_u8(out, 0);  // volume loop end
    put_u8(out, 0);  // panning sustain, loop start, loop end
    put_u8(out, 0);
    put_u8(out, 0);
    // Bit 0 turns the envelope on and bit 1 turns sustain on. An envelope with a sustain point
    // gives 3.
    unsigned volume_type = 0;
    if (!envelope.empty()) volume_type |= 1;
    if (instrument.volume_sustain >= 0) volume_type |= 2;
    put_u8(out, volume_type);
    put_u8(out, 0);  // panning envelope off
    put_u8(out, instrument.vibrato_type);
    put_u8(out, instrument.vibrato_sweep);
    put_u8(out, instrument.vibrato_depth);
    put_u8(out, instrument.vibrato_rate);
    put_u16(out, instrument.fadeout);
    for (int i = 0; i < 22; ++i) put_u8(out, 0);  // reserved

    // Sample header: lengths in bytes, as the data is 16-bit.
    put_u32(out, static_cast<uint32_t>(sample.frames.size() * 2));
    // Frames are doubled into bytes. A loop starting after a 64-frame ramp is written as 128, and
    // an unlooped sample gets 0.
    put_u32(out, sample.loop_length ? sample.loop_start * 2 : 0);
    put_u32(out, sample.loop_length * 2);
    put_u8(out, sample.volume);
    put_u8(out, static_cast<uint8_t>(sample.finetune));
    // Bit 4 marks 16-bit data, and bit 0 marks a forward loop.
    put_u8(out, 0x10 | (sample.loop_length ? 1 : 0));  // 16-bit, forward loop
    put_u8(out, sample.panning);
    put_u8(out, static_cast<uint8_t>(sample.relative_note));
    put_u8(out, 0);  // plain delta coding
    put_text(out, instrument.name, 22, 0);

    // Each frame is stored as its difference from the one before, wrapping.
    uint16_t previous = 0;
    // For example, frames 100 then 90 are stored as 100 then 0xFFF6 (-10 wrapped). Unsigned
    // arithmetic keeps the wrap well defined.
    for (int16_t frame : sample.frames) {
        const uint16_t current = static_cast<uint16_t>(frame);
        put_u16(out, static_cast<uint16_t>(current - previous));
        previous = current;
    }
}

}  // namespace

std::vector<uint8_t> write_xm(const XmModule& module) {
    // These checks run before anything is written.
    if (module.channels < 2 || module.channels > 32 || module.channels % 2 != 0)
        throw std::invalid_argument("channel count must be even, 2..32");
    if (module.orders.empty() || module.orders.size() > 256) throw std::invalid_argument("order list must hold 1..256 entries");
    if (module.patterns.empty() || module.patterns.size() > 256) throw std::invalid_argument("pattern count must be 1..256");
    if (module.instruments.size() > 128) throw std::invalid_argument("more than 128 instruments");
    // Every order entry must index an existing pattern.
    for (uint8_t order : module.orders)
        if (order >= module.patterns.size()) throw std::invalid_argument("order entry names a missing pattern");

    std::vector<uint8_t> out;
    put_text(out, "Extended Module: ", 17, ' ');
    put_text(out, module.name, 20, ' ');
    put_u8(out, 0x1A);
    put_text(out, "make_music", 20, ' ');
    put_u16(out, 0x0104);
    put_u32(out, 276);  // header size from this field on: 20 bytes of fields and the 256-entry order table
    put_u16(out, static_cast<unsigned>(module.orders.size()));
    put_u16(out, static_cast<unsigned>(module.restart));
    put_u16(out, static_cast<unsigned>(module.channels));
    put_u16(out, static_cast<unsigned>(module.patterns.size()));
    put_u16(out, static_cast<unsigned>(module.instruments.size()));
    put_u16(out, 1);  // linear frequency table
    put_u16(out, static_cast<unsigned>(module.speed));
    put_u16(out, static_cast<unsigned>(module.bpm));
    // Order slots beyond the list are filled with 0.
    for (size_t i = 0; i < 256; ++i) put_u8(out, i < module.orders.size() ? module.orders[i] : 0);

    // Every pattern must come before any instrument, because the file layout is fixed in that
    // order.
    for (const XmPattern& pattern : module.patterns) put_pattern(out, pattern, module.channels);
    for (const XmInstrument& instrument : module.instruments) put_instrument(out, instrument);
    return out;
}
