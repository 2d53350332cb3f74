// Fuzz target: the value decoders and the password decipher path.
//
// Input: one control byte, then the value text. The control byte picks the
// size of the output buffer the byte-buffer decoders write into, and whether
// the next eight bytes give the key selector (two 32-bit numbers, so selectors
// that find no row are tried too) instead of the sample configuration's own.
//
// Checked beyond the sanitizers: the decoders stay inside their buffers and
// terminate them; the string encodings read back what they wrote; a password
// enciphered with any selector deciphers to itself when it can read back whole.
// (MFP text of up to 511 bytes reads back; the decoder's limit is 1023 characters.)

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "valuecodec/key-config.h"
#include "valuecodec/password-codec.h"
#include "valuecodec/string-codec.h"
#include "valuecodec/text-codec.h"

namespace {

// Aborts with a message when a property does not hold.
void Check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "value codec: %s\n", what);
    std::abort();
  }
}

// The sample key configuration, read once.
const qv::KeyConfig& SampleConfig() {
  static const qv::KeyConfigResult loaded = qv::LoadKeyConfig(QV_SAMPLE_CIPHER_CONFIG);
  Check(loaded.config.has_value(), "the sample key configuration does not load");
  return *loaded.config;
}

// The byte-buffer decoders into a buffer of `out_size` bytes, with a guard
// area behind it that must stay untouched.
void DecodeIntoBuffers(const std::string& text, std::size_t out_size) {
  constexpr unsigned char kGuard = 0xA5;
  std::vector<char> out(out_size + 16, static_cast<char>(kGuard));

  const std::size_t decoded = QVCStringDecode(text.c_str(), out.data(), out_size);
  Check(decoded < out_size && out[decoded] == '\0', "MFP decoding overran or left no terminator");
  for (std::size_t i = out_size; i < out.size(); ++i) {
    Check(static_cast<unsigned char>(out[i]) == kGuard, "MFP decoding wrote past its buffer");
  }

  const std::size_t ascii = QVCStringDecodeASCII(text.c_str(), out.data(), text.size(), out_size);
  Check(ascii < out_size && out[ascii] == '\0', "hexadecimal decoding overran");
  for (std::size_t i = out_size; i < out.size(); ++i) {
    Check(static_cast<unsigned char>(out[i]) == kGuard, "hexadecimal decoding wrote past");
  }

  // The filter's two-step decoding of a password setting.
  char first[qv::kValueBufferSize];
  char second[qv::kValueBufferSize];
  QVCStringDecodeASCII(text.c_str(), first, text.size());
  Check(QVCStringDecode(first, second) < qv::kValueBufferSize, "password decoding overran");
}

// The string encodings read back what they wrote.
void RoundTripStrings(std::string_view text) {
  if (const std::optional<std::string> mfp = QVCFStringEncode(text)) {
    Check(mfp->size() == 2 * text.size(), "MFP text of the wrong length");
    // The decoder reads at most qv::kStringLimit characters (the dialog's
    // 1024-byte buffers), so only texts of up to half that read back.
    const std::optional<std::string> back = QVCFStringDecode(*mfp);
    Check(mfp->size() > qv::kStringLimit || (back && *back == text), "MFP text does not read back");
  }
  if (const std::optional<std::string> decoded = QVCFStringDecode(text)) {
    Check(decoded->size() <= qv::kStringLimit, "decoded string too long");
    const std::optional<std::string> again = QVCFStringEncode(*decoded);
    Check(again.has_value(), "a decoded string cannot be encoded");
  }
}

// Deciphering any value, and enciphering a password and reading it back.
void CipherPaths(std::string_view text, std::int32_t g, std::int32_t s) {
  const qv::KeyConfig& config = SampleConfig();
  (void)QVCFStringDecodeWithDecrypt(config, text, g, s);

  const std::optional<std::string> value = QVCFStringEncodeWithEncrypt(config, text, g, s);
  if (!value) {
    return;
  }
  Check(value->size() == qv::kEncipheredValueLength, "an enciphered value of the wrong length");
  const std::optional<std::string> password = QVCFStringDecodeWithDecrypt(config, *value, g, s);
  const bool whole =
      text.size() <= 64 && text.find_first_of(std::string_view("+\0", 2)) == std::string_view::npos;
  if (whole) {
    Check(password && *password == text, "a password does not read back");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::uint8_t control = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);

  // 1. The selector: the configuration's, or one from the input.
  qv::KeySelector selector = SampleConfig().selector();
  if ((control & 0x80) != 0 && rest.size() >= 8) {
    std::memcpy(&selector.group, rest.data(), 4);
    std::memcpy(&selector.second, rest.data() + 4, 4);
    rest.remove_prefix(8);
  }

  // 2. The decoders, the encodings and the cipher.
  const std::string text(rest);
  const std::size_t out_size = 1 + (control & 0x7F) * 8;
  DecodeIntoBuffers(text.c_str(), out_size);
  RoundTripStrings(rest);
  CipherPaths(rest, selector.group, selector.second);
  return 0;
}
