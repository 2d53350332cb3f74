// Compiled strings catalogs: a catalog made by msgfmt, and damaged ones.

#include "pdeframework/host/message-catalog.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

const std::string kCatalog = std::string(QV_TEST_BUNDLES) +
                             "/TestPaneA.plugin/Resources/locale/de/LC_MESSAGES/Localizable.mo";

// A little-endian catalog of one entry "k" -> "v", laid out by hand.
std::string OneEntry() {
  // The header takes bytes 0 to 27, and the two tables follow at 28 and 36 with one length and
  // offset pair each. The strings lie at 48 and 50. The zero fill supplies the revision 0 and the
  // zero byte that ends each string.
  std::string bytes(64, '\0');
  auto put = [&bytes](std::size_t at, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) {
      // The lowest byte goes first: 0x950412de is stored as de 12 04 95.
      bytes[at + i] = static_cast<char>((word >> (8 * i)) & 0xFF);
    }
  };
  put(0, 0x950412de);
  put(8, 1);    // count
  put(12, 28);  // key table
  put(16, 36);  // translation table
  put(28, 1);   // key length
  put(32, 48);  // key offset
  put(36, 1);   // translation length
  put(40, 50);  // translation offset
  bytes[48] = 'k';
  bytes[50] = 'v';
  return bytes;
}

TEST(MessageCatalogTest, ReadsACatalogMadeByMsgfmt) {
  std::string error;
  const auto catalog = MessageCatalog::read(kCatalog, &error);
  ASSERT_TRUE(catalog) << error;
  EXPECT_EQ(*catalog->find("PDETitle"), "Testfeld für Drücker");
  EXPECT_EQ(catalog->find("OnlyInEnglish"), nullptr);
  EXPECT_EQ(catalog->find(""), nullptr);  // the header is no translation
}

TEST(MessageCatalogTest, ParsesBothByteOrders) {
  const auto little = MessageCatalog::parse(OneEntry(), nullptr);
  ASSERT_TRUE(little);
  EXPECT_EQ(*little->find("k"), "v");

  std::string big = OneEntry();
  // The twelve words before offset 48 are numbers and get their bytes reversed. The strings from
  // 48 on are plain bytes and are the same in both orders.
  for (std::size_t word = 0; word < 48; word += 4) {
    std::swap(big[word], big[word + 3]);
    std::swap(big[word + 1], big[word + 2]);
  }
  const auto swapped = MessageCatalog::parse(big, nullptr);
  ASSERT_TRUE(swapped);
  EXPECT_EQ(*swapped->find("k"), "v");
}

TEST(MessageCatalogTest, DamagedCatalogsAreRefused) {
  struct Case {
    const char* name;
    std::size_t at;
    std::uint32_t word;
  };
  // Each case overwrites one word of a good catalog, so only that word can cause the refusal. A
  // key of length 100 at offset 48 would end at 148, past the 64 bytes. The offset 0xFFFFFFFF plus
  // the length 1 is 0 in 32 bits, so a bounds check on a wrapped sum would let it pass.
  const Case cases[] = {
      {"bad magic", 0, 0x12345678},
      {"huge count", 8, 0x7FFFFFFF},
      {"key table outside", 12, 0xFFFFFFF0},
      {"key beyond the end", 28, 100},
      {"translation offset outside", 40, 0xFFFFFFFF},
      {"new revision", 4, 0x00020000},
  };
  for (const Case& c : cases) {
    std::string bytes = OneEntry();
    for (int i = 0; i < 4; ++i) {
      bytes[c.at + i] = static_cast<char>((c.word >> (8 * i)) & 0xFF);
    }
    std::string error;
    EXPECT_FALSE(MessageCatalog::parse(bytes, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  // Ten bytes end inside the header. The null error pointer shows that a caller may leave out the
  // reason even when parsing fails.
  EXPECT_FALSE(MessageCatalog::parse(OneEntry().substr(0, 10), nullptr));
  std::string error;
  EXPECT_FALSE(MessageCatalog::read("/nonexistent/catalog.mo", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace qv
