#pragma once
// A small, strict XM reader for the tests: walks the whole file and reports
// the first thing that does not hold together.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct XmSampleInfo {
    uint32_t length_bytes = 0;
    uint32_t loop_start_bytes = 0;
    uint32_t loop_length_bytes = 0;
    uint8_t type = 0;  // bits 0-1 loop type, bit 4 16-bit
};

struct XmFileInfo {
    std::string error;  // empty when the file read cleanly
    int version = 0;
    uint32_t header_size = 0;
    int song_length = 0;
    int restart = 0;
    int channels = 0;
    int patterns = 0;
    int instruments = 0;
    int speed = 0;
    int bpm = 0;
    std::vector<int> orders;        // song_length entries
    std::vector<int> pattern_rows;  // one per pattern
    std::vector<XmSampleInfo> samples;
    size_t bytes_read = 0;  // where the last sample's data ended
};

XmFileInfo read_xm(std::span<const uint8_t> file);
