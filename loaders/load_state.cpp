// The loaders' module state and the registration of readers that live elsewhere.
// Deliberately left out: any reading or writing (the readers and the load writer do that).
#include "loaders/load_state.h"

namespace loaders {

LoaderState& Loaders() {
  static LoaderState state;
  return state;
}

void ResetLoaders() {
  LoaderState& s = Loaders();
  if (s.keptOpen) std::fclose(s.keptOpen);
  s = LoaderState{};
}

void ResetStatistics() { Loaders().stats = LoadStatistics{}; }

void SetFormatReader(Format format, FormatReader reader) {
  const int i = static_cast<int>(format);
  if (i >= 0 && i < static_cast<int>(Format::kCount)) Loaders().readers[i] = reader;
}

void SetDoXHandler(DoXHandler handler) { Loaders().doX = handler; }

}  // namespace loaders
