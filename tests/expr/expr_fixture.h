// A started shell with the simulated board halted in background mode, and a small symbol
// database: module "main" with function "f" around the PC (0x400) and a line table, and
// globals of every kind the evaluator and the display deal with, in target RAM.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "expr/display.h"
#include "expr/expr.h"
#include "expr/history.h"
#include "symbols/element_store.h"
#include "symbols/functions.h"
#include "symbols/lines.h"
#include "symbols/modules.h"
#include "symbols/records.h"
#include "symbols/symbols.h"
#include "symbols/types.h"
#include "tests/views/views_fixture.h"

namespace exprtest {

// Each test gets a fresh database and fresh RAM contents, so it may assign freely without
// affecting the next one.
class ExprTest : public viewstest::ViewsTest {
 protected:
  // The base class goes first because Memory() writes into the board it starts. The resets come
  // before BuildDatabase(), which would otherwise add to what an earlier test left behind.
  void SetUp() override {
    viewstest::ViewsTest::SetUp();
    expr::ResetExpr();
    expr::ResetHistories();
    expr::ResetCPreference();
    symbols::ResetElementStore();
    symbols::ResetSymbolDatabase();
    BuildDatabase();
    Memory();
  }
  // Runs in the opposite direction to SetUp, with the shell and the board going last.
  void TearDown() override {
    expr::ResetHistories();
    symbols::ResetSymbolDatabase();
    symbols::ResetElementStore();
    viewstest::ViewsTest::TearDown();
  }

  // The meaning of value and ext depends on the class: total bytes and element count for an array,
  // byte offset for a member, constant for an enumerator, lower and upper bound for a subrange. A
  // ref of 0 means that no other type is referred to.
  uint32_t Type(uint32_t number, const char* name, int cls, int flag, uint32_t value = 0, uint32_t ext = 0,
                uint32_t ref = 0) {
    uint32_t t = symbols::CreateType(number, name);
    symbols::SetTypeClass(t, cls);
    symbols::SetTypeFlag(t, flag);
    symbols::SetTypeValue(t, value);
    symbols::SetTypeExtVal(t, ext);
    if (ref) symbols::SetTypeType(t, ref);
    return t;
  }
  // The symbol's value is its target address. The module must exist already, so call this only
  // after BuildDatabase() has created it.
  uint32_t Var(const char* name, uint32_t address, uint32_t type) {
    uint32_t s = symbols::CreateSymbol(module, name, symbols::kKindGlobal);
    symbols::SetSymbolValue(s, address);
    symbols::SetSymbolClass(s, symbols::kClassStatic);
    symbols::SetSymbolTypeHandle(s, type);
    return s;
  }

  void BuildDatabase() {
    module = symbols::CreateModule("main");
    function = symbols::CreateFunction(module, "f");
    symbols::SetFunctionStart(function, 0x400);
    symbols::SetFunctionEnd(function, 0x4FF);
    symbols::LineInstall(module, 24, 0x400);
    symbols::LineInstall(module, 26, 0x420);
    tInt = Type(100, "int", 0, 3);
    tChar = Type(101, "char", 0, 1);
    tPoint = Type(102, "point", 8, 0, 4);
    uint32_t mx = Type(120, "x", 11, 0, 0, 0, tInt);
    uint32_t my = Type(121, "y", 11, 0, 2, 0, tInt);
    // Members form a chain: the struct points to its first member and each member to the next one.
    symbols::SetTypeMember(tPoint, mx);
    symbols::SetTypeMember(mx, my);
    tPointPtr = Type(103, "", 4, 5, 0, 0, tPoint);
    tCharPtr = Type(104, "", 4, 5, 0, 0, tChar);
    tArr = Type(105, "", 3, 0, 6, 3, tInt);
    tUShort = Type(106, "unsigned", 0, 4);
    tFlags = Type(107, "flags", 8, 0, 4);
    // The value is the number of the field's last bit, counted from the most significant bit as 0,
    // and ext is its width. Thus bits covers bits 0 to 2, and low covers bits 28 to 31 of the four
    // bytes.
    uint32_t bits = Type(122, "bits", 12, 0, 2, 3, tUShort);   // top three bits of the word
    uint32_t low = Type(123, "low", 12, 0, 31, 4, tInt);       // lowest four bits, signed
    symbols::SetTypeMember(tFlags, bits);
    symbols::SetTypeMember(bits, low);
    tColor = Type(108, "color", 2, 5, 4);
    uint32_t red = Type(124, "red", 13, 0, 0);
    uint32_t green = Type(125, "green", 13, 0, 1);
    symbols::SetTypeMember(tColor, red);
    symbols::SetTypeMember(red, green);
    uint32_t myint = Type(109, "myint", 7, 0, 0, 0, tInt);
    tTypedef = Type(110, "myint2", 7, 0, 0, 0, myint);
    tCharArr = Type(111, "", 3, 0, 8, 8, tChar);
    // The addresses must not overlap and have to agree with the bytes in Memory() and with the
    // literal addresses in the tests.
    Var("pt", 0x2000, tPoint);
    Var("i", 0x2010, tInt);
    Var("c", 0x2012, tChar);
    Var("nl", 0x2013, tChar);
    Var("pp", 0x2014, tPointPtr);
    Var("s", 0x2018, tCharPtr);
    Var("arr", 0x2020, tArr);
    Var("fl", 0x2030, tFlags);
    Var("col", 0x2034, tColor);
    Var("t", 0x2038, tTypedef);
    Var("x", 0x203A, tInt);
    Var("a", 0x203C, tInt);
    Var("b", 0x203E, tInt);
    Var("buf", 0x2040, tCharArr);
  }

  // Values are stored with the high byte first, so 0x00, 0x05 is 5 and a pointer takes four bytes.
  // The variables a, b and buf are not written here.
  void Memory() {
    PutRam(0x2000, {0x00, 0x01, 0x00, 0x02});        // pt = {1, 2}
    PutRam(0x2010, {0x00, 0x05, 0x41, 0x0A});        // i = 5, c = 'A', nl = '\n'
    PutRam(0x2014, {0x00, 0x00, 0x20, 0x00});        // pp = &pt
    PutRam(0x2018, {0x00, 0x00, 0x21, 0x00});        // s = "Hi"
    PutRam(0x2100, {'H', 'i', 0});
    PutRam(0x2020, {0x00, 0x01, 0x00, 0x02, 0x00, 0x03});
    // 0xA0 is 1010 0000, whose top three bits 101 give 5; the low four bits of 0x0E are 1110,
    // which is -2 as a signed field.
    PutRam(0x2030, {0xA0, 0x00, 0x00, 0x0E});        // bits = 5, low = -2
    PutRam(0x2034, {0x00, 0x00, 0x00, 0x01});        // col = green
    PutRam(0x2038, {0x00, 0x07, 0x00, 0x00});        // t = 7, x = 0
  }

  // Joins two bytes with the high one first, as the target stores them.
  uint16_t Word(uint32_t address) { return static_cast<uint16_t>(board->ram[address] << 8 | board->ram[address + 1]); }

  // Evaluates in a mode; the error code (0 on success) and the value.
  int Eval(const char* text, int mode, double* value = nullptr) {
    // Only watch mode gets the text buffer, so a call in another mode leaves the text of the last
    // watch in place.
    double v = expr::EvalExpression(0, text, mode, mode == expr::kModeWatch ? watch : nullptr);
    // Stored even when the evaluation failed, so look at the returned code before using the value.
    if (value) *value = v;
    return expr::ExprFailed() ? expr::GetExprErrorCode() : 0;
  }
  // Drops the error code; a test that needs it calls Eval with the watch mode instead.
  std::string Watch(const char* text) {
    Eval(text, expr::kModeWatch);
    return watch;
  }

  symbols::ElementHandle module = 0, function = 0;
  uint32_t tInt = 0, tChar = 0, tPoint = 0, tPointPtr = 0, tCharPtr = 0, tArr = 0, tUShort = 0, tFlags = 0,
           tColor = 0, tTypedef = 0, tCharArr = 0;
  char watch[256] = "";
};

}  // namespace exprtest
