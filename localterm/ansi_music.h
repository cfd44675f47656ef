// ANSI music: the text of an ESC [M ... Ctrl-N sequence played on the PC
// speaker, with settings that one tune leaves for the next.
#pragma once

#include <cstdint>

#include "common/lenstr.h"

namespace vek {

// A tone routine: sounds hz (0 silences) and waits ms.
using ToneProcedure = void (*)(uint16_t hz, uint16_t ms);

// The default tone routine: sound (or silence) the speaker, then wait; the
// speaker is left as it is afterwards.
void PlayTone(uint16_t hz, uint16_t ms);

struct MusicSettings {
  uint16_t MusicTempo = 120;   // quarter notes per minute, 32..255
  uint16_t MusicLength = 4;    // default note length, 1..64
  uint16_t MusicOctave = 3;    // 0..6
  uint8_t MusicStyle = 7;      // eighths of a note that sound: 6, 7 or 8
  bool MusicBackground = false;  // tones and pauses go through ToneHook
  ToneProcedure ToneHook = PlayTone;
};

// The one set of settings of the process.
MusicSettings& Music();

// Start values of the settings; ToneHook becomes PlayTone.
void StartMusic();

// The note table: entries 1..84, 12 x octave + note (C = 1 .. B = 12).
// Entries outside 1..84 give the nearest end of the table.
uint16_t NoteFrequency(int entry);

// Plays a music text synchronously; the speaker is silent afterwards.
void PlayMusic(const LenStr<255>& text);

}  // namespace vek
