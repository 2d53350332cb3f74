// Property lists: both formats round-trip; malformed and missing input give
// None; hostile lists are refused before they are parsed, large ones read in
// linear time.

#include "pdeframework/host/property-list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pdeframework/host/property-list-bounds.h"

namespace qv {
namespace {

// A settings-like tree with every kind of value.
DictionaryRef SampleTree() {
  DictionaryRef root = Dictionary::create();
  DictionaryRef model = Dictionary::create();
  model->set("WaitMode", "secure");
  model->set("talverin.printers.770.loginName", "Zoë Müller");
  root->set("770", model);
  root->set("copies", Value::integer(-3));
  root->set("scale", Value::real(0.5));
  root->set("collate", Value::boolean(true));
  root->set("blob", Value::data({0, 1, 2, 255}));
  ArrayRef list = Array::create();
  list->append("a");
  list->append(Value::integer(1));
  root->set("list", list);
  return root;
}

class PropertyListFormatTest : public testing::TestWithParam<PropertyListFormat> {};

TEST_P(PropertyListFormatTest, RoundTripKeepsValuesAndOrder) {
  const DictionaryRef tree = SampleTree();
  std::string bytes;
  ASSERT_TRUE(SerializePropertyList(tree, GetParam(), &bytes));

  const Value back = ParsePropertyList(bytes, true);
  ASSERT_TRUE(back.isDictionary());
  EXPECT_TRUE(back == Value(tree));
  std::vector<std::string> order;
  for (const auto& entry : back.asDictionary()->entries()) {
    order.push_back(*entry.first.asString());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"770", "copies", "scale", "collate", "blob", "list"}));
  EXPECT_TRUE(back.asDictionary()->isMutable());
}

INSTANTIATE_TEST_SUITE_P(Formats, PropertyListFormatTest,
                         testing::Values(PropertyListFormat::Xml, PropertyListFormat::Binary));

TEST(PropertyListTest, NonStringKeysAreLeftOutAndCounted) {
  DictionaryRef tree = Dictionary::create();
  tree->set("kept", "1");
  tree->set(Value::integer(5), "dropped");
  std::string bytes;
  std::size_t skipped = 0;
  ASSERT_TRUE(SerializePropertyList(tree, PropertyListFormat::Xml, &bytes, &skipped));
  EXPECT_EQ(skipped, 1u);
  const Value back = ParsePropertyList(bytes, false);
  EXPECT_EQ(back.asDictionary()->count(), 1u);
  EXPECT_FALSE(back.asDictionary()->isMutable());
}

TEST(PropertyListTest, BadInputGivesNoneWithAReason) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"not xml", "hello"},
      {"unclosed", "<?xml version=\"1.0\"?><plist><dict><key>a</key>"},
      {"truncated binary", std::string("bplist00\xd1\x01\x02", 11)},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_TRUE(ParsePropertyList(c.bytes, true, &error).isNone()) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(PropertyListTest, StringsEndAtTheirFirstZeroByte) {
  // A string holding zero bytes must not abort the reader (libplist's copying
  // getter asserts on them); in XML and in binary lists it reads as its text
  // before the first zero byte.
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"xml", std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Fold</key>"
                          "<string>") +
                  std::string("a\0\0b", 4) + "</string></dict></plist>"},
      // A dictionary { "Fold": "a\0\0b" } as an ASCII string object.
      {"binary", std::string("bplist00\xd1\x01\x02\x54"
                             "Fold\x54"
                             "a\0\0b\x08\x0b\x10",
                             24) +
                     std::string("\0\0\0\0\0\0\x01\x01", 8) + std::string("\0\0\0\0\0\0\0\x03", 8) +
                     std::string(8, '\0') + std::string("\0\0\0\0\0\0\0\x15", 8)},
  };
  for (const Case& c : cases) {
    const Value back = ParsePropertyList(c.bytes, true);
    ASSERT_TRUE(back.isDictionary()) << c.name;
    EXPECT_EQ(back.asDictionary()->get("Fold").stringValue(), "a") << c.name;
  }
}

TEST(PropertyListTest, FilesAreReadAndWritten) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("qv-plist-" + std::to_string(::getpid()) + ".plist");
  ASSERT_TRUE(WritePropertyListFile(path, SampleTree(), PropertyListFormat::Binary));
  EXPECT_TRUE(ReadPropertyListFile(path, false) == Value(SampleTree()));
  std::filesystem::remove(path);

  std::string error;
  EXPECT_TRUE(ReadPropertyListFile(path, false, &error).isNone());
  EXPECT_NE(error.find("cannot open"), std::string::npos);
  EXPECT_FALSE(WritePropertyListFile(path, Value(), PropertyListFormat::Xml, &error));
}

// ---------------------------------------------------------------------------
// Hostile and large lists.

// `value` as `size` big-endian bytes.
std::string BigEndian(std::uint64_t value, unsigned size) {
  std::string bytes;
  for (unsigned i = size; i-- > 0;) {
    bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  return bytes;
}

// The marker of an object of `kind` (high four bits) holding `count` items or
// bytes, with the count in an integer object after it when it needs one.
std::string Marker(unsigned kind, std::size_t count) {
  if (count < 15) {
    return std::string(1, static_cast<char>(kind << 4 | count));
  }
  return std::string(1, static_cast<char>(kind << 4 | 0x0F)) + "\x13" + BigEndian(count, 8);
}

// An array (kind 0xA) or dictionary (0xD, keys first) of references.
std::string Container(unsigned kind, const std::vector<std::uint64_t>& references,
                      unsigned referenceSize) {
  const std::size_t count = kind == 0xD ? references.size() / 2 : references.size();
  std::string object = Marker(kind, count);
  for (const std::uint64_t reference : references) {
    object += BigEndian(reference, referenceSize);
  }
  return object;
}

// Binary property-list bytes from encoded objects, object 0 at the top.
std::string BinaryList(const std::vector<std::string>& objects, unsigned referenceSize,
                       unsigned offsetSize) {
  std::string bytes = "bplist00";
  std::string offsets;
  for (const std::string& object : objects) {
    offsets += BigEndian(bytes.size(), offsetSize);
    bytes += object;
  }
  const std::size_t table = bytes.size();
  return bytes + offsets + std::string(6, '\0') + BigEndian(offsetSize, 1) +
         BigEndian(referenceSize, 1) + BigEndian(objects.size(), 8) + BigEndian(0, 8) +
         BigEndian(table, 8);
}

// `levels` arrays, each holding the next one `width` times, then an integer:
// a few hundred bytes that expand to width^levels values.
std::string SharedChildren(unsigned levels, unsigned width) {
  std::vector<std::string> objects;
  for (unsigned level = 0; level < levels; ++level) {
    objects.push_back(Container(0xA, std::vector<std::uint64_t>(width, level + 1), 1));
  }
  objects.push_back("\x10\x01");  // the integer 1
  return BinaryList(objects, 1, 2);
}

// A chain of `depth` arrays, each holding the next, the last one empty.
std::string NestedBinary(std::size_t depth) {
  std::vector<std::string> objects;
  for (std::size_t i = 0; i + 1 < depth; ++i) {
    objects.push_back(Container(0xA, {i + 1}, 2));
  }
  objects.push_back(Container(0xA, {}, 2));
  return BinaryList(objects, 2, 4);
}

std::string NestedXml(std::size_t depth) {
  std::string xml = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">";
  for (std::size_t i = 0; i < depth; ++i) {
    xml += "<array>";
  }
  for (std::size_t i = 0; i < depth; ++i) {
    xml += "</array>";
  }
  return xml + "</plist>\n";
}

TEST(PropertyListBoundsTest, HostileListsAreRefusedWithAReason) {
  // A megabyte string shared by 196 items: 196 MiB once expanded.
  const std::string sharedText = BinaryList({Container(0xA, std::vector<std::uint64_t>(14, 1), 1),
                                             Container(0xA, std::vector<std::uint64_t>(14, 2), 1),
                                             Marker(0x5, 1 << 20) + std::string(1 << 20, 't')},
                                            1, 8);
  std::string manyValues = "<plist><array>";
  for (std::uint64_t i = 0; i <= kPropertyListBounds.maxObjects; ++i) {
    manyValues += "<true/>";
  }
  manyValues += "</array></plist>";
  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;
  };
  const Case cases[] = {
      {"XML nested a million deep", NestedXml(1000000), "nested deeper than 512 levels"},
      {"XML nested one too deep", NestedXml(513), "nested deeper than 512 levels"},
      {"binary nested one too deep", NestedBinary(513), "nested deeper than 512 levels"},
      {"binary arrays sharing one child", SharedChildren(20, 14), "more than 262144 values"},
      {"binary text shared 196 times", sharedText, "more than 64 MiB"},
      {"binary array holding itself", BinaryList({Container(0xA, {0}, 1)}, 1, 1),
       "refers to itself"},
      {"binary reference out of the table", BinaryList({Container(0xA, {7}, 1)}, 1, 1),
       "not a well-formed property list"},
      {"XML with too many values", manyValues, "more than 262144 values"},
      {"XML comment left open", "<plist><!-- <array>", "not a well-formed property list"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_TRUE(ParsePropertyList(c.bytes, true, &error).isNone()) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
  EXPECT_LT(SharedChildren(20, 14).size(), 473u);
}

TEST(PropertyListBoundsTest, ListsWithinTheBoundsRead) {
  // Shared objects are fine while their expansion stays small.
  const Value shared = ParsePropertyList(SharedChildren(3, 14), false);
  ASSERT_TRUE(shared.isArray());
  EXPECT_EQ(shared.asArray()->count(), 14u);
  EXPECT_EQ(shared.asArray()->at(13).asArray()->at(13).asArray()->count(), 14u);

  // The deepest nesting allowed, in both formats.
  for (const std::string& bytes : {NestedXml(512), NestedBinary(512)}) {
    std::string error;
    Value value = ParsePropertyList(bytes, false, &error);
    std::size_t depth = 0;
    while (value.isArray()) {
      ++depth;
      value = value.asArray()->count() > 0 ? value.asArray()->at(0) : Value();
    }
    EXPECT_EQ(depth, 512u) << error;
  }

  // XML that holds its markup in comments and character data.
  const Value text = ParsePropertyList(
      "<?xml version=\"1.0\"?><!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"><plist>"
      "<!-- <array> --><string><![CDATA[<array>]]></string></plist>",
      false);
  EXPECT_TRUE(text.isString());
}

// Arrays and dictionaries of many items read in linear time: with each item
// fetched by its index, or each key looked up among those before it, this test
// would take minutes.
TEST(PropertyListBoundsTest, ManyItemsReadInTurn) {
  constexpr std::size_t kItems = 100000;
  std::string xmlArray = "<plist><array>";
  std::string xmlDictionary = "<plist><dict>";
  std::vector<std::uint64_t> arrayItems(kItems, 1);
  std::vector<std::uint64_t> dictionaryItems;
  std::vector<std::string> keys = {""};
  for (std::size_t i = 0; i < kItems; ++i) {
    const std::string key = "k" + std::to_string(i);
    xmlArray += "<true/>";
    xmlDictionary += "<key>" + key + "</key><true/>";
    keys.push_back(Marker(0x5, key.size()) + key);
    dictionaryItems.push_back(i + 1);
  }
  dictionaryItems.resize(2 * kItems, kItems + 1);
  std::vector<std::string> dictionaryObjects = std::move(keys);
  dictionaryObjects[0] = Container(0xD, dictionaryItems, 4);
  dictionaryObjects.push_back("\x09");

  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"XML array", xmlArray + "</array></plist>"},
      {"XML dictionary", xmlDictionary + "</dict></plist>"},
      {"binary array", BinaryList({Container(0xA, arrayItems, 4), "\x09"}, 4, 4)},
      {"binary dictionary", BinaryList(dictionaryObjects, 4, 4)},
  };
  for (const auto& c : cases) {
    std::string error;
    const Value value = ParsePropertyList(c.bytes, false, &error);
    if (const ArrayRef array = value.asArray()) {
      ASSERT_EQ(array->count(), kItems) << c.name;
      EXPECT_TRUE(array->at(kItems - 1) == Value::boolean(true)) << c.name;
    } else {
      const DictionaryRef dictionary = value.asDictionary();
      ASSERT_TRUE(dictionary) << c.name << ": " << error;
      ASSERT_EQ(dictionary->count(), kItems) << c.name;
      EXPECT_TRUE(dictionary->get("k99999") == Value::boolean(true)) << c.name;
    }
  }
}

}  // namespace
}  // namespace qv
