// qvencode: writes and reads the text forms the security panel puts into the
// print settings, so that jobs printed without the dialog can carry them too.
//
//   qvencode mfp TEXT      MFP text of TEXT's UTF-8 bytes
//   qvencode unmfp TEXT    the text an MFP text holds
//   qvencode hex TEXT      TEXT's bytes as lowercase hexadecimal
//   qvencode unhex TEXT    the bytes a hexadecimal text holds
//   qvencode password      the enciphered value of one password read from
//                          standard input, with the configured key selector
//
// Results go to standard output with a line end; errors to standard error,
// with exit status 1 (2 for a usage error).

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/password-input/password-input.h"
#include "valuecodec/key-config.h"
#include "valuecodec/password-codec.h"
#include "valuecodec/string-codec.h"
#include "valuecodec/text-codec.h"
#include "valuecodec/utf8-check.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Longest password that reads back whole from its enciphered value.
constexpr std::size_t kPasswordLimit = 64;

constexpr char kUsage[] =
    "Usage: qvencode mfp TEXT      MFP text of TEXT's UTF-8 bytes\n"
    "       qvencode unmfp TEXT    the text an MFP text holds\n"
    "       qvencode hex TEXT      TEXT's bytes as lowercase hexadecimal\n"
    "       qvencode unhex TEXT    the bytes a hexadecimal text holds\n"
    "       qvencode password      the enciphered value of one password read from\n"
    "                              standard input (never from the command line)\n"
    "The key configuration is the file named by QV_CIPHER_CONFIG, or\n"
    "/etc/talverin/qv-cipher.conf.\n";

// Writes `bytes` and a line end to standard output.
int PrintResult(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fputc('\n', stdout);
  return std::fflush(stdout) == 0 ? 0 : kExitFailure;
}

// Writes "qvencode: " and `message` to standard error and gives the failure
// status.
int Fail(const std::string& message) {
  std::fprintf(stderr, "qvencode: %s\n", message.c_str());
  return kExitFailure;
}

// "mfp TEXT".
int EncodeMfp(std::string_view text) {
  if (text.size() > qv::kStringLimit) {
    return Fail("the text is longer than 1023 bytes");
  }
  const std::optional<std::string> mfp = QVCFStringEncode(text);
  if (!mfp) {
    return Fail("the text is not valid UTF-8");
  }
  return PrintResult(*mfp);
}

// "unmfp TEXT": only well-formed MFP text is accepted.
int DecodeMfp(std::string_view text) {
  if (text.size() > qv::kStringLimit) {
    return Fail("the MFP text is longer than 1023 characters");
  }
  if (text.size() % 2 != 0) {
    return Fail("the MFP text has an odd number of characters");
  }
  for (const char c : text) {
    if (c < 0x30 || c > 0x3F) {
      return Fail("the MFP text may hold only the characters 0-9 : ; < = > ?");
    }
  }
  const std::optional<std::string> decoded = QVCFStringDecode(text);
  if (!decoded) {
    return Fail("the MFP text does not hold valid UTF-8");
  }
  return PrintResult(*decoded);
}

// "hex TEXT".
int EncodeHex(std::string_view text) {
  return PrintResult(qv::AsciiEncode(text));
}

// "unhex TEXT": only pairs of hexadecimal digits are accepted.
int DecodeHex(std::string_view text) {
  if (text.size() % 2 != 0) {
    return Fail("the hexadecimal text has an odd number of digits");
  }
  for (const char c : text) {
    if (qv::HexDigitValue(c) < 0) {
      return Fail("the hexadecimal text may hold only the digits 0-9, a-f and A-F");
    }
  }
  std::vector<char> bytes(text.size() / 2 + 1);
  const std::size_t count =
      QVCStringDecodeASCII(text.data(), bytes.data(), text.size(), bytes.size());
  return PrintResult(std::string_view(bytes.data(), count));
}

// "password": one password from standard input, enciphered with the
// configured selector.
int EncodePassword() {
  // 1. The cipher must be available; its configuration's fault is already
  //    reported in the system log and on standard error.
  const std::optional<qv::KeySelector> selector = qv::CipherSelector();
  if (!selector) {
    return Fail("no password enciphered: the key configuration " + qv::KeyConfigPath() +
                " cannot be used");
  }

  // 2. Read and check the password.
  std::string error;
  const std::optional<std::string> password = qv::ReadPassword(&error);
  if (!password) {
    return Fail(error);
  }
  if (password->empty()) {
    return Fail("no password on standard input");
  }
  if (password->find('+') != std::string::npos) {
    return Fail("a password must not contain \"+\"");
  }
  if (password->find('\0') != std::string::npos) {
    return Fail("a password must not contain a zero byte");
  }
  if (!qv::IsWellFormedUTF8(*password)) {
    return Fail("the password is not valid UTF-8");
  }
  if (password->size() > kPasswordLimit) {
    return Fail("a password must not be longer than 64 bytes");
  }

  // 3. Encipher it.
  const std::optional<std::string> value =
      QVCFStringEncodeWithEncrypt(*password, selector->group, selector->second);
  if (!value) {
    return Fail("the password could not be enciphered");
  }
  return PrintResult(*value);
}

}  // namespace

int main(int argc, char* argv[]) {
  // 1. Help and the command.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  const std::string_view command = argv[1];

  // 2. The password command takes no argument: a password on the command line
  //    would be visible to every user of the machine.
  if (command == "password") {
    if (argc != 2) {
      std::fputs(
          "qvencode: the password is read from standard input, never from the "
          "command line\n",
          stderr);
      return kExitUsage;
    }
    return EncodePassword();
  }

  // 3. The text commands take exactly one text.
  if (argc != 3) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  const std::string_view text = argv[2];
  if (command == "mfp") {
    return EncodeMfp(text);
  }
  if (command == "unmfp") {
    return DecodeMfp(text);
  }
  if (command == "hex") {
    return EncodeHex(text);
  }
  if (command == "unhex") {
    return DecodeHex(text);
  }
  std::fprintf(stderr, "qvencode: unknown command \"%s\"\n\n", argv[1]);
  std::fputs(kUsage, stderr);
  return kExitUsage;
}
