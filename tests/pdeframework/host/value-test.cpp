// The value model: shared containers, order, non-string keys, immutability.

#include "pdeframework/host/value.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Exercises a value model in which containers are held by shared reference and a missing entry
// reads as a None value, not as an error. Changes report success through their bool result, so a
// refused change is seen as false plus unchanged contents. Dictionaries keep their keys in
// insertion order, accept keys of several kinds and can be deep-copied into mutable or frozen
// trees.
TEST(ValueTest, DictionaryStoredInAnotherIsReadBackAsTheSameObject) {
  DictionaryRef settings = Dictionary::create();
  DictionaryRef perModel = Dictionary::create();
  ASSERT_TRUE(settings->set("770", perModel));

  const Value readBack = settings->get("770");
  ASSERT_TRUE(readBack.isDictionary());
  EXPECT_EQ(readBack.asDictionary(), perModel);
  // Equality alone would not prove sharing, because a deep copy with the same contents compares
  // equal too.
  EXPECT_TRUE(readBack.isSameObject(Value(perModel)));

  // A later change to the stored dictionary is a change to the settings.
  readBack.asDictionary()->set("WaitMode", "secure");
  EXPECT_EQ(settings->get("770").asDictionary()->get("WaitMode").stringValue(), "secure");
}

TEST(ValueTest, DictionaryKeepsInsertionOrderAndReplacesInPlace) {
  DictionaryRef dictionary = Dictionary::create();
  for (const char* key : {"Staple", "Collate", "Punch", "Fold"}) {
    dictionary->set(key, "None");
  }
  // Replacing keeps Collate in second place, while removing Punch and setting it again moves it
  // behind Fold.
  dictionary->set("Collate", "True");
  dictionary->remove("Punch");
  dictionary->set("Punch", "2Hole");

  std::vector<std::string> order;
  for (const auto& [key, value] : dictionary->entries()) {
    order.push_back(*key.asString());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Staple", "Collate", "Fold", "Punch"}));
  EXPECT_EQ(dictionary->get("Collate").stringValue(), "True");
}

// Emptied, a dictionary forgets its keys: a key stored again goes first.
TEST(ValueTest, RemoveAllEmptiesEntriesAndLookups) {
  DictionaryRef dictionary = Dictionary::create();
  for (const char* key : {"Staple", "Collate", "Punch"}) {
    dictionary->set(key, "None");
  }
  dictionary->set(Value::integer(7), "seven");
  EXPECT_TRUE(dictionary->removeAll());
  EXPECT_TRUE(dictionary->isEmpty());
  EXPECT_TRUE(dictionary->get("Collate").isNone());
  EXPECT_TRUE(dictionary->get(Value::integer(7)).isNone());

  dictionary->set("Punch", "2Hole");
  dictionary->set("Staple", "TopLeft");
  // Fatal on failure, because front() on an empty list is undefined.
  ASSERT_EQ(dictionary->count(), 2u);
  EXPECT_EQ(*dictionary->entries().front().first.asString(), "Punch");
  EXPECT_EQ(dictionary->get("Staple").stringValue(), "TopLeft");
  EXPECT_TRUE(dictionary->get("Collate").isNone());
}

TEST(ValueTest, KeysNeedNotBeStrings) {
  DictionaryRef dictionary = Dictionary::create();
  dictionary->set(Value::integer(7), "seven");
  dictionary->set("7", "text seven");
  dictionary->set(Value::boolean(true), "yes");

  // The integer 7 and the text "7" are separate keys, so nothing is overwritten and three entries
  // remain.
  EXPECT_EQ(dictionary->count(), 3u);
  EXPECT_EQ(dictionary->get(Value::integer(7)).stringValue(), "seven");
  EXPECT_EQ(dictionary->get(Value::real(7.0)).stringValue(), "seven");  // equal numbers
  EXPECT_EQ(dictionary->get("7").stringValue(), "text seven");
  EXPECT_TRUE(dictionary->get(Value::integer(8)).isNone());
}

TEST(ValueTest, StoringNoneRemovesAndNoneKeyIsRefused) {
  DictionaryRef dictionary = Dictionary::create();
  dictionary->set("a", "1");
  // Storing None counts as a successful removal, hence true; a None key below is an error, hence
  // false.
  EXPECT_TRUE(dictionary->set("a", Value()));
  EXPECT_FALSE(dictionary->contains("a"));
  EXPECT_FALSE(dictionary->set(Value(), "x"));
  EXPECT_TRUE(dictionary->isEmpty());
}

TEST(ValueTest, ImmutableContainersRefuseChanges) {
  DictionaryRef source = Dictionary::create();
  source->set("inner", Dictionary::create());
  DictionaryRef frozen = source->deepCopy(false);

  EXPECT_FALSE(frozen->isMutable());
  EXPECT_FALSE(frozen->set("x", "y"));
  // The inner dictionary was created mutable, so this shows that deepCopy(false) freezes nested
  // containers as well as the outer one.
  EXPECT_FALSE(frozen->get("inner").asDictionary()->set("x", "y"));
  EXPECT_FALSE(frozen->remove("inner"));
  EXPECT_FALSE(frozen->removeAll());
  EXPECT_EQ(frozen->count(), 1u);

  ArrayRef array = Array::create(false);
  EXPECT_FALSE(array->append("x"));
}

TEST(ValueTest, DeepCopyIsIndependent) {
  DictionaryRef source = Dictionary::create();
  DictionaryRef inner = Dictionary::create();
  inner->set("k", "v");
  source->set("inner", inner);

  DictionaryRef copy = source->deepCopy(true);
  EXPECT_TRUE(Value(copy) == Value(source));
  copy->get("inner").asDictionary()->set("k", "changed");
  // The write went to the copy's own inner dictionary. Had the copy shared it, this would read
  // "changed" and the two trees would still compare equal.
  EXPECT_EQ(inner->get("k").stringValue(), "v");
  EXPECT_FALSE(Value(copy) == Value(source));
}

TEST(ValueTest, ContainerCannotHoldItself) {
  DictionaryRef dictionary = Dictionary::create();
  // A container inside itself would give deepCopy no end to its descent.
  EXPECT_FALSE(dictionary->set("self", dictionary));
  ArrayRef array = Array::create();
  EXPECT_FALSE(array->append(array));
  EXPECT_EQ(array->count(), 0u);
}

TEST(ValueTest, TypedAccessAnswersOnlyForItsKind) {
  const Value text("abc");
  EXPECT_NE(text.asString(), nullptr);
  EXPECT_EQ(text.asNumber(), nullptr);
  EXPECT_EQ(text.asDictionary(), nullptr);
  EXPECT_FALSE(text.int32Value().has_value());

  EXPECT_EQ(Value::integer(2).int32Value(), 2);
  // Reals lose their fraction, so 2.9 gives 2 and is not rounded to 3.
  EXPECT_EQ(Value::real(2.9).int32Value(), 2);
  // 2^40 is clamped to the largest 32-bit value; keeping just the low 32 bits would give 0.
  EXPECT_EQ(Value::integer(1LL << 40).int32Value(), INT32_MAX);
  // Null pointers and null references turn into None, and reading past the end of an array gives
  // None too.
  EXPECT_TRUE(Value(static_cast<const char*>(nullptr)).isNone());
  EXPECT_TRUE(Value(DictionaryRef()).isNone());
  EXPECT_EQ(Array::create()->at(3), Value());
}

}  // namespace
}  // namespace qv
