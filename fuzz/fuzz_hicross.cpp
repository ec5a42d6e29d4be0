// libFuzzer target for the HI-CROSS plug-in's readers: the input is either the absolute
// file (first byte even) or, after its first byte, the object file of a fixed absolute file
// with one unit, so that both the directory and unit readers and the object-file readers
// (structures, procedures, source references, locals, type strings) see arbitrary bytes.
// The plug-in talks to the real DO_X table over the simulated board; any input must end
// cleanly, without reads outside the file and without a hang (see fuzz/README.md).
// Left out: checks of what was loaded (the unit tests do that).
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fuzz/reader_harness.h"
#include "loaders/plugin_host.h"
#include "plugin/vetra_internal.h"
#include "symbols/modules.h"
#include "tests/support/hicross_writer.h"

namespace {

std::string g_dir;

// The paths point at the fuzzer's own directory, so no settings file is needed.
int32_t FuzzDoX(int32_t op, intptr_t a1, intptr_t a2, intptr_t a3) {
  if (op == vetra::kGetPaths) {
    std::snprintf(reinterpret_cast<char*>(a1), vetra::kVetraBufferSize, "%s/", g_dir.c_str());
    return 1;
  }
  return loaders::HandleDoX(op, a1, a2, a3);
}

std::vector<uint8_t> FixedAbsoluteFile() {
  hicross::Program p;
  p.code.push_back({0x1000, {0x27, 0x4C}});
  hicross::Unit u;
  u.name = "unit.o";
  hicross::Procedure pr;
  pr.name = "f";
  pr.address = 0x1000;
  u.procedures.push_back(pr);
  u.globals = {{"g", 0x2000, "i", 2}};
  p.units.push_back(u);
  return hicross::AbsoluteFile(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> abs = [] {
    readerharness::StartBoard();
    char pattern[] = "/tmp/fuzz-hicross-XXXXXX";
    g_dir = mkdtemp(pattern) ? pattern : "/tmp";
    hicross::WriteFile(g_dir + "/unit.c", hicross::CSource(20));
    return FixedAbsoluteFile();
  }();
  symbols::PrepareLoad();
  if (size > 0 && (data[0] & 1)) {
    hicross::WriteFile(g_dir + "/unit.o", std::vector<uint8_t>(data + 1, data + size));
    vetra::LoadFromMemory(FuzzDoX, abs.data(), abs.size(), 2, 3);
  } else {
    unlink((g_dir + "/unit.o").c_str());
    vetra::LoadFromMemory(FuzzDoX, data, size, static_cast<int32_t>(size % 3), 3);
  }
  symbols::FinishLoad();
  symbols::ResetSymbolDatabase();
  shell::ResetMessages();
  platform::headless::TakeLog();
  return 0;
}
