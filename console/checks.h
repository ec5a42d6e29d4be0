// The results of the console's "check" commands in a batch run, and their JUnit XML report
// (--junit FILE): one test case per check, in the order they ran, a failure naming what was
// expected and what was found. CI systems read the report; the run's exit status already
// says whether everything passed.
// Left out: test cases for commands other than "check" (their failures show in the status).
#pragma once
#include <string>
#include <vector>

namespace console {

struct CheckResult {
  std::string text;     // the check as written, "D == 2"
  bool passed = false;
  std::string message;  // why it failed: "found 1 (0x1), expected 2 (0x2)"
  double seconds = 0;   // how long the evaluation took
};

struct CheckState {
  std::vector<CheckResult> results;
};
CheckState& Checks();
void ResetChecks();

// The report as text; suite names the test suite ("korb16" and the script's name).
std::string JUnitReport(const std::string& suite, const std::vector<CheckResult>& results);
// Writes the report for the checks so far to path (through a new file that takes the name
// when complete); false with a message on err when it cannot be written.
bool WriteJUnitReport(const std::string& path, const std::string& suite, std::string* error);

}  // namespace console
