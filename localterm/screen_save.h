// The one saved copy of the local text screen, taken before the sysop's
// shell or security change draws over it and put back afterwards.
#pragma once

#include <cstdint>

namespace vek {

// Copies the 2000 cells of the video memory into a new image. The video
// segment (B000h with MonoMode, B800h otherwise) and the snow setting are
// taken now and used by the restore. A previous image still held is freed
// first. When the image cannot be allocated nothing is saved, and the
// restore that follows leaves the screen as it is.
void SaveScreen();

// Copies the image back to the video memory; without an image, nothing.
void RestoreScreen();

// Releases the image.
void FreeScreen();

// True while an image is held.
bool ScreenSaved();

// The video segment the image was taken from (0 when none is held).
uint16_t SavedVideoSegment();

}  // namespace vek
