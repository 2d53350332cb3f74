// The job pass's line reader.
#pragma once

#include <cstddef>

#include "filter/input-stream.h"

// Reads one line into `buffer`. On entry `*length` holds the buffer's size; on
// return the number of bytes stored (zero bytes included), followed by a zero
// byte. A line ends after "\n", "\r" or "\r\n" exactly as in the input, or
// after size - 1 bytes, the rest following as the next line. Returns `buffer`,
// or nullptr when the input ended before any byte was stored.
char* psgets(char* buffer, std::size_t* length, qv::InputStream& input);
