// DDE item names and the values behind them. An item is an address (hexadecimal, when the
// name starts with a decimal digit) or a symbol name, with a size suffix: ",B", ",W" or ",L"
// for advise, unadvise and request, ".B", ".W" or ".L" for poke, in either case, a word when
// there is none. Values are read from the pod bus (space 6) a word at a time at the even
// address, since the shadow memory is reached in words.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "dde/dde_server.h"
#include "symbols/lookup.h"
#include "target/target_memory.h"

namespace dde {

namespace {
ItemNameHook g_nameHook;

int SizeCode(char letter) {
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'B': return 0;
    case 'W': return 1;
    case 'L': return 2;
    default: return -1;
  }
}
}  // namespace

void SetItemNameHook(ItemNameHook hook) { g_nameHook = std::move(hook); }

bool ParseItem(const std::string& text, bool pokeSyntax, Item* item) {
  std::string name = text;
  uint8_t size = 1;
  const char mark = pokeSyntax ? '.' : ',';
  const size_t at = name.rfind(mark);
  if (at != std::string::npos) {
    // The letter must be the last character.
    if (at + 2 != name.size()) return false;
    const int code = SizeCode(name[at + 1]);
    if (code < 0) return false;
    size = static_cast<uint8_t>(code);
    name.erase(at);
  }
  if (name.empty() || name.size() > static_cast<size_t>(kMaxItemName)) return false;
  uint32_t address = 0;
  if (std::isdigit(static_cast<unsigned char>(name[0]))) {
    unsigned long value = 0;
    char extra = 0;
    if (std::sscanf(name.c_str(), "%lx%c", &value, &extra) != 1 || value > 0xFFFFFFFFul) return false;
    address = static_cast<uint32_t>(value);
  } else if (!symbols::LookupName(name.c_str(), &address)) {
    if (!g_nameHook || !g_nameHook(name.c_str(), &address)) return false;
  }
  if (!pokeSyntax && size == 1 && (address & 1)) return false;
  item->address = address;
  item->size = size;
  return true;
}

int ReadItemValue(const Item& item, uint32_t* value) {
  uint16_t word = 0;
  switch (item.size) {
    case 0:
      if (!target::ReadTargetWord(6, item.address & ~1u, &word)) return 0;
      *value = (item.address & 1) ? (word & 0xFFu) : (word >> 8);
      return 1;
    case 1:
      if (item.address & 1) return 0;
      if (!target::ReadTargetWord(6, item.address, &word)) return 0;
      *value = word;
      return 1;
    default: {
      uint16_t low = 0;
      if (!target::ReadTargetWord(6, item.address, &word) || !target::ReadTargetWord(6, item.address + 2, &low))
        return 0;
      *value = static_cast<uint32_t>(word) << 16 | low;
      return 1;
    }
  }
}

}  // namespace dde
