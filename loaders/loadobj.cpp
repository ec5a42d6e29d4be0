// The load dispatcher: the table of first and second bytes that tells the formats apart,
// the compiler names, the refusals, and the run of the loader plug-in. The object formats
// read by other files register their readers (SetFormatReader); a format whose reader is
// not registered is refused like an unknown one.
// Deliberately left out: any reading of the formats themselves.
#include "loaders/loadobj.h"

#include <string>

#include "loaders/side_symbols.h"
#include "loaders/srecords.h"
#include "platform/library.h"
#include "shell/messages.h"
#include "symbols/modules.h"

namespace loaders {
namespace {

constexpr const char* kSource = "loadobj";

// The text goes in as an argument of "%s", so a percent sign in it is not taken as a format.
void Refuse(const char* text) { shell::LoadErrorBox(kSource, 1, "%s", text); }

// Runs a registered reader from position; true when the reader exists.
bool RunReader(Format format, std::FILE* file, long position, int mode, const char* compiler) {
  FormatReader reader = Loaders().readers[static_cast<int>(format)];
  if (!reader) {
    Refuse("Not supported record type");
    return false;
  }
  // Set only once a reader is known to exist, so a refused file leaves the previous compiler name
  // in place.
  symbols::SetCompilerName(compiler);
  std::fseek(file, position, SEEK_SET);
  reader(file, mode);
  return true;
}

}  // namespace

// The handler is looked up at each call, so one installed or replaced after the callback was
// handed out still takes effect.
int32_t DO_X(int32_t operation, intptr_t argument1, intptr_t argument2, intptr_t argument3) {
  DoXHandler handler = Loaders().doX;
  return handler ? handler(operation, argument1, argument2, argument3) : 0;
}

// The result tells only whether the entry was called; the entry's own return value is dropped. A
// missing library and a missing entry each show their own message and give 0.
int RunLoaderPlugin(std::FILE* file, int mode) {
  symbols::SetStackRegisterName("Z");
  const char* library = Loaders().pluginLibrary;
  DoXFunction callback = DO_X;
  platform::HMODULE module = platform::LoadLibrary(library);
  int called = 0;
  if (!module) {
    shell::ErrorBox("Missing \"%s\"", library);
  } else {
    // The entry name is the library's file name up to its first dot: "VETRA.so" gives "VETRA". The
    // directory is cut off first, so a dot in a directory name cannot shorten the result.
    std::string entry = library;
    const size_t slash = entry.find_last_of("/\\");
    if (slash != std::string::npos) entry = entry.substr(slash + 1);
    const size_t dot = entry.find('.');
    if (dot != std::string::npos) entry.resize(dot);
    void* proc = platform::GetProcAddress(module, entry.c_str());
    if (!proc) {
      shell::ErrorBox("Missing function \"%s\"", entry.c_str());
    } else {
      // The plug-in gets the bare descriptor, which knows nothing of the stream's buffer. The seek
      // and flush bring the descriptor's own offset back to the start after the dispatcher's
      // reads.
      std::fseek(file, 0, SEEK_SET);
      std::fflush(file);
      // The plug-in numbers the modes differently: 0, 1 and 2 become 1, 2 and 0.
      reinterpret_cast<PluginEntry>(proc)(callback, fileno(file), (mode + 1) % 3, 3);
      called = 1;
    }
    // Reached whether or not the entry was found, so each successful LoadLibrary is paired with
    // one release.
    platform::FreeLibrary(module);
  }
  symbols::SetStackRegisterName("Z");
  return called;
}

// Takes over the file: unless it is returned, it has been closed here, so the caller must go on
// with the result and not with the pointer it passed in.
std::FILE* DispatchLoad(platform::HINSTANCE instance, std::FILE* file, int mode, int keepOpen) {
  (void)instance;
  if (!file) return nullptr;
  int first;
  do {
    // Only spaces are skipped; a tab or line break counts as the first byte and ends in the
    // default refusal.
    first = std::fgetc(file);
  } while (first == ' ');
  // The read has moved one past the first non-blank byte, hence the minus one: for two spaces
  // followed by "S1", start is 2. An empty or all-blank file gives 0, and EOF then reaches the
  // default case.
  const long start = first == EOF ? 0 : std::ftell(file) - 1;
  const int second = first == EOF ? EOF : std::fgetc(file);
  bool keep = keepOpen != 0;
  // Puts the signature bytes back in front of the readers that are called without a position of
  // their own, such as ReadSRecords.
  std::fseek(file, start, SEEK_SET);
  switch (first) {
    case 0x01:
      if (second == 0x81) RunReader(Format::Coff, file, start, mode, "Introl");
      else if (second == 'P') RunReader(Format::Coff, file, start, mode, "Intermetrics");
      break;
    // This format is read from offset 0, not from the first non-blank byte.
    case 0x02: RunReader(Format::IntelOmf, file, 0, mode, "Intel OMF"); break;
    case 0x03:
      if (second == '+') RunReader(Format::Coff, file, start, mode, "Introl");
      else Refuse("Not supported record type");
      break;
    case '#': case '%': ReadHexRecordFile(file, mode, nullptr); break;
    case '$': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9': case 'A':
      Refuse("Wrong kind of object file");
      break;
    case '+':
      if (second == 0x03) RunReader(Format::Coff, file, start, mode, "Introl");
      else Refuse("Not supported record type");
      break;
    case '0': RunReader(Format::Coff, file, start, mode, "MASM for CPU16"); break;
    case ':': shell::ErrorBox("Intel Hex file not accepted by this emulator"); break;
    case 'M': break;
    case 'P':
      if (second == 0x01) RunReader(Format::Coff, file, start, mode, "Introl");
      else Refuse("Not supported record type");
      break;
    case 'S':
      if (second == 'Y' || second == 'G') {
        // These files go to the symbol reader alone, so a code-only load has nothing to take from
        // them and skips them without a message.
        if (mode != kModeCode) ReadAvocetSymbols(file);
      } else {
        ReportSRecordResult(ReadSRecords(file, 1));
      }
      break;
    case 0x81:
      if (second == 0x01) RunReader(Format::Coff, file, start, mode, "Introl");
      else Refuse("Not supported record type");
      break;
    case 0xAB: case 0xCD:
      if (second == 0xAB || second == 0xCD) {
        // The reader comes back to the file later, so it stays open even when keepOpen is 0. If no
        // reader is registered, the file has been refused and keep is left as the caller asked.
        if (RunReader(Format::Sdsi, file, 0, mode, "SDSI")) keep = true;
      } else {
        Refuse("Not supported record type");
      }
      break;
    case 0xC2:
      if (second == '(') RunReader(Format::Cosmic, file, start, mode, "Cosmic");
      else Refuse("Wrong kind of object file");
      break;
    case 0xC3: RunReader(Format::Cosmic, file, start, mode, "Cosmic"); break;
    case 0xE0:
      if (RunReader(Format::Ieee695, file, start, mode, "Microtec")) keep = true;
      break;
    case 0xFE:
      symbols::SetCompilerName("HI-CROSS");
      // The plug-in has returned and been unloaded before the file is closed below, so the
      // descriptor stays valid for the whole call.
      RunLoaderPlugin(file, mode);
      break;
    default: Refuse("Not supported record type"); break;
  }
  if (keep) return file;
  std::fclose(file);
  return nullptr;
}

}  // namespace loaders
