#pragma once
// Starting ffmpeg and waiting for it, the part of the video writer whose
// form differs between Linux (posix_spawn, waitpid) and Windows
// (CreateProcessW with a quoted command line, WaitForSingleObject).
#include <cstdint>
#include <string>
#include <vector>

// A program started and not yet waited for.
struct ChildProgram {
    intptr_t id = 0;  // the process id on Linux, the process handle on Windows; 0: none
};

// ffmpeg as the system finds programs: on Linux the first executable
// "ffmpeg" on the PATH; on Windows "ffmpeg.exe" (PATHEXT) beside this
// program or on the PATH.  Empty when there is none; `missing` then says so
// and what to do.
std::string find_ffmpeg(std::string& missing);

// A pipe whose ends no started program inherits unasked, written in
// binary: false with `error` set when there is none.
bool make_frame_pipe(int& read_end, int& write_end, std::string& error);

// Starts arguments[0] (a full name) with `arguments`, reading `stdin_fd`
// (-1: nothing), writing to this program's stdout and stderr, out of reach
// of the Ctrl+C meant for the capture: the capture then ends ffmpeg's input
// in order instead of ffmpeg dying mid-file.
bool start_program(const std::vector<std::string>& arguments, int stdin_fd, ChildProgram& program, std::string& error);

// Waits for `program` to end; true when it ended with status 0, else
// `error` says how it ended ("<what> failed with status 1").
bool wait_for_program(ChildProgram& program, const char* what, std::string& error);

// A write into a pipe whose reader has gone fails with EPIPE instead of
// ending the capture (SIGPIPE on Linux; Windows has no such signal).
void ignore_broken_pipes();
