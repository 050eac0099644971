// With no sound server to reach, wine lists no capture endpoint and the host answers no device.
#include <gtest/gtest.h>

#include "os/audio_capture.h"

namespace yx::os {
namespace {

TEST(AudioCaptureWin, NoReachableSoundServerMeansNoDevice) {
  EXPECT_EQ(system_audio_host().default_input_device(), nullptr);
}

}  // namespace
}  // namespace yx::os
