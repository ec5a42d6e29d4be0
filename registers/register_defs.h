// The peripheral register definitions of the current chip: the register definition file
// (KORB16Y1.REG, KORB16Z1.REG or KORB16X1.REG, private-profile text) read into register
// groups, registers and register bits in the element store's second pool; the name and
// address lookups the symbol database falls back on; the record readers the register
// dialogs use; and reading and writing a register at its width on the target.
//
// Left out: the dialogs (register_dialogs.cpp) and the chip table (chip_table.h).
#pragma once
#include <cstdint>
#include <string>

#include "symbols/element_store.h"

namespace registers {

using symbols::ElementHandle;

struct RegisterDefsState {
  ElementHandle firstGroup = 0;
  uint8_t loadError = 0;  // 8 after an allocation failure
};

RegisterDefsState& RegisterDefs();
void ResetRegisterDefs();  // forgets the list (the element store is reset separately)

// The file for the current chip: the program's directory, then the data directory of an
// installed copy (../share/korb16 from the program); the first that exists, else the first.
std::string registerFilePath();
const char* registerFileName();  // "KORB16Y1.REG", "KORB16Z1.REG" or "KORB16X1.REG"

// 0, or -1 when the file cannot be read. Nothing when loaded, or when none are and force is 0.
int loadRegisterDefinitions(int force);
// The same from a named file (tests and the loader share it).
int loadRegisterDefinitionsFrom(const std::string& path);
void dropRegisterDefinitions();
int registerDefinitionsLoaded();

ElementHandle findSpecialRegisterByName(const char* name, uint32_t* address);
ElementHandle findSpecialRegisterAtAddress(uint32_t address, char* name);  // name: 13 characters

// Record readers.
ElementHandle firstGroup();
ElementHandle nextElement(ElementHandle h);
std::string groupName(ElementHandle group);
ElementHandle firstRegister(ElementHandle group);
std::string registerName(ElementHandle reg);
uint32_t registerOffset(ElementHandle reg);
uint32_t registerMask(ElementHandle reg);
std::string registerDescription(ElementHandle reg);
ElementHandle firstBit(ElementHandle reg);
std::string bitName(ElementHandle bit);
std::string bitDescription(ElementHandle bit);

// 8, 16 or 32 from the mask.
int registerWidth(uint32_t mask);
uint32_t registerAddress(ElementHandle reg);
// Reads at the register's width: 1 and the raw value.
int readPeripheral(ElementHandle reg, uint32_t* value);
// Writes (value AND mask) at the width, reads it back; 1 when it stuck. Shows 8007/8104 on a
// failed write or read, 8008/8106 on a different read-back.
int writePeripheral(ElementHandle reg, uint32_t value);
// "0101 1010": the digits of the mask from its highest to its lowest set bit.
std::string binaryText(uint32_t value, uint32_t mask);

// The symbol database's fallback hooks, the pool-1 reset hook and the commands 503 and 536.
void InstallRegisterDefinitions();

}  // namespace registers
