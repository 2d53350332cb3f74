// Writing the PJL job header from the job's options.

#include "filter/pjl-header.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "filter/normalize.h"
#include "valuecodec/password-codec.h"
#include "valuecodec/text-codec.h"

namespace {

constexpr char kPrefix[] = "talverin.printers.770.";
constexpr char kHeaderComment[] = "HEADER TALVERIN 770 PS";
constexpr char kDriverVersion[] = "1.4.0";

// Option lookup by full name.
class JobOptions {
 public:
  JobOptions(int count, cups_option_t* options) : count_(count), options_(options) {}

  const char* get(const char* name) const { return cupsGetOption(name, count_, options_); }

  // One of the security panel's own settings, by its entry name.
  const char* entry(const char* name) const { return get((std::string(kPrefix) + name).c_str()); }

  bool isTrue(const char* name) const {
    const char* value = get(name);
    return value != nullptr && strcasecmp(value, "true") == 0;
  }

 private:
  int count_;
  cups_option_t* options_;
};

// Writes `prefix` and the quoted value. Values come from applications and
// users, so they are made safe for a PJL line as CUPS does for job names: a
// double quote becomes a single quote, control bytes and DEL are left out.
void WriteQuoted(FILE* out, const char* prefix, const char* value) {
  std::fputs(prefix, out);
  std::fputc('"', out);
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(value); *p != '\0'; ++p) {
    if (*p == '"') {
      std::fputc('\'', out);
    } else if (*p >= 0x20 && *p != 0x7F) {
      std::fputc(*p, out);
    }
  }
  std::fputs("\"\n", out);
}

// A name for the JOBNAME and USERNAME lines: normalised to Form C, or the raw
// text when it does not normalise, cut to the size of a value buffer.
std::string HeaderName(const char* raw) {
  if (raw == nullptr) {
    return {};
  }
  std::string text = QVUTF8Normalize(raw).value_or(raw);
  text.resize(qv::CutAtCharBoundary(reinterpret_cast<const unsigned char*>(text.data()),
                                    text.size(), qv::kValueBufferSize - 1));
  return text;
}

// Decodes an enciphered password setting (hexadecimal text of MFP text) into
// `bytes` and returns the number of bytes it yields.
std::size_t DecodePassword(const char* setting, char* work, char* bytes) {
  QVCStringDecodeASCII(setting, work, std::strlen(setting));
  return QVCStringDecode(work, bytes);
}

// Writes the key line of an enciphered password setting. The line carries raw
// bytes in a field whose length the header announces ("QVCOE = 72"): bytes of
// any other count would be read as further PJL lines, so only a value of
// exactly 72 bytes is written. The job pass stops jobs with other values
// before any output.
void WritePasswordLine(FILE* out, const char* prefix, const char* setting, char* work,
                       char* bytes) {
  if (DecodePassword(setting, work, bytes) == qv::kPasswordBlockSize) {
    OutputPassword(out, prefix, bytes, qv::kPasswordBlockSize);
  }
}

bool IsStoreMode(const char* waitMode) {
  return waitMode != nullptr &&
         (strcasecmp(waitMode, "store") == 0 || strcasecmp(waitMode, "storeprint") == 0);
}

}  // namespace

namespace qv {

const char* FindMalformedKeySetting(int numOptions, cups_option_t* options) {
  const JobOptions job(numOptions, options);
  if (IsSecurityAdvencedMode(numOptions, options)) {
    return nullptr;
  }

  // 1. The key settings the header writes, under the conditions it writes them.
  const char* wait_mode = job.get("WaitMode");
  const char* user = job.entry("userName");
  const struct {
    const char* name;
    bool written;
  } keys[] = {
      {"talverin.printers.770.secureKey", wait_mode != nullptr &&
                                              strcasecmp(wait_mode, "secure") == 0 &&
                                              job.entry("secureName") != nullptr},
      {"talverin.printers.770.sectionKey", job.isTrue("QVSectionManagement")},
      {"talverin.printers.770.userKey",
       (job.isTrue("QVAuthentication") || IsStoreMode(wait_mode)) && user != nullptr &&
           user[0] != '\0'},
  };

  // 2. A present, non-empty value must decode to exactly the 72 cipher bytes.
  char work[kValueBufferSize];
  char bytes[kValueBufferSize];
  for (const auto& key : keys) {
    const char* value = job.get(key.name);
    if (key.written && value != nullptr && value[0] != '\0' &&
        DecodePassword(value, work, bytes) != kPasswordBlockSize) {
      return key.name;
    }
  }
  return nullptr;
}

bool AsksForDeviceHandling(int numOptions, cups_option_t* options) {
  const JobOptions job(numOptions, options);
  const char* wait_mode = job.get("WaitMode");
  if (wait_mode != nullptr) {
    for (const char* mode : {"secure", "store", "storeprint", "wait", "proofmode"}) {
      if (strcasecmp(wait_mode, mode) == 0) {
        return true;
      }
    }
  }
  return job.isTrue("QVSectionManagement") || job.isTrue("QVAuthentication");
}

}  // namespace qv

bool IsSecurityAdvencedMode(int numOptions, cups_option_t* options) {
  return JobOptions(numOptions, options).isTrue("QVAdvancedSecurity");
}

void OutputPassword(FILE* out, const char* prefix, const char* bytes, std::size_t length) {
  std::fputs(prefix, out);
  std::fputc('"', out);
  std::fwrite(bytes, 1, length, out);
  std::fputs("\"\n", out);
}

void WritePJLHeader(int numOptions, cups_option_t* options, FILE* out,
                    const qv::JobIdentity& identity) {
  const JobOptions job(numOptions, options);
  const bool advanced = IsSecurityAdvencedMode(numOptions, options);
  char value[qv::kValueBufferSize];
  char work[qv::kValueBufferSize];
  char version[256];

  // 1. Identification comments and the string code set.
  std::fprintf(out, "@PJL COMMENT \"%s\"\n", kHeaderComment);
  std::snprintf(version, sizeof(version), "Driver version : %s", kDriverVersion);
  std::fprintf(out, "@PJL COMMENT \"%s\"\n", version);
  std::fputs("@PJL SET STRINGCODESET = UTF8\n", out);

  // 2. Job and user names; without print-dialog settings, the names CUPS gave.
  const char* raw_job_name = job.get("com.apple.print.JobInfo.PMJobName");
  const std::string job_name = HeaderName(raw_job_name ? raw_job_name : identity.title);
  WriteQuoted(out, "@PJL SET JOBNAME = ", job_name.c_str());
  const char* raw_login = job.entry("loginName");
  const std::string user_name = HeaderName(raw_login ? raw_login : identity.user);
  WriteQuoted(out, "@PJL SET USERNAME = ", user_name.c_str());
  std::fputs("@PJL SET QVCOE = 72\n", out);

  // 3. Hold lines, by job handling.
  const char* wait_mode = job.get("WaitMode");
  if (wait_mode != nullptr) {
    if (strcasecmp(wait_mode, "secure") == 0) {
      const char* secure_id = job.entry("secureName");
      if (secure_id != nullptr) {
        std::fprintf(out, "@PJL SET HOLD = %s\n", "ON");
        std::fprintf(out, "@PJL SET HOLDTYPE = %s\n", "PRIVATE");
        QVCStringDecode(secure_id, value);
        WriteQuoted(out, "@PJL SET QVJOBID = ", value);
        const char* key = job.entry("secureKey");
        if (key != nullptr && !advanced) {
          WritePasswordLine(out, "@PJL SET HOLDKEY = ", key, work, value);
        }
      } else {
        std::fprintf(out, "@PJL SET HOLD = %s\n", "OFF");
      }
    } else if (IsStoreMode(wait_mode)) {
      const char* box_number = job.entry("boxNumber");
      if (box_number != nullptr && box_number[0] != '0') {
        const bool print_too = strcasecmp(wait_mode, "storeprint") == 0;
        std::fprintf(out, "@PJL SET BOXHOLD = %s\n", print_too ? "STOREANDPRINT" : "STORE");
        // The box number is written unquoted: only its digits go out.
        QVCStringDecode(box_number, value);
        std::string digits;
        for (const char* p = value; *p != '\0'; ++p) {
          if (*p >= '0' && *p <= '9') {
            digits += *p;
          }
        }
        std::fprintf(out, "@PJL SET BOXNUM = %s\n", digits.c_str());
        // The file name in the box; the job's name when none was given.
        const char* file_name = job.entry("boxFileName");
        if (file_name != nullptr && file_name[0] != '\0') {
          QVCStringDecode(file_name, value);
          WriteQuoted(out, "@PJL SET BOXFILENAME = ", value);
        } else {
          WriteQuoted(out, "@PJL SET BOXFILENAME = ", job_name.c_str());
        }
      } else {
        std::fprintf(out, "@PJL SET HOLD = %s\n", "OFF");
      }
    } else if (strcasecmp(wait_mode, "wait") == 0) {
      std::fprintf(out, "@PJL SET HOLD = %s\n", "QVWAITSTORE");
      std::fprintf(out, "@PJL SET HOLDTYPE = %s\n", "PUBLIC");
    } else if (strcasecmp(wait_mode, "proofmode") == 0) {
      std::fprintf(out, "@PJL SET HOLD = %s\n", "QVPROOF");
      std::fprintf(out, "@PJL SET HOLDTYPE = %s\n", "PUBLIC");
    } else {
      std::fprintf(out, "@PJL SET HOLD = %s\n", "OFF");
    }
  }

  // 4. Section (account) lines.
  if (job.isTrue("QVSectionManagement")) {
    const char* section_name = job.entry("sectionName");
    value[0] = '\0';
    QVCStringDecode(section_name, value);
    WriteQuoted(out, "@PJL SET QVSECTIONNAME = ", value);
    const char* key = job.entry("sectionKey");
    if (key != nullptr && !advanced) {
      WritePasswordLine(out, "@PJL SET QVSECTIONKEY = ", key, work, value);
    }
  }

  // 5. User lines, for authentication and for every box job.
  if (job.isTrue("QVAuthentication") || IsStoreMode(wait_mode)) {
    const char* user = job.entry("userName");
    if (user != nullptr && user[0] != '\0') {
      std::fprintf(out, "@PJL SET BOXHOLDTYPE = %s\n", "PRIVATE");
      QVCStringDecode(user, value);
      WriteQuoted(out, "@PJL SET QVUSERNAME = ", value);
      const char* key = job.entry("userKey");
      if (key != nullptr && !advanced) {
        WritePasswordLine(out, "@PJL SET QVUSERKEY = ", key, work, value);
      }
    }
  }
}
