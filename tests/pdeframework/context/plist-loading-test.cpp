// Property-list loading: good, malformed and missing files.

#include "pdeframework/context/plist-loading.h"

#include <gtest/gtest.h>

namespace {

// Loads property lists from the fixture directory and checks the values, the mutability and the
// answer for paths that cannot be loaded. Both loaders take a pointer to the path and return a
// value that is none on failure, so callers test the result instead of catching an error.
const std::string kFixtures = QV_FIXTURES;

TEST(PlistLoadingTest, ReadsAGoodFileWithTheAskedMutability) {
  const std::string path = kFixtures + "/custom-papers.plist";
  const qv::Value frozen = MyPListCreateDictionaryFromPath(&path);
  ASSERT_TRUE(frozen.isDictionary());
  const qv::DictionaryRef paper = frozen.asDictionary()->get("My Envelope").asDictionary();
  ASSERT_TRUE(paper);
  EXPECT_EQ(paper->get("name").stringValue(), "Envelope 10 (custom)");
  EXPECT_EQ(paper->get("copies").int32Value(), 2);
  EXPECT_EQ(paper->get("duplex").booleanValue(), false);
  EXPECT_EQ(paper->get("size").asArray()->count(), 2u);
  EXPECT_FALSE(frozen.asDictionary()->isMutable());
  EXPECT_FALSE(paper->isMutable());
  EXPECT_EQ(*frozen.asDictionary()->entries().back().first.asString(), "Zeta");

  // The 1 asks for mutable containers at every level checked here: the nested dictionary accepts a
  // set, while the one from the call above is frozen inside and out.
  const qv::Value editable = MyPListCreateFromPathString(&path, 1);
  ASSERT_TRUE(editable.isDictionary());
  EXPECT_TRUE(editable.asDictionary()->get("My Envelope").asDictionary()->set("name", "x"));
}

TEST(PlistLoadingTest, BadPathsGiveNone) {
  const std::string malformed = kFixtures + "/malformed.plist";
  const std::string missing = kFixtures + "/no-such-file.plist";
  // A directory exists but holds no property list text, so it must fail like a missing file.
  const std::string directory = kFixtures;
  const std::string empty;
  EXPECT_TRUE(MyPListCreateDictionaryFromPath(&malformed).isNone());
  EXPECT_TRUE(MyPListCreateDictionaryFromPath(&missing).isNone());
  EXPECT_TRUE(MyPListCreateFromPathString(&directory, 1).isNone());
  EXPECT_TRUE(MyPListCreateFromPathString(&empty, 0).isNone());
  EXPECT_TRUE(MyPListCreateFromPathString(nullptr, 0).isNone());
}

}  // namespace
