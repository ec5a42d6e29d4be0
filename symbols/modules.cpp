// Modules, the database's life cycle and its start-up wiring. A module's name is cut at
// the first "." so that "main.c" and "main" name the same module; the source file's path
// and extension are kept apart from the name.
// Left out: everything inside a module (functions.cpp, symbols.cpp, lines.cpp).
#include "symbols/modules.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "cpu16/hooks.h"
#include "run/run_hooks.h"
#include "shell/abort_box.h"
#include "shell/frame_commands.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "shell/view_helpers.h"
#include "symbols/functions.h"
#include "symbols/frames.h"
#include "symbols/lines.h"
#include "symbols/lookup.h"
#include "symbols/records.h"
#include "symbols/symbol_list_dialog.h"
#include "symbols/types.h"

namespace symbols {

namespace {

// Keeps the list of module records and carries the symbol table through a load. PrepareLoad may
// empty the table, CreateModule and SetFileName then add records and their source files, and
// FinishLoad balances the trees and works out each function's range of local values, which the
// value searches depend on. Module records are chained from the shared database state; a source
// path lives in a string element of its own, held by handle. InstallSymbolDatabase connects the
// lookups to the disassembler, assembler, run control and frame commands through small adapters.
constexpr platform::WPARAM kCmdRemoveSymbols = 504;
constexpr platform::WPARAM kCmdRepaint = 657;
constexpr platform::WPARAM kCmdUserSymbols = 537;
constexpr platform::WPARAM kCmdTypeList = 544;

// Frees a string element and stores a new one holding text; returns its handle (0 when
// none could be made). The text follows the element header.
ElementHandle NewStringElement(const char* text) {
  const size_t len = std::strlen(text);
  // The size counts the header, the text and its NUL: "src" takes 3 + 6 + 1 = 10 bytes. A string
  // element has no tag byte; its text starts where a record would carry its tag.
  ElementHandle h = NewElement(static_cast<unsigned>(len + kElementHeaderSize + 1));
  if (!h) return 0;
  LockedRecord r(h);
  if (!r) return 0;
  std::memcpy(r.mstr(kElementHeaderSize), text, len + 1);
  return h;
}

std::string StringElementText(ElementHandle h) {
  if (!h) return {};
  LockedRecord r(h);
  if (!r) return {};
  // The element's own size bounds the scan, so text without a NUL cannot lead the read into the
  // next element.
  const uint16_t size = GetU16(r.data() + element::kSize);
  if (size <= kElementHeaderSize) return {};
  return std::string(r.str(kElementHeaderSize), strnlen(r.str(kElementHeaderSize), size - kElementHeaderSize));
}

// The module name as stored: at most 63 characters, cut at the first ".".
std::string ModuleKey(const char* name) {
  // The cut to 63 characters comes before the search for the dot. A null name gives an empty key,
  // and so does a name that starts with ".".
  std::string key(name ? name : "", 0, name ? strnlen(name, mod::kNameLimit) : 0);
  const size_t dot = key.find('.');
  if (dot != std::string::npos) key.resize(dot);
  return key;
}

bool RemoveSymbolsCommand(platform::HWND, platform::WPARAM, platform::LPARAM) {
  ClearSymbolTable(0);
  return true;
}

bool UserSymbolsCommand(platform::HWND frame, platform::WPARAM, platform::LPARAM) {
  ShowSymbolList(frame);
  return true;
}

// Ctrl+T (544): the list of the loaded program's types.
bool TypeListCommand(platform::HWND frame, platform::WPARAM, platform::LPARAM) {
  ShowTypeList(frame);
  return true;
}

// Matches the caption exactly to pick the box. The text goes through "%s", so a percent sign in it
// is shown and not taken as a format.
void StoreMessageToBoxes(const char* caption, const char* text) {
  if (std::strcmp(caption, "Internal error") == 0) {
    shell::InternalErrorBox("%s", text);
  } else {
    shell::MessageBoxCaption(caption, "%s", text);
  }
}

// Adapts the int and char buffer interface to the hook's string. The buffer holds 64 characters
// and the NUL, the most the lookup writes; name stays untouched when nothing is found.
bool HookFindNameForAddress(uint32_t address, std::string& name) {
  char buffer[kNameLimit + 1];
  if (!FindNameForAddress(address, buffer)) return false;
  name = buffer;
  return true;
}

// The first argument is ignored: FindSymbolName takes its scope from the current program counter.
bool HookFindSymbolName(uint32_t, uint32_t address, std::string& name) {
  char buffer[kNameLimit + 1];
  if (!FindSymbolName(address, buffer)) return false;
  name = buffer;
  return true;
}

bool HookLookupName(const std::string& name, uint32_t& value) {
  return LookupName(name.c_str(), &value) != 0;
}

int HookCallerReturnAddress(uint32_t pc, uint32_t* address) { return GetCallerReturnAddress(pc, address); }
int HookIsAddressOnLine(uint32_t address, int exact) { return IsAddressOnLine(address, exact) ? 1 : 0; }

}  // namespace

// Returns the existing record when the cut name is already known, so creating "main.c" and then
// "main" gives one module. The result is 0 after a user abort or a failed allocation, lock or
// append.
ElementHandle CreateModule(const char* name) {
  if (!name) name = "";
  char text[128];
  std::snprintf(text, sizeof text, "Creating module \"%s\"", name);
  if (shell::AbortBox().box && shell::PollUserAbort(text)) {
    DbCaptionBox("Attention", "Loading aborted by user");
    return 0;
  }
  const std::string key = ModuleKey(name);
  if (ElementHandle existing = FindModule(key.c_str())) return existing;
  // The fixed part of 45 bytes already includes the NUL: "main" needs 49, with the name at offset
  // 44.
  ElementHandle h = NewElement(static_cast<unsigned>(key.size() + mod::kSizeBase));
  if (!h) {
    DbErrorBox("Create Module \"%s\"", name);
    return 0;
  }
  {
    // The inner scope ends the lock before the handle is passed on to Append or FreeElement.
    LockedRecord r(h);
    if (!r) {
      DbErrorBox("Create Module \"%s\"", name);
      return 0;
    }
    r.set8(kRecordTag, kTagModule);
    std::memcpy(r.mstr(mod::kName), key.c_str(), key.size() + 1);
  }
  SymbolDatabaseState& db = SymbolDatabase();
  if (db.firstModule == 0) {
    db.firstModule = h;
  } else if (!Append(db.firstModule, h)) {
    // The record is not in the chain, so nothing else could reach it to free it later.
    FreeElement(h);
    DbErrorBox("Create Module \"%s\"", name);
    return 0;
  }
  ++db.moduleCount;
  // Name index lists follow module order, so a longer module list has to make the index stale.
  ++db.treeGeneration;
  return h;
}

ElementHandle GetFirstModule() { return SymbolDatabase().firstModule; }

// Compares whole names, with case, and does not cut at the dot. Stored names hold no dot, so a
// caller with a file name must cut it first, as CreateModule does.
ElementHandle FindModule(const char* name) {
  if (!name) return 0;
  for (ElementHandle m = GetFirstModule(); m; m = NextElement(m)) {
    LockedRecord r(m);
    if (r && std::strcmp(r.str(mod::kName), name) == 0) return m;
  }
  return 0;
}

int SetModuleName(ElementHandle module, const char* name) {
  LockedRecord r(module);
  if (!r || r.tag() != kTagModule) return 0;
  // The record holds exactly the room of the name it was created with; a longer name is
  // cut to that room instead of running into the next element.
  const uint16_t size = GetU16(r.data() + element::kSize);
  // A record made for "main" has size 49, which leaves 49 - 44 - 1 = 4 characters; renaming it to
  // "startup" stores "star".
  const size_t room = size > mod::kName ? size - mod::kName - 1 : 0;
  const std::string key = ModuleKey(name);
  const size_t n = key.size() < room ? key.size() : room;
  std::memcpy(r.mstr(mod::kName), key.c_str(), n);
  r.mstr(mod::kName)[n] = 0;
  return 1;
}

int SetModuleExt(ElementHandle module, const char* ext) {
  LockedRecord r(module);
  if (!r) return 0;
  char* e = r.mstr(mod::kExtension);
  // The field is four bytes, right before the name. Clearing all four and copying at most three
  // keeps a NUL at its end.
  std::memset(e, 0, 4);
  if (ext) std::strncpy(e, ext, 3);
  return 1;
}

// Replaces the path element that the module owns. A null or empty path just removes the old one
// and counts as success.
int SetModulePath(ElementHandle module, const char* path) {
  const ElementHandle old = Field32(module, mod::kPath);
  if (RecordTag(module) != kTagModule) {
    DbInternalError("SetModulePath(%lX,%s)", static_cast<unsigned long>(module), path ? path : "");
    return 0;
  }
  if (old) FreeElement(old);
  // The field is cleared before the new element is made, so a failed allocation leaves no handle
  // to the freed path.
  SetField32(module, mod::kPath, 0);
  if (!path || !*path) return 1;
  ElementHandle s = NewStringElement(path);
  if (!s || !SetField32(module, mod::kPath, s)) {
    DbInternalError("SetModulePath(%lX,%s)", static_cast<unsigned long>(module), path);
    return 0;
  }
  return 1;
}

int GetModulePathNumber(ElementHandle module) {
  LockedRecord r(module);
  if (!r) {
    DbInternalError("GetModulePathNumber(%lX,%d)", static_cast<unsigned long>(module), 0);
    return -1;
  }
  return r.u8(mod::kPathNumber);
}

int SetModulePathNumber(ElementHandle module, int number) {
  // The number is kept in one byte, so 256 is stored as 0.
  if (SetField8(module, mod::kPathNumber, static_cast<uint8_t>(number))) return 1;
  DbInternalError("SetModulePathNumber(%lX,%d)", static_cast<unsigned long>(module), number);
  return 0;
}

// Splits a source file name into path and extension. For module "main", "src\main.c" stores path
// "src" and extension "c"; the file part must begin with the module's name.
int SetFileName(ElementHandle module, const char* fileName) {
  if (!fileName) fileName = "";
  char moduleName[70];
  if (RecordTag(module) != kTagModule || !GetModuleName(module, moduleName, sizeof moduleName)) {
    DbCaptionBox("Load error?", "Set source filename to\"%s\"?", fileName);
    return 0;
  }
  const char* file = fileName;
  const char* sep = std::strrchr(fileName, '\\');
  // A forward slash counts as separator only when the name has no backslash at all.
  if (!sep) sep = std::strrchr(fileName, '/');
  if (sep) {
    SetModulePath(module, std::string(fileName, static_cast<size_t>(sep - fileName)).c_str());
    file = sep + 1;
  }
  if (std::strncmp(file, moduleName, std::strlen(moduleName)) != 0) {
    DbCaptionBox("File/module name conflict!", "%s - %s", file, moduleName);
    return 0;
  }
  const char* dot = std::strchr(file, '.');
  // Takes what follows the first dot, if it has at most three characters. "main.html" and
  // "main.tar.gz" therefore both get an empty extension.
  if (dot && std::strlen(dot + 1) < 4) {
    SetModuleExt(module, dot + 1);
  } else {
    SetModuleExt(module, "");
  }
  return 1;
}

int GetModuleName(ElementHandle module, char* buffer, size_t size) {
  if (buffer && size) buffer[0] = 0;
  LockedRecord r(module);
  if (!r || !buffer || size == 0) return 0;
  std::snprintf(buffer, size < 65 ? size : 65, "%s", r.str(mod::kName));
  return 1;
}

int GetModuleExt(ElementHandle module, char* buffer, size_t size) {
  if (buffer && size) buffer[0] = 0;
  LockedRecord r(module);
  if (!r || !buffer || size == 0) return 0;
  std::snprintf(buffer, size, "%.3s", r.str(mod::kExtension));
  return 1;
}

int GetModulePath(ElementHandle module, char* buffer, size_t size) {
  if (buffer && size) buffer[0] = 0;
  if (RecordTag(module) != kTagModule || !buffer || size == 0) return 0;
  std::snprintf(buffer, size, "%s", StringElementText(Field32(module, mod::kPath)).c_str());
  return 1;
}

int GetModuleFile(ElementHandle module, char* buffer, size_t size) {
  char name[70];
  char ext[8];
  if (!GetModuleName(module, name, sizeof name) || !GetModuleExt(module, ext, sizeof ext)) {
    DbInternalError("GetModuleFile(%lX,..)", static_cast<unsigned long>(module));
    if (buffer && size) buffer[0] = 0;
    return 0;
  }
  std::snprintf(buffer, size, "%s.%s", name, ext);
  return 1;
}

int GetModuleFullFile(ElementHandle module, char* buffer, size_t size) {
  char file[80];
  if (!GetModuleFile(module, file, sizeof file)) {
    if (buffer && size) buffer[0] = 0;
    return 0;
  }
  std::string path = StringElementText(Field32(module, mod::kPath));
  // SetFileName stores the path without its last separator, so it is put back here: "src" and
  // "main.c" give "src\main.c". With no path the result is the bare file name.
  if (!path.empty() && path.back() != '\\') path += '\\';
  std::snprintf(buffer, size, "%s%s", path.c_str(), file);
  return 1;
}

ElementHandle GetModuleTree(ElementHandle module) { return ModuleTree(module); }

void PrepareLoad() {
  if (GetFirstModule() != 0) {
    // A missing setting counts as "Yes"; only "No", in upper or lower case, lets a new load add to
    // the modules already there.
    const std::string pref = shell::ReadSettingText("Load Preferences", "AutoClearSymbolTable", "Yes");
    if (strcasecmp(pref.c_str(), "No") != 0) ClearSymbolTable(0);
  }
  ResetLineInstallModule();
}

void FinishLoad() {
  for (ElementHandle m = GetFirstModule(); m; m = NextElement(m)) {
    // ModuleTree first hangs in the symbols still pending, so they take part in the balancing.
    // Rebalancing may change the root, which is why the result is stored back.
    SetField32(m, mod::kTree, TreeRebalance(ModuleTree(m)));
    for (ElementHandle f = GetFirstFunction(m); f; f = NextElement(f)) {
      int32_t low = 0x7FFFFFFF;
      int32_t high = static_cast<int32_t>(0x80000000u);
      for (ElementHandle s = Field32(f, fn::kFirstSymbol); s; s = NextElement(s)) {
        // Values are compared as signed because frame offsets can be negative: 0xFFFFFFFC counts
        // as -4, so locals at -4 and 6 give the range -4 to 6. Without symbols, low stays above
        // high, which is an empty range.
        const int32_t v = static_cast<int32_t>(Field32(s, sym::kValue));
        if (v < low) low = v;
        if (v > high) high = v;
      }
      SetField32(f, fn::kLowestLocal, static_cast<uint32_t>(low));
      SetField32(f, fn::kHighestLocal, static_cast<uint32_t>(high));
    }
  }
  RefreshTypeTree();
}

// Empties the table but keeps the settings: the use-symbols switch, stack register, compiler name
// and register numbers survive.
void ClearSymbolTable(int alsoRegisterGroups) {
  SymbolDatabaseState& db = SymbolDatabase();
  FreePool(alsoRegisterGroups);
  ClearTypes();
  ResetLineTables();
  // The handles kept in the state refer to elements of the freed pool, so they must be dropped
  // along with it.
  db.firstModule = 0;
  db.moduleCount = db.functionCount = db.blockCount = db.symbolCount = 0;
  db.pendingSymbol = db.pendingModule = 0;
  db.pendingFlags = 0;
  ResetModuleTrees();
  // Addresses remembered as nameless may get a name from the next load; a stale entry would hide
  // it.
  ClearNoNameCache();
  // Sent last, so windows that redraw find the table already empty.
  shell::BroadcastCommand(kCmdRepaint, 0);
}

void SetStackRegisterName(const char* name) {
  // A name longer than the fixed field is cut: 11 characters here, 19 for the compiler name.
  std::snprintf(SymbolDatabase().stackRegister, sizeof SymbolDatabase().stackRegister, "%s", name ? name : "");
}
const char* GetStackRegisterName() { return SymbolDatabase().stackRegister; }
void SetCompilerName(const char* name) {
  std::snprintf(SymbolDatabase().compilerName, sizeof SymbolDatabase().compilerName, "%s", name ? name : "");
}
const char* GetCompilerName() { return SymbolDatabase().compilerName; }

int SetRegNameIndex(int compilerNumber, int index) {
  if (compilerNumber < 0 || compilerNumber >= 16) return 0;
  SymbolDatabase().registerIndex[compilerNumber] = static_cast<uint8_t>(index);
  return 1;
}

// The records stay in place while the switch is off, so turning it on again needs no new load.
void SetUseSymbols(int on) { SymbolDatabase().useSymbols = on != 0; }
int UseSymbols() { return SymbolDatabase().useSymbols ? 1 : 0; }

uint32_t GetModuleCount() { return SymbolDatabase().moduleCount; }
uint32_t GetFunctionCount() { return SymbolDatabase().functionCount; }
uint32_t GetBlockCount() { return SymbolDatabase().blockCount; }
uint32_t GetSymbolCount() { return SymbolDatabase().symbolCount; }

void InstallSymbolDatabase() {
  SetStoreMessageHook(StoreMessageToBoxes);
  cpu16::SetFindNameForAddressHook(HookFindNameForAddress);
  cpu16::SetFindSymbolNameHook(HookFindSymbolName);
  cpu16::SetLookupNameHook(HookLookupName);
  run::RunHooks& hooks = run::RunHookRegistry();
  hooks.callerReturnAddress = HookCallerReturnAddress;
  hooks.isAddressOnLine = HookIsAddressOnLine;
  shell::SetFrameCommand(kCmdRemoveSymbols, RemoveSymbolsCommand);
  shell::SetFrameCommand(kCmdUserSymbols, UserSymbolsCommand);
  shell::SetFrameCommand(kCmdTypeList, TypeListCommand);
}

}  // namespace symbols

namespace shell {
// The shell's exit hook: the whole database goes with the program (no windows are left
// to tell).
void EmptySymbolDatabase() {
  // ResetSymbolDatabase frees the pool with flag 0, so the call with 1 has to be made separately.
  symbols::FreePool(1);
  symbols::ResetSymbolDatabase();
}
}  // namespace shell
