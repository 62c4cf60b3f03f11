#pragma once
// Writes a FastTracker 2 Extended Module (XM, version 0x0104): header, packed
// patterns, instruments with one 16-bit delta-coded sample each.
#include <cstdint>
#include <string>
#include <vector>

// One pattern cell; 0 in a field means "nothing there".
struct XmCell {
    uint8_t note = 0;        // 1..96 = C-0..B-7, 97 = key off
    uint8_t instrument = 0;  // 1-based
    uint8_t volume = 0;      // volume column byte (0x10..0x50 = volume 0..64)
    uint8_t effect = 0;      // effect number (0x08 = set panning, ...)
    uint8_t param = 0;
};

struct XmPattern {
    int rows = 64;               // 1..256
    std::vector<XmCell> cells;   // rows x channel count, row by row
};

struct XmEnvelopePoint {
    uint16_t tick;   // ticks from the note start
    uint16_t value;  // 0..64
};

struct XmSample {
    std::vector<int16_t> frames;  // 16-bit mono
    uint32_t loop_start = 0;      // frames
    uint32_t loop_length = 0;     // frames; 0 = not looped
    uint8_t volume = 64;          // 0..64
    int8_t finetune = 0;          // 1/128 semitone
    uint8_t panning = 128;        // 0 = left .. 255 = right
    int8_t relative_note = 0;     // semitones added to every note played
};

struct XmInstrument {
    std::string name;                              // at most 22 characters
    XmSample sample;
    std::vector<XmEnvelopePoint> volume_envelope;  // empty = none; at most 12 points
    int volume_sustain = -1;                       // envelope point held until key off; -1 = none
    uint16_t fadeout = 0;                          // volume lost per tick after key off, of 65536
    uint8_t vibrato_type = 0;                      // 0 sine, 1 square, 2 ramp down, 3 ramp up
    uint8_t vibrato_sweep = 0;                     // ticks to reach full depth
    uint8_t vibrato_depth = 0;                     // 0..15
    uint8_t vibrato_rate = 0;                      // 0..63, of 256 per tick
};

struct XmModule {
    std::string name;             // at most 20 characters
    int channels = 8;             // 2..32
    int speed = 6;                // ticks per row
    int bpm = 125;                // a tick lasts 2.5 / bpm seconds
    std::vector<uint8_t> orders;  // pattern numbers, 1..256 entries
    int restart = 0;              // order entry to continue from; >= orders.size() ends the song
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;  // at most 128
};

// The file's bytes. Throws std::invalid_argument when the module breaks a
// limit of the format.
std::vector<uint8_t> write_xm(const XmModule& module);
