// Validity of UTF-8 byte sequences.
#pragma once

#include <string_view>

namespace qv {

// Whether `bytes` is well-formed UTF-8: no stray continuation bytes, no
// truncated, overlong or surrogate sequences, nothing above U+10FFFF. Zero
// bytes are well-formed (U+0000).
bool IsWellFormedUTF8(std::string_view bytes);

}  // namespace qv
