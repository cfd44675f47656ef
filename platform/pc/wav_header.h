// The 44-byte head of the speaker's WAV recording (a RIFF file holding one
// chunk of the format and one of the samples, 16-bit PCM, one channel),
// written through one FieldAt table as the board's records are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/byte_order.h"

namespace vek::platform {

// The four tags are four letters each (width: their length); RiffSize
// counts the bytes after it, DataSize the samples' bytes.
struct WavHeaderTable {
  std::size_t Size;
  FieldAt RiffTag, RiffSize, WaveTag, FormatTag, FormatSize, Encoding, Channels, SampleRate, ByteRate,
      BlockAlign, BitsPerSample, DataTag, DataSize;
};
inline constexpr WavHeaderTable kWavHeader = {.Size = 44,
                                              .RiffTag = {0, 4},
                                              .RiffSize = {4, 4},
                                              .WaveTag = {8, 4},
                                              .FormatTag = {12, 4},
                                              .FormatSize = {16, 4},
                                              .Encoding = {20, 2},
                                              .Channels = {22, 2},
                                              .SampleRate = {24, 4},
                                              .ByteRate = {28, 4},
                                              .BlockAlign = {32, 2},
                                              .BitsPerSample = {34, 2},
                                              .DataTag = {36, 4},
                                              .DataSize = {40, 4}};

// The whole head of a recording of `data_bytes` bytes of samples, taken
// `sample_rate` times a second, into kWavHeader.Size bytes.
void StoreWavHeader(uint8_t* header, uint32_t sample_rate, uint32_t data_bytes);

}  // namespace vek::platform
