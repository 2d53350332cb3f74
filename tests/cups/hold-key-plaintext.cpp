// Deciphers a hold key as the printer does, for the integration tests: reads
// the 72 cipher bytes of a PJL hold key on standard input and writes the 72
// plain bytes that OpenSSL's DES makes of them, in electronic codebook mode,
// with the key the configuration's selector picks (its row's bytes in the
// configured arrangement).
//
//   hold-key-plaintext CONFIG < cipher-bytes > plain-bytes
//
// Exit status 1 (with a message) for a bad configuration or input that is not
// 72 bytes.

#include <openssl/des.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

#include "valuecodec/key-config.h"

namespace {

constexpr std::size_t kHoldKeyLength = 72;

// The DES key of the configuration's selector; false when no row has it.
bool SelectedKey(const qv::KeyConfig& config, DES_cblock& key) {
  const qv::KeySelector selector = config.selector();
  for (const qv::DesKeyRow& row : config.DesKeyTb()) {
    if (row.first == selector.group && row.second == selector.second) {
      for (std::size_t i = 0; i < sizeof key; ++i) {
        key[i] = row.key[config.arrangement()[i]];
      }
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // 1. The configuration and its key.
  if (argc != 2) {
    std::cerr << "usage: hold-key-plaintext CONFIG < cipher-bytes\n";
    return 1;
  }
  const qv::KeyConfigResult result = qv::LoadKeyConfig(argv[1]);
  DES_cblock key;
  if (!result.config || !SelectedKey(*result.config, key)) {
    std::cerr << "hold-key-plaintext: "
              << (result.config ? "the selector names no row" : result.error) << "\n";
    return 1;
  }

  // 2. The cipher bytes.
  const std::string cipher((std::istreambuf_iterator<char>(std::cin)),
                           std::istreambuf_iterator<char>());
  if (cipher.size() != kHoldKeyLength) {
    std::cerr << "hold-key-plaintext: " << cipher.size() << " bytes, not " << kHoldKeyLength
              << "\n";
    return 1;
  }

  // 3. Block by block through OpenSSL.
  DES_key_schedule schedule;
  DES_set_key_unchecked(&key, &schedule);
  std::string plain;
  for (std::size_t at = 0; at < cipher.size(); at += 8) {
    DES_cblock in;
    DES_cblock out;
    std::memcpy(in, cipher.data() + at, 8);
    DES_ecb_encrypt(&in, &out, &schedule, DES_DECRYPT);
    plain.append(reinterpret_cast<const char*>(out), 8);
  }
  std::cout.write(plain.data(), static_cast<std::streamsize>(plain.size()));
  return std::cout ? 0 : 1;
}
