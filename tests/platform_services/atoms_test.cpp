// Global atoms: case-insensitive, reference-counted string atoms, integer atoms, name lookup.
#include "platform/atoms.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

std::string Name(ATOM a, int size = 300) {
  char buf[300];
  UINT n = GlobalGetAtomName(a, buf, size);
  return std::string(buf, n);
}

TEST(Atoms, StringAtomsAreCaseInsensitiveAndCounted) {
  ResetAtoms();
  ATOM a = GlobalAddAtom("HC16");
  ASSERT_GE(a, MAXINTATOM);
  EXPECT_EQ(GlobalAddAtom("hc16"), a);
  EXPECT_EQ(GlobalFindAtom("Hc16"), a);
  EXPECT_EQ(Name(a), "HC16");  // the spelling of the first add
  ATOM b = GlobalAddAtom("shadow");
  EXPECT_NE(b, a);
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("HC16"), a);  // one reference left
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("HC16"), 0);
  EXPECT_EQ(GlobalDeleteAtom(a), a);  // no longer valid
  EXPECT_EQ(Name(a), "");
  EXPECT_EQ(GlobalAddAtom("other"), a);  // the freed number is reused
  ResetAtoms();
  EXPECT_EQ(GlobalFindAtom("shadow"), 0);
}

TEST(Atoms, IntegerAtoms) {
  ResetAtoms();
  EXPECT_EQ(GlobalAddAtom("#123"), 123);
  EXPECT_EQ(GlobalAddAtom(MAKEINTATOM(0x1234)), 0x1234);
  EXPECT_EQ(GlobalFindAtom("#49151"), 0xBFFF);
  EXPECT_EQ(GlobalAddAtom("#49152"), 0);  // 0xC000 is no integer atom
  EXPECT_EQ(GlobalAddAtom("#0"), 0);
  EXPECT_EQ(GlobalAddAtom(MAKEINTATOM(0)), 0);
  EXPECT_EQ(Name(123), "#123");
  EXPECT_EQ(GlobalDeleteAtom(123), 0);
  ATOM s = GlobalAddAtom("#12a");  // not all digits: an ordinary string
  EXPECT_GE(s, MAXINTATOM);
  EXPECT_EQ(Name(s), "#12a");
  EXPECT_TRUE(Atoms().entries.size() == 1);
}

TEST(Atoms, NamesAndLimits) {
  ResetAtoms();
  EXPECT_EQ(GlobalAddAtom(""), 0);
  EXPECT_EQ(GlobalAddAtom(nullptr), 0);
  EXPECT_NE(GlobalAddAtom(std::string(255, 'x').c_str()), 0);
  EXPECT_EQ(GlobalAddAtom(std::string(256, 'x').c_str()), 0);
  ATOM a = GlobalAddAtom("abcdef");
  EXPECT_EQ(Name(a, 4), "abc");
  char buf[4] = "zz";
  EXPECT_EQ(GlobalGetAtomName(a, buf, 0), 0u);
  EXPECT_EQ(GlobalGetAtomName(0, buf, 4), 0u);
}

}  // namespace
