// WAV files read into the mix's format: the header's layout (odd chunks, a size past the
// file's end, encodings that are not plain PCM), a whole clip converted from another format, and
// a long clip streamed through its ring: to its end, looping across the seam without a gap,
// converted on the way, and cut short under it.

#include "engine/sdl/wav_stream.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/sdl/wav_file.h"

namespace kaiwa::sdl {
namespace {

constexpr int kRate = 22050;

void put16(std::string& s, int v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

struct WavParts {
  int encoding = 1;
  int channels = 1;
  int rate = kRate;
  int bits = 16;
  std::string data;
  std::string before_data;   // whole chunks between fmt and data
  long long data_size = -1;  // what the header says; -1: the truth
};

std::string wavBytes(const WavParts& p) {
  std::string fmt;
  put16(fmt, p.encoding);
  put16(fmt, p.channels);
  put32(fmt, static_cast<uint32_t>(p.rate));
  put32(fmt, static_cast<uint32_t>(p.rate * p.channels * p.bits / 8));
  put16(fmt, p.channels * p.bits / 8);
  put16(fmt, p.bits);
  std::string body = "WAVE";
  body += "fmt ";
  put32(body, static_cast<uint32_t>(fmt.size()));
  body += fmt + p.before_data + "data";
  put32(body, static_cast<uint32_t>(p.data_size < 0 ? p.data.size() : p.data_size));
  body += p.data;
  std::string out = "RIFF";
  put32(out, static_cast<uint32_t>(body.size()));
  return out + body;
}

// A plain 16-bit file of `samples`.
std::string pcmWav(const std::string& data, int channels = 1, int rate = kRate) {
  WavParts p;
  p.channels = channels;
  p.rate = rate;
  p.data = data;
  return wavBytes(p);
}

std::string samplesBytes(const std::vector<int16_t>& samples) {
  std::string s;
  for (int16_t v : samples) put16(s, v);
  return s;
}

// A slow tune whose neighbours differ little, so a gap or a jump would stand out.
std::vector<int16_t> tune(size_t count, double period) {
  std::vector<int16_t> v(count);
  for (size_t i = 0; i < count; ++i)
    v[i] = static_cast<int16_t>(std::lround(12000 * std::sin(2 * M_PI * double(i) / period)));
  return v;
}

class WavFiles : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = ::testing::TempDir() + "/kaiwa-wav-" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    paths_.push_back(path);
    return path;
  }
  ~WavFiles() override {
    for (const std::string& p : paths_) std::remove(p.c_str());
  }
  Result<WavLayout> layoutOf(const std::string& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return fail("cannot open");
    Result<WavLayout> layout = readWavLayout(in);
    std::fclose(in);
    return layout;
  }
  // Everything the stream gives until it has ended, or `most` samples, filled between reads
  // of uneven sizes as the game's frames would.
  static std::vector<int16_t> drain(WavStream& stream, size_t most) {
    std::vector<int16_t> heard, piece(700);
    while (heard.size() < most && !stream.ring().drained()) {
      const size_t got =
          stream.ring().read(piece.data(), std::min(piece.size(), most - heard.size()));
      heard.insert(heard.end(), piece.begin(), piece.begin() + static_cast<long>(got));
      EXPECT_TRUE(stream.fill()) << "a readable file";
      if (got == 0 && stream.ring().available() == 0 && !stream.ring().drained()) {
        ADD_FAILURE() << "the stream stalled";
        break;
      }
    }
    return heard;
  }

 private:
  std::vector<std::string> paths_;
};

TEST_F(WavFiles, TheLayoutIsReadFromTheHeaderOrRefusedWithItsReason) {
  const std::string pcm = samplesBytes(tune(1000, 50));
  std::string list = "LIST";
  put32(list, 3);
  list += "abc";
  list += '\0';  // odd chunks are padded
  struct Case {
    const char* what;
    std::string bytes;
    size_t data_bytes;  // 0: refused with `reason`
    const char* reason;
  };
  auto changed = [&](auto change) {
    WavParts p;
    p.data = pcm;
    change(p);
    return wavBytes(p);
  };
  for (const Case& c : {
           Case{"mono 16-bit", pcmWav(pcm), 2000, ""},
           Case{"stereo 44.1 kHz", pcmWav(pcm, 2, 44100), 2000, ""},
           Case{"a chunk of odd size before the data",
                changed([&](WavParts& p) { p.before_data = list; }), 2000, ""},
           Case{"a data size past the file's end",
                changed([](WavParts& p) { p.data_size = 1 << 20; }), 2000, ""},
           Case{"a half frame at the end", pcmWav(pcm + "x"), 2000, ""},
           Case{"32-bit float", changed([](WavParts& p) {
                  p.encoding = 3;
                  p.bits = 32;
                }),
                2000, ""},
           Case{"ADPCM", changed([](WavParts& p) {
                  p.encoding = 17;
                  p.bits = 4;
                }),
                0, "encoding 17 of 4 bits is not plain PCM"},
           Case{"text", "this is not a sound", 0, "not a WAV file"},
           Case{"cut inside its header", pcmWav(pcm).substr(0, 30), 0, "a short fmt chunk"},
           Case{"no data chunk", pcmWav(pcm).substr(0, 36), 0, "no data chunk"},
       }) {
    SCOPED_TRACE(c.what);
    Result<WavLayout> layout = layoutOf(write("layout.wav", c.bytes));
    if (c.data_bytes == 0) {
      ASSERT_FALSE(layout);
      EXPECT_EQ(layout.reason(), c.reason);
      continue;
    }
    ASSERT_TRUE(layout) << layout.reason();
    EXPECT_EQ(layout->data_bytes, c.data_bytes);
    EXPECT_EQ(static_cast<size_t>(layout->data_offset) + 2000 <= c.bytes.size(), true);
  }
}

TEST_F(WavFiles, AWholeClipInAnotherFormatIsConvertedOnceAndABrokenOneSaysWhy) {
  // One second of a tune at 44.1 kHz in stereo: half as many samples at the mix's rate.
  const std::vector<int16_t> left = tune(44100, 441);
  std::vector<int16_t> both;
  for (int16_t s : left) both.insert(both.end(), {s, s});
  const std::string file = write("stereo.wav", pcmWav(samplesBytes(both), 2, 44100));
  Result<std::vector<int16_t>> clip = loadWholeClip(SDL_RWFromFile(file.c_str(), "rb"), kRate);
  ASSERT_TRUE(clip) << clip.reason();
  EXPECT_EQ(clip->size(), static_cast<size_t>(kRate))
      << "none of the end held back by SDL's filter";
  // Away from the ends, each sample is the tune at its own time (the filter shifts little).
  const std::vector<int16_t> want = tune(kRate, 220.5);
  double worst = 0;
  for (size_t i = 200; i + 200 < std::min(clip->size(), want.size()); ++i)
    worst = std::max(worst, std::abs(double((*clip)[i]) - want[i]));
  EXPECT_LT(worst, 1200) << "the converted clip is the tune";

  const std::string same = write("mono.wav", pcmWav(samplesBytes(left)));
  Result<std::vector<int16_t>> kept = loadWholeClip(SDL_RWFromFile(same.c_str(), "rb"), kRate);
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, left) << "a clip in the mix's format is its file's samples";

  const std::string text = write("text.wav", "RIFF....WAVEnot at all");
  Result<std::vector<int16_t>> broken = loadWholeClip(SDL_RWFromFile(text.c_str(), "rb"), kRate);
  ASSERT_FALSE(broken);
  EXPECT_FALSE(broken.reason().empty());
  const std::string empty = write("empty.wav", pcmWav(""));
  Result<std::vector<int16_t>> none = loadWholeClip(SDL_RWFromFile(empty.c_str(), "rb"), kRate);
  ASSERT_FALSE(none);
}

TEST_F(WavFiles, AStreamGivesTheFileToItsEndOrLoopsAcrossTheSeamWithoutAGap) {
  // Longer than the ring and not a multiple of it or of a file piece.
  const std::vector<int16_t> music = tune(3 * WavStream::kRingSamples + 1234, 97);
  const std::string file = write("music.wav", pcmWav(samplesBytes(music)));
  Result<WavLayout> layout = layoutOf(file);
  ASSERT_TRUE(layout);
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "looping" : "once");
    Result<std::unique_ptr<WavStream>> stream = WavStream::open(file, *layout, loop, kRate);
    ASSERT_TRUE(stream) << stream.reason();
    const std::vector<int16_t> heard = drain(**stream, music.size() * 5 / 2);
    ASSERT_EQ(heard.size(), loop ? music.size() * 5 / 2 : music.size());
    for (size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], music[i % music.size()]) << i;
    EXPECT_EQ((*stream)->ring().drained(), !loop);
  }
}

TEST_F(WavFiles, AStreamInAnotherFormatIsConvertedAsItIsReadAndLoopsSmoothly) {
  // Stereo 44.1 kHz with a whole number of periods, so the loop's seam is smooth in the file.
  const std::vector<int16_t> left = tune(441 * 300, 441);
  std::vector<int16_t> both;
  for (int16_t s : left) both.insert(both.end(), {s, s});
  const std::string file = write("stereo-music.wav", pcmWav(samplesBytes(both), 2, 44100));
  Result<WavLayout> layout = layoutOf(file);
  ASSERT_TRUE(layout);
  Result<std::unique_ptr<WavStream>> once = WavStream::open(file, *layout, false, kRate);
  ASSERT_TRUE(once) << once.reason();
  const std::vector<int16_t> heard = drain(**once, left.size());
  EXPECT_EQ(heard.size(), left.size() / 2) << "to its last sample, and no padding after it";
  EXPECT_TRUE((*once)->ring().drained());

  Result<std::unique_ptr<WavStream>> looped = WavStream::open(file, *layout, true, kRate);
  ASSERT_TRUE(looped);
  const std::vector<int16_t> round = drain(**looped, left.size() * 2);
  ASSERT_EQ(round.size(), left.size() * 2);
  // The tune at half the rate moves by at most about 12000 * 2 pi / 220.5 between samples.
  int largest_step = 0;
  for (size_t i = 1; i < round.size(); ++i)
    largest_step = std::max(largest_step, std::abs(round[i] - round[i - 1]));
  EXPECT_LT(largest_step, 500) << "no gap or jump at the seams";
}

TEST_F(WavFiles, AFileCutShortUnderAStreamEndsItWithTheReason) {
  const std::vector<int16_t> music = tune(4 * WavStream::kRingSamples, 97);
  const std::string file = write("cut.wav", pcmWav(samplesBytes(music)));
  Result<WavLayout> layout = layoutOf(file);
  ASSERT_TRUE(layout);
  Result<std::unique_ptr<WavStream>> stream = WavStream::open(file, *layout, true, kRate);
  ASSERT_TRUE(stream);
  ASSERT_EQ(truncate(file.c_str(), 44 + 2 * WavStream::kRingSamples + 100), 0);
  std::vector<int16_t> piece(WavStream::kRingSamples);
  Result<> filled;
  for (int i = 0; i < 8 && filled; ++i) {
    (void)(*stream)->ring().read(piece.data(), piece.size());
    filled = (*stream)->fill();
  }
  ASSERT_FALSE(filled);
  EXPECT_EQ(filled.reason(), "the file is shorter than it says");
  while ((*stream)->ring().read(piece.data(), piece.size()) > 0) {
  }
  EXPECT_TRUE((*stream)->ring().drained()) << "the mix sees the stream end";
  EXPECT_TRUE((*stream)->fill()) << "and it is said once";
}

}  // namespace
}  // namespace kaiwa::sdl
