#include "platform/core/utf8.h"

namespace engine {

namespace {

// The character at byte `i` into `cp`; returns where the next one starts.
size_t Next(const unsigned char* s, size_t n, size_t i, char32_t& cp) {
    const unsigned char b = s[i];
    if (b < 0x80) return cp = b, i + 1;
    int extra;
    char32_t min;
    if ((b & 0xE0) == 0xC0) {
        extra = 1, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3, cp = b & 0x07, min = 0x10000;
    } else {
        return cp = REPLACEMENT_CHARACTER, i + 1;
    }
    size_t j = i + 1;
    for (int k = 0; k < extra; ++k, ++j) {
        if (j >= n || (s[j] & 0xC0) != 0x80) break;
        cp = (cp << 6) | (s[j] & 0x3F);
    }
    const bool complete = j == i + 1 + static_cast<size_t>(extra);
    // The lead byte and the continuation bytes read with it: a truncated
    // sequence never eats the character that follows it.
    if (!complete || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = REPLACEMENT_CHARACTER;
    return j;
}

const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    char32_t cp;
    for (size_t i = 0; i < text.size();) {
        i = Next(Bytes(text), text.size(), i, cp);
        out.push_back(cp);
    }
    return out;
}

size_t CountUtf8Characters(std::string_view text) {
    size_t count = 0;
    char32_t cp;
    for (size_t i = 0; i < text.size(); ++count) i = Next(Bytes(text), text.size(), i, cp);
    return count;
}

std::string_view Utf8Prefix(std::string_view text, size_t characters) {
    size_t i = 0;
    char32_t cp;
    for (size_t k = 0; k < characters && i < text.size(); ++k)
        i = Next(Bytes(text), text.size(), i, cp);
    return text.substr(0, i);
}

}  // namespace engine
