// The P&E map reader: a 30-byte header, a table of file names (the modules), then records
// of address, file index, line and name that become line entries and global symbols.
// Every count in the file is bounded by what the file really holds: a short read ends the
// reading, names are cut to their limits, and a file index outside the table is skipped.
// Deliberately left out: the header bytes the map does not use.
#include <cstring>
#include <string>

#include "loaders/side_symbols.h"
#include "shell/messages.h"
#include "symbols/lines.h"
#include "symbols/modules.h"
#include "symbols/symbols.h"

namespace loaders {
namespace {

constexpr int kHeaderSize = 30;
constexpr int kMaxModules = 50;
constexpr size_t kMaxFileName = 255;
constexpr int kMaxSymbolName = 32;

// One name of the file table: characters up to a blank, control character or NUL; the
// character that ends it is the separator and is consumed. false at end of file.
bool ReadTableName(std::FILE* file, std::string* name) {
  name->clear();
  int c;
  while ((c = std::fgetc(file)) != EOF) {
    if (c <= ' ') return true;
    if (name->size() < kMaxFileName) name->push_back(static_cast<char>(c));
  }
  return !name->empty();
}

}  // namespace

int ReadPeMap(std::FILE* file) {
  unsigned char header[kHeaderSize];
  if (std::fread(header, 1, kHeaderSize, file) != kHeaderSize) return 0;
  if (std::memcmp(header, "P&E ", 4) != 0) return 0;
  const unsigned records = static_cast<unsigned>(header[27] << 8 | header[28]);
  const unsigned files = header[29];
  symbols::ElementHandle modules[kMaxModules] = {};
  int moduleCount = 0;
  modules[moduleCount++] = symbols::CreateModule("UNDEF");
  for (unsigned i = 0; i < files; ++i) {
    std::string name;
    if (!ReadTableName(file, &name)) break;
    if (moduleCount == kMaxModules) continue;
    symbols::ElementHandle m = symbols::CreateModule(name.c_str());
    const size_t dot = name.find('.');
    if (m && dot != std::string::npos) symbols::SetModuleExt(m, name.substr(dot + 1, 3).c_str());
    modules[moduleCount++] = m;
  }
  for (unsigned r = 0; r < records; ++r) {
    unsigned char rec[8];
    if (std::fread(rec, 1, 8, file) != 8) break;
    char name[kMaxSymbolName + 1];
    int n = 0;
    if (rec[7] != 0) {
      name[n++] = static_cast<char>(rec[7]);
      int c;
      while (n < kMaxSymbolName && (c = std::fgetc(file)) != EOF && c != 0) name[n++] = static_cast<char>(c);
      if (n == kMaxSymbolName) {
        // A name of the full length may still carry its NUL.
        c = std::fgetc(file);
        if (c != 0 && c != EOF) std::ungetc(c, file);
      }
    }
    name[n] = '\0';
    const uint32_t address = static_cast<uint32_t>(rec[0]) | static_cast<uint32_t>(rec[1]) << 8 |
                             static_cast<uint32_t>(rec[2]) << 16 | static_cast<uint32_t>(rec[3]) << 24;
    const unsigned index = rec[4];
    const uint16_t line = static_cast<uint16_t>(rec[5] << 8 | rec[6]);
    if (index >= static_cast<unsigned>(moduleCount) || modules[index] == 0) continue;
    const symbols::ElementHandle module = modules[index];
    if (line != 0 && address != 0 && !symbols::LineInstall(module, line, address)) {
      shell::ErrorBox("Too may line references");
      break;
    }
    if (n > 0) {
      symbols::ElementHandle s = symbols::CreateSymbol(module, name, 0);
      if (s) {
        symbols::SetSymbolClass(s, 0x20);
        symbols::SetSymbolValue(s, address);
      }
    }
  }
  return static_cast<int>(records);
}

}  // namespace loaders
