// Which device URIs a printer may use: file: devices only inside the folder
// the administrator named, every other scheme as it is.

#include "printer-app/device-policy.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Each case goes from kCases through the parameterized test into DeviceUriAllowed, and name
// becomes part of the test's name. An empty folder means that none was configured.
struct PolicyCase {
  const char* name;
  const char* folder;
  const char* uri;
  bool allowed;
};

// GoogleTest finds this overload by the argument's type and prints the URI in place of the
// struct's raw bytes.
void PrintTo(const PolicyCase& c, std::ostream* os) {
  *os << c.uri;
}

class DevicePolicyTest : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(DevicePolicyTest, AllowsOnlyWhatTheFolderCovers) {
  const PolicyCase& c = GetParam();
  std::string why;
  EXPECT_EQ(qv::DeviceUriAllowed(c.folder, c.uri, why), c.allowed) << c.uri;
  // The reason is required only for a refusal; its wording is left open.
  if (!c.allowed) {
    EXPECT_FALSE(why.empty());
  }
}

// "/srv/outside/a" starts with "/srv/out" and is still refused, so a match must end at a path
// separator, at the query or at the end of the path.
const PolicyCase kCases[] = {
    {"Socket", "", "socket://printer.example:9100", true},
    {"Ipp", "", "ipp://printer.example/ipp/print", true},
    {"Usb", "", "usb://TALVERIN/770?serial=1", true},
    {"FileWithoutFolder", "", "file:///var/spool/out", false},
    {"FileUpperCaseScheme", "", "FILE:///etc/passwd", false},
    {"FolderItself", "/srv/out", "file:///srv/out", true},
    {"FileInFolder", "/srv/out", "file:///srv/out/job.prn", true},
    {"FolderWithQuery", "/srv/out", "file:///srv/out?ext=ps", true},
    {"FolderTrailingSlash", "/srv/out/", "file:///srv/out/a", true},
    {"SiblingWithPrefix", "/srv/out", "file:///srv/outside/a", false},
    {"DotDotOut", "/srv/out", "file:///srv/out/../../etc/passwd", false},
    {"EncodedDotDot", "/srv/out", "file:///srv/out/%2e%2e/x", false},
    {"DoubleSlash", "/srv/out", "file:///srv/out//x", false},
    {"ElsewhereAbsolute", "/srv/out", "file:///root/.bashrc", false},
    {"OtherHost", "/srv/out", "file://evil.example/srv/out/a", false},
    {"Empty", "/srv/out", "", false},
};

// GoogleTest requires these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Uris, DevicePolicyTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
