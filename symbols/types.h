// The type table: one record per type number chosen by the loader, kept in an address
// tree keyed by that number with a direct table for the numbers 0-31, a spare record left
// by a create that found its number present (the next new type reuses it), and deferred
// descriptions a loader completes on first use. Setters here return 0 on success and 1 on
// failure, the opposite of the symbol setters, because the loaders test them that way.
// Left out: the "Types" dialog (type_list_dialog.cpp, declared here).
#pragma once
#include <cstdint>
#include <string>

#include "platform/wintypes.h"
#include "symbols/element_store.h"

namespace symbols {

namespace typ {
inline constexpr int kNumber = 21;
inline constexpr int kType = 25;
inline constexpr int kMember = 29;
inline constexpr int kValue = 33;
inline constexpr int kExtValue = 37;
inline constexpr int kPosition = 41;
inline constexpr int kClass = 45;  // 8
inline constexpr int kFlag = 46;   // 8
inline constexpr int kName = 47;
inline constexpr unsigned kSize = 51;
inline constexpr int kDirectCount = 32;
}  // namespace typ

inline constexpr uint8_t kTypeClassBasic = 0;
inline constexpr uint8_t kTypeClassAlias = 5;
inline constexpr uint8_t kTypeClassTypedef = 7;

using TypeCompleter = void (*)(uint32_t position, uint32_t number);

struct TypeTableState {
  ElementHandle root = 0;
  ElementHandle direct[typ::kDirectCount] = {};
  uint32_t count = 0;
  ElementHandle spare = 0;
  TypeCompleter completer = nullptr;
};
TypeTableState& TypeTable();

ElementHandle CreateType(uint32_t number, const char* name);
ElementHandle CreateTypeAt(uint32_t number, uint32_t position);
ElementHandle FindType(uint32_t number);

// 0 on success, 1 when the record cannot be locked.
int SetTypeType(ElementHandle type, ElementHandle referenced);
int SetTypeMember(ElementHandle type, ElementHandle member);
int SetTypeClass(ElementHandle type, int typeClass);
int SetTypeFlag(ElementHandle type, int flag);
int SetTypeValue(ElementHandle type, uint32_t value);
int SetTypeExtVal(ElementHandle type, uint32_t value);
void SetTypePos(ElementHandle type, uint32_t position);
// 0 when stored or equal to the present name, -1 otherwise.
int SetTypeName(ElementHandle type, const char* name);

ElementHandle GetTypeType(ElementHandle type, int follow);
ElementHandle GetTypeMember(ElementHandle type);
int GetTypeClass(ElementHandle type);
int GetTypeFlag(ElementHandle type);
uint32_t GetTypeValue(ElementHandle type);
uint32_t GetTypeExtVal(ElementHandle type);
uint32_t GetTypeIndex(ElementHandle type);
uint32_t GetTypePos(ElementHandle type);
// max 0 means 64; buffer holds max + 1 bytes. 1 when the type has a name.
int GetTypeName(ElementHandle type, char* buffer, int max);

// Numbers 0-9: name and size; 0 for other numbers.
int GetBaseTypeName(uint32_t number, char* buffer, int* size);
// The byte size of the type's flag code (0 -> 4, 1 -> 1, ... 8 -> 0; above 8 -> 0).
int GetFlagSize(ElementHandle type);
int FlagCodeSize(int code);

void CompleteType(ElementHandle type);
void SetTypeCompleter(TypeCompleter completer);
void ClearTypes();
// Recounts the type tree's heights after a load.
void RefreshTypeTree();

// "%lX: type %8lx, memb %8lx, i %8lx,val %8lx, ext %lx, cl %x, flg %x, %s".
std::string TypeListLine(ElementHandle type);
// Every type in number order, as the "Types" dialog lists them.
int WalkTypes(int (*visit)(ElementHandle type, void* context), void* context);
void ShowTypeList(platform::HWND window);

}  // namespace symbols
