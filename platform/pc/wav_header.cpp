// The WAV recording's head.
#include "platform/pc/wav_header.h"

#include <algorithm>
#include <string_view>

namespace vek::platform {
namespace {

void StoreTag(uint8_t* header, FieldAt field, std::string_view tag) {
  std::copy_n(tag.begin(), field.width, header + field.at);
}

}  // namespace

void StoreWavHeader(uint8_t* header, uint32_t sample_rate, uint32_t data_bytes) {
  const WavHeaderTable& t = kWavHeader;
  constexpr uint32_t kSampleBytes = 2;  // 16 bits, one channel
  StoreTag(header, t.RiffTag, "RIFF");
  // The RIFF chunk is all that follows its size; the format chunk, what
  // lies between its size and the data's tag.
  StoreNumber(header, t.RiffSize, static_cast<uint32_t>(t.Size - t.WaveTag.at) + data_bytes);
  StoreTag(header, t.WaveTag, "WAVE");
  StoreTag(header, t.FormatTag, "fmt ");
  StoreNumber(header, t.FormatSize, static_cast<uint32_t>(t.DataTag.at - t.Encoding.at));
  StoreNumber(header, t.Encoding, 1);  // PCM
  StoreNumber(header, t.Channels, 1);
  StoreNumber(header, t.SampleRate, sample_rate);
  StoreNumber(header, t.ByteRate, sample_rate * kSampleBytes);
  StoreNumber(header, t.BlockAlign, kSampleBytes);
  StoreNumber(header, t.BitsPerSample, 8 * kSampleBytes);
  StoreTag(header, t.DataTag, "data");
  StoreNumber(header, t.DataSize, data_bytes);
}

}  // namespace vek::platform
