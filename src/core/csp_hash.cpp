/*
 * Hashes the bytes exactly as given, white space included; the 32-byte digest becomes 44 Base64
 * characters, which fit the buffer with their closing zero.
 */
#include "core/csp_hash.h"

#include <openssl/evp.h>

namespace kovrel {

std::string csp_sha256(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha256(), nullptr);
  unsigned char b64[64];
  int n = EVP_EncodeBlock(b64, digest, static_cast<int>(len));
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), static_cast<size_t>(n)) + "'";
}

}  // namespace kovrel
