// UTF-8, UTF-16, Form C, case folding and 8-bit encodings with ICU.

#include "pdeframework/host/unicode-text.h"

#include <unicode/normalizer2.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <limits>
#include <memory>

namespace qv {

namespace {

// Converts text between UTF-8, UTF-16 and 8-bit encodings, and composes and compares it, through
// ICU. UTF-16 is the pivot: DecodeText runs bytes through a converter and then FromUTF16, while
// EncodeText goes through ToUTF16 and then a converter. Functions that return an optional refuse
// malformed input with none; ToUTF16, FromUTF16 and EqualIgnoringCase let ICU put replacement
// characters in its place. Calls share no converter: each conversion opens its own, which
// ConverterPtr closes on every return path.
struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// The ICU converter name of an encoding.
const char* ConverterName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::UTF8:
      return "UTF-8";
    case TextEncoding::ASCII:
      return "US-ASCII";
    case TextEncoding::ISOLatin1:
      return "ISO-8859-1";
    case TextEncoding::WindowsLatin1:
      return "windows-1252";
    case TextEncoding::MacRoman:
      return "macintosh";
    case TextEncoding::MacJapanese:
      return "Shift_JIS";
  }
  // Reached only by a value that matches no case, such as an integer cast to the enumeration.
  return "UTF-8";
}

// Opens a converter that stops, rather than substitutes, on anything it cannot map.
ConverterPtr OpenStrictConverter(TextEncoding encoding) {
  UErrorCode status = U_ZERO_ERROR;
  ConverterPtr converter(ucnv_open(ConverterName(encoding), &status));
  if (U_FAILURE(status) || !converter) {
    return nullptr;
  }
  // ICU's default callbacks substitute a character and report success; with these, the conversion
  // fails and the caller returns none. ICU calls do nothing once status holds a failure, so the
  // one check after both calls covers them.
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
  return U_SUCCESS(status) ? std::move(converter) : nullptr;
}

// Whether a length fits ICU's 32-bit lengths.
bool FitsICU(std::size_t length) {
  // The quarter leaves room for the buffers sized from the length: at the largest length accepted,
  // 536870910, EncodeText's four bytes per unit plus one make 2147483641, still within int32_t.
  return length < static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 4);
}

}  // namespace

// Checks UTF-8 well-formedness (no surrogates, no overlong forms).
bool IsValidUTF8(std::string_view bytes) {
  // EncodeText and NormalizeFormC rely on this check too before they narrow lengths to 32 bits.
  if (!FitsICU(bytes.size())) {
    return false;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  int32_t offset = 0;
  while (offset < length) {
    UChar32 c = 0;
    // The macro moves offset past the sequence itself and sets c negative for an ill-formed or
    // cut-off one. A zero byte is valid.
    U8_NEXT(data, offset, length, c);
    if (c < 0) {
      return false;
    }
  }
  return true;
}

// Decodes 8-bit (or UTF-8) bytes into UTF-8.
std::optional<std::string> DecodeText(std::string_view bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::UTF8) {
    return IsValidUTF8(bytes) ? std::optional<std::string>(bytes) : std::nullopt;
  }
  if (!FitsICU(bytes.size())) {
    return std::nullopt;
  }
  ConverterPtr converter = OpenStrictConverter(encoding);
  if (!converter) {
    return std::nullopt;
  }
  // Two units per byte and one for the terminator, so 3 bytes get 7 units and empty input still
  // has a buffer.
  std::u16string units(bytes.size() * 2 + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t count = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(units.data()),
                                      static_cast<int32_t>(units.size()), bytes.data(),
                                      static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) {
    return std::nullopt;
  }
  // The count leaves out the terminator.
  units.resize(static_cast<std::size_t>(count));
  return FromUTF16(units);
}

// Encodes UTF-8 text into an encoding.
std::optional<std::string> EncodeText(std::string_view text, TextEncoding encoding) {
  // Must come before ToUTF16, which would turn malformed bytes into replacement characters and
  // hide them.
  if (!IsValidUTF8(text)) {
    return std::nullopt;
  }
  if (encoding == TextEncoding::UTF8) {
    return std::string(text);
  }
  ConverterPtr converter = OpenStrictConverter(encoding);
  if (!converter) {
    return std::nullopt;
  }
  const std::u16string units = ToUTF16(text);
  std::string bytes(units.size() * 4 + 1, '\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t count = ucnv_fromUChars(
      converter.get(), bytes.data(), static_cast<int32_t>(bytes.size()),
      reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()), &status);
  if (U_FAILURE(status)) {
    return std::nullopt;
  }
  bytes.resize(static_cast<std::size_t>(count));
  return bytes;
}

// UTF-8 to UTF-16, replacing malformed sequences.
std::u16string ToUTF16(std::string_view text) {
  // Text that is too long gives the same empty result as empty text, so UTF16Length returns 0 for
  // it.
  if (!FitsICU(text.size())) {
    return {};
  }
  const icu::UnicodeString units = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  return std::u16string(reinterpret_cast<const char16_t*>(units.getBuffer()),
                        static_cast<std::size_t>(units.length()));
}

// UTF-16 to UTF-8, replacing unpaired surrogates.
std::string FromUTF16(std::u16string_view units) {
  if (!FitsICU(units.size())) {
    return {};
  }
  // Borrows the units without copying them; false says that no terminator need follow.
  const icu::UnicodeString text(false, reinterpret_cast<const UChar*>(units.data()),
                                static_cast<int32_t>(units.size()));
  std::string bytes;
  text.toUTF8String(bytes);
  return bytes;
}

// The number of UTF-16 units of UTF-8 text.
std::size_t UTF16Length(std::string_view text) {
  // A character beyond U+FFFF counts as two units.
  return ToUTF16(text).size();
}

// Canonical composition.
std::optional<std::string> NormalizeFormC(std::string_view text) {
  if (!IsValidUTF8(text)) {
    return std::nullopt;
  }
  UErrorCode status = U_ZERO_ERROR;
  // ICU owns this instance, so it must not be deleted.
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) {
    return std::nullopt;
  }
  const icu::UnicodeString source = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // For example, e followed by U+0301 (3 bytes) becomes U+00E9 (2 bytes).
  const icu::UnicodeString composed = nfc->normalize(source, status);
  if (U_FAILURE(status)) {
    return std::nullopt;
  }
  std::string result;
  composed.toUTF8String(result);
  return result;
}

// Case-insensitive equality by full case folding.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (!FitsICU(a.size()) || !FitsICU(b.size())) {
    return false;
  }
  const icu::UnicodeString left =
      icu::UnicodeString::fromUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())));
  const icu::UnicodeString right =
      icu::UnicodeString::fromUTF8(icu::StringPiece(b.data(), static_cast<int32_t>(b.size())));
  // Full folding can change lengths: "ß" equals "ss". Nothing is composed first, so U+00E9 differs
  // from e with U+0301.
  return left.caseCompare(right, U_FOLD_CASE_DEFAULT) == 0;
}

}  // namespace qv
