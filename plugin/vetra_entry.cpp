// The plug-in's entry point VETRA, the load it runs (paths, environment, register names,
// code, debug information) and its calls into the program, each one DO_X operation.
// The file arrives as a descriptor: it is duplicated and read whole with pread, so the
// program's own file position is never moved.
// Deliberately left out: the readers of the debug information (hicross_units.cpp).
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "plugin/vetra_internal.h"

namespace vetra {

VetraState& St() {
  static VetraState state;
  return state;
}

void ResetVetra() { St() = VetraState{}; }

int32_t DoX(int32_t operation, intptr_t a1, intptr_t a2, intptr_t a3) {
  DoXFn callback = St().callback;
  return callback ? callback(operation, a1, a2, a3) : 0;
}

namespace {

intptr_t P(const void* p) { return reinterpret_cast<intptr_t>(p); }

}  // namespace

int32_t D_assign_mem(uint32_t address, int count, const uint8_t* bytes) {
  return DoX(kAssignMem, static_cast<int32_t>(address), count, P(bytes));
}
void D_set_error(int number, const char* text) { DoX(kSetError, number, P("VETRA"), P(text)); }
int32_t D_CreateModule(const char* name) { return DoX(kCreateModule, P(name)); }
int32_t D_SetFileName(int32_t module, const char* name) { return DoX(kSetFileName, module, P(name)); }
int32_t D_CreateFunction(int32_t module, const char* name) { return DoX(kCreateFunction, module, P(name)); }
int32_t D_CreateSymbol(int32_t scope, const char* name, int32_t kind) {
  return DoX(kCreateSymbol, scope, P(name), kind);
}
int32_t D_SetSymbolType(int32_t symbol, int32_t number) { return DoX(kSetSymbolType, symbol, number); }
int32_t D_LineInstall(int32_t module, int line, uint32_t address) {
  return DoX(kLineInstall, module, line & 0xFFFF, static_cast<int32_t>(address));
}
int32_t D_CreateType(int32_t number, const char* name) { return DoX(kCreateType, number, P(name)); }
int32_t D_GetPaths(char* buffer, int index) {
  buffer[0] = '\0';
  const int32_t r = DoX(kGetPaths, P(buffer), index);
  buffer[kVetraBufferSize - 1] = '\0';
  return r;
}

bool LoadCode(Stream& s) {
  if (!Seek(s, 0) || FE_GetShortHeader(s, 0x81) < 0) return false;
  GetLong(s);  // the start address is not used
  for (;;) {
    const int16_t n = static_cast<int16_t>(GetWord(s));
    if (s.bad) return false;
    if (n <= 0) return true;
    uint32_t address = GetLong(s);
    if (s.bad || static_cast<size_t>(n) > s.size - s.pos) return false;
    // The program takes at most 256 bytes a call; pieces of 240 keep well inside that.
    for (int done = 0; done < n;) {
      const int piece = n - done > 240 ? 240 : n - done;
      if (D_assign_mem(address, piece, s.data + s.pos) != 0) return false;
      s.pos += static_cast<size_t>(piece);
      address += static_cast<uint32_t>(piece);
      done += piece;
    }
  }
}

int32_t LoadFromMemory(DoXFn callback, const uint8_t* data, size_t size, int32_t mode, int32_t family) {
  ResetVetra();
  VetraState& st = St();
  st.callback = callback;
  char path[kVetraBufferSize];
  if (!D_GetPaths(path, 0)) return 0;
  st.loadPath = ExtractFirstPath(path);
  if (!D_GetPaths(path, 1)) return 0;
  st.srcPath = ExtractFirstPath(path);
  HE_Init(st.loadPath, st.srcPath);
  Stream s{data, size, 0, false};
  DoX(kSetStackRegisterName, P(family == 4 ? "A6" : "Z"));
  for (int i = 0; i <= 14; ++i) DoX(kSetRegNameIndex, i, i);
  int32_t result = 1;
  if (mode == 1 || mode == 0) {
    if (!LoadCode(s)) {
      D_set_error(2, "Error loading code.");
      ResetVetra();
      return 0;
    }
  }
  if (mode == 2 || mode == 0) {
    s.bad = false;
    if (!LoadEMap(s)) {
      D_set_error(3, "Error loading xxx.");
      result = 0;
    }
  }
  ResetVetra();
  return result;
}

}  // namespace vetra

extern "C" __attribute__((visibility("default"))) int32_t VETRA(DoXFn callback, int fd, int32_t mode,
                                                                int32_t family) {
  const int own = dup(fd);
  if (own < 0) return 0;
  std::vector<uint8_t> data;
  struct stat info;
  if (fstat(own, &info) == 0 && info.st_size > 0) {
    data.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < data.size()) {
      const ssize_t n = pread(own, data.data() + got, data.size() - got, static_cast<off_t>(got));
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    data.resize(got);
  }
  close(own);
  return vetra::LoadFromMemory(callback, data.data(), data.size(), mode, family);
}
