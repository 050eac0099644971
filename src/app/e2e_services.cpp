/*
 * Environment variables redirect the program's internet services and model downloads to test
 * hosts, and whatever is unset keeps its built-in value.
 */
#include "app/e2e_services.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace yx::app {

namespace {

// An empty variable counts as unset, so callers need only a null check.
const char* env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

bool is_digest(const std::string& text) {
  if (text.size() != 64) return false;
  for (unsigned char c : text)
    if (!std::isxdigit(c)) return false;
  return true;
}

}  // namespace

void use_test_services(platform::Builder& builder) {
  if (const char* cert = env("YX_TEST_TLS_CERT")) builder.trust_certificate_for_host(cert, "127.0.0.1");
  if (const char* origin = env("YX_TEST_SERVICE_ORIGIN")) builder.service_origin(origin);
}

dictation::ModelSource test_model_source() {
  dictation::ModelSource source = dictation::default_model_source();
  if (const char* host = env("YX_TEST_MODEL_HOST")) source.base_url = host;
  if (const char* ca = env("YX_TEST_MODEL_CA")) source.ca_file = ca;
  return source;
}

dictation::Catalogue test_model_catalogue() {
  // Kept for the process's life: the catalogue's rows view these.
  static std::array<dictation::SpeechModel, dictation::kModelCatalogue.size()> rows = dictation::kModelCatalogue;
  static std::string digest;
  const char* bytes = env("YX_TEST_MODEL_BYTES");
  const char* sha256 = env("YX_TEST_MODEL_SHA256");
  // Setting just one of the two keeps the built-in rows without a message; only malformed values
  // are reported.
  if (!bytes || !sha256) return rows;
  char* end = nullptr;
  const unsigned long long size = std::strtoull(bytes, &end, 10);
  // The whole text must be a number: "2048" passes, while "20kB" stops at the "k" and is refused.
  if (*end != '\0' || size == 0 || !is_digest(sha256)) {
    std::fprintf(stderr, "yoxel-e2e: YX_TEST_MODEL_BYTES or YX_TEST_MODEL_SHA256 is not usable; the built-in catalogue stays\n");
    return rows;
  }
  // The row only views its digest, so the text is first copied into storage that outlives this
  // call.
  digest = sha256;
  rows[0].bytes = size;
  rows[0].sha256 = digest;
  return rows;
}

}  // namespace yx::app
