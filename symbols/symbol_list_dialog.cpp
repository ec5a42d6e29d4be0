// The "Symbols" and "Types" dialogs. Both build their items from the database first and
// then add them to the list box until it refuses one, so the console and tests see the
// same lines the dialogs show. With the "debug" command line the lines also go to
// "listbox.dat" and "type.dat".
// Left out: sorting or filtering the lists.
#include "symbols/symbol_list_dialog.h"

#include <cstdio>

#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/paint.h"
#include "platform/window.h"
#include "shell/clipboard.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/messages.h"
#include "shell/startup.h"
#include "symbols/functions.h"
#include "symbols/lines.h"
#include "symbols/modules.h"
#include "symbols/records.h"
#include "symbols/symbols.h"
#include "symbols/types.h"

namespace symbols {

using namespace platform;

SymbolListState& SymbolLists() {
  static SymbolListState state;
  return state;
}
void ResetSymbolLists() { SymbolLists() = SymbolListState{}; }

namespace {

// The tree holds one node per value, and further symbols with that value hang from it by their
// next-equal handles. Following the chain lists A, B and C at 0x100 as three items in a row,
// though the tree walk visits just A.
int32_t CollectTreeNode(ElementHandle node, void* context) {
  auto* items = static_cast<std::vector<ListItem>*>(context);
  for (ElementHandle s = node; s; s = GetNextEqualSymbol(s)) {
    items->push_back({SymbolDumpLine(s), s, ListItemKind::Symbol});
  }
  return 1;
}

void CollectScope(std::vector<ListItem>& items, ElementHandle scope) {
  for (ElementHandle s = GetFirstSymbol(scope, 0); s; s = NextElement(s)) {
    items.push_back({SymbolDumpLine(s), s, ListItemKind::Symbol});
  }
}

struct Fill {
  HWND list;
  FILE* dump;
  int skip;
  int added = 0;
  int refused = 0;
};

// Adds one item unless it was shown before; false when the list box refused it.
bool AddItem(Fill& f, const ListItem& item, int index) {
  // Skipped items report success, so the caller's loop runs on to the first new one. With a skip
  // of 3, indexes 0 to 2 pass and index 3 is the first one added.
  if (index < f.skip) return true;
  const LRESULT at = SendMessage(f.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text.c_str()));
  if (at < 0) return false;
  // The handle goes to the index the list box returned, which need not be `index`: earlier items
  // may have been skipped, and a sorted list box picks the place itself.
  SendMessage(f.list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(item.handle));
  if (f.dump) std::fprintf(f.dump, "%s\n", item.text.c_str());
  ++f.added;
  return true;
}

// Mode "w" empties the file at each fill, so after "More" it holds the lines of the latest page. A
// null result, without debug or when the open fails, turns the dump off.
FILE* OpenDump(const char* name) { return shell::Startup().debug ? std::fopen(name, "wt") : nullptr; }

// Lets the list scroll sideways, since its lines can be longer than the box is wide. In a wider
// dialog, a list of 300 pixels gets an extent of 700.
void WidenList(HWND dialog, int listId) {
  RECT d{}, l{};
  GetClientRect(dialog, &d);
  const HWND list = GetDlgItem(dialog, listId);
  GetClientRect(list, &l);
  if (d.right - d.left > l.right - l.left) {
    SendMessage(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(l.right - l.left + 400), 0);
  }
}

void SetCount(HWND dialog, int id, unsigned value) { SetDlgItemInt(dialog, id, value, FALSE); }

BOOL CommonCommand(HWND dialog, WPARAM id, int listId, int helpTopic) {
  switch (id) {
    case kListCopy:
      shell::OfferClipboardText(dialog, CF_TEXT);
      return TRUE;
    case 2:
      EndDialog(dialog, 0);
      return TRUE;
    case 998:
      shell::ShowHelp(dialog, helpTopic);
      return TRUE;
    default:
      (void)listId;
      return FALSE;
  }
}

}  // namespace

// Rebuilt from the database on every call in one fixed order, which is why "More" can identify
// items by position alone. Blocks nested deeper than two levels are not visited.
std::vector<ListItem> SymbolListItems(ElementHandle module) {
  std::vector<ListItem> items;
  TreeWalk(GetModuleTree(module), CollectTreeNode, &items);
  for (ElementHandle f = GetFirstFunction(module); f; f = NextElement(f)) {
    items.push_back({FunctionDumpLine(f), f, ListItemKind::Function});
    CollectScope(items, f);
    for (ElementHandle b = GetFirstBlock(f); b; b = NextElement(b)) {
      items.push_back({BlockDumpLine(b), b, ListItemKind::Block});
      CollectScope(items, b);
      for (ElementHandle c = GetFirstBlock(b); c; c = NextElement(c)) {
        items.push_back({BlockDumpLine(c), c, ListItemKind::Block});
        CollectScope(items, c);
      }
    }
  }
  ForEachLine(
      module,
      [](uint16_t line, uint32_t address, void* c) -> int {
        static_cast<std::vector<ListItem>*>(c)->push_back({LineListText(line, address), 0, ListItemKind::Line});
        return 1;
      },
      &items);
  return items;
}

std::vector<ListItem> TypeListItems() {
  std::vector<ListItem> items;
  WalkTypes(
      [](ElementHandle t, void* c) -> int {
        static_cast<std::vector<ListItem>*>(c)->push_back({TypeListLine(t), t, ListItemKind::Symbol});
        return 1;
      },
      &items);
  return items;
}

// Rebuilds all items and shows the run that starts at `shown`. If the list box refuses item 5000,
// the first fill shows 0 to 4999 and sets `shown` to 5000; "More" then empties the box and goes on
// from 5000.
void FillSymbolList(HWND dialog, ElementHandle module, int more) {
  SymbolListState& st = SymbolLists();
  // Must come before `f` is built, as its `skip` takes a copy of the position.
  if (!more) st.shown = 0;
  Fill f{GetDlgItem(dialog, kSymList), OpenDump("listbox.dat"), st.shown};
  SendMessage(f.list, LB_RESETCONTENT, 0, 0);
  // Repainting is held back during the loop. The matching call below is reached after a refusal
  // too, because the loop leaves by break; without it the box would stay unpainted.
  SendMessage(f.list, WM_SETREDRAW, 0, 0);
  unsigned functions = 0, symbolCount = 0, lines = 0;
  const std::vector<ListItem> items = SymbolListItems(module);
  bool overflow = false;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!AddItem(f, items[i], static_cast<int>(i))) {
      overflow = true;
      break;
    }
    // Skipped items are not counted, so the three counters describe the page in view and not the
    // whole module.
    if (static_cast<int>(i) < f.skip) continue;
    switch (items[i].kind) {
      case ListItemKind::Function: ++functions; break;
      case ListItemKind::Symbol: ++symbolCount; break;
      case ListItemKind::Line: ++lines; break;
      case ListItemKind::Block: break;
    }
  }
  SendMessage(f.list, WM_SETREDRAW, 1, 0);
  SetCount(dialog, kSymFunctionCount, functions);
  SetCount(dialog, kSymLineCount, lines);
  SetCount(dialog, kSymSymbolCount, symbolCount);
  if (f.dump) std::fclose(f.dump);
  st.shown += f.added;
  EnableWindow(GetDlgItem(dialog, kListMore), overflow ? TRUE : FALSE);
  if (overflow) {
    MessageBeep(0);
    shell::MessageBoxCaption("Attention", "List overflow ..");
  }
}

void FillTypeList(HWND dialog, int more) {
  SymbolListState& st = SymbolLists();
  if (!more) st.typesShown = 0;
  Fill f{GetDlgItem(dialog, kTypeList), OpenDump("type.dat"), st.typesShown};
  SendMessage(f.list, LB_RESETCONTENT, 0, 0);
  const std::vector<ListItem> items = TypeListItems();
  bool overflow = false;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!AddItem(f, items[i], static_cast<int>(i))) {
      overflow = true;
      break;
    }
  }
  if (f.dump) std::fclose(f.dump);
  char text[32];
  // The range in view is counted from 1: with 5000 shown before and 200 added it reads "5001 -
  // 5200". An empty table gives "0 - 0", since the + 1 applies just when something was added.
  std::snprintf(text, sizeof text, "%u - %u", static_cast<unsigned>(f.added ? st.typesShown + 1 : st.typesShown),
                static_cast<unsigned>(st.typesShown + f.added));
  SetDlgItemText(dialog, kTypeCount, text);
  st.typesShown += f.added;
  EnableWindow(GetDlgItem(dialog, kListMore), overflow ? TRUE : FALSE);
  if (overflow) MessageBeep(0);
}

namespace {

ElementHandle SelectedModule(HWND dialog) {
  const LRESULT sel = SendDlgItemMessage(dialog, kSymModuleCombo, CB_GETCURSEL, 0, 0);
  if (sel < 0) return 0;
  return static_cast<ElementHandle>(SendDlgItemMessage(dialog, kSymModuleCombo, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
}

}  // namespace

BOOL SYMBOLLISTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      for (ElementHandle m = GetFirstModule(); m; m = NextElement(m)) {
        char name[70];
        GetModuleName(m, name, sizeof name);
        const LRESULT at = SendDlgItemMessage(dialog, kSymModuleCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        // The handle is stored at the returned index, so SelectedModule still finds the right
        // module if the combo box sorts its names.
        if (at >= 0) SendDlgItemMessage(dialog, kSymModuleCombo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(m));
      }
      SetCount(dialog, kSymModuleCount, GetModuleCount());
      SendDlgItemMessage(dialog, kSymModuleCombo, CB_SETCURSEL, 0, 0);
      WidenList(dialog, kSymList);
      EnableWindow(GetDlgItem(dialog, kListMore), FALSE);
      // CB_SETCURSEL sends no CBN_SELCHANGE, so the first module's list has to be filled here.
      if (ElementHandle m = SelectedModule(dialog)) FillSymbolList(dialog, m, 0);
      return TRUE;
    }
    // Arrives when a program asks for a format that was offered without data. The lines are read
    // from the list box at that moment, so the pasted text is the page then in view.
    case WM_RENDERFORMAT:
      shell::RenderLinesToClipboard(GetDlgItem(dialog, kSymList));
      return TRUE;
    // Sent when the window is about to go away while it still owes clipboard data. The clipboard
    // is cleared instead of being filled.
    case WM_RENDERALLFORMATS:
      shell::ClearClipboard(dialog);
      return TRUE;
    case WM_COMMAND: {
      const WPARAM id = LOWORD(wParam);
      const UINT code = HIWORD(wParam);
      if (id == kSymModuleCombo) {
        if (code == CBN_SELCHANGE || code == CBN_DBLCLK) FillSymbolList(dialog, SelectedModule(dialog), 0);
        return TRUE;
      }
      // Command 1 refills from the first item here, while in the "Types" dialog it closes the
      // window.
      if (id == 1) {
        FillSymbolList(dialog, SelectedModule(dialog), 0);
        return TRUE;
      }
      if (id == kListMore) {
        FillSymbolList(dialog, SelectedModule(dialog), 1);
        return TRUE;
      }
      return CommonCommand(dialog, id, kSymList, kSymbolListHelp);
    }
    default:
      return FALSE;
  }
}

BOOL TYPELISTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // TypeListLine pads its numbers to eight places, which line up in columns only in a
      // fixed-width font.
      SendDlgItemMessage(dialog, kTypeList, WM_SETFONT, static_cast<WPARAM>(GetStockObject(ANSI_FIXED_FONT)), 0);
      WidenList(dialog, kTypeList);
      FillTypeList(dialog, 0);
      return TRUE;
    case WM_RENDERFORMAT:
      shell::RenderLinesToClipboard(GetDlgItem(dialog, kTypeList));
      return TRUE;
    case WM_RENDERALLFORMATS:
      shell::ClearClipboard(dialog);
      return TRUE;
    case WM_COMMAND: {
      const WPARAM id = LOWORD(wParam);
      if (id == 1) {
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (id == kListMore) {
        FillTypeList(dialog, 1);
        return TRUE;
      }
      return CommonCommand(dialog, id, kTypeList, kTypeListHelp);
    }
    default:
      return FALSE;
  }
}

// DialogBoxParam returns when the dialog has ended. The reset before it is needed because the
// "More" positions are static and survive from the last dialog, of either kind.
void ShowSymbolList(HWND window) {
  ResetSymbolLists();
  DialogBoxParam(shell::Frame().instance, "SYMBOLLIST", window, SYMBOLLISTDLGPROC, 0);
}

void ShowTypeList(HWND window) {
  ResetSymbolLists();
  DialogBoxParam(shell::Frame().instance, "TYPELIST", window, TYPELISTDLGPROC, 0);
}

}  // namespace symbols
