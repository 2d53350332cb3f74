// Unicode normalisation of the names written into the job header.
#pragma once

#include <optional>
#include <string>

// The UTF-8 text in Normalization Form C (canonical composition). No result
// when there is no text or it is not valid UTF-8.
std::optional<std::string> QVUTF8Normalize(const char* text);
