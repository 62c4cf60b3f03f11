#include "flow/music.h"

#include <libopenmpt/libopenmpt.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "data/embedded_data.h"
#include "system/command_line.h"
#include "system/stderr_line.h"
#include "flow/platform.h"
#include "system/system_files.h"

MusicPlayer music_player;
const char* music_file_name = "talu.xm";

namespace {

// Held briefly by every operation; the clock tick only tries it.
std::mutex player_lock;

constexpr char xm_signature[] = "Extended Module: ";
constexpr size_t xm_signature_length = sizeof(xm_signature) - 1;
constexpr size_t xm_header_minimum = 80;  // up to the order table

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
    size_t at = 60 + static_cast<size_t>(read_le32(data + 60));
    patterns.assign(static_cast<size_t>(pattern_count), PatternFlow{});
    for (PatternFlow& pattern : patterns) {
        if (at > size || size - at < 9) return false;
        const uint32_t header_length = read_le32(data + at);
        pattern.rows = read_le16(data + at + 5);
        const size_t packed_size = static_cast<size_t>(read_le16(data + at + 7));
        if (header_length < 9 || size - at < header_length) return false;
        at += header_length;
        if (size - at < packed_size) return false;
        if (pattern.rows == 0) pattern.rows = 64;
        if (pattern.rows > 256) return false;  // the format's limit, and the walk's
        const uint8_t* cell = data + at;
        const uint8_t* const end = cell + packed_size;
        at += packed_size;
        if (packed_size == 0) continue;
        pattern.flow.assign(static_cast<size_t>(pattern.rows), RowFlow{});
        for (int row = 0; row < pattern.rows; ++row)
            for (int channel = 0; channel < channels; ++channel) {
                uint8_t fields[5] = {};
                if (cell >= end) return false;
                const uint8_t first = *cell;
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
                if (fields[3] == 0x0D) flow.break_row = (fields[4] >> 4) * 10 + (fields[4] & 0x0F);
            }
    }
    return true;
}

// Follows the rows from order entry 0, row 0: true once playback steps past
// the last order entry, false once it comes back to a row it has played.
bool song_steps_past_end(const uint8_t* data, size_t size, int song_length, int channels) {
    std::vector<PatternFlow> patterns;
    if (size < 80 + static_cast<size_t>(song_length)) return true;
    if (!read_pattern_flow(data, size, channels, patterns)) return true;  // the player stops where the data does
    const PatternFlow empty_pattern;
    std::vector<bool> played(static_cast<size_t>(song_length) * 256, false);
    int order = 0;
    int row = 0;
    for (;;) {
        if (order >= song_length) return true;
        const int pattern_number = data[80 + order];
        const PatternFlow& pattern =
            pattern_number < static_cast<int>(patterns.size()) ? patterns[static_cast<size_t>(pattern_number)]
                                                               : empty_pattern;
        if (row >= pattern.rows) row = 0;
        const size_t index = static_cast<size_t>(order) * 256 + static_cast<size_t>(row);
        if (played[index]) return false;
        played[index] = true;
        const RowFlow flow = pattern.flow.empty() ? RowFlow{} : pattern.flow[static_cast<size_t>(row)];
        if (flow.jump >= 0) {
            order = flow.jump;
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

// True when the file ends before the patterns, instruments and samples its
// headers describe do.  libopenmpt plays such a file without a word.
bool xm_cut_off(const uint8_t* data, size_t size) {
    uint64_t at = 60 + static_cast<uint64_t>(read_le32(data + 60));
    const auto fits = [&](uint64_t length) { return at + length <= size; };
    for (int pattern = read_le16(data + 70); pattern > 0; --pattern) {
        if (!fits(9)) return true;
        at += read_le32(data + at) + static_cast<uint64_t>(read_le16(data + at + 7));
    }
    for (int instrument = read_le16(data + 72); instrument > 0; --instrument) {
        if (!fits(29)) return true;
        const uint64_t header_size = read_le32(data + at);
        const int sample_count = read_le16(data + at + 27);
        if (sample_count == 0) {
            at += header_size;
            continue;
        }
        if (!fits(33)) return true;
        const uint64_t sample_header_size = read_le32(data + at + 29);
        at += header_size;
        uint64_t sample_bytes = 0;
        for (int sample = 0; sample < sample_count; ++sample) {
            if (!fits(std::max<uint64_t>(sample_header_size, 18))) return true;
            const uint64_t length = read_le32(data + at);
            // 0xAD in the reserved byte: ModPlug's 4-bit ADPCM, half the bytes
            // and a 16-byte table.
            sample_bytes += data[at + 17] == 0xAD ? (length + 1) / 2 + 16 : length;
            at += sample_header_size;
        }
        at += sample_bytes;
    }
    return at > size;
}

void report_load_failure(const char* name, const std::string& reason) {
    stderr_line_for(printable(name), reason + "; the demo runs without music");
}

// libopenmpt's warnings about a song, one stderr line each; `user` is the
// name of the song's file (MusicModule::name, alive as long as the player).
void log_warning(const char* message, void* user) {
    if (message == nullptr) return;
    std::string text = message;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (text.empty()) return;
    stderr_line_for(printable(static_cast<const char*>(user)), printable(text));
}

// Reads until `size` bytes are in or the file ends: the count read, or -1
// with errno set.
ssize_t read_up_to(int fd, uint8_t* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t count = ::read(fd, bytes + done, size - done);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return -1;
        if (count == 0) break;
        done += static_cast<size_t>(count);
    }
    return static_cast<ssize_t>(done);
}

bool is_xm_header(const uint8_t* data, size_t size) {
    return size >= xm_header_minimum && std::memcmp(data, xm_signature, xm_signature_length) == 0;
}

std::string too_large() { return "larger than " + std::to_string(music_file_size_limit >> 20) + " MiB"; }

// The bytes of a song file that passed the checks below; an empty result
// with `reason` set when it did not.
std::vector<uint8_t> read_song_file(int fd, std::string& reason) {
    bool regular = false;
    uint64_t file_size = 0;
    if (!file_status(fd, regular, file_size)) {
        reason = std::strerror(errno);
        return {};
    }
    // A FIFO, a device or a folder: nothing a song is read from.
    if (!regular) {
        reason = "not a regular file";
        return {};
    }
    // The header first: a file that is not an XM is refused before the
    // rest of it is read, however large it is.
    std::vector<uint8_t> bytes(xm_header_minimum);
    const ssize_t header = read_up_to(fd, bytes.data(), bytes.size());
    if (header < 0) {
        reason = std::strerror(errno);
        return {};
    }
    if (!is_xm_header(bytes.data(), static_cast<size_t>(header))) {
        reason = "not an XM module";
        return {};
    }
    if (file_size > music_file_size_limit) {
        reason = too_large();
        return {};
    }
    // The rest, in the size fstat gave, plus one byte that shows whether the
    // file is still growing; never more than the limit.
    bytes.resize(std::max(static_cast<size_t>(file_size), xm_header_minimum) + 1);
    size_t size = xm_header_minimum;
    for (;;) {
        if (size == bytes.size()) {
            if (size > music_file_size_limit) {
                reason = too_large();
                return {};
            }
            bytes.resize(std::min(2 * size, music_file_size_limit + 1));
        }
        const ssize_t count = read_up_to(fd, bytes.data() + size, bytes.size() - size);
        if (count < 0) {
            reason = std::strerror(errno);
            return {};
        }
        size += static_cast<size_t>(count);
        if (size < bytes.size()) break;  // the end of the file
    }
    bytes.resize(size);
    return bytes;
}

// Needs player_lock.  Renders from the playing song; see music_render.
size_t render_locked(int16_t* out, size_t frames) {
    size_t done = 0;
    if (music_player.device_open && music_player.playing != nullptr && !music_player.song_ended) {
        while (done < frames) {
            const size_t count = openmpt_module_read_interleaved_stereo(
                music_player.playing->player, music_player.sample_rate, frames - done, out + 2 * done);
            if (count == 0) {
                music_player.song_ended = true;
                break;
            }
            done += count;
        }
    }
    std::fill(out + 2 * done, out + 2 * frames, int16_t{0});
    return done;
}

void queue_clear_locked() {
    music_player.queue_start = 0;
    music_player.queue_fill = 0;
}

}  // namespace

AudioResult audio_initialize() {
    std::lock_guard<std::mutex> hold(player_lock);
    music_player.initialized = true;
    return AudioResult::ok;
}

AudioResult audio_open(AudioOpenRequest* request) {
    {
        std::lock_guard<std::mutex> hold(player_lock);
        if (!music_player.initialized || music_player.device_open) return AudioResult::not_initialized;
        music_player.sample_rate = request->sample_rate != 0 ? request->sample_rate : 44100;
        music_player.filtered_mixing = (request->format_flags & audio_format_filtered) != 0;
        request->format_flags = audio_format_16bit | audio_format_stereo |
                                (request->format_flags & audio_format_filtered);
        request->sample_rate = static_cast<uint16_t>(music_player.sample_rate);
    }
    // Outside the lock: the device's thread may start pulling at once.
    const bool opened = audio_output_open(music_player.sample_rate);
    std::lock_guard<std::mutex> hold(player_lock);
    music_player.device_open = opened;
    return AudioResult::ok;  // no device is not an error: the music is just silent
}

AudioResult module_load_memory(const uint8_t* data, size_t size, const char* name, MusicModule** module) {
    *module = nullptr;
    if (!is_xm_header(data, size)) {
        report_load_failure(name, "not an XM module");
        return AudioResult::bad_module;
    }
    // The record first: its name is the log's context for the player's life.
    std::unique_ptr<MusicModule> loaded;
    try {
        const int song_length = read_le16(data + 64);
        const int channel_count = read_le16(data + 68);
        loaded.reset(new MusicModule{nullptr, song_length, read_le16(data + 66), channel_count,
                                     song_steps_past_end(data, size, std::min(song_length, 256), channel_count),
                                     name});
    } catch (const std::bad_alloc&) {
        report_load_failure(name, "out of memory");
        return AudioResult::bad_module;
    }
    int error = 0;
    const char* error_message = nullptr;
    // Errors are stored, not logged: the one line below reports them.  The
    // C interface returns null when libopenmpt runs out of memory.
    openmpt_module* player =
        openmpt_module_create_from_memory2(data, size, log_warning, loaded->name.data(), openmpt_error_func_store,
                                           nullptr, &error, &error_message, nullptr);
    if (player == nullptr) {
        std::string reason = "the XM module cannot be loaded";
        if (error_message != nullptr && *error_message != '\0') reason += std::string(" (") + error_message + ")";
        openmpt_free_string(error_message);
        report_load_failure(name, reason);
        return AudioResult::bad_module;
    }
    openmpt_free_string(error_message);
    const char* type = openmpt_module_get_metadata(player, "type");
    const bool is_xm = type != nullptr && std::strcmp(type, "xm") == 0;
    openmpt_free_string(type);
    if (!is_xm) {
        openmpt_module_destroy(player);
        report_load_failure(name, "not an XM module");
        return AudioResult::bad_module;
    }
    // A song that plays in part: the user hears why.
    if (xm_cut_off(data, size)) stderr_line_for(printable(name), "cut off: the file ends inside the song's data");
    loaded->player = player;
    *module = loaded.release();
    return AudioResult::ok;
}

AudioResult module_load_file(const char* file_name, MusicModule** module) {
    *module = nullptr;
    // A FIFO with no writer is refused below, not waited on.
    const int fd = open_data_file(file_name);
    if (fd == not_a_regular_file) {
        report_load_failure(file_name, "not a regular file");
        return AudioResult::bad_module;
    }
    if (fd < 0) {
        if (errno != ENOENT) {
            report_load_failure(file_name, std::strerror(errno));
            return AudioResult::bad_module;
        }
        // No file of that name: our own module, built into the program.
        const auto embedded = embedded_talu_xm();
        return module_load_memory(embedded.data(), embedded.size(), file_name, module);
    }
    std::string reason;
    std::vector<uint8_t> bytes;
    try {
        bytes = read_song_file(fd, reason);
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
    }
    ::close(fd);
    if (!reason.empty()) {
        report_load_failure(file_name, reason);
        return AudioResult::bad_module;
    }
    return module_load_memory(bytes.data(), bytes.size(), file_name, module);
}

AudioResult voices_open(int count) {
    if (count < 1 || count > 32) return AudioResult::bad_voices;
    return AudioResult::ok;
}

bool module_loops(const MusicModule& module) {
    return module.restart_position < module.song_length || !module.steps_past_end;
}

AudioResult module_play(MusicModule* module) {
    if (module == nullptr) return AudioResult::no_module;
    std::lock_guard<std::mutex> hold(player_lock);
    // Past the last order entry the song resumes at its restart position for
    // ever, unless that lies outside the order list: then it ends.  A song
    // that a position jump keeps from ever getting past it never ends.
    openmpt_module_set_repeat_count(module->player, module_loops(*module) ? -1 : 0);
    // The song ends where its last order entry ends: no fade-out tail after
    // it (the player's default adds 100 ms of sound past the end).
    openmpt_module_ctl_set_text(module->player, "play.at_end", "stop");
    // No dither: the same song gives the same samples on every run, however
    // it is cut into reads.
    openmpt_module_ctl_set_integer(module->player, "dither", 0);
    openmpt_module_set_render_param(module->player, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH,
                                    music_player.filtered_mixing ? 2 : 1);
    openmpt_module_set_position_order_row(module->player, 0, 0);
    music_player.playing = module;
    music_player.song_ended = false;
    queue_clear_locked();
    return AudioResult::ok;
}

AudioResult audio_update() {
    std::unique_lock<std::mutex> hold(player_lock, std::try_to_lock);
    if (!hold.owns_lock()) return AudioResult::busy;
    if (!music_player.queue_enabled || !music_player.device_open || music_player.playing == nullptr ||
        music_player.song_ended)
        return AudioResult::ok;
    while (music_player.queue_fill < music_player.queue_target && !music_player.song_ended) {
        const size_t end = (music_player.queue_start + music_player.queue_fill) % music_queue_capacity;
        const size_t room = std::min(music_player.queue_target - music_player.queue_fill, music_queue_capacity - end);
        const size_t count = render_locked(music_player.queue_samples + 2 * end, room);
        music_player.queue_fill += count;
    }
    return AudioResult::ok;
}

AudioResult module_get_status(int* ended) {
    std::lock_guard<std::mutex> hold(player_lock);
    if (music_player.playing == nullptr) return AudioResult::not_playing;
    *ended = music_player.song_ended ? 1 : 0;
    return AudioResult::ok;
}

AudioResult module_stop() {
    std::lock_guard<std::mutex> hold(player_lock);
    music_player.playing = nullptr;
    queue_clear_locked();
    return AudioResult::ok;
}

AudioResult voices_close() {
    return AudioResult::ok;
}

AudioResult module_free(MusicModule* module) {
    if (module == nullptr) return AudioResult::no_module;
    {
        std::lock_guard<std::mutex> hold(player_lock);
        if (music_player.playing == module) {
            music_player.playing = nullptr;
            queue_clear_locked();
        }
    }
    openmpt_module_destroy(module->player);
    delete module;
    return AudioResult::ok;
}

AudioResult audio_close() {
    bool was_open;
    {
        std::lock_guard<std::mutex> hold(player_lock);
        was_open = music_player.device_open;
        music_player.device_open = false;
        music_player.queue_enabled = false;
        queue_clear_locked();
        music_player.initialized = false;
    }
    // Outside the lock: closing waits for the device's thread, which may be
    // waiting for the lock in music_queue_read.
    if (was_open) audio_output_close();
    return AudioResult::ok;
}

size_t music_render(int16_t* interleaved_stereo, size_t frames) {
    std::lock_guard<std::mutex> hold(player_lock);
    return render_locked(interleaved_stereo, frames);
}

void music_queue_enable(size_t frames_ahead) {
    std::lock_guard<std::mutex> hold(player_lock);
    music_player.queue_enabled = true;
    music_player.queue_target = std::min(frames_ahead, music_queue_capacity);
    queue_clear_locked();
}

void music_queue_read(int16_t* interleaved_stereo, size_t frames) {
    std::lock_guard<std::mutex> hold(player_lock);
    size_t done = 0;
    if (music_player.queue_enabled) {
        while (done < frames && music_player.queue_fill > 0) {
            const size_t count =
                std::min({frames - done, music_player.queue_fill, music_queue_capacity - music_player.queue_start});
            std::copy(music_player.queue_samples + 2 * music_player.queue_start,
                      music_player.queue_samples + 2 * (music_player.queue_start + count),
                      interleaved_stereo + 2 * done);
            music_player.queue_start = (music_player.queue_start + count) % music_queue_capacity;
            music_player.queue_fill -= count;
            done += count;
        }
    }
    std::fill(interleaved_stereo + 2 * done, interleaved_stereo + 2 * frames, int16_t{0});
}

int music_current_order() {
    std::lock_guard<std::mutex> hold(player_lock);
    if (music_player.playing == nullptr) return -1;
    return openmpt_module_get_current_order(music_player.playing->player);
}

void music_shutdown() {
    module_stop();
    voices_close();
    if (music_module != nullptr) {
        module_free(music_module);
        music_module = nullptr;
    }
    audio_close();
}

void music_reset() {
    music_shutdown();
    std::lock_guard<std::mutex> hold(player_lock);
    music_player = MusicPlayer{};
}
