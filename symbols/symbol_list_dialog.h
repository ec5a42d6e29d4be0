// The "Symbols" dialog: the chosen module's symbols (in value order, each followed by its
// equal-value chain), its functions with their symbols and blocks two levels deep, and
// its line table, one list item per record with the record's handle as item data, and the
// counts; "More" continues after a full list box, "Copy To Clipboard" offers the lines.
// Also the "Types" dialog's procedure. Left out: editing anything.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "symbols/element_store.h"

namespace symbols {

inline constexpr int kSymModuleCombo = 1241;
inline constexpr int kSymList = 1242;
inline constexpr int kSymModuleCount = 1245;
inline constexpr int kSymFunctionCount = 1246;
inline constexpr int kSymSymbolCount = 1247;
inline constexpr int kSymLineCount = 1248;
inline constexpr int kTypeList = 1249;
inline constexpr int kTypeCount = 1250;
inline constexpr int kListCopy = 1251;
inline constexpr int kListMore = 1253;
inline constexpr int kSymbolListHelp = 1062;
inline constexpr int kTypeListHelp = 1070;

enum class ListItemKind : uint8_t { Symbol, Function, Block, Line };
struct ListItem {
  std::string text;
  ElementHandle handle;  // 0 for lines
  ListItemKind kind;
};

// Every item the dialog lists for a module, in order.
std::vector<ListItem> SymbolListItems(ElementHandle module);
// Every line of the "Types" dialog, in type-number order.
std::vector<ListItem> TypeListItems();

struct SymbolListState {
  int shown = 0;      // items listed so far for the module (what "More" skips)
  int typesShown = 0;
};
SymbolListState& SymbolLists();
void ResetSymbolLists();

void ShowSymbolList(platform::HWND window);
void FillSymbolList(platform::HWND dialog, ElementHandle module, int more);
void FillTypeList(platform::HWND dialog, int more);

platform::BOOL SYMBOLLISTDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam);
platform::BOOL TYPELISTDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam);

}  // namespace symbols
