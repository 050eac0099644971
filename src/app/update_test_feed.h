// Test-only: linked into the yoxel-update-test executable alone, never into the shipped program.
#pragma once

#include "platform/config.h"

namespace yx::app {

// Points the updater at a loopback update feed, from the environment: YX_TEST_UPDATE_ENDPOINT (the
// manifest's https address), YX_TEST_UPDATE_PUBKEY (the base64 of a test key's minisign public-key
// file) and YX_TEST_UPDATE_CA (a PEM file of the authority to trust instead of the system's). A
// variable that is unset keeps the compiled-in value.
void use_test_update_feed(platform::AppContext& context);

}  // namespace yx::app
