/*
 * Builds the song as a tracker module in two stages: plan_song fills one BarPlan per bar with its
 * chord, each layer's style and volume, and which bar of which lead phrase plays there. Then one
 * writer per layer (pad, bass, arpeggio, lead with its echo, drums, bubbles) turns that plan into
 * note cells on its own fixed channels, and write_fade adds global-volume effects last.
 * compose_talu first lays out empty patterns in play order, because cell_at maps a row counted
 * from the song's start onto them. A single Prng is shared, first by make_instruments and then by
 * write_bubbles, so the order of these calls fixes every random choice. write_fade throws unless
 * the kick's channel is empty where it writes, so it must run after write_drums.
 */
#include "composition.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "synth.h"

// Form, at 103 BPM with 6 ticks a row (0.146 s a row, 16 rows a bar):
//   bars  0-31  intro: pad alone, then bass, bubbles, bell hints, arpeggio and
//               hat join one by one; 74.6 s, the length of the title
//   bars 32-47  main theme: bell melody with echo over Dm Bb F C, kick and hat
//   bars 48-63  bridge: Gm Am Bb C, no kick, open and higher, more bubbles
//   bars 64-79  theme again, varied, turning to Dm Bb Gm A
//   bars 80-90  outro: layers drop away and the last D minor fades, and
//               over the last four bars everything fades out

namespace {

// A pattern row holds channel_count cells side by side, so every channel number must stay below
// 14.
enum Channel {
    pad_bank0 = 0,  // three channels each; chords alternate banks so that
    pad_bank1 = 3,  // one releases while the next swells in
    bass_a = 6,     // the bass alternates too, for the same reason
    bass_b = 7,
    arp_channel = 8,
    lead_channel = 9,
    echo_channel = 10,
    kick_channel = 11,
    hat_channel = 12,
    bubble_channel = 13,
    channel_count = 14,
};

// Numbers start at 1, as they are written into cells; make_instruments stores instrument n at
// index n - 1.
enum Instrument { pad = 1, bass, pluck, bell, bubble, kick, hat };

constexpr int rows_per_bar = 16;
constexpr int bars_per_pattern = 4;
// 91 bars are 1456 rows: 22 full patterns of 64 rows and a last one of 48.
constexpr int song_bars = 91;
constexpr uint8_t key_off = 97;
constexpr uint8_t set_panning = 0x08;
constexpr uint8_t set_global_volume = 0x10;  // Gxx, 0..64

// `third` lets the arpeggio choose a minor or a major third without looking at the pitch classes.
struct Chord {
    std::array<int, 3> pitch_classes;  // root first
    int third;                         // semitones from root to third
};

// Pitch classes count semitones from C, so D minor (D, F, A) is 2, 5, 9.
constexpr Chord chord_dm{{2, 5, 9}, 3};
constexpr Chord chord_bb{{10, 2, 5}, 4};
constexpr Chord chord_f{{5, 9, 0}, 4};
constexpr Chord chord_c{{0, 4, 7}, 4};
constexpr Chord chord_gm{{7, 10, 2}, 3};
constexpr Chord chord_am{{9, 0, 4}, 3};
constexpr Chord chord_a{{9, 1, 4}, 4};

// Only the pitch classes are compared; the third is not.
bool same_chord(const Chord& a, const Chord& b) { return a.pitch_classes == b.pitch_classes; }

// The pitch class placed in the octave that starts at MIDI note `low`.
int place(int pitch_class, int low) { return low + ((pitch_class - low) % 12 + 12) % 12; }

struct MelodyNote {
    int bar;   // bar within the phrase
    int row;   // row within the bar
    int midi;  // MIDI note number
};
using Phrase = std::vector<MelodyNote>;

enum class BassStyle { none, held, moving };
enum class ArpStyle { none, eighths, sixteenths };
enum class KickStyle { none, half_notes, downbeat, build };
enum class HatStyle { none, sparse, offbeats, sixteenths };

// A default BarPlan is a silent bar on D minor with no phrase.
struct BarPlan {
    Chord chord = chord_dm;
    int pad_volume = 0;  // 0 = pad silent
    int pad_fade_to = -1;  // volume reached by the end of the bar; -1 = stays
    BassStyle bass = BassStyle::none;
    int bass_volume = 0;
    int bass_fade_to = -1;  // as pad_fade_to, for a held bass note
    ArpStyle arp = ArpStyle::none;
    int arp_volume = 0;
    KickStyle kick = KickStyle::none;
    int kick_volume = 0;
    HatStyle hat = HatStyle::none;
    int hat_volume = 0;
    int bubbles = 0;           // how many bubbles rise in this bar
    const Phrase* phrase = nullptr;
    int phrase_bar = 0;        // which bar of the phrase this bar plays
    int lead_volume = 0;
};

// Melodies, as (bar, row, note).
const Phrase intro_a = {{0, 0, 69}, {1, 8, 74}, {2, 0, 77}, {3, 8, 74}};
const Phrase intro_b = {{0, 0, 72}, {1, 8, 69}, {2, 0, 67}, {3, 8, 64}};
const Phrase intro_c = {{0, 0, 69}, {0, 6, 65}, {0, 8, 67}, {0, 12, 69}, {1, 8, 74},
                        {2, 0, 74}, {2, 8, 72}, {2, 12, 70}, {3, 8, 65}};
const Phrase intro_d = {{0, 0, 69}, {0, 6, 72}, {0, 8, 65}, {1, 8, 69}, {2, 0, 67},
                        {2, 8, 64}, {3, 0, 67}, {3, 8, 72}, {3, 12, 76}};
const Phrase theme_1 = {{0, 0, 69}, {0, 6, 65}, {0, 8, 67}, {0, 12, 69}, {1, 0, 74}, {1, 8, 72}, {1, 12, 70},
                        {2, 0, 69}, {2, 6, 72}, {2, 8, 65}, {3, 0, 67}, {3, 8, 64}, {3, 12, 67}};
const Phrase theme_2 = {{0, 0, 69}, {0, 6, 65}, {0, 8, 67}, {0, 12, 69}, {1, 0, 77}, {1, 8, 76}, {1, 12, 74},
                        {2, 0, 72}, {2, 6, 69}, {2, 8, 72}, {2, 12, 74}, {3, 0, 76}, {3, 8, 74}, {3, 12, 72}};
const Phrase theme_1_varied = {{0, 0, 69}, {0, 4, 72}, {0, 6, 65}, {0, 8, 67}, {0, 10, 69}, {0, 12, 74}, {1, 0, 74},
                               {1, 6, 77}, {1, 8, 72}, {1, 12, 70}, {2, 0, 69}, {2, 4, 72}, {2, 6, 77}, {2, 8, 76},
                               {2, 12, 72}, {3, 0, 67}, {3, 6, 64}, {3, 8, 67}, {3, 12, 72}};
const Phrase theme_3 = {{0, 0, 74}, {0, 4, 77}, {0, 8, 81}, {0, 12, 79}, {1, 0, 77}, {1, 8, 74}, {1, 12, 77},
                        {2, 0, 79}, {2, 6, 77}, {2, 8, 74}, {2, 12, 70}, {3, 0, 73}, {3, 8, 76}, {3, 12, 69}};
const Phrase theme_4 = {{0, 0, 81}, {0, 8, 77}, {0, 12, 74}, {1, 0, 77}, {1, 8, 74}, {1, 12, 70}, {2, 0, 70},
                        {2, 4, 74}, {2, 8, 79}, {2, 12, 77}, {3, 0, 76}, {3, 8, 73}, {3, 12, 76}};
const Phrase bridge_1 = {{0, 0, 74}, {0, 12, 79}, {1, 0, 76}, {1, 8, 72}, {2, 0, 77}, {2, 8, 74}, {3, 0, 76}, {3, 8, 79}};
const Phrase bridge_2 = {{0, 0, 82}, {0, 8, 81}, {1, 0, 81}, {1, 8, 76}, {2, 0, 77}, {2, 8, 74}, {3, 0, 76}, {3, 8, 73}};
const Phrase bridge_3 = {{0, 0, 74}, {0, 6, 77}, {0, 12, 79}, {1, 0, 76}, {1, 8, 72}, {1, 12, 69},
                         {2, 0, 77}, {2, 8, 74}, {2, 12, 70}, {3, 0, 72}, {3, 8, 76}, {3, 12, 79}};
const Phrase bridge_4 = {{0, 0, 74}, {0, 8, 79}, {1, 0, 77}, {1, 8, 74}, {2, 0, 76},
                         {2, 12, 73}, {3, 0, 69}, {3, 8, 73}, {3, 12, 76}};
const Phrase outro_1 = {{0, 0, 69}, {0, 6, 65}, {0, 8, 67}, {0, 12, 69}, {1, 0, 74}, {1, 8, 72}, {2, 0, 69}, {3, 0, 67}};
const Phrase outro_2 = {{0, 0, 74}, {1, 0, 77}, {2, 0, 74}, {2, 8, 70}, {3, 0, 73}};
const Phrase final_notes = {{0, 0, 74}, {1, 0, 69}};

// Covers four bars from first_bar, stopping at the song's end, and points each at the same phrase
// along with its bar index. A later call over the same bars replaces an earlier one. Only a
// pointer is kept, which the namespace-scope phrases outlive.
void set_phrase(std::vector<BarPlan>& plan, int first_bar, const Phrase& phrase, int volume) {
    for (int i = 0; i < 4 && first_bar + i < static_cast<int>(plan.size()); ++i) {
        plan[static_cast<size_t>(first_bar + i)].phrase = &phrase;
        plan[static_cast<size_t>(first_bar + i)].phrase_bar = i;
        plan[static_cast<size_t>(first_bar + i)].lead_volume = volume;
    }
}

// Assigns one chord per bar, in list order, starting at first_bar.
void set_chords(std::vector<BarPlan>& plan, int first_bar, std::initializer_list<Chord> chords) {
    int bar = first_bar;
    for (const Chord& chord : chords) plan[static_cast<size_t>(bar++)].chord = chord;
}

std::vector<BarPlan> plan_song() {
    std::vector<BarPlan> plan(song_bars);

    // Intro: two bars a chord, layers entering one by one.
    for (int bar = 0; bar < 32; ++bar) {
        BarPlan& p = plan[static_cast<size_t>(bar)];
        const Chord cycle[4] = {chord_dm, chord_bb, chord_f, chord_c};
        p.chord = cycle[(bar / 2) % 4];
        // The pad rises by one every two bars, from 18 at bar 0 to 33 at bar 31.
        p.pad_volume = 18 + bar / 2;
        if (bar >= 4) {
            p.bass = BassStyle::held;
            // The bass enters at bar 4 at volume 37 and reaches 46 by bar 31.
            p.bass_volume = 36 + bar / 3;
        }
        // Every third bar carries two bubbles instead of one.
        p.bubbles = bar % 3 == 0 ? 2 : 1;
        if (bar >= 12) {
            p.arp = bar < 16 ? ArpStyle::eighths : ArpStyle::sixteenths;
            // The arpeggio grows from 10 at bar 12 to 10 + 19 * 16 / 20 = 25 at bar 31, with
            // integer division.
            p.arp_volume = 10 + (bar - 12) * 16 / 20;
        }
        if (bar >= 20) {
            p.hat = bar < 28 ? HatStyle::sparse : HatStyle::offbeats;
            p.hat_volume = bar < 28 ? 14 : 20;
        }
    }
    set_phrase(plan, 8, intro_a, 26);
    set_phrase(plan, 12, intro_b, 28);
    set_phrase(plan, 16, intro_c, 32);
    set_phrase(plan, 20, intro_d, 34);
    set_phrase(plan, 24, intro_c, 36);
    set_phrase(plan, 28, intro_d, 38);
    // One building kick on the intro's last bar leads into the theme's steady kick.
    plan[31].kick = KickStyle::build;
    plan[31].kick_volume = 40;

    // Main theme.
    for (int bar = 32; bar < 48; ++bar) {
        BarPlan& p = plan[static_cast<size_t>(bar)];
        const Chord cycle[4] = {chord_dm, chord_bb, chord_f, chord_c};
        // The bar number modulo 4 sets the chord, so bar 32 starts on D minor and each chord lasts
        // one bar here, not two as in the intro.
        p.chord = cycle[bar % 4];
        p.pad_volume = 32;
        p.bass = BassStyle::moving;
        p.bass_volume = 52;
        p.arp = ArpStyle::sixteenths;
        p.arp_volume = 26;
        p.kick = KickStyle::half_notes;
        p.kick_volume = 44;
        p.hat = HatStyle::offbeats;
        p.hat_volume = 32;
        // Bubbles alternate between none and one.
        p.bubbles = bar % 2;
    }
    set_phrase(plan, 32, theme_1, 44);
    set_phrase(plan, 36, theme_2, 44);
    set_phrase(plan, 40, theme_1, 46);
    set_phrase(plan, 44, theme_2, 46);

    // Bridge: the drums step back and the pad opens up.
    for (int bar = 48; bar < 64; ++bar) {
        BarPlan& p = plan[static_cast<size_t>(bar)];
        p.pad_volume = 36;
        p.bass = BassStyle::held;
        p.bass_volume = 46;
        p.arp = ArpStyle::eighths;
        p.arp_volume = 16;
        p.hat = bar < 60 ? HatStyle::sparse : HatStyle::offbeats;
        p.hat_volume = bar < 60 ? 16 : 22;
        // Two or three bubbles a bar, more than the theme has.
        p.bubbles = 2 + bar % 2;
        if (bar >= 60) {
            // Kick returns for the last four bridge bars: one downbeat a bar, then a build on bar
            // 63 into the theme.
            p.kick = bar == 63 ? KickStyle::build : KickStyle::downbeat;
            p.kick_volume = 40;
        }
    }
    // Sixteen chords, one for each bridge bar from 48 to 63.
    set_chords(plan, 48, {chord_gm, chord_am, chord_bb, chord_c, chord_gm, chord_am, chord_bb, chord_a,
                          chord_gm, chord_am, chord_bb, chord_c, chord_gm, chord_bb, chord_a, chord_a});
    set_phrase(plan, 48, bridge_1, 36);
    set_phrase(plan, 52, bridge_2, 36);
    set_phrase(plan, 56, bridge_3, 38);
    set_phrase(plan, 60, bridge_4, 42);

    // The theme again, fuller, turning towards the dominant.
    for (int bar = 64; bar < 80; ++bar) {
        BarPlan& p = plan[static_cast<size_t>(bar)];
        const Chord first[4] = {chord_dm, chord_bb, chord_f, chord_c};
        const Chord second[4] = {chord_dm, chord_bb, chord_gm, chord_a};
        // From bar 72 the cycle turns to Gm and A on its third and fourth bars.
        p.chord = bar < 72 ? first[bar % 4] : second[bar % 4];
        p.pad_volume = 34;
        p.bass = BassStyle::moving;
        p.bass_volume = 54;
        p.arp = ArpStyle::sixteenths;
        p.arp_volume = 30;
        p.kick = KickStyle::half_notes;
        p.kick_volume = 46;
        p.hat = HatStyle::sixteenths;
        p.hat_volume = 32;
        p.bubbles = 1;
    }
    set_phrase(plan, 64, theme_1_varied, 46);
    set_phrase(plan, 68, theme_2, 46);
    set_phrase(plan, 72, theme_3, 48);
    set_phrase(plan, 76, theme_4, 48);

    // Outro: everything thins out over the last chords.
    for (int bar = 80; bar < song_bars; ++bar) {
        BarPlan& p = plan[static_cast<size_t>(bar)];
        const Chord first[4] = {chord_dm, chord_bb, chord_f, chord_c};
        const Chord second[4] = {chord_dm, chord_bb, chord_gm, chord_a};
        // Bars 80 to 83 repeat the first cycle, 84 to 87 the second, and 88 to 90 hold D minor.
        p.chord = bar < 84 ? first[bar % 4] : bar < 88 ? second[bar % 4] : chord_dm;
        if (bar < 90) {
            // The pad and the bass lose one step a bar, from 34 and 48 at bar 80. Bar 90 keeps pad
            // volume 0 and no bass, so both are released there.
            p.pad_volume = 34 - (bar - 80);
            p.bass = BassStyle::held;
            p.bass_volume = 48 - (bar - 80);
        }
        if (bar < 88) {
            p.arp = bar < 84 ? ArpStyle::sixteenths : ArpStyle::eighths;
            // The arpeggio drops two a bar, from 24 at bar 80 to 10 at bar 87, and switches to
            // eighths at bar 84.
            p.arp_volume = 24 - (bar - 80) * 2;
        }
        if (bar < 84) {
            p.hat = HatStyle::sparse;
            p.hat_volume = 14;
        }
        p.bubbles = bar < 90 ? 1 : 2;
    }
    // The last D minor dies away over two bars before it is let go.
    plan[88].pad_fade_to = 18;
    // Bar 88 starts at pad 26 and fades to 18; bar 89 continues from 18 down to 8. The bass does
    // the same from 40 to 26, then from 26 to 10.
    plan[89].pad_fade_to = 8;
    plan[88].bass_fade_to = 26;
    plan[89].bass_fade_to = 10;
    // These overwrite bar 89's stepped volumes so that it starts where bar 88's fade ended, not
    // with a jump back up.
    plan[89].pad_volume = 18;
    plan[89].bass_volume = 26;
    set_phrase(plan, 80, outro_1, 40);
    set_phrase(plan, 84, outro_2, 34);
    // final_notes covers bars 88 to 90, but only its bars 0 and 1 carry notes.
    set_phrase(plan, 88, final_notes, 30);
    return plan;
}

// The cell at a row counted from the start of the song (patterns are 64 rows
// except the shorter last one); null past the end.
XmCell* cell_at(XmModule& score, int song_row, int channel) {
    // Patterns are 64 rows and stand in play order, one per order entry. Song row 1400 falls in
    // pattern 21 at row 56.
    const int pattern = song_row / (rows_per_bar * bars_per_pattern);
    const int row = song_row % (rows_per_bar * bars_per_pattern);
    if (pattern >= static_cast<int>(score.patterns.size())) return nullptr;
    XmPattern& p = score.patterns[static_cast<size_t>(pattern)];
    // The last pattern has 48 rows, so rows beyond it give null, and every writer silently drops
    // notes that fall past the song's end.
    if (row >= p.rows) return nullptr;
    // Cells are stored row by row, channel_count to a row.
    return &p.cells[static_cast<size_t>(row * channel_count + channel)];
}

// The volume-column byte is 0x10 plus the volume clamped to 0..64; 44 becomes 0x3C.
uint8_t volume_byte(int volume) { return static_cast<uint8_t>(0x10 + std::clamp(volume, 0, 64)); }

// A note with its volume and, when `pan` >= 0, the channel's panning.
void play(XmModule& score, int song_row, int channel, int instrument, int midi, int volume, int pan = -1) {
    XmCell* cell = cell_at(score, song_row, channel);
    if (!cell) return;
    // Out-of-range MIDI numbers are not checked here; each caller passes notes within range.
    cell->note = static_cast<uint8_t>(midi - 11);  // MIDI 60 is XM note 49, C-4
    cell->instrument = static_cast<uint8_t>(instrument);
    cell->volume = volume_byte(volume);
    if (pan >= 0) {
        // The panning effect takes the whole byte, from 0 (left) to 0xFF (right).
        cell->effect = set_panning;
        cell->param = static_cast<uint8_t>(pan);
    }
}

void release(XmModule& score, int song_row, int channel) {
    XmCell* cell = cell_at(score, song_row, channel);
    // A key-off cell also clears the instrument, volume and effect that were written in that cell.
    if (cell) *cell = XmCell{key_off, 0, 0, 0, 0};
}

void set_volume(XmModule& score, int song_row, int channel, int volume) {
    XmCell* cell = cell_at(score, song_row, channel);
    // A cell that already holds a note or a key-off is left as it is, so a volume change never
    // alters a note written into that row.
    if (cell && cell->note == 0) cell->volume = volume_byte(volume);
}

void write_pad(XmModule& score, const std::vector<BarPlan>& plan) {
    // The chord's three tones are spread left, centre and right.
    const int pans[3] = {0x50, 0x80, 0xB0};
    int bank = -1;  // sounding bank, -1 = none
    Chord sounding = chord_dm;
    for (int bar = 0; bar < song_bars; ++bar) {
        const BarPlan& p = plan[static_cast<size_t>(bar)];
        const int row = bar * rows_per_bar;
        const int bank_channel[2] = {pad_bank0, pad_bank1};
        if (p.pad_volume == 0) {
            if (bank >= 0)
                for (int i = 0; i < 3; ++i) release(score, row, bank_channel[bank] + i);
            bank = -1;
            continue;
        }
        // On a chord change, or when nothing sounds, the old bank is released on the same row as
        // the other bank starts. The old chord's fadeout then overlaps the new chord's swell.
        if (bank < 0 || !same_chord(p.chord, sounding)) {
            if (bank >= 0)
                for (int i = 0; i < 3; ++i) release(score, row, bank_channel[bank] + i);
            // Going from no bank (-1) starts bank 0; otherwise the banks alternate.
            bank = bank == 0 ? 1 : 0;
            sounding = p.chord;
            for (int i = 0; i < 3; ++i)
                play(score, row, bank_channel[bank] + i, pad, place(p.chord.pitch_classes[static_cast<size_t>(i)], 55),
                     p.pad_volume, pans[i]);
        } else {
            // A held chord gets only a new volume on the bar's first row.
            for (int i = 0; i < 3; ++i) set_volume(score, row, bank_channel[bank] + i, p.pad_volume);
        }
        // Every other row from 2 to 14 steps linearly towards pad_fade_to, truncated. With 18
        // fading to 8, row 14 gives 18 + (-10 * 14) / 16 = 10.
        if (p.pad_fade_to >= 0)
            for (int r = 2; r < rows_per_bar; r += 2)
                for (int i = 0; i < 3; ++i)
                    set_volume(score, row + r, bank_channel[bank] + i,
                               p.pad_volume + (p.pad_fade_to - p.pad_volume) * r / rows_per_bar);
    }
}

void write_bass(XmModule& score, const std::vector<BarPlan>& plan) {
    int sounding = -1;  // channel holding a note, -1 = none
    int held_root = -1;
    // The new note goes on whichever bass channel is free while the old one is keyed off in the
    // same row, so the release tail and the new attack overlap.
    auto strike = [&](int row, int midi, int volume) {
        const int next = sounding == bass_a ? bass_b : bass_a;
        if (sounding >= 0) release(score, row, sounding);
        play(score, row, next, bass, midi, volume);
        sounding = next;
    };
    for (int bar = 0; bar < song_bars; ++bar) {
        const BarPlan& p = plan[static_cast<size_t>(bar)];
        const int row = bar * rows_per_bar;
        // Roots are placed from MIDI 34 upwards; D gives 38.
        const int root = place(p.chord.pitch_classes[0], 34);
        switch (p.bass) {
        case BassStyle::none:
            if (sounding >= 0) release(score, row, sounding);
            sounding = -1;
            held_root = -1;
            break;
        case BassStyle::held:
            // A held bass is struck again only when the root changes; across bars with the same
            // root, only its volume is updated.
            if (sounding < 0 || root != held_root) strike(row, root, p.bass_volume);
            else set_volume(score, row, sounding, p.bass_volume);
            held_root = root;
            if (p.bass_fade_to >= 0)
                for (int r = 2; r < rows_per_bar; r += 2)
                    set_volume(score, row + r, sounding, p.bass_volume + (p.bass_fade_to - p.bass_volume) * r / rows_per_bar);
            break;
        case BassStyle::moving:
            // A moving bar strikes three times, on rows 0, 10 and 14; the last strike is an octave
            // up, and the later strikes are 6 and 10 quieter.
            strike(row, root, p.bass_volume);
            strike(row + 10, root, p.bass_volume - 6);
            strike(row + 14, root + 12, p.bass_volume - 10);
            // Clearing held_root makes a held bar that follows a moving one strike afresh.
            held_root = -1;
            break;
        }
    }
    // When the final bar's plan leaves a note sounding, its key-off goes on that bar's first row.
    if (sounding >= 0) release(score, song_bars * rows_per_bar - rows_per_bar, sounding);
}

void write_arp(XmModule& score, const std::vector<BarPlan>& plan) {
    // Indices into the tones (root, fifth, octave and upper third), so the root starts each
    // eight-note figure and the fifth returns between the others.
    const int order[8] = {0, 1, 2, 1, 3, 1, 2, 1};
    for (int bar = 0; bar < song_bars; ++bar) {
        const BarPlan& p = plan[static_cast<size_t>(bar)];
        if (p.arp == ArpStyle::none) continue;
        const int root = place(p.chord.pitch_classes[0], 57);
        // The root is placed from MIDI 57 upwards, and the chord's third is added an octave above
        // it, so minor and major chords differ only in the top tone.
        const int tones[4] = {root, root + 7, root + 12, root + 12 + p.chord.third};
        const int step = p.arp == ArpStyle::sixteenths ? 1 : 2;
        for (int r = 0; r < rows_per_bar; r += step) {
            // With eighths, r / 2 runs 0 to 7 and the figure plays once a bar; with sixteenths it
            // plays twice.
            const int index = (r / step) % 8;
            // Notes on the beat (every fourth row) take the full volume and the rest 70 %, so 26
            // becomes 18.
            const int volume = r % 4 == 0 ? p.arp_volume : p.arp_volume * 7 / 10;
            // Alternate notes are panned to opposite sides.
            play(score, bar * rows_per_bar + r, arp_channel, pluck, tones[order[index]], volume, index % 2 ? 0x98 : 0x68);
        }
    }
}

// Only the notes of the phrase whose bar matches this bar's phrase_bar are played.
void write_lead(XmModule& score, const std::vector<BarPlan>& plan) {
    for (int bar = 0; bar < song_bars; ++bar) {
        const BarPlan& p = plan[static_cast<size_t>(bar)];
        if (!p.phrase) continue;
        for (const MelodyNote& note : *p.phrase) {
            if (note.bar != p.phrase_bar) continue;
            const int row = bar * rows_per_bar + note.row;
            // A note on a bar's first row is 4 louder.
            const int accent = note.row == 0 ? 4 : 0;
            play(score, row, lead_channel, bell, note.midi, p.lead_volume + accent, 0x70);
            // A dotted-eighth echo on the other side.
            play(score, row + 3, echo_channel, bell, note.midi, (p.lead_volume + accent) * 2 / 5, 0xB8);
        }
    }
}

void write_drums(XmModule& score, const std::vector<BarPlan>& plan) {
    for (int bar = 0; bar < song_bars; ++bar) {
        const BarPlan& p = plan[static_cast<size_t>(bar)];
        const int row = bar * rows_per_bar;
        switch (p.kick) {
        case KickStyle::none:
            break;
        case KickStyle::half_notes:
            play(score, row, kick_channel, kick, 60, p.kick_volume);
            play(score, row + 8, kick_channel, kick, 60, p.kick_volume - 4);
            // Every fourth bar adds a half-volume kick on row 14, leading into the next bar.
            if (bar % 4 == 3) play(score, row + 14, kick_channel, kick, 60, p.kick_volume / 2);
            break;
        case KickStyle::downbeat:
            play(score, row, kick_channel, kick, 60, p.kick_volume);
            break;
        case KickStyle::build:
            for (int beat = 0; beat < 4; ++beat)
                play(score, row + beat * 4, kick_channel, kick, 60, p.kick_volume * (4 + beat * 2) / 10);
            break;
        }
        for (int r = 0; r < rows_per_bar; ++r) {
            int volume = 0;
            switch (p.hat) {
            case HatStyle::none:
                break;
            case HatStyle::sparse:
                // Sparse hats fall on rows 6 and 14 only.
                volume = r == 6 || r == 14 ? p.hat_volume : 0;
                break;
            case HatStyle::offbeats:
                // Offbeat hats fall on rows 2, 6, 10 and 14.
                volume = r % 4 == 2 ? p.hat_volume : 0;
                break;
            case HatStyle::sixteenths:
                // Offbeat rows take the full volume, other odd rows 45 % and rows 0, 4, 8 and 12
                // take 60 %. With 32 that is 32, 14 and 19.
                volume = r % 4 == 2 ? p.hat_volume : r % 2 ? p.hat_volume * 9 / 20 : p.hat_volume * 6 / 10;
                break;
            }
            if (volume > 0) play(score, row + r, hat_channel, hat, 60, volume, 0xA0);
        }
    }
}

void write_bubbles(XmModule& score, const std::vector<BarPlan>& plan, Prng& prng) {
    // D minor pentatonic, from D4 to D7.
    const int scale[] = {62, 65, 67, 69, 72, 74, 77, 79, 81, 84, 86, 89, 91, 93, 96, 98};
    const int scale_size = static_cast<int>(sizeof scale / sizeof scale[0]);
    for (int bar = 0; bar < song_bars; ++bar) {
        const BarPlan& p = plan[static_cast<size_t>(bar)];
        for (int i = 0; i < p.bubbles; ++i) {
            // Each bubble takes five draws in a fixed order from the shared prng, so its placement
            // depends on every draw made before it, including those of make_instruments.
            const int row = bar * rows_per_bar + prng_below(prng, 14);
            const int pan = 0x30 + prng_below(prng, 0xA0);
            const int volume = 14 + prng_below(prng, 16);
            int degree = 2 + prng_below(prng, 8);
            if (prng_below(prng, 3) == 0) {
                // A little stream of three, rising.
                for (int k = 0; k < 3; ++k)
                    play(score, row + k, bubble_channel, bubble, scale[std::min(degree + 2 * k, scale_size - 1)],
                         volume - 3 * k, pan);
            } else {
                play(score, row, bubble_channel, bubble, scale[degree], volume, pan);
            }
        }
    }
}

// The ending: the global volume falls by 30 dB over the last four bars
// (9.3 s), evenly in decibels, so that the song fades out rather than
// stops.  It rides on the kick's channel, silent in the outro.
void write_fade(XmModule& score) {
    // The fade covers the last 64 rows, from row 1392 to row 1455.
    const int fade_rows = 4 * rows_per_bar;
    const int first_row = song_bars * rows_per_bar - fade_rows;
    for (int r = 0; r < fade_rows; r += 2) {
        // The effect goes on every other row, and the first step is already down: r = 0 gives
        // -0.9375 dB, a parameter of 57, and r = 62 gives -30 dB, a parameter of 2.
        const double decibels = -30.0 * (r + 2) / fade_rows;
        XmCell* cell = cell_at(score, first_row + r, kick_channel);
        // Throws if a note or effect already sits in the kick's channel on a fade row. The kick
        // must therefore stay silent in the last four bars, and write_fade must run after
        // write_drums.
        if (!cell || cell->note != 0 || cell->effect != 0) throw std::logic_error("the fade needs the kick's channel free");
        cell->effect = set_global_volume;
        cell->param = static_cast<uint8_t>(std::lround(64.0 * std::pow(10.0, decibels / 20.0)));
    }
}

// Instruments are indexed by number - 1. The pad, pluck, kick and hat samples draw from the prng
// in that order.
std::vector<XmInstrument> make_instruments(Prng& prng) {
    std::vector<XmInstrument> instruments(7);

    XmInstrument& pad_instrument = instruments[pad - 1];
    pad_instrument.name = "soft pad";
    pad_instrument.sample = make_pad_sample(prng);
    pad_instrument.volume_envelope = {{0, 0}, {24, 44}, {56, 64}};  // swells in over 1.4 s
    // Sustain at envelope point 2 holds the pad at full volume until key-off.
    pad_instrument.volume_sustain = 2;
    pad_instrument.fadeout = 900;  // about 1.8 s to silence after key off
    pad_instrument.vibrato_type = 0;
    pad_instrument.vibrato_sweep = 80;
    pad_instrument.vibrato_depth = 3;
    pad_instrument.vibrato_rate = 2;  // one slow wave every 128 ticks, 3.1 s

    XmInstrument& bass_instrument = instruments[bass - 1];
    bass_instrument.name = "sub bass";
    bass_instrument.sample = make_bass_sample();
    bass_instrument.volume_envelope = {{0, 0}, {3, 64}};
    // Sustain at point 1 holds the bass at full volume until key-off.
    bass_instrument.volume_sustain = 1;
    bass_instrument.fadeout = 2400;  // about 0.65 s

    XmInstrument& pluck_instrument = instruments[pluck - 1];
    pluck_instrument.name = "glass pluck";
    pluck_instrument.sample = make_pluck_sample(prng);
    pluck_instrument.volume_envelope = {{0, 0}, {1, 64}, {6, 34}, {18, 14}, {48, 0}};

    XmInstrument& bell_instrument = instruments[bell - 1];
    bell_instrument.name = "bell";
    bell_instrument.sample = make_bell_sample();
    bell_instrument.vibrato_sweep = 40;
    bell_instrument.vibrato_depth = 2;
    bell_instrument.vibrato_rate = 6;

    instruments[bubble - 1].name = "bubble";
    instruments[bubble - 1].sample = make_bubble_sample();
    instruments[kick - 1].name = "kick";
    instruments[kick - 1].sample = make_kick_sample(prng);
    instruments[hat - 1].name = "hat";
    instruments[hat - 1].sample = make_hat_sample(prng);
    return instruments;
}

}  // namespace

XmModule compose_talu() {
    Prng prng;
    XmModule module;
    module.name = "talu";
    module.channels = channel_count;
    // Six ticks a row at 103 BPM give the 0.146 s rows the form above is timed in.
    module.speed = 6;
    module.bpm = 103;
    module.instruments = make_instruments(prng);

    const int total_rows = song_bars * rows_per_bar;
    const int pattern_rows = rows_per_bar * bars_per_pattern;
    // One pattern per 64 rows, listed once in the order table in the same sequence, which is what
    // cell_at relies on.
    for (int start = 0; start < total_rows; start += pattern_rows) {
        XmPattern pattern;
        pattern.rows = std::min(pattern_rows, total_rows - start);
        pattern.cells.assign(static_cast<size_t>(pattern.rows * channel_count), XmCell{});
        module.orders.push_back(static_cast<uint8_t>(module.patterns.size()));
        module.patterns.push_back(pattern);
    }
    module.restart = static_cast<int>(module.orders.size());  // past the end: the song ends

    const std::vector<BarPlan> plan = plan_song();
    // The writers fill separate channels, so their order matters only for the prng draws in
    // write_bubbles and for write_fade, which needs the drums already written.
    write_pad(module, plan);
    write_bass(module, plan);
    write_arp(module, plan);
    write_lead(module, plan);
    write_drums(module, plan);
    write_bubbles(module, plan, prng);
    write_fade(module);
    return module;
}
