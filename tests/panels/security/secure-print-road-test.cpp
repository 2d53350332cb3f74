// The road of one secure-print job: qvdialog picks secure print, types an ID
// and a password and prints; the job options it gives, handed to the built
// QVFilter as CUPS hands them, make a held private job under that ID whose
// hold key is the 72 cipher bytes of the password block, checked here by
// deciphering them with OpenSSL's DES and the configured key.

#include <gtest/gtest.h>
#include <openssl/des.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "panels/support/dialog-run.h"
#include "panels/support/panel-host.h"
#include "support/program-run.h"
#include "valuecodec/key-config.h"

namespace qvtest {
namespace {

// The job options as CUPS passes them to a filter: name=value, the value in
// double quotes with " and \ escaped, so cupsParseOptions reads it back whole.
std::string FilterOptions(const Json& options) {
  std::string text;
  for (const auto& [name, value] : options.items()) {
    std::string quoted = "\"";
    for (const char c : value.get<std::string>()) {
      if (c == '"' || c == '\\') {
        quoted += '\\';
      }
      quoted += c;
    }
    text += (text.empty() ? "" : " ") + name + "=" + quoted + "\"";
  }
  return text;
}

// The DES key the configuration's selector picks, arranged as the cipher
// arranges the key row's bytes.
std::array<unsigned char, 8> ConfiguredKey(const qv::KeyConfig& config) {
  const qv::KeySelector selector = config.selector();
  std::array<unsigned char, 8> key{};
  for (const qv::DesKeyRow& row : config.DesKeyTb()) {
    if (row.first == selector.group && row.second == selector.second) {
      for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = row.key[config.arrangement()[i]];
      }
      return key;
    }
  }
  ADD_FAILURE() << "the selector names no key row";
  return key;
}

// The bytes of a PJL line's quoted value, which may hold any byte: what
// stands between `prefix` and the closing quote at `length` bytes.
std::string QuotedValue(const std::string& data, const std::string& prefix, std::size_t length) {
  const std::size_t at = data.find(prefix);
  if (at == std::string::npos || at + prefix.size() + length + 2 > data.size()) {
    return {};
  }
  const std::string tail = data.substr(at + prefix.size() + length, 2);
  EXPECT_EQ(tail, "\"\n");
  return data.substr(at + prefix.size(), length);
}

TEST(SecurePrintRoadTest, DialogToPrinterData) {
  const std::string password = "Tv7!x_2q";

  // 1. The dialog: secure print, an ID and a password, print.
  const DialogRun dialog = RunDialog({"--ppd", kSamplePPD, "--queue-id", "TALVERIN_770", "select",
                                      "waitModePopUp", "secure", "type", "secureIDEditText", "1234",
                                      "type", "securePasswordEditText", password, "print"});
  ASSERT_EQ(dialog.status, 0) << dialog.err;
  const Json& options = dialog.state["jobOptions"];
  ASSERT_TRUE(options.is_object()) << dialog.out;
  EXPECT_EQ(options["WaitMode"], "secure");
  EXPECT_EQ(options["talverin.printers.770.secureName"], "31323334");
  EXPECT_EQ(options["talverin.printers.770.secureKey"].get<std::string>().size(), 288u);

  // 2. The filter, as CUPS runs it with the printer's PPD.
  const ProgramRun filter = RunProgram(
      {QVFILTER_PATH, "42", "ada", "report", "1", FilterOptions(options)},
      "%!PS-Adobe-3.0\n%%Pages: 1\n%%Page: 1 1\nshowpage\n%%EOF\n", {{"PPD", kSamplePPD}});
  ASSERT_EQ(filter.status, 0) << filter.err;
  const std::string& data = filter.out;
  EXPECT_NE(data.find("@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n"), std::string::npos)
      << data.substr(0, 600);
  EXPECT_NE(data.find("@PJL SET QVJOBID = \"1234\"\n"), std::string::npos);
  EXPECT_EQ(data.find(password), std::string::npos) << "the password travels enciphered only";

  // 3. The hold key: 72 bytes that OpenSSL deciphers, with the configured
  //    key, into the password block: the password, "+" up to byte 63, then
  //    eight bytes 0x08.
  const std::string key = QuotedValue(data, "@PJL SET HOLDKEY = \"", 72);
  ASSERT_EQ(key.size(), 72u);
  const qv::KeyConfigResult config = qv::LoadKeyConfig(QV_SAMPLE_KEY_CONFIG);
  ASSERT_TRUE(config.config.has_value()) << config.error;
  DES_cblock desKey;
  const std::array<unsigned char, 8> arranged = ConfiguredKey(*config.config);
  std::memcpy(desKey, arranged.data(), arranged.size());
  DES_key_schedule schedule;
  DES_set_key_unchecked(&desKey, &schedule);
  std::string plain;
  for (std::size_t at = 0; at < key.size(); at += 8) {
    DES_cblock in;
    DES_cblock out;
    std::memcpy(in, key.data() + at, 8);
    DES_ecb_encrypt(&in, &out, &schedule, DES_DECRYPT);
    plain.append(reinterpret_cast<const char*>(out), 8);
  }
  const std::string block =
      password + std::string(64 - password.size(), '+') + std::string(8, '\x08');
  EXPECT_EQ(plain, block);
}

}  // namespace
}  // namespace qvtest
