#include "app/e2e_services.h"

#include <cstdlib>

namespace yx::app {

void use_test_services(platform::Builder& builder) {
  if (const char* cert = std::getenv("YX_TEST_TLS_CERT"); cert && *cert)
    builder.trust_certificate_for_host(cert, "127.0.0.1");
  if (const char* origin = std::getenv("YX_TEST_SERVICE_ORIGIN"); origin && *origin) builder.service_origin(origin);
}

}  // namespace yx::app
