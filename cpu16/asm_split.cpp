// Line splitting for the one-line assembler, and the hex text helper. The blank rule
// keeps "$10 + 2" together while "LDAA $10 X"-style blank separation still works;
// character constants are copied whole so that ' ' and ',' can be written as values.
// Leaves out any reading of the tokens: what an operand means is the encoder's business.
#include <cctype>

#include "cpu16/asm.h"

namespace cpu16 {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsOperatorChar(char c) {
  switch (c) {
    case '+': case '-': case '*': case '/': case '%': case '&': case '|': case '^': case '~': case '!':
      return true;
    default:
      return false;
  }
}

void Finish(std::string& token, std::vector<std::string>& out) {
  size_t b = 0;
  while (b < token.size() && IsBlank(token[b])) ++b;
  size_t e = token.size();
  while (e > b && (IsBlank(token[e - 1]) || token[e - 1] == ',')) --e;
  if (e > b) out.emplace_back(token.substr(b, e - b));
  token.clear();
}

}  // namespace

bool SplitAsmLine(std::string_view text, std::string& mnemonic, std::vector<std::string>& operands) {
  mnemonic.clear();
  operands.clear();
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  while (i < text.size() && !IsBlank(text[i]) && text[i] != ',') mnemonic += text[i++];
  if (mnemonic.empty()) return false;
  while (i < text.size() && (IsBlank(text[i]) || text[i] == ',')) ++i;

  std::string token;
  int depth = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\'') {
      // A character constant: the quote, one character or an escape, the closing quote.
      token += text[i++];
      if (i < text.size() && text[i] == '\\' && i + 1 < text.size()) token += text[i++];
      if (i < text.size()) token += text[i++];
      if (i < text.size() && text[i] == '\'') token += text[i++];
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    if (depth == 0 && c == ',') {
      Finish(token, operands);
      ++i;
      continue;
    }
    if (depth == 0 && IsBlank(c)) {
      size_t j = i;
      while (j < text.size() && IsBlank(text[j])) ++j;
      const char before = i > 0 ? text[i - 1] : '\0';
      const char after = j < text.size() ? text[j] : '\0';
      if (IsOperatorChar(before) || IsOperatorChar(after)) {
        token.append(text.substr(i, j - i));
      } else {
        Finish(token, operands);
      }
      i = j;
      continue;
    }
    token += c;
    ++i;
  }
  Finish(token, operands);
  return true;
}

std::vector<uint8_t> AsmHexToBytes(std::string_view hex) {
  std::vector<uint8_t> out;
  auto digit = [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
  };
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(digit(hex[i]) * 16 + digit(hex[i + 1])));
  }
  return out;
}

}  // namespace cpu16
