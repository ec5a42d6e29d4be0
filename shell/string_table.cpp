// String-table lookups; see string_table.h.
#include "shell/string_table.h"

#include "platform/resources.h"

namespace shell {

// Both lookups go to the platform's string resources; FindStringText turns away negative ids
// because the cast to UINT would make them huge positive ones.
bool FindStringText(int id, std::string* text) {
  if (id < 0) return false;
  return platform::FindResourceString(static_cast<platform::UINT>(id), text);
}

std::string LoadStringText(int id, int maxLength) {
  std::string text;
  if (!FindStringText(id, &text)) return {};
  // A negative maxLength means no cut.
  if (maxLength >= 0 && text.size() > static_cast<size_t>(maxLength)) text.resize(static_cast<size_t>(maxLength));
  return text;
}

}  // namespace shell
