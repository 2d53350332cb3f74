// Recognising a job's own PJL and its switch to PostScript however PJL allows
// them to be written.

#include "filter/pjl-command.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The length is passed separately and excludes the terminating zero; line endings in the cases
// count as part of the line.
bool Switch(const std::string& line) {
  return qv::IsLanguageSwitch(line.c_str(), line.size());
}

bool OwnPJL(const std::string& line) {
  return qv::StartsOwnPJL(line.c_str(), line.size());
}

// Apart from the usual spelling, the command must begin the line, after blanks or the exit
// sequence at most. Case and the blanks around "=" are free, but "@PJL", "ENTER" and "LANGUAGE"
// need a blank between them, and text after "POSTSCRIPT" other than blanks and the line end makes
// it no switch.
TEST(PjlCommand, LanguageSwitchAsPjlReadsIt) {
  const struct {
    const char* line;
    bool is_switch;
  } cases[] = {
      {"@PJL ENTER LANGUAGE = POSTSCRIPT\n", true},
      {"@PJL ENTER LANGUAGE=POSTSCRIPT\n", true},
      {"@pjl enter language = postscript\r\n", true},
      {"@PJL\tENTER  LANGUAGE\t=\tPostScript \r", true},
      {"\033%-12345X@PJL ENTER LANGUAGE = POSTSCRIPT\n", true},
      {"  @PJL ENTER LANGUAGE=POSTSCRIPT", true},
      {"@PJL COMMENT @PJL ENTER LANGUAGE = POSTSCRIPT\n", true},  // the usual spelling anywhere
      {"@PJL ENTER LANGUAGE = PCL\n", false},
      {"@pjl enter language = postscriptx\n", false},
      {"@PJL ENTER LANGUAGE POSTSCRIPT\n", false},
      {"@PJLENTER LANGUAGE = POSTSCRIPT\n", false},
      {"@PJL ENTERLANGUAGE = POSTSCRIPT\n", false},
      {"@pjl enter language = postscript %!PS\n", false},
      {"%!PS\n", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Switch(c.line), c.is_switch) << c.line;
  }
}

// Both parts are needed, the exit sequence as the very first bytes: a single line feed before it
// is enough for a no.
TEST(PjlCommand, OwnPjlBeginsWithTheExitSequenceAndPjl) {
  EXPECT_TRUE(OwnPJL("\033%-12345X@PJL SET RESOLUTION = 600\n"));
  EXPECT_TRUE(OwnPJL("\033%-12345X@pjl enter language = postscript\n"));
  EXPECT_FALSE(OwnPJL("\033%-12345X\n"));
  EXPECT_FALSE(OwnPJL("@PJL JOB\n"));
  EXPECT_FALSE(OwnPJL("\n\033%-12345X@PJL\n"));
}

}  // namespace
