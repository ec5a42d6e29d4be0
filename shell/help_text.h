// The program's help text, help/korb16_help.txt as shipped beside the program (or installed),
// else the copy compiled in from resources/: topics, each
// with the context numbers that lead to it, a title and its lines. The console's "help"
// command prints a topic, and a help viewer can show one by context number.
// Deliberately left out: formatting (the text is plain lines).
#pragma once
#include <string>
#include <vector>

namespace shell {

struct HelpTopic {
  std::vector<int> contexts;
  std::string title;
  std::string text;  // lines joined with "\n", without trailing blank lines
};

// Parses the help text format ("@topic N ...", title line, text lines, "#" comments).
// False with "line N: ..." in *error for a malformed text.
bool ParseHelpText(const std::string& source, std::vector<HelpTopic>* topics, std::string* error);
// The compiled-in topics (parsed once).
const std::vector<HelpTopic>& HelpTopics();
// The topic with this context number, or null.
const HelpTopic* FindHelpTopic(int context);

}  // namespace shell
