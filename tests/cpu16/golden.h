// Reader for the golden files of the instruction-set tests: lines of
// "[@ADDRESS] INPUT # CHECK: EXPECTED" or "[@ADDRESS] INPUT # ERROR: CODE", with optional
// "# LEN: N" after the expectation; "#" lines and blank lines are comments.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace cpu16test {

struct GoldenRow {
  int line = 0;
  uint32_t address = 0;
  std::string input;     // the text left of the marker, trimmed
  bool isError = false;
  std::string expected;  // text after "CHECK:" (trimmed), or the error code's digits
  int length = -1;       // "LEN:" when given
};

inline std::string TrimText(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

inline std::vector<GoldenRow> ReadGolden(const std::string& name) {
  std::vector<GoldenRow> rows;
  std::ifstream in(std::string(KORB16_SOURCE_DIR) + "/tests/cpu16/" + name);
  std::string text;
  int n = 0;
  while (std::getline(in, text)) {
    ++n;
    const std::string t = TrimText(text);
    if (t.empty() || t[0] == '#') continue;
    GoldenRow row;
    row.line = n;
    size_t marker = t.find("# CHECK:");
    if (marker == std::string::npos) {
      marker = t.find("# ERROR:");
      row.isError = true;
    }
    if (marker == std::string::npos) continue;
    std::string left = TrimText(t.substr(0, marker));
    std::string right = t.substr(marker + 8);
    const size_t len = right.find("# LEN:");
    if (len != std::string::npos) {
      row.length = std::stoi(right.substr(len + 6));
      right = right.substr(0, len);
    }
    row.expected = TrimText(right);
    if (!left.empty() && left[0] == '@') {
      const size_t sp = left.find_first_of(" \t");
      row.address = static_cast<uint32_t>(std::stoul(left.substr(1, sp - 1), nullptr, 16));
      left = sp == std::string::npos ? "" : TrimText(left.substr(sp));
    }
    row.input = left;
    rows.push_back(row);
  }
  return rows;
}

inline std::vector<uint8_t> ParseBytes(const std::string& s) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i + 1 >= s.size() + 1 || i >= s.size()) break;
    out.push_back(static_cast<uint8_t>(std::stoul(s.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

}  // namespace cpu16test
