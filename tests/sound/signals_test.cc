// Pause, the speaker ports and the alert sounds on the virtual clock.
#include "shared/signals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "conversion/masterrecord.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/sound/ports.h"
#include "platform/sound/sound.h"

namespace kolva {
namespace {

// The defaulted comparison lets a whole list of accesses be checked at once, order included.
struct PortAccess {
  bool write;
  std::uint16_t port;
  std::uint8_t value;
  bool operator==(const PortAccess&) const = default;
};

// The observer and listener lambdas capture nothing, so they reach the running test's vectors
// through these pointers, which SetUp points anew for each test.
std::vector<PortAccess>* g_ports = nullptr;
std::vector<std::pair<unsigned, unsigned>>* g_tones = nullptr;
int g_processed = 0;

class Signals : public ::testing::Test {
 protected:
  void SetUp() override {
    // Waits advance a virtual clock, so the tests can demand exact milliseconds.
    SetFastClock(true);
    g_ports = &ports_;
    g_tones = &tones_;
    sound::SetPortObserver([](bool w, std::uint16_t p, std::uint8_t v) {
      g_ports->push_back({w, p, v});
    });
    sound::SetToneListener([](unsigned hz, unsigned ms) { g_tones->emplace_back(hz, ms); });
    g_processed = 0;
    SetMessageProcessor([] { ++g_processed; });
    MasterRecord[kSignalsOnOffset] = 1;
  }
  // The message processor is wiring the reset between tests leaves alone.
  void TearDown() override { SetMessageProcessor(nullptr); }
  std::vector<PortAccess> ports_;
  std::vector<std::pair<unsigned, unsigned>> tones_;
};

TEST_F(Signals, SpeakerOnAt18HzTouchesNoPort) {
  // The counter runs at 1193181 Hz and its divisor has 16 bits. 18 Hz would need 66287, above
  // 65535, and 0 Hz has no divisor at all.
  SpeakerOn(18);
  SpeakerOn(0);
  EXPECT_TRUE(ports_.empty());
  EXPECT_FALSE(sound::SpeakerSounding());
}

TEST_F(Signals, SpeakerOnAt19HzProgramsDivisor62799) {
  SpeakerOn(19);
  // The two low bits of port 0x61 switch the speaker on, 0xB6 selects channel 2 for a low and a
  // high byte, and 0xF54F is 62799, which is 1193181 / 19.
  std::vector<PortAccess> expected = {{false, 0x61, 0x00},
                                      {true, 0x61, 0x03},
                                      {true, 0x43, 0xB6},
                                      {true, 0x42, 0x4F},
                                      {true, 0x42, 0xF5}};
  EXPECT_EQ(ports_, expected);
  EXPECT_EQ(sound::Channel2Count(), 62799u);
  EXPECT_TRUE(sound::SpeakerSounding());
}

TEST_F(Signals, SpeakerOnWhileOnOnlyReprogramsTheCounter) {
  SpeakerOn(300);
  ports_.clear();
  SpeakerOn(400);
  // Bits 0 and 1 are already set, so neither 0x61 nor the control port is written again. 1193181 /
  // 400 is cut to 2982.
  std::vector<PortAccess> expected = {
      {false, 0x61, 0x03}, {true, 0x42, 2982 & 0xFF}, {true, 0x42, 2982 >> 8}};
  EXPECT_EQ(ports_, expected);
}

TEST_F(Signals, SpeakerOffClearsTheTwoLowBitsOnlyOutsideNt) {
  // 0x33 has bits set besides the two low ones; the later 0x30 proves that those are kept.
  PortWrite(0x61, 0x33);
  sound::SetFamily(sound::Family::kNt);
  ports_.clear();
  SpeakerOff();
  EXPECT_TRUE(ports_.empty());
  sound::SetFamily(sound::Family::k9x);
  SpeakerOff();
  EXPECT_EQ(PortRead(0x61), 0x30);
}

TEST_F(Signals, PauseAcrossTheCounterWrapWaitsTheFullTime) {
  for (std::uint32_t before : {300u, 1u, 0u}) {
    // Places the tick counter `before` ms short of 2^32. With 300 it wraps during the wait, with 0
    // it has just wrapped to zero.
    SetTicksStart(0u - before - static_cast<std::uint32_t>(ClockMs()));
    std::uint64_t start = ClockMs();
    Pause(1000);
    EXPECT_EQ(ClockMs() - start, 1000u) << before << " ms before the wrap";
  }
}

TEST_F(Signals, PauseProcessesMessagesAtLeastOnce) {
  std::uint64_t start = ClockMs();
  Pause(0);
  EXPECT_EQ(g_processed, 1);
  Pause(-5);
  EXPECT_EQ(g_processed, 2);
  EXPECT_EQ(ClockMs(), start);
  // Two runs came from the calls above, so a total of 4 means at least two during this wait.
  Pause(25);
  EXPECT_GE(g_processed, 4);  // between the slices of the wait
  EXPECT_EQ(ClockMs() - start, 25u);
}

TEST_F(Signals, ToneOnNtIsOneBeepOfItsLength) {
  std::uint64_t start = ClockMs();
  Tone(440, 250);
  EXPECT_EQ(ClockMs() - start, 250u);
  ASSERT_EQ(tones_.size(), 1u);
  EXPECT_EQ(tones_[0], std::make_pair(440u, 250u));
  EXPECT_TRUE(ports_.empty());
}

TEST_F(Signals, ToneOn9xLeavesTheSpeakerOn) {
  sound::SetFamily(sound::Family::k9x);
  Tone(440, 250);
  EXPECT_TRUE(sound::SpeakerSounding());
  EXPECT_TRUE(tones_.empty());  // the tone is still playing
  // The listener hears of a tone when it ends, with the virtual time since SpeakerOn as its
  // length.
  SpeakerOff();
  ASSERT_EQ(tones_.size(), 1u);
  EXPECT_EQ(tones_[0], std::make_pair(440u, 250u));
}

TEST_F(Signals, AlertSoundShortAndLongInBothFamilies) {
  using Tones = std::vector<std::pair<unsigned, unsigned>>;
  const Tones shortTones = {{300, 100}};
  // Five tones of 300 ms without gaps make the 1500 ms checked below.
  const Tones longTones = {{100, 300}, {200, 300}, {300, 300}, {400, 300}, {500, 300}};
  for (auto family : {sound::Family::kNt, sound::Family::k9x}) {
    sound::SetFamily(family);
    tones_.clear();
    std::uint64_t start = ClockMs();
    AlertSound(true);
    EXPECT_EQ(tones_, shortTones);
    EXPECT_EQ(ClockMs() - start, 100u);
    tones_.clear();
    start = ClockMs();
    AlertSound(false);
    EXPECT_EQ(tones_, longTones);
    EXPECT_EQ(ClockMs() - start, 1500u);
    EXPECT_FALSE(sound::SpeakerSounding());
  }
}

TEST_F(Signals, SignalsOffAreSilentButStillSwitchTheSpeakerOff) {
  sound::SetFamily(sound::Family::k9x);
  // Leaves the speaker sounding, so that the silent alerts have something to switch off.
  SpeakerOn(1000);
  ports_.clear();
  tones_.clear();
  MasterRecord[kSignalsOnOffset] = 0;
  std::uint64_t start = ClockMs();
  AlertSound(false);
  AlertSound(true);
  EXPECT_EQ(ClockMs(), start);
  EXPECT_FALSE(sound::SpeakerSounding());
  EXPECT_EQ(PortRead(0x61) & 3, 0);
  ASSERT_GE(ports_.size(), 2u);
  // Clearing the two low bits of 0x03 leaves 0x00.
  EXPECT_EQ(ports_[1], (PortAccess{true, 0x61, 0x00}));
}

// ---- WAV rendering

std::vector<std::int16_t> ReadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_GE(bytes.size(), 44u);
  EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
  EXPECT_EQ(std::string(bytes.data() + 8, 8), "WAVEfmt ");
  // Builds the little-endian number from its highest byte down, independent of the host's byte
  // order.
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  // In a 44-byte WAV header the sample rate stands at 24 and the size of the sample data at 40.
  EXPECT_EQ(u32(24), 44100u);
  EXPECT_EQ(u32(40), bytes.size() - 44);
  std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[44 + 2 * i]) |
                                           static_cast<unsigned char>(bytes[45 + 2 * i]) << 8);
  return samples;
}

// The frequency of one tone's samples from its sign changes: the tone starts a half period at its
// first sample, so n half periods show n - 1 changes.
double Frequency(const std::int16_t* s, std::size_t n) {
  int changes = 0;
  for (std::size_t i = 1; i < n; ++i)
    if ((s[i] >= 0) != (s[i - 1] >= 0)) ++changes;
  // Two half periods make one cycle. A 100 Hz tone over 13230 samples has 59 changes, so 60 / 2
  // cycles in 0.3 s give 100.
  return (changes + 1) / 2.0 / (static_cast<double>(n) / 44100.0);
}

TEST_F(Signals, LongAlertRenderedToWavHasItsTonesInOrder) {
  for (const char* family : {"nt", "9x"}) {
    std::string path = ::testing::TempDir() + "alert_" + family + ".wav";
    ASSERT_TRUE(sound::Configure("wav:" + path, family, nullptr));
    AlertSound(false);
    AlertSound(true);
    // No call closes the sound output first, so the sizes in the header must already be right when
    // AlertSound returns.
    std::vector<std::int16_t> samples = ReadWav(path);
    const std::size_t tone = 13230;  // 300 ms at 44.1 kHz
    // The long alert's five tones are followed directly by the short one, 100 ms or 4410 samples,
    // 70560 in all.
    ASSERT_EQ(samples.size(), 5 * tone + 4410) << family;
    for (std::size_t i = 0; i < 5; ++i) {
      double hz = Frequency(&samples[i * tone], tone);
      // One miscounted sign change shifts a 300 ms tone by about 1.67 Hz, so the tolerance of 1.5
      // admits none.
      EXPECT_NEAR(hz, 100.0 * static_cast<double>(i + 1), 1.5) << family << " tone " << i;
    }
    EXPECT_NEAR(Frequency(&samples[5 * tone], 4410), 300.0, 1.5) << family;
    std::filesystem::remove(path);
  }
}

TEST_F(Signals, ConfigureRejectsBadValues) {
  std::string error;
  // The three rejected calls cover an unknown output, an unknown family and a file that cannot be
  // created; the message must name the bad output.
  EXPECT_FALSE(sound::Configure("loud", "nt", &error));
  EXPECT_NE(error.find("loud"), std::string::npos);
  EXPECT_FALSE(sound::Configure("none", "95", &error));
  EXPECT_FALSE(sound::Configure("wav:/nonexistent-folder/x.wav", "nt", &error));
  EXPECT_TRUE(sound::Configure("auto", "nt", &error));
}

}  // namespace
}  // namespace kolva
