#pragma once
// UTF-8 to code points, for the UI's text layout and the content's limit on
// authored text. A byte sequence that is not valid UTF-8 (a stray
// continuation byte, an overlong form, a surrogate, a value past U+10FFFF, a
// truncated sequence) becomes one U+FFFD, so bad text shows a mark and never
// swallows the characters after it.
#include <string>
#include <string_view>

namespace engine {

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

std::u32string DecodeUtf8(std::string_view text);
// The number of code points DecodeUtf8 gives, without decoding.
size_t CountUtf8Characters(std::string_view text);
// The bytes of the first `characters` code points.
std::string_view Utf8Prefix(std::string_view text, size_t characters);

}  // namespace engine
