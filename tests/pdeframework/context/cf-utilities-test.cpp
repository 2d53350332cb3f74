// String comparison, emptiness, type checks and typed lookup.

#include "pdeframework/context/cf-utilities.h"

#include <gtest/gtest.h>

namespace {

// Every row runs through three overloads, taking two string pointers, two Values, and a pointer
// with a C string, so the overloads cannot drift apart. The flag selects the mode: true compares
// exactly, false ignores case.
TEST(CFUtilitiesTest, StringEqualToInBothModes) {
  struct Case {
    const char* a;
    const char* b;
    bool exact;
    bool expected;
  };
  // "PageSize" and "pagesize" are equal only with the flag off. The accented row shows that case
  // folding reaches beyond ASCII, which a bytewise tolower would miss, and two empty strings count
  // as equal.
  const Case cases[] = {
      {"PageSize", "pagesize", false, true}, {"PageSize", "pagesize", true, false},
      {"PageSize", "PageSize", true, true},  {"A4", "A5", false, false},
      {"Été", "été", false, true},           {"", "", true, true},
  };
  for (const Case& c : cases) {
    const std::string a = c.a;
    const std::string b = c.b;
    EXPECT_EQ(CFStringEqualTo(&a, &b, c.exact), c.expected) << c.a << " / " << c.b;
    EXPECT_EQ(CFStringEqualTo(qv::Value(a), qv::Value(b), c.exact), c.expected);
    EXPECT_EQ(CFStringEqualTo(&a, c.b, c.exact), c.expected);
  }
  const std::string text = "x";
  // A null on one side compares as unequal instead of being dereferenced. Two equal integers are
  // also unequal, because Values have to hold strings to match at all.
  EXPECT_FALSE(CFStringEqualTo(nullptr, &text, false));
  EXPECT_FALSE(CFStringEqualTo(&text, nullptr, true));
  EXPECT_FALSE(CFStringEqualTo(nullptr, "x", false));
  EXPECT_FALSE(CFStringEqualTo(qv::Value::integer(1), qv::Value::integer(1), true));
}

TEST(CFUtilitiesTest, StringIsEmpty) {
  const std::string empty;
  const std::string text = "a";
  // The cast picks the string-pointer overload. Null and a none Value both count as empty, so a
  // caller can test for usable text in one call.
  EXPECT_TRUE(CFStringIsEmpty(static_cast<const std::string*>(nullptr)));
  EXPECT_TRUE(CFStringIsEmpty(&empty));
  EXPECT_FALSE(CFStringIsEmpty(&text));
  EXPECT_TRUE(CFStringIsEmpty(qv::Value()));
  EXPECT_FALSE(CFStringIsEmpty(qv::Value("a")));
}

TEST(CFUtilitiesTest, TypeIsValid) {
  EXPECT_TRUE(CFTypeIsValid(qv::Value("a"), qv::ValueKind::String));
  EXPECT_FALSE(CFTypeIsValid(qv::Value("a"), qv::ValueKind::Dictionary));
  // A none value is invalid even when the kind asked for is None, so a true result means that
  // there is a value.
  EXPECT_FALSE(CFTypeIsValid(qv::Value(), qv::ValueKind::None));
  EXPECT_TRUE(CFTypeIsValid(qv::Dictionary::create(), qv::ValueKind::Dictionary));
}

TEST(CFUtilitiesTest, DictionaryGetValueWithType) {
  qv::DictionaryRef dictionary = qv::Dictionary::create();
  dictionary->set("dict", qv::Dictionary::create());
  dictionary->set("array", qv::Array::create());
  dictionary->set("string", "s");
  dictionary->set("number", qv::Value::integer(2));
  dictionary->set("bool", qv::Value::boolean(false));

  struct Case {
    const char* key;
    int kind;
    bool found;
  };
  // A kind that differs from the stored one gives none: the boolean is not accepted as a number,
  // nor the string as a URL. kCFValueKindAny turns the check off, and so does 99, a number passed
  // here in place of a named kind.
  const Case cases[] = {
      {"dict", kCFValueKindDictionary, true},
      {"dict", kCFValueKindString, false},
      {"array", kCFValueKindArray, true},
      {"string", kCFValueKindString, true},
      {"string", kCFValueKindNumber, false},
      {"number", kCFValueKindNumber, true},
      {"bool", kCFValueKindBoolean, true},
      {"bool", kCFValueKindNumber, false},
      {"string", kCFValueKindURL, false},
      {"string", kCFValueKindAny, true},
      {"number", 99, true},
      {"absent", kCFValueKindAny, false},
  };
  for (const Case& c : cases) {
    // None is the answer both for an absent key and for a value of the wrong kind, so the result
    // alone does not tell a caller which it was.
    const qv::Value value = CFDictionaryGetValueWithType(dictionary, c.key, c.kind);
    EXPECT_EQ(!value.isNone(), c.found) << c.key << " kind " << c.kind;
  }
  // The dictionary found is the stored object.
  EXPECT_EQ(CFDictionaryGetValueWithType(dictionary, "dict", 1).asDictionary(),
            dictionary->get("dict").asDictionary());
}

TEST(CFUtilitiesTest, DictionaryGetValueWithTypeOnNothing) {
  // An empty dictionary gives none whatever the key; so do a missing or
  // non-dictionary container and a missing key.
  EXPECT_TRUE(CFDictionaryGetValueWithType(qv::Dictionary::create(), "a", 0).isNone());
  EXPECT_TRUE(CFDictionaryGetValueWithType(qv::Value(), "a", 0).isNone());
  EXPECT_TRUE(CFDictionaryGetValueWithType(qv::Value("text"), "a", 0).isNone());
  qv::DictionaryRef dictionary = qv::Dictionary::create();
  dictionary->set("a", "b");
  // The dictionary has an entry here, so none comes from the none key and not from an empty
  // container.
  EXPECT_TRUE(CFDictionaryGetValueWithType(dictionary, qv::Value(), 0).isNone());
}

}  // namespace
