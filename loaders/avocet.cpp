// The Avocet symbol file: text lines "SY name value" and "AS name value" become global
// symbols, "SG" lines are skipped; the value token carries a two-character prefix (as in
// "0x") before its hexadecimal digits. The first bad line ends the reading with a load
// error naming its file position; what was read before stays.
// Deliberately left out: segment ("SG") information, which nothing uses.
#include <string>

#include "loaders/load_state.h"
#include "loaders/side_symbols.h"
#include "loaders/text_lines.h"
#include "shell/abort_box.h"
#include "shell/messages.h"
#include "symbols/modules.h"
#include "symbols/symbols.h"

namespace loaders {

namespace {

constexpr size_t kLineLimit = 256;

bool Blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

symbols::ElementHandle SideSymbolModule() {
  std::string name = Loaders().fileName;
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  if (name.empty() || name[0] == '.') name = "_Global";
  return symbols::CreateModule(name.c_str());
}

int ReadAvocetSymbols(std::FILE* file) {
  char line[kLineLimit + 1];
  symbols::ElementHandle module = 0;
  for (;;) {
    if (shell::PollUserAbort(nullptr)) return 10;
    const long position = std::ftell(file);
    const int length = ReadTextLine(file, line, kLineLimit);
    if (length < 0) return 0;
    if (length >= 2 && line[0] == 'S' && line[1] == 'G') continue;
    const bool symbolLine = length >= 2 && ((line[0] == 'S' && line[1] == 'Y') || (line[0] == 'A' && line[1] == 'S'));
    int i = 2;
    while (symbolLine && i < length && Blank(line[i])) ++i;
    const int nameStart = i;
    while (i < length && !Blank(line[i])) ++i;
    const std::string name(line + nameStart, static_cast<size_t>(i - nameStart));
    while (i < length && Blank(line[i])) ++i;
    const int valueStart = i;
    while (i < length && !Blank(line[i])) ++i;
    const int valueLength = i - valueStart;
    if (!symbolLine || name.empty() || valueLength < 3 || HexValue(line[valueStart + 2]) < 0) {
      shell::LoadErrorBox("avocet", 1, "Bad symbol line at file position %ld", position);
      return 0;
    }
    uint32_t value = 0;
    for (int k = valueStart + 2; k < i && HexValue(line[k]) >= 0; ++k) {
      value = value << 4 | static_cast<uint32_t>(HexValue(line[k]));
    }
    if (!module) module = SideSymbolModule();
    if (!module) return 10;  // the user aborted while the module was created
    if (symbols::ElementHandle s = symbols::CreateSymbol(module, name.c_str(), 0)) {
      symbols::SetSymbolClass(s, 0x20);
      symbols::SetSymbolValue(s, value);
    }
  }
}

}  // namespace loaders
