// Dynamic libraries (see library.h).
#include "platform/library.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

#include "platform/appdirs.h"
#include "platform/data_files.h"

namespace platform {

namespace {

// Wraps dlopen, dlsym, dlclose and dlinfo in Win32-shaped calls that share one error text,
// g_state.lastError. LoadLibrary turns its name into a file path through LibraryPath and hands the
// dlopen handle back as an HMODULE, which the other calls cast back. Loading, symbol lookup and
// freeing clear the text on success and replace it on failure, so the reason has to be read before
// the next call.
LibraryState g_state;

void SetError(const std::string& text) { g_state.lastError = text; }

// dlerror hands out its message once and then returns null, so it is read a single time here, with
// what as the fallback.
void SetDlError(const char* what) {
  const char* e = dlerror();
  SetError(e ? std::string(e) : std::string(what));
}

int CopyOut(const std::string& s, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // One byte is kept for the terminator: size 5 cuts "plugin" to "plug" and returns 4.
  size_t n = std::min(s.size(), static_cast<size_t>(size) - 1);
  std::memcpy(buffer, s.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

}  // namespace

LibraryState& Library() { return g_state; }

void ResetLibrary() { g_state = LibraryState{}; }

std::string LibraryPath(const char* name) {
  if (!name || !*name) return std::string();
  std::string n(name);
  size_t slash = n.find_last_of('/');
  // Only the part after the last slash is searched for a dot, so "my.dir/loader" still becomes
  // "my.dir/loader.so".
  if (n.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) n += ".so";
  if (n.size() > 4) {
    std::string ext = n.substr(n.size() - 4);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (ext == ".dll") n = n.substr(0, n.size() - 4) + ".so";
  }
  if (n[0] == '/') return n;
  // Beside the program in the build folder, in the plug-in directory once installed.
  if (std::string found = FindPluginFile(n); !found.empty()) return found;
  std::string dir = ProgramDirectory();
  if (dir.empty()) return std::string();
  return dir == "/" ? "/" + n : dir + "/" + n;
}

HMODULE LoadLibrary(const char* name) {
  std::string path = LibraryPath(name);
  if (path.empty()) {
    SetError(name && *name ? "cannot find the program's directory" : "no library name");
    return 0;
  }
  // Discards an older dl message, so that SetDlError reports the failure of this dlopen.
  dlerror();
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    SetDlError("cannot load library");
    return 0;
  }
  g_state.lastError.clear();
  return reinterpret_cast<HMODULE>(h);
}

void* GetProcAddress(HMODULE module, const char* procName) {
  if (!module || !procName) {
    SetError("no library or no procedure name");
    return nullptr;
  }
  dlerror();
  void* p = dlsym(reinterpret_cast<void*>(module), procName);
  if (!p) {
    SetDlError("procedure not found");
    return nullptr;
  }
  g_state.lastError.clear();
  return p;
}

BOOL FreeLibrary(HMODULE module) {
  if (!module) {
    SetError("no library");
    return FALSE;
  }
  dlerror();
  if (dlclose(reinterpret_cast<void*>(module)) != 0) {
    SetDlError("cannot free library");
    return FALSE;
  }
  g_state.lastError.clear();
  return TRUE;
}

int GetModuleFileName(HMODULE module, char* buffer, int size) {
  std::string path;
  if (module == 0) {
    path = ProgramFilePath();
  } else {
    link_map* map = nullptr;
    // For a loaded library the path is the one the dynamic linker keeps in its link map.
    if (dlinfo(reinterpret_cast<void*>(module), RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) {
      path = map->l_name;
    }
  }
  if (path.empty()) {
    SetError("cannot find the module's file name");
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  return CopyOut(path, buffer, size);
}

const char* LibraryLastError() { return g_state.lastError.c_str(); }

}  // namespace platform
