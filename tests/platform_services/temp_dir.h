// A fresh scratch directory per test, under KORB16_TEST_TMP when the test runner sets it.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace svc_test {

inline std::string MakeTempDir() {
  const char* base = std::getenv("KORB16_TEST_TMP");
  // A variable that is set but empty counts as unset.
  std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(root);
  std::string tmpl = (root / "svc-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so tmpl itself becomes the new directory's name.
  char* made = mkdtemp(tmpl.data());
  EXPECT_NE(made, nullptr);
  return tmpl;
}

// Binary mode keeps line ends as stored. A file that cannot be opened reads as an empty string.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

struct TempDir {
  std::string path = MakeTempDir();
  // The error_code form reports failure without throwing, since an exception leaving a destructor
  // would end the test program.
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace svc_test
