#pragma once
// Small XM modules made by the tests: one looped square-wave instrument and
// one pattern per order entry, each starting with a note.
#include <cstdint>
#include <vector>

struct TestXm {
    int channels = 2;
    int order_count = 2;    // song length; order entry k plays pattern k
    int restart = 0;        // restart position written into the header
    int rows = 8;           // per pattern
    int speed = 3;          // ticks per row
    int bpm = 125;          // 20 ms ticks: 8 rows = 0.48 s per pattern
    int jump = -1;          // >= 0: the last row of the last pattern jumps (Bxx) to this order entry
};

std::vector<uint8_t> build_test_xm(const TestXm& song);

// Two patterns, restart at the song length: a song that ends after 0.96 s.
TestXm ending_song();

// The run sequence's music steps on `song`: the device opened, the song
// loaded and played.  Fails the test if it does not load.
void play_short_song(const TestXm& song = ending_song());
