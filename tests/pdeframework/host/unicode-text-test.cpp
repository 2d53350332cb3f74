// Text: encodings of PPD texts, UTF-16 view, Form C and case folding.

#include "pdeframework/host/unicode-text.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Round-trips text between byte encodings, UTF-8 and UTF-16, then checks Form C and caseless
// comparison. Decode cases run as table rows through DecodeText, where an empty optional means the
// bytes must be refused as a whole. FromUTF16 differs: it replaces an unpaired surrogate instead
// of failing.
struct DecodeCase {
  const char* name;
  TextEncoding encoding;
  std::string bytes;
  std::optional<std::string> utf8;
};

TEST(UnicodeTextTest, DecodesEachEncoding) {
  // The space in "\x80 5" also ends the hex escape, since "\x805" would read as one escape too
  // large for a char. ED A0 80 would decode to U+D800, a surrogate, which UTF-8 forbids.
  const DecodeCase cases[] = {
      {"latin1 e acute", TextEncoding::ISOLatin1, "\xE9t\xE9", "été"},
      {"windows euro", TextEncoding::WindowsLatin1, "\x80 5", "€ 5"},
      {"mac roman e acute", TextEncoding::MacRoman, "\x8E", "é"},
      {"mac roman apple-free bullet", TextEncoding::MacRoman, "\xA5", "•"},
      {"shift jis kana and kanji", TextEncoding::MacJapanese, "\x83\x41\x88\x9F", "ア亜"},
      {"shift jis halfwidth kana", TextEncoding::MacJapanese, "\xB1", "ｱ"},
      {"shift jis broken lead byte", TextEncoding::MacJapanese, "\x83", std::nullopt},
      {"utf8 valid", TextEncoding::UTF8, "Zoë", "Zoë"},
      {"utf8 invalid", TextEncoding::UTF8, "\xC3(", std::nullopt},
      {"utf8 surrogate", TextEncoding::UTF8, "\xED\xA0\x80", std::nullopt},
      {"ascii high byte", TextEncoding::ASCII, "\xE9", std::nullopt},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(DecodeText(c.bytes, c.encoding), c.utf8) << c.name;
  }
}

TEST(UnicodeTextTest, EncodesOrRefuses) {
  EXPECT_EQ(EncodeText("été", TextEncoding::ISOLatin1), std::string("\xE9t\xE9"));
  EXPECT_EQ(EncodeText("ア", TextEncoding::MacJapanese), std::string("\x83\x41"));
  EXPECT_EQ(EncodeText("abc", TextEncoding::ASCII), std::string("abc"));
  EXPECT_EQ(EncodeText("亜", TextEncoding::ISOLatin1), std::nullopt);
  EXPECT_EQ(EncodeText("é", TextEncoding::ASCII), std::nullopt);
  // A lone lead byte is refused even though the target is UTF-8 too, so the input is validated and
  // not passed through.
  EXPECT_EQ(EncodeText("\xC3", TextEncoding::UTF8), std::nullopt);
}

TEST(UnicodeTextTest, UTF16ViewCountsUnits) {
  EXPECT_EQ(UTF16Length("abc"), 3u);
  // Five bytes in UTF-8, two and three, but one UTF-16 unit each.
  EXPECT_EQ(UTF16Length("é亜"), 2u);
  EXPECT_EQ(UTF16Length("\xF0\xA0\x80\x80"), 2u);  // U+20000: a surrogate pair
  EXPECT_EQ(FromUTF16(ToUTF16("Zoë 亜")), "Zoë 亜");
  EXPECT_EQ(FromUTF16(u"a\xD800"), "a\xEF\xBF\xBD");  // unpaired surrogate: U+FFFD
}

TEST(UnicodeTextTest, NormalisesToFormC) {
  // CC 81 is U+0301, the combining acute, which composes with the e into U+00E9.
  EXPECT_EQ(NormalizeFormC("e\xCC\x81"), "é");
  EXPECT_EQ(NormalizeFormC("abc"), "abc");
  EXPECT_EQ(NormalizeFormC("\xFF"), std::nullopt);
}

TEST(UnicodeTextTest, ComparesIgnoringCase) {
  EXPECT_TRUE(EqualIgnoringCase("PageSize", "pagesize"));
  EXPECT_TRUE(EqualIgnoringCase("ÉTÉ", "été"));
  EXPECT_FALSE(EqualIgnoringCase("A4", "A5"));
}

}  // namespace
}  // namespace qv
