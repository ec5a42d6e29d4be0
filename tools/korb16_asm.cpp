// korb16-asm: assembles a small CPU16 source file into Motorola S-records with the
// program's own one-line assembler. The build uses it to make the target routines the
// program ships (the EEPROM programming routine) from their sources in resources/target/.
//
// Source lines: "label:" (optionally followed by an instruction), "NAME EQU value",
// "ORG address", "DB b,...", "DW w,...", an instruction, ";" or "*" comments. Numbers are
// hexadecimal, as in the assembler. Labels and names are replaced by their values before a
// line is assembled; a first pass sizes every line with unknown names taken as the line's
// own address, which keeps short branches in range. Output: S2 records of 16 bytes and an
// S8 end record. Left out: macros, expressions over labels, sections, listings.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cpu16/asm.h"

namespace {

struct Line {
  int number = 0;
  std::string label;
  std::string op;    // upper-case first word
  std::string rest;  // the operands, or the whole instruction text
};

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool IsName(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

// Names replaced by "$value" where they stand as whole words.
std::string Substitute(const std::string& text, const std::map<std::string, uint32_t>& names,
                       const std::set<std::string>& labels, uint32_t unknown, bool* missing) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (std::isalpha(static_cast<unsigned char>(text[i])) || text[i] == '_') {
      size_t j = i;
      while (j < text.size() && IsName(text[j])) ++j;
      std::string word = text.substr(i, j - i);
      bool afterDigitsOrRadix = i > 0 && (IsName(text[i - 1]) || text[i - 1] == '$');
      auto it = names.find(Upper(word));
      char buf[16];
      if (!afterDigitsOrRadix && it != names.end()) {
        std::snprintf(buf, sizeof buf, "$%X", it->second);
        out += buf;
      } else if (!afterDigitsOrRadix && labels.count(Upper(word))) {
        *missing = true;  // a label of this file not defined yet
        std::snprintf(buf, sizeof buf, "$%X", unknown);
        out += buf;
      } else {
        out += word;
      }
      i = j;
    } else {
      out += text[i++];
    }
  }
  return out;
}

bool ParseNumber(const std::string& text, const std::map<std::string, uint32_t>& names, uint32_t* value) {
  std::string t = Trim(text);
  auto it = names.find(Upper(t));
  if (it != names.end()) {
    *value = it->second;
    return true;
  }
  if (!t.empty() && t[0] == '$') t.erase(0, 1);
  char* end = nullptr;
  unsigned long v = std::strtoul(t.c_str(), &end, 16);
  if (t.empty() || *end) return false;
  *value = static_cast<uint32_t>(v);
  return true;
}

std::vector<std::string> SplitCommas(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string item;
  while (std::getline(ss, item, ',')) out.push_back(Trim(item));
  return out;
}

void Emit(std::ostream& out, uint32_t address, const std::vector<uint8_t>& bytes) {
  unsigned sum = 0;
  char buf[8];
  const unsigned count = static_cast<unsigned>(bytes.size()) + 4;
  std::snprintf(buf, sizeof buf, "S2%02X", count);
  out << buf;
  sum += count;
  for (int shift = 16; shift >= 0; shift -= 8) {
    unsigned b = address >> shift & 0xFF;
    std::snprintf(buf, sizeof buf, "%02X", b);
    out << buf;
    sum += b;
  }
  for (uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    out << buf;
    sum += b;
  }
  std::snprintf(buf, sizeof buf, "%02X", ~sum & 0xFF);
  out << buf << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: korb16-asm SOURCE OUTPUT.s19\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "korb16-asm: cannot open " << argv[1] << "\n";
    return 1;
  }
  std::vector<Line> lines;
  std::string text;
  for (int n = 1; std::getline(in, text); ++n) {
    size_t semi = text.find(';');
    if (semi != std::string::npos) text.resize(semi);
    std::string t = Trim(text);
    if (t.empty() || t[0] == '*') continue;
    Line l;
    l.number = n;
    size_t colon = t.find(':');
    if (colon != std::string::npos && colon > 0 && t.find_first_of(" \t") > colon) {
      l.label = Upper(t.substr(0, colon));
      t = Trim(t.substr(colon + 1));
    }
    size_t space = t.find_first_of(" \t");
    std::string first = Upper(t.substr(0, space));
    std::string after = space == std::string::npos ? "" : Trim(t.substr(space));
    std::string second = Upper(after.substr(0, after.find_first_of(" \t")));
    if (second == "EQU") {
      l.label = first;
      l.op = "EQU";
      l.rest = Trim(after.substr(3));
    } else {
      l.op = first;
      l.rest = (first == "ORG" || first == "DB" || first == "DW") ? after : t;
    }
    lines.push_back(l);
  }

  std::set<std::string> labels;
  for (const Line& l : lines)
    if (!l.label.empty()) labels.insert(l.label);
  std::map<std::string, uint32_t> names;
  std::map<uint32_t, std::vector<uint8_t>> image;  // start address -> bytes of each line
  for (int pass = 1; pass <= 2; ++pass) {
    uint32_t pc = 0;
    image.clear();
    for (const Line& l : lines) {
      if (l.op == "EQU") {
        uint32_t v = 0;
        if (!ParseNumber(l.rest, names, &v)) {
          std::cerr << argv[1] << ":" << l.number << ": bad EQU value\n";
          return 1;
        }
        names[l.label] = v;
        continue;
      }
      if (!l.label.empty()) {
        if (pass == 1 && names.count(l.label) && l.op != "EQU") {
          std::cerr << argv[1] << ":" << l.number << ": label defined twice: " << l.label << "\n";
          return 1;
        }
        names[l.label] = pc;
      }
      if (l.op.empty()) continue;
      std::vector<uint8_t> bytes;
      if (l.op == "ORG") {
        if (!ParseNumber(l.rest, names, &pc)) {
          std::cerr << argv[1] << ":" << l.number << ": bad ORG\n";
          return 1;
        }
        continue;
      } else if (l.op == "DB" || l.op == "DW") {
        for (const std::string& item : SplitCommas(l.rest)) {
          uint32_t v = 0;
          if (!ParseNumber(item, names, &v) && pass == 2) {
            std::cerr << argv[1] << ":" << l.number << ": bad value " << item << "\n";
            return 1;
          }
          if (l.op == "DW") bytes.push_back(static_cast<uint8_t>(v >> 8));
          bytes.push_back(static_cast<uint8_t>(v));
        }
      } else {
        bool missing = false;
        std::string line = Substitute(l.rest, names, labels, pc, &missing);
        if (missing && pass == 2) {
          std::cerr << argv[1] << ":" << l.number << ": undefined label in: " << l.rest << "\n";
          return 1;
        }
        std::string hex;
        cpu16::ResetAsm();
        if (!cpu16::Assemble(pc, line, hex)) {
          std::cerr << argv[1] << ":" << l.number << ": cannot assemble: " << line << " (error "
                    << cpu16::GetAsmError() << ")\n";
          return 1;
        }
        bytes = cpu16::AsmHexToBytes(hex);
      }
      image[pc] = bytes;
      pc += static_cast<uint32_t>(bytes.size());
    }
  }

  std::map<uint32_t, uint8_t> flat;
  for (auto& [start, bytes] : image)
    for (size_t i = 0; i < bytes.size(); ++i) flat[start + static_cast<uint32_t>(i)] = bytes[i];
  std::ostringstream out;
  std::vector<uint8_t> run;
  uint32_t runStart = 0;
  for (auto& [address, byte] : flat) {
    if (!run.empty() && (address != runStart + run.size() || run.size() == 16)) {
      Emit(out, runStart, run);
      run.clear();
    }
    if (run.empty()) runStart = address;
    run.push_back(byte);
  }
  if (!run.empty()) Emit(out, runStart, run);
  out << "S804000000FB\n";
  std::ofstream file(argv[2], std::ios::binary);
  file << out.str();
  return file ? 0 : 1;
}
