// The evaluator's error texts: the raw "CEXPERROR" table of {16-bit code, NUL-terminated
// text} pairs ended by code 0. The program keeps it as a readable text file among its
// resources and builds the raw table from it on first use; the look-up walks the raw table.
// Left out: the error state itself (eval.cpp).
#include <cstring>
#include <string>
#include <vector>

#include "expr/expr.h"
#include "resources/embedded.h"

namespace expr {

namespace {

// Builds the raw table; empty when the resource is missing or malformed.
std::vector<uint8_t> BuildTable() {
  std::vector<uint8_t> raw;
  const resources::EmbeddedFile* file = resources::FindEmbeddedFile("CEXPERROR.txt");
  if (!file) return raw;
  std::string_view text = resources::FileText(*file);
  size_t pos = 0;
  bool ended = false;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty() || line[0] == '#') continue;
    size_t q = line.find('"');
    if (q == std::string_view::npos || line.back() != '"' || q + 1 > line.size() - 1) return {};
    unsigned long code = std::strtoul(std::string(line.substr(0, q)).c_str(), nullptr, 10);
    std::string_view body = line.substr(q + 1, line.size() - q - 2);
    raw.push_back(static_cast<uint8_t>(code & 0xFF));
    raw.push_back(static_cast<uint8_t>(code >> 8));
    for (size_t i = 0; i < body.size(); ++i) {
      char c = body[i];
      if (c == '\\' && i + 1 < body.size()) {
        char n = body[++i];
        c = n == 't' ? '\t' : n == 'n' ? '\n' : n;
      }
      raw.push_back(static_cast<uint8_t>(c));
    }
    raw.push_back(0);
    if (code == 0) {
      ended = true;
      break;
    }
  }
  if (!ended) return {};
  return raw;
}

const std::vector<uint8_t>& Table() {
  static const std::vector<uint8_t> table = BuildTable();
  return table;
}

}  // namespace

std::string ExprErrorText(int code) {
  const std::vector<uint8_t>& raw = Table();
  if (raw.empty()) return "no error message is vailable";
  const char* fallback = "undefined error message";
  size_t pos = 0;
  while (pos + 2 <= raw.size()) {
    int c = raw[pos] | (raw[pos + 1] << 8);
    const char* text = reinterpret_cast<const char*>(&raw[pos + 2]);
    if (c == code) return text;
    if (c == 0) return text;
    pos += 2 + std::strlen(text) + 1;
  }
  return fallback;
}

}  // namespace expr
