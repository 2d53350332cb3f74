// Where the PPD's feature code goes in a job, as pstops places it.

#include "printer-app/feature-code.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

// Runs the insertion over `job` with the code "CODE\n".
std::string Insert(const std::string& job) {
  // The pipe is filled before anything reads it, so a job must fit in the pipe's buffer; a larger
  // one would block in write.
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  EXPECT_EQ(write(fds[1], job.data(), job.size()), static_cast<ssize_t>(job.size()));
  // Closing the write end lets the reader see the end of the job instead of waiting for more.
  close(fds[1]);
  char* text = nullptr;
  std::size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  {
    qv::InputStream input(fds[0]);
    EXPECT_TRUE(qv::InsertFeatureCode(input, out, "CODE\n"));
  }
  // open_memstream settles text and size at a flush or close, so the stream is closed before the
  // result is built from them.
  std::fclose(out);
  close(fds[0]);
  std::string result(text, size);
  std::free(text);
  return result;
}

struct PlacementCase {
  const char* name;
  const char* job;
  const char* expected;
};

class FeatureCodePlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(FeatureCodePlacement, PlacesTheCode) {
  EXPECT_EQ(Insert(GetParam().job), GetParam().expected);
}

// A job with its own setup section gets the code just before its %%EndSetup. The others get a new
// %%BeginSetup/%%EndSetup pair: after %%EndProlog, before the first %%Page, after the %! line,
// which may stand behind PJL lines, or at the very end when a structured job offers none of these.
const PlacementCase kCases[] = {
    {"EndOfOwnSetup",
     "%!PS-Adobe-3.0\n%%EndComments\n%%BeginProlog\n%%EndProlog\n%%BeginSetup\nx\n%%EndSetup\n"
     "%%Page: 1 1\n",
     "%!PS-Adobe-3.0\n%%EndComments\n%%BeginProlog\n%%EndProlog\n%%BeginSetup\nx\nCODE\n"
     "%%EndSetup\n%%Page: 1 1\n"},
    {"AfterProlog",
     "%!PS-Adobe-3.0\n%%EndComments\n%%BeginProlog\n/a 1 def\n%%EndProlog\n%%Page: 1 1\n",
     "%!PS-Adobe-3.0\n%%EndComments\n%%BeginProlog\n/a 1 def\n%%EndProlog\n%%BeginSetup\nCODE\n"
     "%%EndSetup\n%%Page: 1 1\n"},
    {"BeforeFirstPage", "%!PS-Adobe-3.0\n%%Pages: 1\n/a 1 def\n%%Page: 1 1\nshowpage\n",
     "%!PS-Adobe-3.0\n%%Pages: 1\n/a 1 def\n%%BeginSetup\nCODE\n%%EndSetup\n%%Page: 1 1\n"
     "showpage\n"},
    {"UnstructuredAfterFirstLine", "%!\nshowpage\n",
     "%!\n%%BeginSetup\nCODE\n%%EndSetup\nshowpage\n"},
    {"BehindOwnPjl", "\033%-12345X@PJL JOB\n@PJL ENTER LANGUAGE = POSTSCRIPT\n%!\nshowpage\n",
     "\033%-12345X@PJL JOB\n@PJL ENTER LANGUAGE = POSTSCRIPT\n%!\n%%BeginSetup\nCODE\n"
     "%%EndSetup\nshowpage\n"},
    {"NoPlaceAtAll", "%!PS-Adobe-3.0\n%%EndComments\n",
     "%!PS-Adobe-3.0\n%%EndComments\n%%BeginSetup\nCODE\n%%EndSetup\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FeatureCodePlacement, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FeatureCode, EmitsTheMarkedChoicesOfTheSamplePpd) {
  ppd_file_t* ppd = ppdOpenFile(QV_SAMPLE_PPD);
  ASSERT_NE(ppd, nullptr);
  // Defaults are marked first so that the Staple choice then replaces the default one; PageSize A4
  // below comes from the defaults alone.
  ppdMarkDefaults(ppd);
  ppdMarkOption(ppd, "Staple", "DualTop");
  const std::string code = qv::FeatureCode(ppd);
  ppdClose(ppd);
  EXPECT_NE(code.find("%%BeginFeature: *Staple DualTop\n<</QVStaple 4>>setpagedevice\n"),
            std::string::npos);
  EXPECT_NE(code.find("%%BeginFeature: *PageSize A4"), std::string::npos);
}

}  // namespace
