/*
 * Builds Windows command lines and looks up programs as pure string functions.
 * windows_command_line joins the arguments, each passed through windows_argument_quoted.
 * find_windows_program lists candidate file names from PATHEXT and folders from the given list and
 * then PATH, and asks the is_program callback about each folder and name in order. The helpers
 * change ASCII letter case and split a string on one character.
 */
#include "capture/windows_command_line.h"

namespace {

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Empty pieces are kept: "a;;b" gives "a", "" and "b", and "" gives a single empty piece, so
// callers skip empty pieces themselves.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// The name must be longer than the extension, so ".EXE" alone does not end in ".EXE". The
// extension is expected already in upper case.
bool ends_with_extension(const std::string& name, const std::string& extension) {
    return name.size() > extension.size() && upper(name.substr(name.size() - extension.size())) == extension;
}

}  // namespace

std::string windows_argument_quoted(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as escapes only before a quote.
        if (c == '"') backslashes = 2 * backslashes + 1;
        quoted.append(backslashes, '\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    // Before the closing quote, every backslash is doubled.
    quoted.append(2 * backslashes, '\\');
    quoted.push_back('"');
    return quoted;
}

std::string windows_command_line(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty()) line.push_back(' ');
        line += windows_argument_quoted(argument);
    }
    return line;
}

// Only .COM and .EXE survive from PATHEXT, upper-cased and in PATHEXT's order, and a PATHEXT
// naming neither gives no candidates and an empty result. A name that already ends in one of them
// is tried alone. Otherwise each kept extension is appended in lower case, so "ffmpeg" with the
// default gives "ffmpeg.com", then "ffmpeg.exe". Folder order outranks extension order.
std::string find_windows_program(const std::string& name, const std::vector<std::string>& folders_first,
                                 const std::string& path_value, const std::string& pathext_value,
                                 const std::function<bool(const std::string&)>& is_program) {
    std::vector<std::string> extensions;
    for (const std::string& extension : split(pathext_value.empty() ? ".COM;.EXE" : pathext_value, ';')) {
        const std::string known = upper(extension);
        if (known == ".COM" || known == ".EXE") extensions.push_back(known);
    }
    std::vector<std::string> names;
    for (const std::string& extension : extensions)
        if (ends_with_extension(name, extension)) names.push_back(name);
    if (names.empty())
        for (const std::string& extension : extensions) names.push_back(name + lower(extension));
    std::vector<std::string> folders = folders_first;
    for (std::string folder : split(path_value, ';')) {
        // "C:\Program Files\x" in quotes is taken without them.
        if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"')
            folder = folder.substr(1, folder.size() - 2);
        if (!folder.empty()) folders.push_back(folder);
    }
    for (const std::string& folder : folders) {
        // Entries of folders_first may be empty; they are skipped here.
        if (folder.empty()) continue;
        const char last = folder.back();
        // A backslash is added only when the folder has no trailing separator, so "C:\bin" and
        // "C:\bin\" both give "C:\bin\ffmpeg.exe".
        const std::string prefix = last == '\\' || last == '/' ? folder : folder + "\\";
        for (const std::string& file : names)
            if (is_program(prefix + file)) return prefix + file;
    }
    return "";
}
