// The check results and their JUnit report; see checks.h.
#include "console/checks.h"

#include <cstdio>

namespace console {

// Created on first use and shared by whoever records checks and by WriteJUnitReport.
CheckState& Checks() {
  static CheckState state;
  return state;
}

void ResetChecks() { Checks() = CheckState{}; }

namespace {

// Works in a single pass, so the ampersands it inserts are not escaped again. A newline becomes a
// character reference because XML parsers turn a raw one inside an attribute into a space.
std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      case '\n': out += "&#10;"; break;
      default:
        // Other control characters are not allowed in XML 1.0 at all.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
        break;
    }
  }
  return out;
}

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", s);
  return text;
}

}  // namespace

std::string JUnitReport(const std::string& suite, const std::vector<CheckResult>& results) {
  size_t failures = 0;
  double total = 0;
  for (const CheckResult& r : results) {
    if (!r.passed) ++failures;
    total += r.seconds;
  }
  // Both outer elements use the same totals, since the report holds exactly one suite.
  const std::string counts = " tests=\"" + std::to_string(results.size()) + "\" failures=\"" +
                             std::to_string(failures) + "\" errors=\"0\" time=\"" + Seconds(total) + "\"";
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml += "<testsuites" + counts + ">\n";
  xml += "  <testsuite name=\"" + XmlEscaped(suite) + "\"" + counts + ">\n";
  for (size_t i = 0; i < results.size(); ++i) {
    const CheckResult& r = results[i];
    // The position, counted from 1, keeps names distinct when a check is repeated: "1: check D ==
    // 2", "2: check D == 2".
    xml += "    <testcase classname=\"" + XmlEscaped(suite) + "\" name=\"" + std::to_string(i + 1) + ": check " +
           XmlEscaped(r.text) + "\" time=\"" + Seconds(r.seconds) + "\"";
    if (r.passed) {
      xml += "/>\n";
    } else {
      xml += ">\n      <failure message=\"" + XmlEscaped(r.message) + "\">" + XmlEscaped("check " + r.text + ": " + r.message) +
             "</failure>\n    </testcase>\n";
    }
  }
  xml += "  </testsuite>\n</testsuites>\n";
  return xml;
}

// Writes beside the target and renames at the end, so a failed write leaves an earlier report
// untouched. The error pointer may be null.
bool WriteJUnitReport(const std::string& path, const std::string& suite, std::string* error) {
  const std::string text = JUnitReport(suite, Checks().results);
  const std::string temporary = path + ".partial";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Buffered data may reach the disk only on closing, so a failure here counts as a failed write.
  if (f && std::fclose(f) != 0) ok = false;
  if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    std::remove(temporary.c_str());
    if (error) *error = "cannot write the JUnit report " + path;
  }
  return ok;
}

}  // namespace console
