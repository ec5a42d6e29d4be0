/*
 * Finds an embedded file by exact, case-sensitive name, scanning until the null-named end entry.
 */
#include "resources/embedded.h"

namespace resources {

const EmbeddedFile* FindEmbeddedFile(std::string_view name) {
  for (const EmbeddedFile* f = EmbeddedFileTable(); f->name; ++f) {
    if (name == f->name) return f;
  }
  return nullptr;
}

}  // namespace resources
