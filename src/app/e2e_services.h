// Test-only: linked into the yoxel-e2e executable alone, never into the shipped program.
#pragma once

#include "dictation/catalogue.h"
#include "dictation/download.h"
#include "platform/application.h"

namespace yx::app {

// Points the pages at loopback stand-ins of the internet services, from the environment:
// YX_TEST_TLS_CERT (a PEM file) is the one certificate the web views accept for 127.0.0.1, and
// YX_TEST_SERVICE_ORIGIN ("https://127.0.0.1:<port>") replaces the built-in service addresses.
void use_test_services(platform::Builder& builder);

// Where speech models come from: YX_TEST_MODEL_HOST (the address the model files lie under) with
// YX_TEST_MODEL_CA (a PEM file, the one authority trusted for it); the built-in host otherwise.
dictation::ModelSource test_model_source();

// The built-in catalogue, with the smallest model's size and digest replaced by
// YX_TEST_MODEL_BYTES and YX_TEST_MODEL_SHA256 (a generated model the loopback host serves) when
// both are set and well formed. Lives until the process ends.
dictation::Catalogue test_model_catalogue();

}  // namespace yx::app
