// An empty symbol database on the headless back end, with the database's messages going
// to the shell's boxes (read back from the back end's log), and small builders for the
// records the tests need.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/layer.h"
#include "shell/messages.h"
#include "symbols/element_store.h"
#include "symbols/frames.h"
#include "symbols/functions.h"
#include "symbols/lines.h"
#include "symbols/lookup.h"
#include "symbols/modules.h"
#include "symbols/records.h"
#include "symbols/symbol_list_dialog.h"
#include "symbols/symbols.h"
#include "symbols/types.h"

namespace symtest {

// Gives each test an empty, installed symbol database on the headless back end and short builders
// to fill it. The builders create a record under a parent handle, set its value and class or its
// address range, and return the handle so that further records can be nested under it. A failed
// creation is reported but does not end the test. The state behind these calls is global, so
// SetUp() clears it before installing the database and TearDown() empties it again.
class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetWindowLayer();
    platform::headless::ResetHeadless();
    shell::ResetMessages();
    symbols::ResetElementStore();
    symbols::ResetSymbolDatabase();
    symbols::ResetSymbolLists();
    symbols::SetTypeCompleter(nullptr);
    // Some tests install lambdas as hooks and leave them in place; clearing them here keeps them
    // from answering look-ups in the next test.
    symbols::SetRegisterNameHooks(nullptr, nullptr);
    symbols::SetParameterFormatter(nullptr);
    symbols::InstallSymbolDatabase();
  }
  void TearDown() override {
    symbols::ResetSymbolDatabase();
    symbols::ResetElementStore();
    platform::ResetWindowLayer();
  }

  // Reading also empties the log, so a second call returns only newer messages. Tests call it
  // without using the result to drop what the setup produced.
  std::vector<std::string> Boxes() { return platform::headless::TakeLog(); }

  // A module symbol with its value and class set (so it is in the tree).
  symbols::ElementHandle ModSym(symbols::ElementHandle module, const char* name, uint32_t value,
                                int kind = symbols::kKindGlobal, int cls = symbols::kClassStatic) {
    symbols::ElementHandle s = symbols::CreateSymbol(module, name, kind);
    EXPECT_NE(s, 0u) << name;
    symbols::SetSymbolValue(s, value);
    symbols::SetSymbolClass(s, cls);
    return s;
  }
  // With the default class the value is an offset from the frame pointer, not an address: 4 with a
  // frame at 0x7F00 means 0x7F04. Negative offsets are passed cast to uint32_t.
  symbols::ElementHandle ScopeSym(symbols::ElementHandle scope, const char* name, uint32_t value, int kind,
                                  int cls = symbols::kClassFrame) {
    symbols::ElementHandle s = symbols::CreateSymbol(scope, name, kind);
    EXPECT_NE(s, 0u) << name;
    symbols::SetSymbolValue(s, value);
    symbols::SetSymbolClass(s, cls);
    return s;
  }
  symbols::ElementHandle Func(symbols::ElementHandle module, const char* name, uint32_t start, uint32_t end) {
    symbols::ElementHandle f = symbols::CreateFunction(module, name);
    EXPECT_NE(f, 0u) << name;
    symbols::SetFunctionStart(f, start);
    symbols::SetFunctionEnd(f, end);
    return f;
  }
  // The parent may be a function or another block, which is how nested scopes are built.
  symbols::ElementHandle Block(symbols::ElementHandle parent, uint32_t start, uint32_t end) {
    symbols::ElementHandle b = symbols::CreateBlock(parent, 1);
    EXPECT_NE(b, 0u);
    symbols::SetBlockStart(b, start);
    symbols::SetBlockEnd(b, end);
    return b;
  }
  std::string Name(symbols::ElementHandle s) {
    char buffer[80];
    symbols::GetSymbolName(s, buffer, 0);
    return buffer;
  }
};

}  // namespace symtest
