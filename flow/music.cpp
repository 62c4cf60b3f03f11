#include "flow/music.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "flow/music_file.h"
#include "flow/platform.h"
#include "flow/xm_layout.h"
#include "system/command_line.h"
#include "system/stderr_line.h"

MusicPlayer music_player;
const char* music_file_name = "talu.xm";

namespace {

// Held briefly by every operation; the clock tick only tries it.
std::mutex player_lock;

// libopenmpt's warnings about a song, one stderr line each; `user` is the
// name of the song's file (MusicModule::name, alive as long as the player).
void log_warning(const char* message, void* user) {
    if (message == nullptr) return;
    std::string text = message;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (text.empty()) return;
    stderr_line_for(printable(static_cast<const char*>(user)), printable(text));
}

// Needs player_lock.  Renders from the playing song; see music_render.
size_t render_locked(int16_t* out, size_t frames) {
    size_t done = 0;
    if (music_player.device_open && music_player.module != nullptr && !music_player.song_ended) {
        while (done < frames) {
            const size_t count = openmpt_module_read_interleaved_stereo(
                music_player.module->player.get(), music_sample_rate, frames - done, out + 2 * done);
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

void MusicModule::Destroy::operator()(openmpt_module* player) const { openmpt_module_destroy(player); }

void music_open() {
    {
        std::lock_guard<std::mutex> hold(player_lock);
        if (music_player.device_open) return;
    }
    // Outside the lock: the device's thread may start pulling at once.
    const bool opened = audio_output_open(music_sample_rate);
    std::lock_guard<std::mutex> hold(player_lock);
    music_player.device_open = opened;
}

std::unique_ptr<MusicModule> music_load_memory(const uint8_t* data, size_t size, const char* name) {
    if (!is_xm_header(data, size)) {
        report_music_load_failure(name, "not an XM module");
        return nullptr;
    }
    // The record first: its name is the log's context for the player's life.
    std::unique_ptr<MusicModule> loaded;
    try {
        const XmHeader header = read_xm_header(data);
        loaded.reset(
            new MusicModule{name, nullptr, header.song_length, header.restart_position, header.channel_count,
                            xm_steps_past_end(data, size, std::min(header.song_length, 256), header.channel_count)});
    } catch (const std::bad_alloc&) {
        report_music_load_failure(name, "out of memory");
        return nullptr;
    }
    int error = 0;
    const char* error_message = nullptr;
    // Errors are stored, not logged: the one line below reports them.  The
    // C interface returns null when libopenmpt runs out of memory.
    loaded->player.reset(openmpt_module_create_from_memory2(data, size, log_warning, loaded->name.data(),
                                                            openmpt_error_func_store, nullptr, &error, &error_message,
                                                            nullptr));
    if (loaded->player == nullptr) {
        std::string reason = "the XM module cannot be loaded";
        if (error_message != nullptr && *error_message != '\0') reason += std::string(" (") + error_message + ")";
        openmpt_free_string(error_message);
        report_music_load_failure(name, reason);
        return nullptr;
    }
    openmpt_free_string(error_message);
    const char* type = openmpt_module_get_metadata(loaded->player.get(), "type");
    const bool is_xm = type != nullptr && std::strcmp(type, "xm") == 0;
    openmpt_free_string(type);
    if (!is_xm) {
        loaded.reset();
        report_music_load_failure(name, "not an XM module");
        return nullptr;
    }
    // A song that plays in part: the user hears why.
    if (xm_cut_off(data, size)) stderr_line_for(printable(name), "cut off: the file ends inside the song's data");
    return loaded;
}

std::unique_ptr<MusicModule> music_load_file(const char* file_name) {
    std::vector<uint8_t> bytes;
    if (!read_music_file(file_name, bytes)) return nullptr;
    return music_load_memory(bytes.data(), bytes.size(), file_name);
}

bool module_loops(const MusicModule& module) {
    return module.restart_position < module.song_length || !module.steps_past_end;
}

void music_play(std::unique_ptr<MusicModule> module) {
    std::unique_ptr<MusicModule> previous;  // freed after the lock is let go
    std::lock_guard<std::mutex> hold(player_lock);
    if (module != nullptr) {
        openmpt_module* const player = module->player.get();
        // Past the last order entry the song resumes at its restart position
        // for ever, unless that lies outside the order list: then it ends.  A
        // song that a position jump keeps from ever getting past it never
        // ends.
        openmpt_module_set_repeat_count(player, module_loops(*module) ? -1 : 0);
        // The song ends where its last order entry ends: no fade-out tail
        // after it (the player's default adds 100 ms of sound past the end).
        openmpt_module_ctl_set_text(player, "play.at_end", "stop");
        // No dither: the same song gives the same samples on every run,
        // however it is cut into reads.
        openmpt_module_ctl_set_integer(player, "dither", 0);
        // Interpolated resampling.
        openmpt_module_set_render_param(player, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 2);
        openmpt_module_set_position_order_row(player, 0, 0);
    }
    previous = std::move(music_player.module);
    music_player.module = std::move(module);
    music_player.song_ended = false;
    queue_clear_locked();
}

bool music_queue_top_up() {
    std::unique_lock<std::mutex> hold(player_lock, std::try_to_lock);
    if (!hold.owns_lock()) return false;
    if (!music_player.queue_enabled || !music_player.device_open || music_player.module == nullptr ||
        music_player.song_ended)
        return true;
    while (music_player.queue_fill < music_player.queue_target && !music_player.song_ended) {
        const size_t end = (music_player.queue_start + music_player.queue_fill) % music_queue_capacity;
        const size_t room = std::min(music_player.queue_target - music_player.queue_fill, music_queue_capacity - end);
        const size_t count = render_locked(music_player.queue_samples + 2 * end, room);
        music_player.queue_fill += count;
    }
    return true;
}

bool music_song_ended() {
    std::lock_guard<std::mutex> hold(player_lock);
    return music_player.module != nullptr && music_player.song_ended;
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
    if (music_player.module == nullptr) return -1;
    return openmpt_module_get_current_order(music_player.module->player.get());
}

double music_song_seconds() {
    std::lock_guard<std::mutex> hold(player_lock);
    if (music_player.module == nullptr) return 0.0;
    return openmpt_module_get_duration_seconds(music_player.module->player.get());
}

void music_shutdown() {
    music_play(nullptr);
    bool was_open;
    {
        std::lock_guard<std::mutex> hold(player_lock);
        was_open = music_player.device_open;
        music_player.device_open = false;
        music_player.queue_enabled = false;
        queue_clear_locked();
    }
    // Outside the lock: closing waits for the device's thread, which may be
    // waiting for the lock in music_queue_read.
    if (was_open) audio_output_close();
}

void music_reset() {
    music_shutdown();
    std::lock_guard<std::mutex> hold(player_lock);
    music_player = MusicPlayer{};
}
