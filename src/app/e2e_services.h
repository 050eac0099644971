// Test-only: linked into the yoxel-e2e executable alone, never into the shipped program.
#pragma once

#include "platform/application.h"

namespace yx::app {

// Points the pages at loopback stand-ins of the internet services, from the environment:
// YX_TEST_TLS_CERT (a PEM file) is the one certificate the web views accept for 127.0.0.1, and
// YX_TEST_SERVICE_ORIGIN ("https://127.0.0.1:<port>") replaces the built-in service addresses.
void use_test_services(platform::Builder& builder);

}  // namespace yx::app
