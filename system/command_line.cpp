#include "system/command_line.h"

#include <cstdio>
#include <cstring>

namespace {

const option* option_with_code(const option* long_options, int code) {
    for (const option* o = long_options; o->name != nullptr; ++o)
        if (o->val == code) return o;
    return nullptr;
}

// How many long options start with `name` (getopt_long takes an abbreviation
// that is unique).
int options_starting_with(const option* long_options, const std::string& name) {
    int count = 0;
    for (const option* o = long_options; o->name != nullptr; ++o)
        if (std::strncmp(o->name, name.c_str(), name.size()) == 0) ++count;
    return count;
}

}  // namespace

std::string read_command_line(int argc, const char* const* argv, const char* short_options, const option* long_options,
                              const std::function<std::string(int code, const char* value)>& take) {
    // '+': stop at the first argument that is no option instead of moving
    // it to the end, so argv is never rearranged.  ':': a missing value is
    // told apart from an unknown option.
    const std::string optstring = std::string("+:") + short_options;
    char* const* args = const_cast<char* const*>(argv);
    optind = 0;  // glibc: start afresh, also after an earlier command line
    opterr = 0;  // the messages are ours
    for (;;) {
        const int code = getopt_long(argc, args, optstring.c_str(), long_options, nullptr);
        if (code == -1) break;
        const option* known = option_with_code(long_options, optopt);
        if (code == ':') {
            if (known != nullptr) return std::string("--") + known->name + " needs a value";
            return std::string("-") + static_cast<char>(optopt) + " needs a value";
        }
        if (code == '?') {
            // glibc: optopt is 0 for an unknown or ambiguous long option, the
            // option's code for a long option given a value it does not take
            // (optind then past it), else the unknown short option's letter.
            if (optopt == 0 || (known != nullptr && known->has_arg == no_argument)) {
                const std::string element = argv[optind - 1];
                const std::string name = element.substr(0, element.find('='));
                if (optopt != 0) return std::string("--") + known->name + " takes no value";
                if (options_starting_with(long_options, name.substr(2)) > 1)
                    return "ambiguous option '" + printable(name) + "'";
                return "unknown option '" + printable(name) + "'";
            }
            return "unknown option '-" + printable(std::string(1, static_cast<char>(optopt))) + "'";
        }
        std::string error = take(code, optarg);
        if (!error.empty()) return error;
    }
    if (optind < argc) return "unexpected argument '" + printable(argv[optind]) + "'";
    return "";
}

std::string printable(const std::string& text, bool escape_backslash) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\\' && escape_backslash) {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

bool parse_count(const std::string& text, int64_t max, int64_t& value) {
    if (text.empty() || text.size() > 18) return false;
    int64_t result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        result = result * 10 + (c - '0');
    }
    if (result < 1 || result > max) return false;
    value = result;
    return true;
}
