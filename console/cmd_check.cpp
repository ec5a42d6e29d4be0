// Console command for firmware checks in CI: "check EXPR" passes when the C expression is
// true (non-zero), "check EXPR == VALUE" when the two values are equal; otherwise the command
// fails (so does the run) with a line saying what was expected and what was found. The
// expressions go through the evaluator as the watch window uses it, so a check can read
// variables, registers and memory but never assigns. Each result is kept for --junit.
// Left out: comparisons other than equality (write them as a C expression: "check x < 5").
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "console/checks.h"
#include "console/command_sets.h"
#include "console/registry.h"
#include "console/runner.h"
#include "expr/expr.h"

namespace console {
namespace {

std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  const size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// The position of the last "==" outside parentheses, brackets and quotes, or npos.
size_t TopLevelEquals(const std::string& text) {
  size_t found = std::string::npos;
  int depth = 0;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    else if (c == '(' || c == '[') ++depth;
    else if (c == ')' || c == ']') --depth;
    else if (depth == 0 && c == '=' && i + 1 < text.size() && text[i + 1] == '=') {
      const char before = i > 0 ? text[i - 1] : ' ';
      if (before != '!' && before != '<' && before != '>' && before != '=') found = i;
      ++i;
    }
  }
  return found;
}

std::string Number(double v) {
  char text[64];
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.2e18) {
    const long long n = static_cast<long long>(v);
    if (n < 0) {
      std::snprintf(text, sizeof text, "%lld", n);
    } else {
      std::snprintf(text, sizeof text, "%lld (0x%llX)", n, static_cast<unsigned long long>(n));
    }
  } else {
    std::snprintf(text, sizeof text, "%g", v);
  }
  return text;
}

// Evaluates without side effects; false with the evaluator's message.
bool Evaluate(const std::string& text, double* value, std::string* error) {
  char shown[256] = "";
  *value = expr::EvalExpression(0, text.c_str(), expr::kModeWatch, shown);
  if (!expr::ExprFailed()) return true;
  *error = "cannot evaluate " + text + ": " + expr::ExprErrorText(expr::GetExprErrorCode());
  return false;
}

bool CmdCheck(CommandContext& ctx, const std::vector<std::string>& args) {
  std::string text = Trimmed(CurrentCommandText());
  if (text.empty()) {
    for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
  }
  if (text.empty()) {
    ctx.err << "usage: check EXPR [== VALUE]\n";
    return false;
  }
  const auto started = std::chrono::steady_clock::now();
  CheckResult result;
  result.text = text;
  const size_t eq = TopLevelEquals(text);
  double found = 0;
  std::string error;
  if (eq == std::string::npos) {
    if (Evaluate(text, &found, &error)) {
      result.passed = found != 0;
      if (!result.passed) result.message = "found " + Number(found) + ", expected non-zero (true)";
    } else {
      result.message = error;
    }
  } else {
    const std::string left = Trimmed(text.substr(0, eq));
    const std::string right = Trimmed(text.substr(eq + 2));
    double expected = 0;
    if (left.empty() || right.empty()) {
      result.message = "nothing to compare on one side of ==";
    } else if (Evaluate(left, &found, &error) && Evaluate(right, &expected, &error)) {
      result.passed = found == expected;
      if (!result.passed) result.message = "found " + Number(found) + ", expected " + Number(expected);
    } else {
      result.message = error;
    }
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  Checks().results.push_back(result);
  if (result.passed) {
    ctx.out << "check passed: " << text << '\n';
    return true;
  }
  ctx.err << "check failed: " << text << ": " << result.message << '\n';
  return false;
}

}  // namespace

void RegisterCheckCommands() { RegisterCommand({"check", "check EXPR [== VALUE]", CmdCheck}); }

}  // namespace console
