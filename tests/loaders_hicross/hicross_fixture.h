// The plug-in tests' fixture: the loader fixture (simulated board, fresh settings and a
// temporary directory) with the plug-in interface installed, the load command pointed at
// the built VETRA.so, and the "Paths" settings set to the temporary directory, so that a
// load finds its object files, sources and environment files there.
#pragma once
#include <string>
#include <vector>

#include "loaders/load_state.h"
#include "loaders/plugin_host.h"
#include "plugin/vetra_internal.h"
#include "shell/settings.h"
#include "tests/loaders/loader_fixture.h"
#include "tests/support/console_call.h"
#include "tests/support/hicross_writer.h"

namespace hicrosstest {

class HiCrossTest : public loadertest::LoaderTest {
 protected:
  void SetUp() override {
    LoaderTest::SetUp();
    loaders::InstallPluginInterface();
    loaders::Loaders().pluginLibrary = kLibrary;
    SetPaths(dir, dir);
  }
  void TearDown() override {
    vetra::ResetVetra();
    LoaderTest::TearDown();
  }

  static void SetPaths(const std::string& load, const std::string& source) {
    shell::WriteSetting("Paths", "LoadFilePath", (load + ",.abs").c_str());
    shell::WriteSetting("Paths", "SourceFilePath", (source + ",.c").c_str());
  }

  // The whole plug-in run over bytes in memory, in load mode 0, 1 or 2 of the plug-in.
  static int32_t Run(const std::vector<uint8_t>& bytes, int32_t mode = 0) {
    symbols::PrepareLoad();
    const int32_t r = vetra::LoadFromMemory(loaders::HandleDoX, bytes.data(), bytes.size(), mode, 3);
    symbols::FinishLoad();
    return r;
  }

  static bool Console(const char* name, const std::vector<std::string>& args, std::string* out) {
    return consolecall::Console(name, args, out);
  }

  static constexpr const char* kLibrary = KORB16_BINARY_DIR "/VETRA.so";
};

}  // namespace hicrosstest
