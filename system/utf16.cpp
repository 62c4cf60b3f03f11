/*
 * Converts between UTF-8 and UTF-16 one code point at a time. utf16_from_utf8 decodes with
 * next_code_point, which turns any byte that starts no well-formed sequence into U+FFFD and skips
 * only that byte, then writes one unit or a surrogate pair. utf8_from_utf16 joins a high surrogate
 * with a low one that directly follows it and writes every other unit, lone surrogates included,
 * through append_utf8. On Windows the wide forms copy units one for one between char16_t and
 * wchar_t strings.
 */
#include "system/utf16.h"

#include <cstdint>
#include <cwchar>

namespace {

constexpr char32_t replacement = 0xFFFD;

// The code point at `at` (moved past it); `replacement` for a byte that
// starts no well-formed sequence, which is skipped alone.
char32_t next_code_point(std::string_view text, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    int length;
    char32_t value;
    char32_t smallest;
    // The lead byte's top bits give the length: 110xxxxx two bytes, 1110xxxx three, 11110xxx four;
    // a continuation byte (10xxxxxx) or 0xF8 and above falls to the last branch.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        ++at;
        return replacement;
    }
    // Too few bytes left for the announced length: only the lead is skipped, so the bytes after it
    // are decoded afresh.
    if (text.size() - at < static_cast<size_t>(length)) {
        ++at;
        return replacement;
    }
    for (int i = 1; i < length; ++i) {
        const uint8_t follow = byte(at + static_cast<size_t>(i));
        if ((follow & 0xC0) != 0x80) {
            ++at;
            return replacement;
        }
        // Each continuation adds six bits: E2 82 AC starts at 0x2, becomes 0x82, then 0x20AC.
        value = value << 6 | (follow & 0x3F);
    }
    // Overlong forms and values past Unicode are no characters; surrogates
    // are let through (see the header).
    if (value < smallest || value > 0x10FFFF) {
        ++at;
        return replacement;
    }
    at += static_cast<size_t>(length);
    return value;
}

void append_utf8(std::string& out, char32_t value) {
    if (value < 0x80) {
        out.push_back(static_cast<char>(value));
    } else if (value < 0x800) {
        out.push_back(static_cast<char>(0xC0 | value >> 6));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else if (value < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | value >> 12));
        out.push_back(static_cast<char>(0x80 | (value >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else {
        // Only values from 0x10000 come here; a surrogate value takes the three-byte branch, which
        // next_code_point accepts again, so a lone surrogate survives the round trip.
        out.push_back(static_cast<char>(0xF0 | value >> 18));
        out.push_back(static_cast<char>(0x80 | (value >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (value >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    }
}

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::u16string utf16_from_utf8(std::string_view text) {
    std::u16string out;
    // A UTF-8 text never needs more UTF-16 units than it has bytes, so this reserve is enough.
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const char32_t value = next_code_point(text, at);
        if (value < 0x10000) {
            out.push_back(static_cast<char16_t>(value));
        } else {
            // U+1F600 less 0x10000 is 0xF600: the high unit is 0xD800 + 0x3D, the low one 0xDC00 +
            // 0x200.
            out.push_back(static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF)));
        }
    }
    return out;
}

std::string utf8_from_utf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        const char32_t unit = text[at];
        // The at + 1 check keeps a high surrogate in the last place from reading past the end; it
        // is then written alone.
        if (is_high_surrogate(unit) && at + 1 < text.size() && is_low_surrogate(text[at + 1])) {
            append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[at + 1] - 0xDC00));
            ++at;
        } else {
            append_utf8(out, unit);  // a lone surrogate keeps its own value
        }
    }
    return out;
}

#ifdef _WIN32
std::wstring wide_from_utf8(std::string_view text) {
    const std::u16string units = utf16_from_utf8(text);
    // Widened unit by unit; no check or conversion happens beyond the copy.
    return std::wstring(units.begin(), units.end());
}

std::string utf8_from_wide(const wchar_t* text) {
    return utf8_from_utf16(std::u16string(text, text + std::wcslen(text)));
}
#endif
