// Reset of the sound: no sink, the NT family, nobody listening, the emulated speaker as at start.
#include "platform/sound/ports.h"
#include "platform/sound/sound.h"
#include "support/system_reset.h"

namespace kolva::test {
namespace {

void ResetSoundState() {
  EXPECT_TRUE(sound::Configure("none", "nt", nullptr));
  sound::SetToneListener(nullptr);
  sound::SetPortObserver(nullptr);
  sound::ResetPorts();
}

const ResetStep kStep(ResetSoundState);

}  // namespace
}  // namespace kolva::test
