// The resource files compiled into the program (menus, accelerators, dialog templates,
// strings, bitmaps, help text, register definitions). This is only the byte store; the
// parsers that give the data meaning live with the windowing layer and the subsystems.
#pragma once
#include <cstddef>
#include <string_view>

namespace resources {

struct EmbeddedFile {
  const char* name;            // path below resources/, with "/" separators
  const unsigned char* data;   // the file's bytes, followed by one zero byte
  std::size_t size;            // without that zero byte
};

// All embedded files, ending with an entry whose name is null.
const EmbeddedFile* EmbeddedFileTable();

// The file with this name, or null.
const EmbeddedFile* FindEmbeddedFile(std::string_view name);

inline std::string_view FileText(const EmbeddedFile& f) {
  return {reinterpret_cast<const char*>(f.data), f.size};
}

}  // namespace resources
