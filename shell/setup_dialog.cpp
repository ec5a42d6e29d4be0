// The "Setup" dialog of the miscellaneous setup: reset choices, DDE interval and pokes, code
// limits, the PC and SP forced after a reset and the memory scroll range. OK checks and
// stores the fields in a fixed order; the first error keeps the dialog open on its field
// (what was stored before it stays stored, as the steps are independent settings).
//
// Left out: reading the settings at start-up and the poke queue (target/misc_setup.cpp).
#include <cstdio>
#include <cstring>
#include <string>

#include "dde/dde_server.h"
#include "expr/expr.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "run/breakpoints.h"
#include "shell/dialog_fields.h"
#include "shell/frame.h"
#include "shell/hardware_dialog.h"
#include "shell/help.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "shell/view_helpers.h"
#include "target/misc_setup.h"

namespace shell {

using namespace platform;

namespace {

constexpr const char* kSection = "System";
// The position in this table is also the position in kScrollNames and the offset from the radio
// button kSetupScroll, so all three must change together. The values must ascend, because Fill
// takes the first one that is large enough. The last entry is the highest 32-bit address, since 4
// GB itself does not fit in 32 bits.
constexpr uint32_t kScrollValues[5] = {0x40000, 0x80000, 0x100000, 0x1000000, 0xFFFFFFFF};
constexpr const char* kScrollNames[5] = {"256K", "512K", "1Meg", "16Meg", "4Gig"};

void SetHex(HWND dialog, int id, uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(value));
  SetDlgItemText(dialog, id, text);
}

// Exactly one hexadecimal number (blanks around it allowed).
bool OneHex(const std::string& text, uint32_t* value) {
  unsigned long v = 0;
  int used = 0;
  // %n stores how many characters were read and does not count in sscanf's result, so one
  // converted number gives 1. The blank before it skips trailing blanks, and the character at that
  // position must then be the ending zero. "1F00 " passes with used 5; "1F00 x" also gives 5 but
  // finds 'x' and is refused. Empty text converts nothing and is refused as well.
  if (std::sscanf(text.c_str(), " %lx %n", &v, &used) != 1 || text[static_cast<size_t>(used)] != 0) return false;
  *value = static_cast<uint32_t>(v);
  return true;
}

void Fill(HWND dialog) {
  const target::MiscSetupState& m = target::MiscSetup();
  // Each Yes/No pair uses two consecutive ids, so adding 0 selects Yes and adding 1 selects No.
  CheckRadioButton(dialog, kSetupStartYes, kSetupStartYes + 1, kSetupStartYes + (m.flags & target::kMiscResetStartup ? 0 : 1));
  CheckRadioButton(dialog, kSetupLoadYes, kSetupLoadYes + 1, kSetupLoadYes + (m.flags & target::kMiscResetAfterLoad ? 0 : 1));
  char text[16];
  std::snprintf(text, sizeof text, "%d", m.ddeInterval);
  SetDlgItemText(dialog, kSetupInterval, text);
  CheckDlgButton(dialog, kSetupPoke, m.pokeEnabled ? 1 : 0);
  SetHex(dialog, kSetupPokeAddress, m.pokeFlag);
  CheckDlgButton(dialog, kSetupLimits, m.flags & target::kMiscCodeLimits ? 1 : 0);
  SetHex(dialog, kSetupLow, m.codeLow);
  SetHex(dialog, kSetupHigh, m.codeHigh);
  CheckDlgButton(dialog, kSetupPc, m.flags & target::kMiscForcePc ? 1 : 0);
  // The address is shown only while it is being forced; otherwise the field is left untouched. The
  // SP field below follows the same rule.
  if (m.flags & target::kMiscForcePc) SetHex(dialog, kSetupPcValue, m.forcedPc);
  CheckDlgButton(dialog, kSetupSp, m.flags & target::kMiscForceSp ? 1 : 0);
  if (m.flags & target::kMiscForceSp) SetHex(dialog, kSetupSpValue, m.forcedSp);
  // Selects the first size that is not below the current limit. A limit of 0x90000 passes over
  // 0x40000 and 0x80000 and selects 0x100000, so a later OK stores that rounded-up size.
  int choice = 4;
  for (int i = 0; i < 5; ++i) {
    if (kScrollValues[i] >= m.scrollLimit) {
      choice = i;
      break;
    }
  }
  CheckRadioButton(dialog, kSetupScroll, kSetupScroll + 4, kSetupScroll + choice);
}

// Changes one bit in the shared flags and keeps the others: clearing 0x04 in 0x07 leaves 0x03.
void SetFlag(uint8_t bit, bool on) {
  uint8_t& flags = target::MiscSetup().flags;
  if (on) flags |= bit;
  else flags &= static_cast<uint8_t>(~bit);
}

// One forced pointer (PC or SP): 1 stored, 0 the field is no address.
int StoreForced(HWND dialog, int check, int field, uint8_t bit, const char* key, uint32_t* value, bool wasSet) {
  // An unchecked box deletes the saved key, but only if the pointer was forced before this OK;
  // otherwise there is no write at all. The stored address itself is left as it was.
  if (!IsDlgButtonChecked(dialog, check)) {
    if (wasSet) WriteSetting(kSection, key, nullptr);
    return 1;
  }
  uint32_t address = 0;
  if (!expr::EvalAddress(FieldText(dialog, field).c_str(), &address)) {
    // Ok has already set this bit from the check box, so it is taken back here when the text gives
    // no address. The old address stays in *value because the result went into a local variable.
    SetFlag(bit, false);
    ErrorBox("Invalid address");
    SelectField(dialog, field);
    return 0;
  }
  *value = address;
  char text[16];
  std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(address));
  WriteSetting(kSection, key, text);
  return 1;
}

bool Ok(HWND dialog) {
  target::MiscSetupState& m = target::MiscSetup();
  // Both old states must be read before the SetFlag calls below overwrite the bits, since
  // StoreForced needs them to decide whether a saved key has to be deleted.
  const bool pcWasSet = m.flags & target::kMiscForcePc;
  const bool spWasSet = m.flags & target::kMiscForceSp;
  SetFlag(target::kMiscResetStartup, IsDlgButtonChecked(dialog, kSetupStartYes) != 0);
  SetFlag(target::kMiscResetAfterLoad, IsDlgButtonChecked(dialog, kSetupLoadYes) != 0);
  SetFlag(target::kMiscForcePc, IsDlgButtonChecked(dialog, kSetupPc) != 0);
  SetFlag(target::kMiscForceSp, IsDlgButtonChecked(dialog, kSetupSp) != 0);
  WriteSetting(kSection, "Reset chip at startup", m.flags & target::kMiscResetStartup ? "Yes" : "No");
  WriteSetting(kSection, "Reset chip at after file load", m.flags & target::kMiscResetAfterLoad ? "Yes" : "No");
  // No control in this dialog changes this flag; its current value is simply written out with the
  // others.
  WriteSetting(kSection, "Keep watchpoints", m.flags & target::kMiscKeepWatch ? "Yes" : "No");

  // The address is checked even when the poke box is off. It is read into a local first, so a bad
  // entry leaves both the poke switch and the old address unchanged.
  uint32_t flag = 0;
  if (!OneHex(FieldText(dialog, kSetupPokeAddress), &flag)) {
    ErrorBox("Invalid poke flag address");
    SelectField(dialog, kSetupPokeAddress);
    return false;
  }
  m.pokeEnabled = IsDlgButtonChecked(dialog, kSetupPoke) != 0;
  m.pokeFlag = flag;
  WriteSetting(kSection, "DDE poke enabled", m.pokeEnabled ? "Yes" : "No");
  char text[32];
  std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(flag));
  WriteSetting(kSection, "DDE poke flag at", text);

  int interval = 0;
  int used = 0;
  const std::string intervalText = FieldText(dialog, kSetupInterval);
  // The same whole-text test as in OneHex, here for a decimal number: "250 ms" stops at the 'm'
  // and is refused. Zero and negative numbers fail the lower bound of 100.
  if (std::sscanf(intervalText.c_str(), " %d %n", &interval, &used) != 1 || intervalText[static_cast<size_t>(used)] ||
      interval < 100) {
    ErrorBox("The DDE interval must be at least 100 ms");
    SelectField(dialog, kSetupInterval);
    return false;
  }
  // An unchanged interval is neither written nor passed to the DDE server again.
  if (interval != m.ddeInterval) {
    m.ddeInterval = interval;
    std::snprintf(text, sizeof text, "%d", interval);
    WriteSetting(kSection, "DDE interval", text);
    dde::setSamplingInterval(interval);
  }

  // The limit fields are read only while the box is checked, so their text does not matter
  // otherwise. Both are parsed before either is stored, which means the pair changes together or
  // not at all. Equal limits are accepted. Limits 1000 and 1FFF are saved as "1000,1FFF".
  if (IsDlgButtonChecked(dialog, kSetupLimits)) {
    uint32_t low = 0;
    uint32_t high = 0;
    if (!OneHex(FieldText(dialog, kSetupLow), &low)) {
      ErrorBox("Invalid low code limit");
      SelectField(dialog, kSetupLow);
      return false;
    }
    if (!OneHex(FieldText(dialog, kSetupHigh), &high) || high < low) {
      ErrorBox("Invalid high code limit");
      SelectField(dialog, kSetupHigh);
      return false;
    }
    SetFlag(target::kMiscCodeLimits, true);
    m.codeLow = low;
    m.codeHigh = high;
    std::snprintf(text, sizeof text, "%lX,%lX", static_cast<unsigned long>(low), static_cast<unsigned long>(high));
    WriteSetting(kSection, "Source code range", text);
  } else {
    // Only the flag is cleared; codeLow and codeHigh keep their numbers, so Fill can show them
    // again next time.
    SetFlag(target::kMiscCodeLimits, false);
    WriteSetting(kSection, "Source code range", "No Limits");
  }
  // Placed after both branches so that switching the limits off reaches the breakpoint code too,
  // with 0 as the first argument.
  run::SetCodeLimits(m.flags & target::kMiscCodeLimits ? 1 : 0, m.codeLow, m.codeHigh);

  if (!StoreForced(dialog, kSetupPc, kSetupPcValue, target::kMiscForcePc, "PC", &m.forcedPc, pcWasSet)) return false;
  if (!StoreForced(dialog, kSetupSp, kSetupSpValue, target::kMiscForceSp, "SP", &m.forcedSp, spWasSet)) return false;

  for (int i = 0; i < 5; ++i) {
    // If no size button is checked, the loop changes nothing and sends no broadcast.
    if (!IsDlgButtonChecked(dialog, kSetupScroll + i)) continue;
    m.scrollLimit = kScrollValues[i];
    WriteSetting(kSection, "MemorySize", kScrollNames[i]);
    BroadcastCommand(659, static_cast<LPARAM>(m.scrollLimit));
    BroadcastCommand(660, static_cast<LPARAM>(m.scrollLimit));
  }
  return true;
}

}  // namespace

BOOL SETUPDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: Fill(dialog); return TRUE;
    case WM_COMMAND:
      switch (CommandId(wParam)) {
        case IDOK:
          // When Ok fails the dialog stays open, but the message still counts as handled.
          if (Ok(dialog)) EndDialog(dialog, IDOK);
          return TRUE;
        // Cancel undoes nothing: settings stored by an earlier OK that stopped at a bad field
        // remain in force.
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case 998: ShowHelp(dialog, 1049); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

int SetupDialog(HWND frame) { return DialogBoxParam(Frame().instance, "SETUP", frame, SETUPDLGPROC, 0); }

}  // namespace shell
