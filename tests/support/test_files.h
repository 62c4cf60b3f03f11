#pragma once
// Files for the tests: whole-file reads, little-endian fields, scratch
// directories that are removed at the end.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

std::vector<uint8_t> read_file(const std::filesystem::path& path);  // empty if unreadable
std::string read_text(const std::filesystem::path& path);

uint16_t le16(const std::vector<uint8_t>& bytes, size_t at);
uint32_t le32(const std::vector<uint8_t>& bytes, size_t at);

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end.
struct TemporaryDirectory {
    std::filesystem::path path;
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
};

// A temporary directory that is the current directory while it lives, for
// code that reads and writes in the current directory (talu.xm, taluvern.tga).
struct TempDir : TemporaryDirectory {
    std::filesystem::path previous;
    TempDir();
    ~TempDir();
};
