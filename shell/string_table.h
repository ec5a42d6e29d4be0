// The program's string table as the shell reads it: help-line texts, captions and texts of
// the string-table messages, abort-box texts.
// Deliberately left out: the table itself (resources/) and its parser (the windowing layer).
#pragma once
#include <string>

namespace shell {

// The text of string id; false when the table has none.
bool FindStringText(int id, std::string* text);
// The text cut to maxLength characters, or "" when unknown.
std::string LoadStringText(int id, int maxLength);

}  // namespace shell
