// The code save (save_code.h). Reads go to program memory; a short read is reported,
// the chip selects are offered for a restore, and the read is tried again, at most three
// times, after which the save ends without a report. The records go to a new file beside
// the chosen one, which takes the chosen name only when the save is complete (or the user
// aborted it: then the end record closes what was saved, as the report says); a save that
// failed leaves no partial file that would look like the whole range, and an earlier file
// of that name as it was. The abort box is polled only while it is open: short saves have
// none.
// The dialog's fields are address expressions, as every address field takes them.
// Left out: output formats other than S19 (the dialog refuses them).
#include "loaders/save_code.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "expr/expr.h"
#include "loaders/load_state.h"
#include "loaders/srecords.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "shell/abort_box.h"
#include "shell/file_open.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/messages.h"
#include "target/target_control.h"
#include "target/target_memory.h"

namespace loaders {

using namespace platform;

namespace {

constexpr int kStartField = 1350;
constexpr int kEndField = 1351;
constexpr int kS19Radio = 1353;
constexpr int kOtherRadio = 1354;
constexpr int kHelpSave = 1004;
constexpr uint64_t kAbortBoxAbove = 2000;

void InitialRange(uint32_t* start, uint32_t* end) {
  const LoaderState& s = Loaders();
  if (s.stats.bytes) {
    *start = s.stats.lowest;
    *end = s.stats.highest;
  } else {
    *start = s.saveStart;
    *end = s.saveEnd;
  }
}

bool WriteText(std::FILE* out, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

// The file the records are written to until the save is complete: a new one beside the
// chosen name, or (where the directory takes no new file) the chosen file itself.
struct SaveTarget {
  std::string path;       // the chosen name
  std::string temporary;  // the new file, or "" when writing to path itself
  std::FILE* file = nullptr;
};

bool OpenSaveTarget(SaveTarget* t) {
  std::string pattern = t->path + ".partial-XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd >= 0) {
    // mkstemp makes the file private; the saved file gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    t->file = fdopen(fd, "w");
    if (!t->file) {
      close(fd);
      unlink(pattern.c_str());
      return false;
    }
    t->temporary = pattern;
    return true;
  }
  t->file = std::fopen(t->path.c_str(), "w");
  return t->file != nullptr;
}

// Closes the file; a complete save takes the chosen name, an incomplete one is removed.
bool CloseSaveTarget(SaveTarget* t, bool complete) {
  bool ok = std::fclose(t->file) == 0;
  t->file = nullptr;
  const std::string& written = t->temporary.empty() ? t->path : t->temporary;
  if (complete && ok && !t->temporary.empty()) ok = std::rename(t->temporary.c_str(), t->path.c_str()) == 0;
  if (!complete || !ok) std::remove(written.c_str());
  return ok;
}

}  // namespace

BOOL SAVEFILEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      uint32_t start = 0;
      uint32_t end = 0;
      InitialRange(&start, &end);
      char text[16];
      std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(start));
      SetDlgItemText(dialog, kStartField, text);
      std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(end));
      SetDlgItemText(dialog, kEndField, text);
      CheckRadioButton(dialog, kS19Radio, kOtherRadio, kS19Radio);
      return TRUE;
    }
    case WM_COMMAND:
      switch (CommandId(wParam)) {
        case IDOK: {
          char text[128] = "";
          uint32_t start = 0;
          uint32_t end = 0;
          GetDlgItemText(dialog, kStartField, text, sizeof text);
          if (expr::EvalAddress(text, &start) != 1) {
            shell::ErrorBox("Invalid Start Address");
            return TRUE;
          }
          GetDlgItemText(dialog, kEndField, text, sizeof text);
          if (expr::EvalAddress(text, &end) != 1 || end < start) {
            shell::ErrorBox("End address conflict, please retry.");
            return TRUE;
          }
          if (IsDlgButtonChecked(dialog, kOtherRadio) == BST_CHECKED) {
            shell::ErrorBox("Currently only 'S19' supported");
            return TRUE;
          }
          Loaders().saveStart = start;
          Loaders().saveEnd = end;
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case 998: shell::ShowHelp(dialog, kHelpSave); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

void SaveCode(HWND window) {
  if (DialogBoxParam(shell::Frame().instance, "SaveFile", window, SAVEFILEDLGPROC, 0) != IDOK) return;
  shell::FileSpec request;
  request.extension = ".S19";
  request.name = "*";
  if (!shell::OpenFileDialog(window, &request, shell::kFileOpenCreate)) return;
  if (request.file) std::fclose(request.file);
  WriteSRecordFile(window, request.path.c_str(), Loaders().saveStart, Loaders().saveEnd);
}

long SaveRange(HWND window, uint32_t start, uint32_t end, const char* fileName) {
  if (end < start) {
    shell::ErrorBox("End address conflict, please retry.");
    return -1;
  }
  Loaders().saveStart = start;
  Loaders().saveEnd = end;
  return WriteSRecordFile(window, fileName, start, end);
}

long WriteSRecordFile(HWND window, const char* fileName, uint32_t start, uint32_t end) {
  SaveTarget target;
  target.path = fileName;
  if (!OpenSaveTarget(&target)) {
    shell::MessageBoxCaption("Write error", "Failed to write to disk");
    return -1;
  }
  std::FILE* out = target.file;
  std::setvbuf(out, nullptr, _IOFBF, 4096);
  uint64_t length = end >= start ? uint64_t{end} - start + 1 : 0;
  const bool withBox = length > kAbortBoxAbove;
  if (withBox) shell::OpenAbortBox(2204, 0);
  if (length & 1) ++length;
  auto fail = [&]() {
    CloseSaveTarget(&target, false);
    if (withBox) shell::CloseAbortBox();
    return -1L;
  };
  long saved = 0;
  bool aborted = false;
  uint64_t done = 0;
  for (unsigned record = 0; done < length; ++record) {
    const uint32_t address = static_cast<uint32_t>(start + done);
    // Without a box there is no button to press, and a poll would only drop the queued
    // input and read back an abort left over from the last boxed operation.
    if (withBox && record % 128 == 0) {
      char text[32];
      std::snprintf(text, sizeof text, "Addr %lX", static_cast<unsigned long>(address));
      if (shell::PollUserAbort(text)) {
        aborted = true;
        break;
      }
    }
    const uint16_t n = static_cast<uint16_t>(length - done < 16 ? length - done : 16);
    uint8_t bytes[16];
    int failures = 0;
    while (target::ReadTargetBlock(target::kSpaceProgram, address, bytes, n) != n) {
      shell::ErrorBox("Can't read code memory at address %lX.", static_cast<unsigned long>(address));
      target::AskRestoreChipSelects(window);
      if (++failures == 3) return fail();
    }
    if (!WriteText(out, FormatS2Record(address, bytes, n))) {
      shell::MessageBoxCaption("Write error", "Failed to write to disk");
      return fail();
    }
    done += n;
    saved += n;
  }
  if (!WriteText(out, FormatS8Record(start)) || std::fflush(out) != 0 || !CloseSaveTarget(&target, true)) {
    if (target.file) CloseSaveTarget(&target, false);
    if (withBox) shell::CloseAbortBox();
    shell::MessageBoxCaption("Write error", "Failed to write to disk");
    return -1;
  }
  if (withBox) shell::CloseAbortBox();
  const uint32_t last = saved ? static_cast<uint32_t>(start + saved - 1) : start;
  shell::MessageBoxCaption(aborted ? "Aborted by user" : "Done", "%ld bytes saved between\naddress %lX and %lX.", saved,
                           static_cast<unsigned long>(start), static_cast<unsigned long>(last));
  return saved;
}

}  // namespace loaders
