// The program's resource set: parsed once from the embedded ".res" files, looked up by name
// without regard to case, and extended by tests. The string table answers LoadString.
//
// Deliberately left out: reloading resources from disk while the program runs.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/resources.h"
#include "resources/embedded.h"

namespace platform {

namespace {
// The state shared by the functions below. loaded says that a load was tried and ok that it went
// without fault; after a faulty load, loaded is true, ok is false and error holds the first
// message.
struct ResourceState {
  bool loaded = false;
  bool ok = false;
  std::string error;
  ResourceSet set;
};

// Built on the first call, so it is ready even when the initialiser of another static object asks
// for a resource.
ResourceState& State() {
  static ResourceState s;
  return s;
}

// The length test must come first: for a shorter s the unsigned subtraction would wrap round to a
// huge offset.
bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Loads the embedded files once. A faulty file is left out and the rest still load, so the set can
// be in use while LoadResources reports failure.
void EnsureLoaded() {
  ResourceState& s = State();
  if (s.loaded) return;
  // Set before the work and kept after a fault, so a failed load isn't tried again until
  // ResetResources.
  s.loaded = true;
  s.ok = true;
  for (const resources::EmbeddedFile* f = resources::EmbeddedFileTable(); f->name; ++f) {
    std::string name = f->name;
    if (!EndsWith(name, ".res")) continue;
    std::string error;
    ResourceSet one;
    if (!ParseResourceText(name, std::string(resources::FileText(*f)), one, &error)) {
      if (s.ok) s.error = error;
      s.ok = false;
      continue;
    }
    // Names must be unique across the program's files.
    auto clash = [&](const auto& mine, const auto& theirs, const char* kind) {
      for (const auto& kv : theirs) {
        if (mine.count(kv.first) && s.ok) {
          s.error = "resources/" + name + ": " + kind + " '" + kv.first + "' is also defined in another file";
          s.ok = false;
        }
      }
    };
    // These checks need the file's entries still apart from the shared set. After the merge below,
    // each name would clash with itself.
    clash(s.set.menus, one.menus, "menu");
    clash(s.set.accels, one.accels, "accelerators");
    clash(s.set.dialogs, one.dialogs, "dialog");
    clash(s.set.bitmaps, one.bitmaps, "bitmap");
    for (const auto& kv : one.strings) {
      if (s.set.strings.count(kv.first) && s.ok) {
        s.error = "resources/" + name + ": string " + std::to_string(kv.first) + " is also defined in another file";
        s.ok = false;
      }
    }
    std::string dummy;
    ParseResourceText(name, std::string(resources::FileText(*f)), s.set, &dummy);
  }
}
}  // namespace

// Turns a name into its map key; the parser and the lookups share it, so both sides agree.
// MainMenu becomes MAINMENU, the integer name 100 becomes "#100", and null gives an empty key.
std::string ResourceKey(LPCSTR name) {
  if (!name) return {};
  // Must come before the string is built: an integer name is a small number in a pointer's place,
  // and reading it as text would access an invalid address.
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  std::string s = name;
  if (!s.empty() && s[0] == '#') {
    // "#0100" and "#100" are the same number.
    char* end = nullptr;
    long n = std::strtol(s.c_str() + 1, &end, 10);
    // The size test excludes a lone #, where strtol has nothing to read and also stops at the end.
    // A name like #12a isn't all digits and is treated as text.
    if (end && !*end && s.size() > 1) return "#" + std::to_string(n);
  }
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool LoadResources(std::string* error) {
  EnsureLoaded();
  if (!State().ok && error) *error = State().error;
  return State().ok;
}

const ResourceSet& Resources() {
  EnsureLoaded();
  return State().set;
}

// Loads the embedded files first, so that the added text comes on top and replaces entries with
// the same key.
bool AddResourceText(const std::string& fileName, const std::string& text, std::string* error) {
  EnsureLoaded();
  return ParseResourceText(fileName, text, State().set, error);
}

// The next access loads the embedded files afresh. Pointers and references from the functions here
// must not be used after this.
void ResetResources() {
  State() = ResourceState{};
}

namespace {
template <typename M>
const typename M::mapped_type* Lookup(const M& m, LPCSTR name) {
  auto it = m.find(ResourceKey(name));
  return it == m.end() ? nullptr : &it->second;
}
}  // namespace

const MenuTemplate* FindMenuTemplate(LPCSTR name) { return Lookup(Resources().menus, name); }
const AccelTemplate* FindAccelTemplate(LPCSTR name) { return Lookup(Resources().accels, name); }
const DialogTemplate* FindDialogTemplate(LPCSTR name) { return Lookup(Resources().dialogs, name); }
const BitmapResource* FindBitmapResource(LPCSTR name) { return Lookup(Resources().bitmaps, name); }

// The text may be null to ask just whether the id exists; it is left alone when the id is missing.
bool FindResourceString(UINT id, std::string* text) {
  const auto& m = Resources().strings;
  auto it = m.find(id);
  if (it == m.end()) return false;
  if (text) *text = it->second;
  return true;
}

int LoadString(HINSTANCE, UINT id, LPSTR buffer, int size) {
  std::string t;
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (!FindResourceString(id, &t)) return 0;
  // Size counts the terminator: with size 5, "Cancel" is cut to "Canc" and 4 is returned. The
  // check above keeps size - 1 from going negative.
  size_t n = std::min(t.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, t.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

}  // namespace platform
