// Line tables of C source files: the loader turns the character positions of the object
// file's source references into line numbers itself. The table holds the offset of the
// start of each line (entry 0 is 0, entry k the start of line k + 1) for at most 6000
// lines; CR, LF and CR LF each end a line. Positions count from 1, so the first character
// of line k + 1 (offset entry k) lies beyond entry k and gives k + 1.
// Deliberately left out: reading the source text for display (the source window does).
#include <algorithm>

#include "plugin/vetra_internal.h"

namespace vetra {

void SLI_SetupLineInfo(const std::vector<uint8_t>& text) {
  std::vector<uint32_t>& starts = St().lineStarts;
  starts.clear();
  if (text.empty()) return;
  starts.push_back(0);
  for (size_t i = 0; i < text.size() && starts.size() < kMaxSourceLines; ++i) {
    const uint8_t c = text[i];
    if (c != '\r' && c != '\n') continue;
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (i + 1 < text.size()) starts.push_back(static_cast<uint32_t>(i + 1));
  }
}

int SLI_LineNumber(uint32_t position) {
  const std::vector<uint32_t>& starts = St().lineStarts;
  return static_cast<int>(std::lower_bound(starts.begin(), starts.end(), position) - starts.begin());
}

bool LoadLineInfo(int32_t module, const std::string& sourceName) {
  const VetraState& st = St();
  std::string found;
  std::vector<uint8_t> text;
  const std::string bare = BaseFileName(sourceName);
  const bool hasDirectory = bare != sourceName;
  const bool opened = FE_fopen(sourceName, nullptr, hasDirectory ? nullptr : "HIPATH", nullptr, found, text) ||
                      FE_fopen(bare, nullptr, nullptr, nullptr, found, text) ||
                      FE_fopen(bare, nullptr, nullptr, st.srcPath.c_str(), found, text);
  St().lineStarts.clear();
  if (!opened) return false;
  SLI_SetupLineInfo(text);
  if (St().lineStarts.empty()) return false;
  D_SetFileName(module, found.c_str());
  return true;
}

}  // namespace vetra
