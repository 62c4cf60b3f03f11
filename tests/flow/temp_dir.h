/*
 * The member initializer saves the old working directory before the constructor makes a unique
 * directory with mkdtemp and enters it; the destructor goes back there first, then deletes the
 * whole tree, ignoring errors.
 */
#pragma once
// Runs a test inside a fresh empty directory, removed afterwards.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

struct TempDir {
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::path path;
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "taluvern-shell-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
        std::filesystem::current_path(path);
    }
    ~TempDir() {
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};
