// Reading the help text; see help_text.h.
#include "shell/help_text.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/data_files.h"
#include "resources/embedded.h"

namespace shell {

namespace {
// Parses the help text into topics and finds them by context number. The first call of HelpTopics
// reads and parses the text, and later calls return the same list. FindHelpTopic hands out
// pointers into that list, so callers must not free them.
const char kHelpFile[] = "help/korb16_help.txt";

void Finish(HelpTopic* t) {
  while (!t->text.empty() && (t->text.back() == '\n' || t->text.back() == ' ')) t->text.pop_back();
}
}  // namespace

// Stops at the first malformed line and leaves the topics read so far in the list, so a caller
// must discard them on false. error may be null.
bool ParseHelpText(const std::string& source, std::vector<HelpTopic>* topics, std::string* error) {
  std::istringstream in(source);
  std::string line;
  int number = 0;
  HelpTopic* current = nullptr;
  bool wantTitle = false;
  topics->clear();
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only a "#" in the first column starts a comment. The line is still counted, so error
    // messages match the file.
    if (!line.empty() && line[0] == '#') continue;
    if (line.rfind("@topic", 0) == 0) {
      // The finished topic is trimmed before push_back, which may move the vector's elements and
      // leave current dangling.
      if (current) Finish(current);
      topics->push_back(HelpTopic{});
      current = &topics->back();
      std::istringstream nums(line.substr(6));
      std::string word;
      while (nums >> word) {
        char* end = nullptr;
        long v = std::strtol(word.c_str(), &end, 10);
        // "12x" fails on the leftover "x" and "-3" on its sign; 0 is accepted.
        if (*end != '\0' || v < 0) {
          if (error) *error = "line " + std::to_string(number) + ": bad context number \"" + word + "\"";
          return false;
        }
        current->contexts.push_back(static_cast<int>(v));
      }
      if (current->contexts.empty()) {
        if (error) *error = "line " + std::to_string(number) + ": @topic without a context number";
        return false;
      }
      wantTitle = true;
      continue;
    }
    if (current == nullptr) {
      if (line.find_first_not_of(" \t") != std::string::npos) {
        if (error) *error = "line " + std::to_string(number) + ": text before the first @topic";
        return false;
      }
      continue;
    }
    // The next line that is not a comment becomes the title, even when it is blank.
    if (wantTitle) {
      current->title = line;
      wantTitle = false;
      continue;
    }
    // Blank lines before the text are dropped; later ones stay as paragraph breaks.
    if (current->text.empty() && line.empty()) continue;
    current->text += line;
    current->text += '\n';
  }
  if (current) Finish(current);
  return true;
}

const std::vector<HelpTopic>& HelpTopics() {
  static const std::vector<HelpTopic> topics = [] {
    std::vector<HelpTopic> t;
    // The shipped text (beside the program, or installed) is preferred, so an updated
    // help file needs no new program; the compiled-in copy is there when none is found.
    const std::string shipped = platform::FindDataFile(kHelpFile);
    if (!shipped.empty()) {
      std::ifstream in(shipped, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      if (in && ParseHelpText(text.str(), &t, nullptr) && !t.empty()) return t;
      // A failed parse may have left some topics behind; they must not survive if no embedded copy
      // is found.
      t.clear();
    }
    if (const resources::EmbeddedFile* f = resources::FindEmbeddedFile(kHelpFile)) {
      ParseHelpText(std::string(resources::FileText(*f)), &t, nullptr);
    }
    return t;
  }();
  return topics;
}

// If two topics share a number, the one earlier in the text wins.
const HelpTopic* FindHelpTopic(int context) {
  for (const HelpTopic& t : HelpTopics()) {
    for (int c : t.contexts) {
      if (c == context) return &t;
    }
  }
  return nullptr;
}

}  // namespace shell
