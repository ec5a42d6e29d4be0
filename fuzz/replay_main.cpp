// Replays a fuzz target without the fuzzer, so every build (and CI) runs each target for a
// short fixed number of inputs: the files of a seed corpus directory, then a fixed series of
// mutations of them (byte changes, insertions, deletions, repeats, splices, cuts) from a
// fixed random seed, so a failure replays the same way.
//   fuzz_replay_NAME CORPUS_DIR COUNT
// Left out: coverage feedback; longer runs use the libFuzzer build (README.md).
#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::string> Seeds(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  std::vector<std::string> seeds;
  for (const std::string& name : names) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    seeds.push_back(text.str());
  }
  if (seeds.empty()) seeds.emplace_back();
  return seeds;
}

struct Random {
  uint64_t state = 0x9E3779B97F4A7C15u;
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<uint32_t>(state >> 16);
  }
  uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }
};

std::string Mutate(const std::vector<std::string>& seeds, Random& r) {
  std::string s = seeds[r.Below(static_cast<uint32_t>(seeds.size()))];
  const int edits = 1 + static_cast<int>(r.Below(4));
  for (int e = 0; e < edits; ++e) {
    const uint32_t at = r.Below(static_cast<uint32_t>(s.size() + 1));
    switch (r.Below(6)) {
      case 0:
        if (!s.empty()) s[at % s.size()] = static_cast<char>(r.Next());
        break;
      case 1: s.insert(s.begin() + at, static_cast<char>(r.Next())); break;
      case 2:
        if (at < s.size()) s.erase(at, 1 + r.Below(8));
        break;
      case 3: s.insert(at, s.substr(at, 1 + r.Below(16))); break;
      case 4: {
        const std::string& other = seeds[r.Below(static_cast<uint32_t>(seeds.size()))];
        s = s.substr(0, at) + other.substr(r.Below(static_cast<uint32_t>(other.size() + 1)));
        break;
      }
      default: s.resize(at); break;
    }
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR COUNT\n", argv[0]);
    return 2;
  }
  const std::vector<std::string> seeds = Seeds(argv[1]);
  const long count = std::strtol(argv[2], nullptr, 10);
  for (const std::string& s : seeds) LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  Random r;
  for (long i = 0; i < count; ++i) {
    const std::string s = Mutate(seeds, r);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  }
  std::printf("%zu seeds and %ld mutations ran cleanly\n", seeds.size(), count);
  return 0;
}
