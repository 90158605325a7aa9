// The mix without a device: channels summed with their volumes and clipped to 16 bits, a loop
// that wraps inside a buffer, a clip ending or halted between buffers, an ending reported once,
// a pause that holds every channel's place, and a ring fed from elsewhere that runs dry or ends.

#include "engine/audio/channel_mix.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "engine/audio/sample_ring.h"

namespace kaiwa {
namespace {

// Every buffer is filled with a nonzero value before mixing, so the tests that expect 0 prove that
// the mix writes its silence rather than skipping those samples.
std::vector<int16_t> mixed(ChannelMix& mix, size_t count) {
  std::vector<int16_t> out(count, 12345);  // anything not written would show
  mix.mix(out.data(), out.size());
  return out;
}

// Counting samples make a position audible: ramp(1, 5) is 1, 2, 3, 4, 5, so a skipped or repeated
// sample shows up as a wrong number.
std::vector<int16_t> ramp(int16_t from, size_t count) {
  std::vector<int16_t> v(count);
  std::iota(v.begin(), v.end(), from);
  return v;
}

TEST(ChannelMix, SumsTheChannelsWithTheirVolumesAndClipsTheSumTo16Bits) {
  // The pairs cover a plain sum, sums past both 16-bit limits, the extreme values themselves, and
  // small odd values of both signs that expose rounding.
  const std::vector<int16_t> a = {1000, 20000, -20000, 32767, -32768, 7, -7, 0};
  const std::vector<int16_t> b = {500, 20000, -20000, 32767, -32768, 1, -1, 0};
  struct Case {
    int volume_a, volume_b;
    std::vector<int16_t> want;
  };
  // A volume of 128 leaves a sample as it is and 64 halves it: 1000 + 500 * 64 / 128 = 1250. The
  // scaled sum is rounded once, toward zero, not each channel by itself: at 64 and 64, 7 and 1
  // give 3.5 + 0.5 = 4, where rounding each first would give 3. At 0 and 32, -1 becomes -0.25 and
  // so 0.
  for (const Case& c : {
           Case{128, 128, {1500, 32767, -32768, 32767, -32768, 8, -8, 0}},
           Case{128, 64, {1250, 30000, -30000, 32767, -32768, 7, -7, 0}},
           Case{64, 64, {750, 20000, -20000, 32767, -32768, 4, -4, 0}},
           Case{0, 32, {125, 5000, -5000, 8191, -8192, 0, 0, 0}},
           Case{0, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
       }) {
    SCOPED_TRACE(::testing::Message() << c.volume_a << " and " << c.volume_b);
    ChannelMix mix;
    mix.resize(3);  // the third stays silent
    mix.setVolume(0, c.volume_a);
    mix.setVolume(1, c.volume_b);
    mix.play(0, a.data(), a.size(), false);
    mix.play(1, b.data(), b.size(), false);
    EXPECT_EQ(mixed(mix, a.size()), c.want);
  }
}

TEST(ChannelMix, AVolumeOutsideItsRangeIsHeldToIt) {
  ChannelMix mix;
  mix.resize(1);
  mix.setVolume(0, 500);
  EXPECT_EQ(mix.volume(0), ChannelMix::kMaxVolume);
  mix.setVolume(0, -3);
  EXPECT_EQ(mix.volume(0), 0);
}

TEST(ChannelMix, ALoopWrapsInsideABufferWithoutAGap) {
  const std::vector<int16_t> clip = ramp(1, 5);
  // Buffers shorter than the clip, longer than it, and ending right on the seam.
  for (size_t buffer : {3u, 5u, 7u, 12u}) {
    // With 3 samples the seam falls inside the second buffer, with 5 at the end of every buffer,
    // and with 12 the five-sample clip wraps twice within one buffer.
    SCOPED_TRACE(buffer);
    ChannelMix mix;
    mix.resize(1);
    mix.play(0, clip.data(), clip.size(), true);
    std::vector<int16_t> heard;
    for (int i = 0; i < 6; ++i) {
      const std::vector<int16_t> out = mixed(mix, buffer);
      heard.insert(heard.end(), out.begin(), out.end());
    }
    for (size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], clip[i % clip.size()]) << i;
    EXPECT_TRUE(mix.playing(0));
    EXPECT_FALSE(mix.takeEnded(0)) << "a loop never ends";
  }
}

TEST(ChannelMix, AClipEndingInsideABufferLeavesTheRestToTheOthersAndIsReportedOnce) {
  const std::vector<int16_t> click = {100, 200, 300};
  const std::vector<int16_t> music(16, 10);
  ChannelMix mix;
  mix.resize(2);
  mix.play(0, music.data(), music.size(), true);
  mix.play(1, click.data(), click.size(), false);
  // The click adds to the first three samples only; the music carries on alone from the fourth.
  EXPECT_EQ(mixed(mix, 6), (std::vector<int16_t>{110, 210, 310, 10, 10, 10}));
  EXPECT_FALSE(mix.playing(1));
  EXPECT_TRUE(mix.takeEnded(1));
  // Asking for the ending also clears it, so a caller that drops the answer cannot get it again.
  EXPECT_FALSE(mix.takeEnded(1)) << "reported once";
  EXPECT_EQ(mixed(mix, 2), (std::vector<int16_t>{10, 10}));
  EXPECT_FALSE(mix.takeEnded(1));
  // Played again, it starts from its first sample and ends again.
  mix.play(1, click.data(), click.size(), false);
  EXPECT_EQ(mixed(mix, 4), (std::vector<int16_t>{110, 210, 310, 10}));
  EXPECT_TRUE(mix.takeEnded(1));
}

TEST(ChannelMix, AHaltStopsAChannelWhereItIsAndIsNoEnding) {
  const std::vector<int16_t> clip = ramp(1, 10);
  const std::vector<int16_t> other(10, 1000);
  ChannelMix mix;
  mix.resize(2);
  mix.play(0, clip.data(), clip.size(), false);
  mix.play(1, other.data(), other.size(), false);
  EXPECT_EQ(mixed(mix, 3), (std::vector<int16_t>{1001, 1002, 1003}));
  mix.halt(0);
  EXPECT_FALSE(mix.playing(0));
  EXPECT_EQ(mixed(mix, 3), (std::vector<int16_t>{1000, 1000, 1000}));
  EXPECT_FALSE(mix.takeEnded(0));
  // A clip that ran out and was then halted is not reported either.
  const std::vector<int16_t> one = {5};
  // The single sample runs out inside the two-sample buffer, so an ending is already waiting when
  // the halt comes, and the halt must discard it.
  mix.play(0, one.data(), one.size(), false);
  (void)mixed(mix, 2);
  mix.halt(0);
  EXPECT_FALSE(mix.takeEnded(0));
}

TEST(ChannelMix, ASilentChannelStillMovesOnAndEnds) {
  const std::vector<int16_t> clip = ramp(1, 4);
  ChannelMix mix;
  mix.resize(1);
  mix.setVolume(0, 0);
  mix.play(0, clip.data(), clip.size(), false);
  EXPECT_EQ(mixed(mix, 2), (std::vector<int16_t>{0, 0}));
  mix.setVolume(0, ChannelMix::kMaxVolume);
  // The two samples mixed at volume 0 were still used up, so raising the volume brings in the clip
  // at 3, not at 1.
  EXPECT_EQ(mixed(mix, 3), (std::vector<int16_t>{3, 4, 0}));
  EXPECT_TRUE(mix.takeEnded(0));
}

TEST(ChannelMix, APauseSilencesEveryChannelAndKeepsItsPlace) {
  const std::vector<int16_t> clip = ramp(1, 6);
  ChannelMix mix;
  mix.resize(1);
  mix.play(0, clip.data(), clip.size(), false);
  EXPECT_EQ(mixed(mix, 2), (std::vector<int16_t>{1, 2}));
  mix.setPaused(true);
  // The paused buffer is longer than the four samples left, so a channel that still advanced would
  // have ended here.
  EXPECT_EQ(mixed(mix, 8), std::vector<int16_t>(8, 0));
  EXPECT_TRUE(mix.playing(0));
  mix.setPaused(false);
  EXPECT_EQ(mixed(mix, 5), (std::vector<int16_t>{3, 4, 5, 6, 0}));
}

TEST(ChannelMix, AnEmptyClipPlaysNothing) {
  ChannelMix mix;
  mix.resize(1);
  // Looping is asked for on purpose: wrapping a clip of length zero would never fill the buffer,
  // so the channel must not start at all.
  mix.play(0, nullptr, 0, true);
  EXPECT_FALSE(mix.playing(0));
  EXPECT_EQ(mixed(mix, 3), std::vector<int16_t>(3, 0));
}

TEST(ChannelMix, ARingThatRunsDryPlaysSilenceUntilFedAndEndsOnceDrained) {
  SampleRing ring(8);
  ChannelMix mix;
  mix.resize(1);
  const std::vector<int16_t> first = ramp(1, 5);
  ASSERT_EQ(ring.write(first.data(), first.size()), 5u);
  // The channel reads the ring as it mixes, so samples written after this call are heard too.
  mix.play(0, ring);
  EXPECT_EQ(mixed(mix, 7), (std::vector<int16_t>{1, 2, 3, 4, 5, 0, 0}));
  EXPECT_TRUE(mix.playing(0)) << "an underrun is no ending";
  const std::vector<int16_t> more = ramp(6, 8);
  // The two samples of silence took nothing from the ring, so all 8 places are free again. Five
  // samples have already gone through it, so this write also crosses its wrap.
  EXPECT_EQ(ring.write(more.data(), more.size()), 8u) << "the ring is whole again";
  EXPECT_EQ(ring.write(more.data(), 1), 0u) << "and full";
  EXPECT_EQ(mixed(mix, 3), (std::vector<int16_t>{6, 7, 8}));
  // Marking the end only says that no more will come. The five samples still held are played
  // first, and only then does running dry count as an ending instead of an underrun.
  ring.markEnd();
  EXPECT_FALSE(ring.drained());
  EXPECT_EQ(mixed(mix, 6), (std::vector<int16_t>{9, 10, 11, 12, 13, 0}));
  EXPECT_FALSE(mix.playing(0));
  EXPECT_TRUE(mix.takeEnded(0));
  EXPECT_FALSE(mix.takeEnded(0));
}

TEST(SampleRing, KeepsTheOrderAcrossItsWrapAndRoundsItsSizeUp) {
  SampleRing ring(6);
  EXPECT_EQ(ring.capacity(), 8u);
  std::vector<int16_t> out(8);
  int16_t next_in = 0, next_out = 0;
  // Pieces of uneven sizes, so every start and end position of the ring is met.
  for (int round = 0; round < 40; ++round) {
    // Writes of 1 to 7 samples against reads of 1 to 5 put in more than they take out, so the ring
    // fills up and some writes are cut short.
    const size_t in = static_cast<size_t>(round % 7 + 1);
    std::vector<int16_t> piece(in);
    for (auto& s : piece) s = next_in++;
    const size_t wrote = ring.write(piece.data(), piece.size());
    // Samples that did not fit are numbered again in the next piece. In round 6 the ring has 3
    // places for 21 to 27, so next_in goes from 28 back to 24.
    next_in = static_cast<int16_t>(next_in - (in - wrote));
    const size_t got = ring.read(out.data(), static_cast<size_t>(round % 5 + 1));
    for (size_t i = 0; i < got; ++i) ASSERT_EQ(out[i], next_out++);
    EXPECT_EQ(ring.available() + ring.space(), ring.capacity());
  }
}

}  // namespace
}  // namespace kaiwa
