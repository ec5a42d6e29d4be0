// libFuzzer target for the private-profile (INI) reader and writer: any bytes as a settings
// file must be read, listed and rewritten cleanly, and a value written must read back.
// Left out: the Windows rules themselves (the unit tests check them).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/profile.h"

namespace {

const std::string& FilePath() {
  static const std::string path = [] {
    std::string pattern = "/tmp/korb16-fuzz-ini-XXXXXX";
    const char* dir = mkdtemp(pattern.data());
    return std::string(dir ? dir : "/tmp") + "/fuzz.ini";
  }();
  return path;
}

// The zero-separated list a null section or key gives.
std::vector<std::string> List(const char* section) {
  std::vector<char> buffer(4096);
  const int n = platform::GetPrivateProfileString(section, nullptr, "", buffer.data(),
                                                  static_cast<int>(buffer.size()), FilePath().c_str());
  std::vector<std::string> names;
  for (int i = 0; i < n;) {
    std::string name(buffer.data() + i);
    i += static_cast<int>(name.size()) + 1;
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::ResetProfile();
  std::FILE* f = std::fopen(FilePath().c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  char value[256];
  for (const std::string& section : List(nullptr)) {
    for (const std::string& key : List(section.c_str())) {
      platform::GetPrivateProfileString(section.c_str(), key.c_str(), "", value, sizeof value, FilePath().c_str());
    }
  }
  if (platform::WritePrivateProfileString("Fuzz", "Key", "Value 1", FilePath().c_str())) {
    platform::GetPrivateProfileString("Fuzz", "Key", "", value, sizeof value, FilePath().c_str());
    if (std::string(value) != "Value 1") std::abort();
  }
  platform::WritePrivateProfileString("Fuzz", nullptr, nullptr, FilePath().c_str());
  return 0;
}
