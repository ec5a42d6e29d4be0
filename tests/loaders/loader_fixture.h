// The loader tests' fixture: the simulated board halted in background mode, the symbol
// database and the loaders at their start-up state, the settings in a fresh directory, and
// helpers that write fixture files and read the message boxes back.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/reader_harness.h"
#include "loaders/load_writer.h"
#include "symbols/modules.h"
#include "platform/appdirs.h"
#include "platform/profile.h"
#include "shell/abort_box.h"
#include "shell/settings.h"

namespace loadertest {

class LoaderTest : public ::testing::Test {
 public:
  static std::FILE* Memory(const std::string& content) {
    std::FILE* f = std::tmpfile();
    std::fwrite(content.data(), 1, content.size(), f);
    std::rewind(f);
    return f;
  }

 protected:
  void SetUp() override {
    board = readerharness::StartBoard();
    platform::ResetProfile();
    shell::ResetAbortBox();
    const char* base = std::getenv("KORB16_TEST_TMP");
    std::string root = base && *base ? base : "/tmp";
    platform::MakeDirectories(root, 0700);
    std::string pattern = root + "/loaders-XXXXXX";
    dir = mkdtemp(pattern.data()) ? pattern : root;
    platform::SetConfigDirOverride(dir);
    shell::SetActiveSettingsFile("");
  }

  void TearDown() override {
    // A load through the load command allocates the breakpoint table; the last test of a
    // program has no next set-up to free it.
    run::ResetBreakpoints();
    loaders::ResetLoaders();
    symbols::ResetSymbolDatabase();
    shell::ResetAbortBox();
    platform::SetConfigDirOverride("");
    platform::ResetWindowLayer();
    sim::ResetSimulatedBoard();
  }

  std::string Write(const std::string& name, const std::string& content) {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  std::vector<uint8_t> Ram(uint32_t address, size_t n) const {
    return std::vector<uint8_t>(board->ram.begin() + address, board->ram.begin() + address + n);
  }

  static std::vector<std::string> Boxes() { return platform::headless::TakeLog(); }

  sim::EmulatorBoard* board = nullptr;
  std::string dir;
};

}  // namespace loadertest
