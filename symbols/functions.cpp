// Functions and blocks. Lists are kept through the element links: a module's functions,
// a function's top-level blocks and a block's children each form one chain in creation
// order. Left out: the symbols of the scopes (symbols.cpp).
#include "symbols/functions.h"

#include <cstdio>
#include <cstring>

#include "platform/controls.h"
#include "platform/window.h"
#include "symbols/modules.h"
#include "symbols/records.h"
#include "symbols/types.h"

namespace symbols {

namespace {

void CopyName(const LockedRecord& r, int off, char* buffer, size_t size) {
  // A name that does not fit is cut, and the result is terminated in either case.
  if (!buffer || size == 0) return;
  std::snprintf(buffer, size, "%s", r.str(off));
}

// Appends element h behind the last element of the chain that starts at head (a list
// whose head is stored at headOff of owner).
int AppendToChain(ElementHandle owner, int headOff, ElementHandle h) {
  ElementHandle head = Field32(owner, headOff);
  // For an empty list the owner's head field itself must be set; otherwise the owner stays
  // untouched and only the chain grows.
  if (head == 0) return SetField32(owner, headOff, h);
  return Append(head, h);
}

// Links a new function h behind the module's last function. The one created last is
// remembered: while nothing was freed since and it still ends the chain, it is the chain's
// last element, which is what a walk from the head would find.
int AppendFunction(ElementHandle module, ElementHandle h) {
  // There is one remembered tail for the whole database, so switching to another module falls back
  // to the chain append once and then remembers that module's tail.
  auto& tail = SymbolDatabase().functionTail;
  const uint64_t frees = ElementStore().freeGeneration;
  int ok = 0;
  // Each test guards against a stale tail. After any free the handle may name a reused element, an
  // empty head field means that linking behind the tail would leave h unreachable from the module,
  // and a tail that has a successor would lose it.
  if (tail.module == module && tail.freeGeneration == frees && tail.last != 0 &&
      Field32(module, mod::kFirstFunction) != 0 && NextElement(tail.last) == 0) {
    ok = SetNextElement(tail.last, h);
  } else {
    ok = AppendToChain(module, mod::kFirstFunction, h);
  }
  // Only a successful link is remembered, with the free count read before linking. If an element
  // is freed later, the counts differ and the tail is ignored.
  if (ok) tail = {module, h, frees};
  return ok;
}

}  // namespace

ElementHandle CreateFunction(ElementHandle module, const char* name) {
  if (!name) name = "";
  const size_t len = std::strlen(name);
  if (RecordTag(module) != kTagModule) {
    DbErrorBox("Create Function \"%s\"", name);
    return 0;
  }
  // kSizeBase has to cover the fixed fields and the name's terminating zero, since len + 1 bytes
  // are copied below.
  ElementHandle h = NewElement(static_cast<unsigned>(len + fn::kSizeBase));
  if (!h) {
    DbErrorBox("Create Function \"%s\"", name);
    return 0;
  }
  {
    LockedRecord r(h);
    if (!r) {
      DbErrorBox("Create Function \"%s\"", name);
      return 0;
    }
    r.set8(kRecordTag, kTagFunction);
    r.set32(fn::kModule, module);
    // Read back as signed values these are 2147483647 and -2147483648, an empty range with the
    // lowest above the highest, so the first local compared with them replaces both.
    r.set32(fn::kLowestLocal, 0x7FFFFFFFu);
    r.set32(fn::kHighestLocal, 0x80000000u);
    std::memcpy(r.mstr(fn::kName), name, len + 1);
  }
  // The record is filled and unlocked before it is linked, so a walk over the module never meets a
  // half-written function. If linking fails the element is freed again and functionCount stays as
  // it was.
  if (!AppendFunction(module, h)) {
    FreeElement(h);
    DbErrorBox("Create Function \"%s\"", name);
    return 0;
  }
  ++SymbolDatabase().functionCount;
  return h;
}

ElementHandle GetFirstFunction(ElementHandle module) { return Field32(module, mod::kFirstFunction); }

ElementHandle GetFunction(ElementHandle module, const char* name) {
  if (!name) return 0;
  for (ElementHandle f = GetFirstFunction(module); f; f = NextElement(f)) {
    LockedRecord r(f);
    // The match is exact, including case and leading spaces. Among equal names the function
    // created first wins, and a record that cannot be locked is skipped without ending the search.
    if (r && std::strcmp(r.str(fn::kName), name) == 0) return f;
  }
  return 0;
}

// Modules are searched in chain order, so when two modules hold a function of the same name, the
// earlier module's is returned.
ElementHandle FindFunctionByName(const char* name) {
  for (ElementHandle m = GetFirstModule(); m; m = NextElement(m)) {
    if (ElementHandle f = GetFunction(m, name)) return f;
  }
  return 0;
}

ElementHandle FindFunctionAt(uint32_t address) {
  for (ElementHandle m = GetFirstModule(); m; m = NextElement(m)) {
    for (ElementHandle f = GetFirstFunction(m); f; f = NextElement(f)) {
      LockedRecord r(f);
      // Both ends belong to the function: with start 0x1000 and end 0x10FF, address 0x10FF is
      // inside and 0x1100 is not. If ranges overlap, the first function in chain order is
      // returned.
      if (r && r.u32(fn::kStart) <= address && address <= r.u32(fn::kEnd)) return f;
    }
  }
  return 0;
}

int FunctionContains(ElementHandle function, uint32_t address) {
  LockedRecord r(function);
  // Uses the same inclusive range as FindFunctionAt; a handle that cannot be locked counts as not
  // containing the address.
  return r && r.u32(fn::kStart) <= address && address <= r.u32(fn::kEnd) ? 1 : 0;
}

ElementHandle GetFunctionModule(ElementHandle function) { return Field32(function, fn::kModule); }

int GetFunctionName(ElementHandle function, char* buffer, size_t size) {
  // The buffer is emptied first, so a caller that ignores the result, as ListCallStack does, still
  // reads a valid string. A cut name or a null buffer still returns 1.
  if (buffer && size) buffer[0] = 0;
  LockedRecord r(function);
  if (!r || r.tag() != kTagFunction) return 0;
  CopyName(r, fn::kName, buffer, size);
  return 1;
}

int SetFunctionStart(ElementHandle f, uint32_t a) { return SetField32(f, fn::kStart, a); }
// A failure is reported here and in SetFunctionBreakOpcode; the other function setters only pass
// the result back.
int SetFunctionEnd(ElementHandle f, uint32_t a) {
  if (SetField32(f, fn::kEnd, a)) return 1;
  DbInternalError("SetFunctionEnd(%lX,%lX)", static_cast<unsigned long>(f), static_cast<unsigned long>(a));
  return 0;
}
int SetFunctionReturntype(ElementHandle f, ElementHandle t) { return SetField32(f, fn::kReturnType, t); }
int SetFunctionParamtype(ElementHandle f, ElementHandle t) { return SetField32(f, fn::kParamType, t); }
int SetFunctionQuit(ElementHandle f, uint32_t a) { return SetField32(f, fn::kQuit, a); }
int SetFunctionOldFpOffset(ElementHandle f, int32_t o) {
  // The offset is stored as its bit pattern, -4 as 0xFFFFFFFC, and GetFunctionOldFpOffset casts it
  // back to signed.
  return SetField32(f, fn::kOldFpOffset, static_cast<uint32_t>(o));
}
int SetFunctionReturnOffset(ElementHandle f, int32_t o) {
  return SetField32(f, fn::kReturnOffset, static_cast<uint32_t>(o));
}
int SetFunctionBreakOpcode(ElementHandle f, uint16_t w) {
  if (SetField16(f, fn::kBreakOpcode, w)) return 1;
  DbInternalError("SetFunctionBreakOpcode(%lX,%X)", static_cast<unsigned long>(f), w);
  return 0;
}

uint32_t GetFunctionStart(ElementHandle f) { return Field32(f, fn::kStart); }
uint32_t GetFunctionEnd(ElementHandle f) { return Field32(f, fn::kEnd); }
ElementHandle GetFunctionReturntype(ElementHandle f) {
  ElementHandle t = Field32(f, fn::kReturnType);
  // Unlike the other getters this one may do work: a non-zero type goes through CompleteType
  // before its handle is returned, while GetFunctionParamtype returns the handle as stored.
  if (t) CompleteType(t);
  return t;
}
ElementHandle GetFunctionParamtype(ElementHandle f) { return Field32(f, fn::kParamType); }
uint32_t GetFunctionQuit(ElementHandle f) { return Field32(f, fn::kQuit); }
int32_t GetFunctionOldFpOffset(ElementHandle f) { return static_cast<int32_t>(Field32(f, fn::kOldFpOffset)); }
int32_t GetFunctionReturnOffset(ElementHandle f) { return static_cast<int32_t>(Field32(f, fn::kReturnOffset)); }
uint16_t GetFunctionBreakOpcode(ElementHandle f) { return Field16(f, fn::kBreakOpcode); }
int32_t GetFunctionLowestLocal(ElementHandle f) { return static_cast<int32_t>(Field32(f, fn::kLowestLocal)); }
int32_t GetFunctionHighestLocal(ElementHandle f) { return static_cast<int32_t>(Field32(f, fn::kHighestLocal)); }

// number appears only in the error messages and is not kept in the record.
ElementHandle CreateBlock(ElementHandle parent, int number) {
  const uint8_t tag = RecordTag(parent);
  if (tag != kTagFunction && tag != kTagBlock) {
    DbInternalError("Create Block(%lX,%x)", static_cast<unsigned long>(parent), static_cast<unsigned>(number));
    return 0;
  }
  ElementHandle h = NewElement(blk::kSize);
  if (!h) return 0;
  {
    LockedRecord r(h);
    if (!r) return 0;
    r.set8(kRecordTag, kTagBlock);
    r.set32(blk::kParent, parent);
  }
  // A function and a block keep their list heads at different offsets, so the parent's tag picks
  // the field. GetFirstBlock makes the same choice when reading and must stay in step.
  const int headOff = tag == kTagFunction ? fn::kFirstBlock : blk::kFirstChild;
  if (!AppendToChain(parent, headOff, h)) {
    FreeElement(h);
    DbInternalError("Create Block(%lX,%x)", static_cast<unsigned long>(parent), static_cast<unsigned>(number));
    return 0;
  }
  ++SymbolDatabase().blockCount;
  return h;
}

int SetBlockStart(ElementHandle b, uint32_t a) {
  if (SetField32(b, blk::kStart, a)) return 1;
  DbInternalError("SetBlockStart(%lX,%lX)", static_cast<unsigned long>(b), static_cast<unsigned long>(a));
  return 0;
}
int SetBlockEnd(ElementHandle b, uint32_t a) { return SetField32(b, blk::kEnd, a); }
uint32_t GetBlockStart(ElementHandle b) { return Field32(b, blk::kStart); }
uint32_t GetBlockEnd(ElementHandle b) { return Field32(b, blk::kEnd); }
ElementHandle GetBlockParent(ElementHandle b) { return Field32(b, blk::kParent); }

// Returns the head only; siblings follow through NextElement. A record that is neither a function
// nor a block gives 0.
ElementHandle GetFirstBlock(ElementHandle scope) {
  LockedRecord r(scope);
  if (!r) return 0;
  if (r.tag() == kTagFunction) return r.u32(fn::kFirstBlock);
  if (r.tag() == kTagBlock) return r.u32(blk::kFirstChild);
  return 0;
}

int ListFunctions(platform::HWND listBox, ElementHandle module) {
  int count = 0;
  // With a module given the step expression yields 0, so the loop runs once; with 0 it visits the
  // whole module chain.
  for (ElementHandle m = module ? module : GetFirstModule(); m; m = module ? 0 : NextElement(m)) {
    char moduleName[70];
    GetModuleName(m, moduleName, sizeof moduleName);
    for (ElementHandle f = GetFirstFunction(m); f; f = NextElement(f)) {
      char name[300];
      {
        // The name is copied and the record unlocked before messages are sent, so no block stays
        // locked while the list box works.
        LockedRecord r(f);
        if (!r) continue;
        std::snprintf(name, sizeof name, "%s", r.str(fn::kName));
      }
      // Skips names that are empty or only spaces: for three spaces strspn gives 3 and name[3] is
      // the terminator.
      if (name[strspn(name, " ")] == 0) continue;
      char line[400];
      std::snprintf(line, sizeof line, "%-20s (module: %s)", name, moduleName);
      const platform::LRESULT index =
          platform::SendMessage(listBox, platform::LB_ADDSTRING, 0, reinterpret_cast<platform::LPARAM>(line));
      // A negative index is the list box's error result, and it ends the whole listing, not just
      // this module. The count covers the lines added so far.
      if (index < 0) return count;
      // The handle goes to the index the list box returned, not to count, because a sorting list
      // box may insert the line anywhere.
      platform::SendMessage(listBox, platform::LB_SETITEMDATA, static_cast<platform::WPARAM>(index),
                            static_cast<platform::LPARAM>(f));
      ++count;
    }
  }
  return count;
}

std::string FunctionDumpLine(ElementHandle function) {
  LockedRecord r(function);
  if (!r) return {};
  char line[400];
  std::snprintf(line, sizeof line, "func: %s():\t(%lX-%lx)\t Offs(%ld.,%ld.) Ret %lx ParTyp %lx", r.str(fn::kName),
                static_cast<unsigned long>(r.u32(fn::kStart)), static_cast<unsigned long>(r.u32(fn::kEnd)),
                static_cast<long>(static_cast<int32_t>(r.u32(fn::kOldFpOffset))),
                static_cast<long>(static_cast<int32_t>(r.u32(fn::kReturnOffset))),
                static_cast<unsigned long>(r.u32(fn::kReturnType)), static_cast<unsigned long>(r.u32(fn::kParamType)));
  return line;
}

std::string BlockDumpLine(ElementHandle block) {
  LockedRecord r(block);
  if (!r) return {};
  char line[64];
  // The start prints in upper-case and the end in lower-case hex, as in FunctionDumpLine: 0x1A00
  // and 0x1AFF give (1A00-1aff).
  std::snprintf(line, sizeof line, "block: (%lX-%lx)", static_cast<unsigned long>(r.u32(blk::kStart)),
                static_cast<unsigned long>(r.u32(blk::kEnd)));
  return line;
}

}  // namespace symbols
