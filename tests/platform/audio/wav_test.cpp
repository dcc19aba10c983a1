// Reading designers' WAV files, and the clear refusal of what we do not read.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/audio/audio.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

// Header values for wav(), in the order of the braced lists: {3, 1, 8000, 32} is tag 3, one
// channel, 8000 Hz and 32 bits. Tag 1 is integer PCM and 3 is float. Nothing is checked, so
// headers that must be refused can be built too.
struct WavSpec {
  std::uint16_t tag = 1;
  std::uint16_t channels = 1;
  std::uint32_t rate = 8000;
  std::uint16_t bits = 16;
  bool extensible = false;
};

// WAV numbers are little-endian: the low byte goes first whatever the host's order, so 0xFFFE
// becomes FE FF.
void put16(std::string& s, std::uint16_t v) {
  s.push_back(char(v & 0xff));
  s.push_back(char(v >> 8));
}
void put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
}

// A WAV file with the given header and raw sample bytes, with an extra chunk
// of odd length before the data to exercise chunk padding.
std::string wav(const WavSpec& w, const std::string& data) {
  std::string fmt;
  // 0xFFFE announces the extensible layout, in which the real tag moves to the sub-format field
  // below.
  put16(fmt, w.extensible ? 0xFFFE : w.tag);
  put16(fmt, w.channels);
  put32(fmt, w.rate);
  // Bytes per second, then bytes per frame: 16-bit stereo at 44100 Hz gives 176400 and 4.
  put32(fmt, w.rate * w.channels * w.bits / 8);
  put16(fmt, static_cast<std::uint16_t>(w.channels * w.bits / 8));
  put16(fmt, w.bits);
  if (w.extensible) {
    // The extension's size: 2 bytes of valid bits, 4 of channel mask and 16 of GUID make 22.
    put16(fmt, 22);
    put16(fmt, w.bits);
    put32(fmt, 0);
    put16(fmt, w.tag);  // sub-format GUID, first two bytes
    fmt.append(14, '\0');
  }
  std::string body = "WAVE";
  body += "fmt ";
  put32(body, static_cast<std::uint32_t>(fmt.size()));
  body += fmt;
  body += "LIST";
  // The size leaves out the pad byte, as RIFF wants. A reader that skipped only these 3 bytes
  // would look for the data chunk one byte early.
  put32(body, 3);
  body += "abc";
  body.push_back('\0');  // pad byte
  body += "data";
  put32(body, static_cast<std::uint32_t>(data.size()));
  body += data;
  std::string file = "RIFF";
  // The RIFF size counts everything after itself, "WAVE" included.
  put32(file, static_cast<std::uint32_t>(body.size()));
  return file + body;
}

std::string pcm16(std::initializer_list<std::int16_t> values) {
  std::string s;
  // The cast keeps the two's complement bits: -32768 becomes 0x8000, written as 00 80.
  for (auto v : values) put16(s, static_cast<std::uint16_t>(v));
  return s;
}

std::string float32(std::initializer_list<float> values) {
  std::string s;
  for (float v : values) {
    std::uint32_t u;
    // Copies the float's bit pattern, which put32 then writes low byte first.
    std::memcpy(&u, &v, 4);
    put32(s, u);
  }
  return s;
}

ClipPtr decode(const std::string& bytes) {
  return decode_wav(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                    "test", "test.wav");
}

TEST(Wav, Reads16BitPcmAndFloatPlainAndExtensible) {
  ClipPtr a = decode(wav({1, 2, 44100, 16}, pcm16({0, 16384, -32768, 32767})));
  EXPECT_EQ(a->channels, 2);
  EXPECT_EQ(a->sample_rate, 44100);
  ASSERT_EQ(a->frames(), 2u);
  // Samples are scaled by 1 / 32768, so 16384 reads as 0.5 and -32768 as exactly -1.
  EXPECT_FLOAT_EQ(a->samples[1], 0.5f);
  EXPECT_FLOAT_EQ(a->samples[2], -1.0f);

  ClipPtr b = decode(wav({3, 1, 8000, 32}, float32({0.25f, -0.75f, 3.0f, NAN})));
  ASSERT_EQ(b->frames(), 4u);
  EXPECT_FLOAT_EQ(b->samples[1], -0.75f);
  EXPECT_FLOAT_EQ(b->samples[2], 1.0f);  // clamped
  EXPECT_FLOAT_EQ(b->samples[3], 0.0f);  // not a number: silence

  ClipPtr c = decode(wav({1, 1, 22050, 16, true}, pcm16({100, 200, 300})));
  EXPECT_EQ(c->frames(), 3u);
  ClipPtr d = decode(wav({3, 1, 22050, 32, true}, float32({0.5f})));
  EXPECT_FLOAT_EQ(d->samples[0], 0.5f);
}

TEST(Wav, RefusesWhatItCannotReadWithAClearMessage) {
  std::string truncated = wav({1, 1, 8000, 16}, pcm16({1, 2, 3, 4}));
  // The data chunk still announces 8 bytes, but only 5 are left.
  truncated.resize(truncated.size() - 3);
  std::string no_data = wav({1, 1, 8000, 16}, "");
  // An empty data chunk is just its 8-byte header, so this cut leaves a file that ends after the
  // LIST chunk.
  no_data.resize(no_data.size() - 8);  // drop the data chunk header
  const struct {
    std::string bytes;
    const char* message;
  } cases[] = {
      {"not a wav at all", "not a WAV file"},
      {wav({1, 1, 8000, 8}, "abcd"), "8-bit PCM"},
      {wav({1, 1, 8000, 24}, "abcdef"), "24-bit PCM"},
      {wav({2, 1, 8000, 16}, "abcd"), "format tag 2"},
      {wav({1, 0, 8000, 16}, ""), "channel count"},
      {wav({1, 1, 0, 16}, ""), "sample rate"},
      {truncated, "truncated"},
      {no_data, "no data chunk"},
  };
  for (const auto& c : cases) {
    try {
      decode(c.bytes);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const AudioFileError& e) {
      // Only a fragment of the message is compared, so its wording may change around it, but the
      // file's name must be there.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("test.wav"), std::string::npos) << e.what();
    }
  }
}

class WavAssetTest : public testing::EngineTest {};

TEST_F(WavAssetTest, SceneNamesAWavUnderAssetsAudioAndABadFileFailsTheLoad) {
  dir_.write("audio/door.wav", wav({1, 1, 8000, 16}, pcm16({1000, 2000, 3000})));
  dir_.write("audio/click.wav", wav({1, 1, 8000, 16}, pcm16({5, 5})));  // replaces the built-in
  dir_.write("audio/broken.wav", wav({1, 1, 8000, 24}, "abcdef"));
  write_scene("S", R"({"objects": [{"name": "Door", "components": [
    {"type": "AudioSource", "clip": "door"}, {"type": "AudioSource", "clip": "click.wav"}]}]})");
  // An empty string means the load succeeded. The scene names one clip without its extension and
  // one with it; both must lead to the files above.
  ASSERT_EQ(engine().load_scene_now("S"), "");
  auto sources = engine().find("Door")->get_components<AudioSource>();
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0]->clip()->frames(), 3u);
  EXPECT_EQ(sources[0]->clip()->sample_rate, 8000);
  EXPECT_EQ(sources[1]->clip()->frames(), 2u);

  write_scene("Bad", R"({"objects": [{"name": "Door", "components": [
    {"type": "AudioSource", "clip": "broken"}]}]})");
  // A bad file comes back as the load's error text, not as an exception, and keeps both the file's
  // name and the reason.
  const std::string error = engine().load_scene_now("Bad");
  EXPECT_NE(error.find("broken.wav"), std::string::npos) << error;
  EXPECT_NE(error.find("24-bit PCM"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
