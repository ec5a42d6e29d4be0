// The code save (save_code.h). Reads go to program memory; a short read is reported,
// the chip selects are offered for a restore, and the read is tried again, at most three
// times, after which the save ends without a report (the partial file stays). The abort
// box is polled only while it is open: short saves have none.
// Deliberately left out: address expressions beyond hexadecimal numbers in the dialog
// (the fields take what the "Address" dialog takes until the evaluator is wired in).
#include "loaders/save_code.h"

#include <cstdio>
#include <string>

#include "loaders/load_state.h"
#include "loaders/srecords.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "run/address_dialog.h"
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
          if (!run::ParseHexAddress(text, &start)) {
            shell::ErrorBox("Invalid Start Address");
            return TRUE;
          }
          GetDlgItemText(dialog, kEndField, text, sizeof text);
          if (!run::ParseHexAddress(text, &end) || end < start) {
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
  std::FILE* out = std::fopen(fileName, "w");
  if (!out) {
    shell::MessageBoxCaption("Write error", "Failed to write to disk");
    return -1;
  }
  std::setvbuf(out, nullptr, _IOFBF, 4096);
  uint64_t length = end >= start ? uint64_t{end} - start + 1 : 0;
  const bool withBox = length > kAbortBoxAbove;
  if (withBox) shell::OpenAbortBox(2204, 0);
  if (length & 1) ++length;
  auto finish = [&]() {
    std::fclose(out);
    if (withBox) shell::CloseAbortBox();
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
      if (++failures == 3) {
        finish();
        return -1;
      }
    }
    if (!WriteText(out, FormatS2Record(address, bytes, n))) {
      shell::MessageBoxCaption("Write error", "Failed to write to disk");
      finish();
      return -1;
    }
    done += n;
    saved += n;
  }
  if (!WriteText(out, FormatS8Record(start)) || std::fflush(out) != 0) {
    shell::MessageBoxCaption("Write error", "Failed to write to disk");
    finish();
    return -1;
  }
  finish();
  const uint32_t last = saved ? static_cast<uint32_t>(start + saved - 1) : start;
  shell::MessageBoxCaption(aborted ? "Aborted by user" : "Done", "%ld bytes saved between\naddress %lX and %lX.", saved,
                           static_cast<unsigned long>(start), static_cast<unsigned long>(last));
  return saved;
}

}  // namespace loaders
