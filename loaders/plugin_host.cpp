// The operation table of DO_X. Strings are copied before use so that a plug-in's text of
// any length (or a null pointer) reaches the database as at most 255 characters; the
// bytes of D_assign_mem are copied only as far as the count says, and a count above the
// host buffer is refused rather than read past the plug-in's buffer. Buffers the plug-in
// hands in to be filled get at most vetra::kVetraBufferSize bytes.
// Deliberately left out: any checking of handles beyond what the database does itself.
#include "loaders/plugin_host.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "expr/expr.h"
#include "loaders/load_state.h"
#include "loaders/load_writer.h"
#include "plugin/vetra_interface.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "symbols/element_store.h"
#include "symbols/functions.h"
#include "symbols/modules.h"
#include "symbols/symbols.h"
#include "symbols/lines.h"
#include "symbols/types.h"

namespace loaders {
namespace {

using symbols::ElementHandle;

// Turns a numbered operation and three pointer-sized arguments into a call on the symbol database,
// the load writer or the shell. HandleDoX decides per operation what each argument means and
// converts it through Text, H or U; R carries unsigned results back in the signed return value.
// The string slots and the buffer in AssignMem are static and shared by all calls, so a pointer
// from Text holds only until its slot is filled again, and overlapping calls would overwrite each
// other's data.
constexpr int kHostBufferSize = 256;
constexpr size_t kCompilerNameKept = 19;

// One slot per argument position, so an operation with two strings can hold both at once.
struct HostBuffers {
  char text[3][kHostBufferSize];
};

HostBuffers& Buffers() {
  static HostBuffers buffers;
  return buffers;
}

// Copies argument n's string into host buffer n (cut to 255 characters).
const char* Text(int n, intptr_t argument) {
  char* out = Buffers().text[n];
  const char* in = reinterpret_cast<const char*>(argument);
  size_t i = 0;
  if (in) {
    // Stopping at i = 255 keeps the last byte for the terminator: a 300-character string fills
    // out[0] to out[254] and the null goes to out[255]. A null pointer leaves i at 0 and yields an
    // empty string.
    for (; i + 1 < kHostBufferSize && in[i] != '\0'; ++i) out[i] = in[i];
  }
  out[i] = '\0';
  return out;
}

// The cut to 32 bits comes first, so a handle that arrives sign-extended, such as
// 0xFFFFFFFF80000010, is reduced to 0x80000010.
ElementHandle H(intptr_t argument) { return static_cast<ElementHandle>(static_cast<uint32_t>(argument)); }
uint32_t U(intptr_t argument) { return static_cast<uint32_t>(argument); }
// Keeps the bits, not the sign: an address of 0x80000000 or above goes back negative, and the
// caller has to read it as unsigned.
int32_t R(uint32_t value) { return static_cast<int32_t>(value); }

// The buffer must not be null and must have room for kVetraBufferSize bytes; both callers test for
// null first. Longer text is cut, and the result is terminated either way.
void CopyOut(intptr_t buffer, const std::string& text) {
  char* out = reinterpret_cast<char*>(buffer);
  std::snprintf(out, vetra::kVetraBufferSize, "%s", text.c_str());
}

int32_t AssignMem(intptr_t address, intptr_t count, intptr_t pointer) {
  static uint8_t buffer[vetra::kAssignMemMax];
  // The count is taken from the low 16 bits. Zero is tested before the pointer, so an empty write
  // with a null pointer succeeds.
  const uint32_t n = U(count) & 0xFFFF;
  if (n == 0) return 0;
  if (n > sizeof buffer || pointer == 0) return 1;
  std::memcpy(buffer, reinterpret_cast<const void*>(pointer), n);
  return WriteLoadData(U(address), n, buffer) != 0 ? 1 : 0;
}

// The result tells whether ReadPath found the entry set; the buffer is filled in both cases. A
// slash is added so that a file name can be appended, but an empty path stays empty because "/"
// would name the root.
int32_t GetPaths(intptr_t buffer, intptr_t index) {
  if (buffer == 0) return 0;
  std::string path;
  const int set = shell::ReadPath(static_cast<int>(index), &path, nullptr);
  if (!path.empty() && path.back() != '/') path += '/';
  CopyOut(buffer, path);
  return set ? 1 : 0;
}

}  // namespace

// The return value is a handle, a number or a status depending on the operation. Operations
// without a result return 0, just as an unknown number does, so 0 alone does not show that an
// operation exists.
int32_t HandleDoX(int32_t operation, intptr_t a1, intptr_t a2, intptr_t a3) {
  using namespace vetra;
  switch (operation) {
    case kAssignMem: return AssignMem(a1, a2, a3);
    case kSetError:
      // The plug-in's message goes through "%s" so that percent signs in it are not taken as
      // format directives.
      shell::LoadErrorBox(Text(1, a2), static_cast<int>(a1), "%s", Text(2, a3));
      return 0;
    case kSetStackRegisterName: symbols::SetStackRegisterName(Text(0, a1)); return 0;
    case kSetRegNameIndex: symbols::SetRegNameIndex(static_cast<int>(a1), static_cast<int>(a2)); return 0;
    case kSetCompilerName: {
      std::string name = Text(0, a1);
      if (name.size() > kCompilerNameKept) name.resize(kCompilerNameKept);
      symbols::SetCompilerName(name.c_str());
      return 0;
    }
    case kCreateModule: return R(symbols::CreateModule(Text(0, a1)));
    case kSetFileName: return symbols::SetFileName(H(a1), Text(1, a2));
    case kCreateFunction: return R(symbols::CreateFunction(H(a1), Text(1, a2)));
    case kSetFunctionStart: return symbols::SetFunctionStart(H(a1), U(a2));
    case kSetFunctionEnd: return symbols::SetFunctionEnd(H(a1), U(a2));
    case kSetFunctionReturntype: return symbols::SetFunctionReturntype(H(a1), H(a2));
    case kSetFunctionParamtype: return symbols::SetFunctionParamtype(H(a1), H(a2));
    case kCreateBlock: return R(symbols::CreateBlock(H(a1), static_cast<int>(a2)));
    case kSetBlockStart: return symbols::SetBlockStart(H(a1), U(a2));
    case kSetBlockEnd: return symbols::SetBlockEnd(H(a1), U(a2));
    case kSetFunctionQuit: return symbols::SetFunctionQuit(H(a1), U(a2));
    case kSetFunctionOldFpOffset: return symbols::SetFunctionOldFpOffset(H(a1), static_cast<int32_t>(a2));
    case kSetFunctionReturnOffset: return symbols::SetFunctionReturnOffset(H(a1), static_cast<int32_t>(a2));
    case kCreateSymbol:
      return R(symbols::CreateSymbol(H(a1), Text(1, a2), static_cast<int>(static_cast<int32_t>(a3))));
    case kSetSymbolValue: return symbols::SetSymbolValue(H(a1), U(a2));
    // Only the low byte is passed on: 0x150 arrives as 0x50.
    case kSetSymbolClass: return symbols::SetSymbolClass(H(a1), static_cast<int>(U(a2) & 0xFF));
    case kSetSymbolType: return symbols::SetSymbolType(H(a1), U(a2));
    case kLineInstall: return symbols::LineInstall(H(a1), static_cast<uint16_t>(U(a2)), U(a3));
    case kCreateType: return R(symbols::CreateType(U(a1), Text(1, a2)));
    case kSetTypeType: return symbols::SetTypeType(H(a1), H(a2));
    case kSetTypeMember: return symbols::SetTypeMember(H(a1), H(a2));
    case kSetTypeClass: return symbols::SetTypeClass(H(a1), static_cast<int>(U(a2) & 0xFF));
    case kSetTypeFlag: return symbols::SetTypeFlag(H(a1), static_cast<int>(U(a2) & 0xFF));
    case kSetTypeValue: return symbols::SetTypeValue(H(a1), U(a2));
    case kSetTypeExtVal: return symbols::SetTypeExtVal(H(a1), U(a2));
    case kGetFirstModule: return R(symbols::GetFirstModule());
    case kGetNextModule: return R(symbols::NextElement(H(a1)));
    case kGetFunction: return R(symbols::GetFunction(H(a1), Text(1, a2)));
    case kGetFirstFunction: return R(symbols::GetFirstFunction(H(a1)));
    case kGetNextFunction: return R(symbols::NextElement(H(a1)));
    case kGetFunctionStart: return R(symbols::GetFunctionStart(H(a1)));
    case kGetFunctionEnd: return R(symbols::GetFunctionEnd(H(a1)));
    case kGetFunctionOldFpOffset: return symbols::GetFunctionOldFpOffset(H(a1));
    case kGetFunctionReturnOffset: return symbols::GetFunctionReturnOffset(H(a1));
    case kGetSymbolType: return R(symbols::GetSymbolType(H(a1)));
    case kGetNextType: return 0;
    case kGetTypeSize: return expr::SizeOfType(H(a1));
    case kGetTypeValue: return R(symbols::GetTypeValue(H(a1)));
    case kGetTypeIndex: return R(symbols::GetTypeIndex(H(a1)));
    case kGetTypeClass: return symbols::GetTypeClass(H(a1)) & 0xFF;
    case kGetModule: return R(symbols::FindModule(Text(0, a1)));
    case kCheckForType: return R(symbols::FindType(U(a1)));
    case kGetTypeMember: return R(symbols::GetTypeMember(H(a1)));
    case kGetCompilerName:
      // CopyOut writes without a null test, so it is made here; 1 tells the caller that the buffer
      // was filled.
      if (a1 == 0) return 0;
      CopyOut(a1, symbols::GetCompilerName());
      return 1;
    // Any nonzero result becomes -1 here, while the other setters pass theirs through.
    case kSetTypeName: return symbols::SetTypeName(H(a1), Text(1, a2)) == 0 ? 0 : -1;
    case kGetTypeExtVal: return R(symbols::GetTypeExtVal(H(a1)));
    case kGetPaths: return GetPaths(a1, a2);
    default: return 0;
  }
}

void InstallPluginInterface() { SetDoXHandler(HandleDoX); }

}  // namespace loaders
