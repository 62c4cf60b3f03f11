/*
 * Helpers for tests that touch files: whole-file reads, bounds-checked little-endian fields, and
 * scratch directories whose lifetime, and for TempDir the current directory, follow the object's
 * scope.
 */
#include "test_files.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

std::vector<uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string read_text(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

uint16_t le16(const std::vector<uint8_t>& bytes, size_t at) {
    // bytes.at throws std::out_of_range rather than reading past the end; le32 of {1, 2, 3, 4} is
    // 0x04030201.
    return static_cast<uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

uint32_t le32(const std::vector<uint8_t>& bytes, size_t at) {
    return le16(bytes, at) | static_cast<uint32_t>(le16(bytes, at + 2)) << 16;
}

TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "taluvern-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary directory");
    path = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

TempDir::TempDir() : previous(std::filesystem::current_path()) { std::filesystem::current_path(path); }

// Restores the old directory before the base destructor removes this one, so the process has left
// it when it is removed.
TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
}
