// The loader tests' fixture: the simulated board halted in background mode, the symbol
// database and the loaders at their start-up state, the settings in a fresh directory, and
// helpers that write fixture files, run a reader over one in memory and read the message
// boxes back.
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

  // The message boxes since the last look, each followed by "|".
  static std::string AllBoxes() {
    std::string all;
    for (const std::string& b : Boxes()) all += b + "|";
    return all;
  }

  // Runs read(file) over content as one symbol load and returns what it returned. With
  // keepOpen the loaders hold the file, for readers that complete types from it later (the
  // next such load or ResetLoaders closes it); otherwise it is closed after the load.
  template <class Read>
  static int LoadFrom(const std::string& content, bool keepOpen, Read read) {
    std::FILE* f = Memory(content);
    if (keepOpen) {
      if (loaders::Loaders().keptOpen) std::fclose(loaders::Loaders().keptOpen);
      loaders::Loaders().keptOpen = f;
    }
    symbols::PrepareLoad();
    int r = read(f);
    symbols::FinishLoad();
    if (!keepOpen) std::fclose(f);
    return r;
  }

  sim::EmulatorBoard* board = nullptr;
  std::string dir;
};

}  // namespace loadertest
