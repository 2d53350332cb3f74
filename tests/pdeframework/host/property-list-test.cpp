// Property lists: both formats round-trip; malformed and missing input give None.

#include "pdeframework/host/property-list.h"

#include <gtest/gtest.h>

#include <filesystem>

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

TEST(PropertyListTest, StringsKeepTheirZeroBytes) {
  const std::string xml =
      std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Fold</key><string>") +
      std::string("a\0\0b", 4) + "</string></dict></plist>";
  const Value back = ParsePropertyList(xml, true);
  ASSERT_TRUE(back.isDictionary());
  EXPECT_EQ(back.asDictionary()->get("Fold").stringValue(), std::string("a\0\0b", 4));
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

}  // namespace
}  // namespace qv
