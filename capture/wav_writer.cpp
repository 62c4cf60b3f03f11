/*
 * Writes 16-bit stereo PCM into a WAV file as the sound arrives. wav_open writes a header that
 * claims no data. wav_append converts each batch to little-endian bytes, appends it and counts its
 * frames in WavWriter. wav_close seeks back, rewrites the header with the counted sizes and closes
 * the file. make_wav_header builds both the placeholder header and the final one.
 */
#include "capture/wav_writer.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "system/system_files.h"

namespace {

constexpr int wav_channels = 2;
constexpr int wav_bytes_per_sample = 2;
// Four bytes per stereo frame: two channels of two bytes each.
constexpr int64_t wav_frame_bytes = wav_channels * wav_bytes_per_sample;
// The RIFF size field counts everything after its own 8 bytes.
constexpr int64_t wav_max_data_bytes = 0xFFFFFFFFll - (wav_header_size - 8);

// Writes the low 16 bits, least significant byte first; any higher bits are dropped.
void put_u16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void put_u32(uint8_t* at, uint32_t value) {
    put_u16(at, value & 0xFFFF);
    put_u16(at + 2, value >> 16);
}

}  // namespace

// Every field sits at a fixed offset of the 44-byte header. For 1000 frames at 44100 Hz: data size
// 4000, RIFF size 4036, and 44100 × 4 = 176400 bytes per second. The casts to uint32_t wrap, so
// sample_frames must stay within wav_max_data_bytes, which wav_append enforces.
void make_wav_header(int64_t sample_frames, int sample_rate, uint8_t header[wav_header_size]) {
    const uint32_t data_bytes = static_cast<uint32_t>(sample_frames * wav_frame_bytes);
    std::memcpy(header, "RIFF", 4);
    put_u32(header + 4, data_bytes + static_cast<uint32_t>(wav_header_size - 8));
    std::memcpy(header + 8, "WAVE", 4);
    std::memcpy(header + 12, "fmt ", 4);
    put_u32(header + 16, 16);  // size of the format block
    put_u16(header + 20, 1);   // PCM
    put_u16(header + 22, wav_channels);
    put_u32(header + 24, static_cast<uint32_t>(sample_rate));
    put_u32(header + 28, static_cast<uint32_t>(sample_rate * wav_frame_bytes));  // bytes per second
    put_u16(header + 32, static_cast<uint32_t>(wav_frame_bytes));                // block align
    put_u16(header + 34, wav_bytes_per_sample * 8);
    std::memcpy(header + 36, "data", 4);
    put_u32(header + 40, data_bytes);
}

bool wav_open(WavWriter& writer, const std::string& path, int sample_rate, std::string& error) {
    // Count and rate are reset before the open, so a failed open leaves file null and wav_close
    // then does nothing.
    writer = WavWriter{nullptr, path, 0, sample_rate};
    writer.file = open_stream(path.c_str(), "wb");
    if (writer.file == nullptr) {
        error = "cannot create '" + path + "': " + std::strerror(errno);
        return false;
    }
    uint8_t header[wav_header_size];
    make_wav_header(0, sample_rate, header);
    if (std::fwrite(header, 1, sizeof header, writer.file) != sizeof header) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        std::fclose(writer.file);
        writer.file = nullptr;
        return false;
    }
    return true;
}

bool wav_append(WavWriter& writer, const int16_t* samples, int64_t sample_frames, std::string& error) {
    if (writer.file == nullptr) {
        error = "'" + writer.path + "' is not open";
        return false;
    }
    // Checked before anything is written, so the file never outgrows its 32-bit fields. The limit
    // is 4294967259 data bytes, just over 1073741814 frames at 4 bytes each. A batch that would
    // cross it is refused whole.
    if ((writer.sample_frames + sample_frames) * wav_frame_bytes > wav_max_data_bytes) {
        error = "'" + writer.path + "' would pass the 4 GB limit of the WAV format";
        return false;
    }
    // The file is little-endian whatever the machine.
    const size_t values = static_cast<size_t>(sample_frames) * wav_channels;
    std::vector<uint8_t> bytes(values * wav_bytes_per_sample);
    // The cast to uint16_t keeps the two's-complement bits, so -1 goes out as the bytes FF FF.
    for (size_t i = 0; i < values; ++i) put_u16(&bytes[i * 2], static_cast<uint16_t>(samples[i]));
    if (std::fwrite(bytes.data(), 1, bytes.size(), writer.file) != bytes.size()) {
        error = "cannot write '" + writer.path + "': " + std::strerror(errno);
        return false;
    }
    // The count grows only after a full write, so a failed batch is not counted.
    writer.sample_frames += sample_frames;
    return true;
}

// errno is saved right after the header write, before fclose can change it; if fclose fails after
// a good header write, fclose's errno is reported instead. The stream is closed and file cleared
// in every case, so a second call returns true.
bool wav_close(WavWriter& writer, std::string& error) {
    if (writer.file == nullptr) return true;
    uint8_t header[wav_header_size];
    make_wav_header(writer.sample_frames, writer.sample_rate, header);
    bool ok = std::fseek(writer.file, 0, SEEK_SET) == 0 &&
              std::fwrite(header, 1, sizeof header, writer.file) == sizeof header;
    int failure = errno;
    if (std::fclose(writer.file) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    writer.file = nullptr;
    if (!ok) error = "cannot write '" + writer.path + "': " + std::strerror(failure);
    return ok;
}
