// The run's one state record and its reset to the start values.
#include "maint/maint_state.h"

namespace vek {

MaintState& Maint() {
  static MaintState state;
  return state;
}

void ResetMaint() {
  MaintState& m = Maint();
  m.LogFile.reset();
  m.StageFile.reset();
  m = MaintState{};
}

}  // namespace vek
