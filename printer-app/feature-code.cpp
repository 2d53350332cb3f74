// Inserting the PPD's feature code into a PostScript job's setup section.

#include "printer-app/feature-code.h"

#include <cstdlib>
#include <cstring>

#include "filter/line-reader.h"

namespace qv {

namespace {

constexpr std::size_t kLineSize = 1024;

bool StartsWith(const char* line, std::size_t length, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  return length >= n && std::memcmp(line, prefix, n) == 0;
}

// Where the copy is in the job's structure.
enum class Section {
  kPjl,          // PJL lines in front of the PostScript
  kHeader,       // header comments
  kProlog,       // prolog, looking for the setup or the first page
  kAfterProlog,  // just after "%%EndProlog"
  kSetup,        // inside the job's own setup section
  kDone,         // code written, the rest is copied
};

}  // namespace

std::string FeatureCode(ppd_file_t* ppd) {
  std::string code;
  for (ppd_section_t section : {PPD_ORDER_DOCUMENT, PPD_ORDER_ANY}) {
    if (char* text = ppdEmitString(ppd, section, 0.0f); text != nullptr) {
      code += text;
      std::free(text);
    }
  }
  return code;
}

std::string CopiesCode(int copies) {
  if (copies <= 1) {
    return {};
  }
  const std::string n = std::to_string(copies);
  return "%%BeginNonPPDFeature: NumCopies " + n + "\n<</NumCopies " + n +
         ">>setpagedevice\n%%EndNonPPDFeature\n";
}

bool InsertFeatureCode(InputStream& input, FILE* out, const std::string& code) {
  char line[kLineSize];
  std::size_t length = 0;
  Section section = Section::kPjl;
  bool structured = false;

  // Writes the code in a setup section of its own.
  auto write_setup = [&]() {
    std::fputs("%%BeginSetup\n", out);
    std::fwrite(code.data(), 1, code.size(), out);
    std::fputs("%%EndSetup\n", out);
    section = Section::kDone;
  };

  for (;;) {
    length = kLineSize;
    if (psgets(line, &length, input) == nullptr) {
      break;
    }
    // 1. Before the PostScript: PJL, then the "%!" line that starts the job.
    if (section == Section::kPjl) {
      if (StartsWith(line, length, "%!")) {
        structured = StartsWith(line, length, "%!PS-Adobe-");
        section = Section::kHeader;
        std::fwrite(line, 1, length, out);
        if (!structured) {
          write_setup();
        }
        continue;
      }
      if (!StartsWith(line, length, "\033%-12345X") && !StartsWith(line, length, "@PJL")) {
        // Not PostScript as the job pass knows it: code right in front.
        write_setup();
      }
      std::fwrite(line, 1, length, out);
      continue;
    }
    // 2. The header ends at "%%EndComments" or at the first line that is
    //    not a structure comment.
    if (section == Section::kHeader) {
      if (StartsWith(line, length, "%%EndComments")) {
        std::fwrite(line, 1, length, out);
        section = Section::kProlog;
        continue;
      }
      if (!StartsWith(line, length, "%%") || StartsWith(line, length, "%%Begin") ||
          StartsWith(line, length, "%%Page:")) {
        section = Section::kProlog;
      }
    }
    // 3. Prolog: the setup section, the end of the prolog or the first page.
    if (section == Section::kAfterProlog) {
      section = StartsWith(line, length, "%%BeginSetup") ? Section::kProlog : Section::kDone;
      if (section == Section::kDone) {
        write_setup();
      }
    }
    if (section == Section::kProlog) {
      if (StartsWith(line, length, "%%BeginSetup")) {
        section = Section::kSetup;
      } else if (StartsWith(line, length, "%%EndProlog")) {
        section = Section::kAfterProlog;
      } else if (StartsWith(line, length, "%%Page:") || StartsWith(line, length, "%%Trailer") ||
                 StartsWith(line, length, "%%EOF")) {
        write_setup();
      }
    } else if (section == Section::kSetup && StartsWith(line, length, "%%EndSetup")) {
      std::fwrite(code.data(), 1, code.size(), out);
      section = Section::kDone;
    }
    std::fwrite(line, 1, length, out);
  }
  // 4. A job that ended before any place for the code still gets it.
  if (section != Section::kDone) {
    write_setup();
  }
  return std::ferror(out) == 0;
}

}  // namespace qv
