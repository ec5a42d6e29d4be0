// Addresses beyond the CPU16's 20 bits: an S-record (S3, or S2 with a 24-bit address) whose
// data lies above 0xFFFFF fails as a write outside the target's memory instead of landing
// at its wrapped address, and the console's write refuses such an address.
#include <sstream>

#include "console/registry.h"
#include "loader_fixture.h"
#include "loaders/load_command.h"
#include "loaders/srecords.h"
#include "tests/support/srecord_writer.h"

namespace loadertest {
namespace {

using testsupport::SRecord;

using AddressLimitTest = LoaderTest;

TEST_F(AddressLimitTest, RecordsAbove20BitsFailAsWritesOutsideMemory) {
  struct Case {
    const char* name;
    std::string file;
    const char* error;
  } cases[] = {
      {"S3 at 12341008", SRecord('3', 4, 0x12341008, {1, 2, 3, 4}) + SRecord('7', 4, 0, {}),
       "[Error] Memory write error at 12341008"},
      {"S2 at 101008", SRecord('2', 3, 0x101008, {1, 2, 3, 4}) + SRecord('8', 3, 0, {}),
       "[Error] Memory write error at 101008"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boxes();
    EXPECT_EQ(loaders::LoadFile("t.s19", Memory(c.file), loaders::kModeAll), 0);
    const std::vector<std::string> boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front(), c.error);
    EXPECT_EQ(Ram(0x01008, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(Ram(0x41008, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(loaders::Loaders().stats.bytes, 0u);
  }
  // The same data inside the 20 bits loads.
  EXPECT_EQ(loaders::LoadFile("t.s19", Memory(SRecord('3', 4, 0x00041008, {1, 2, 3, 4}) + SRecord('7', 4, 0, {})),
                              loaders::kModeAll),
            1);
  EXPECT_EQ(Ram(0x41008, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(AddressLimitTest, ConsoleWriteRefusesAddressesBeyond20Bits) {
  console::RegisterAllCommands();
  const console::Command* write = console::FindCommand("write");
  ASSERT_NE(write, nullptr);
  auto run = [&](std::vector<std::string> args, std::string* err) {
    std::ostringstream out, errors;
    console::CommandContext ctx{out, errors};
    const bool ok = write->fn(ctx, args);
    *err = errors.str();
    return ok;
  };
  std::string err;
  EXPECT_FALSE(run({"101000", "AA"}, &err));
  EXPECT_NE(err.find("beyond the 20-bit address space"), std::string::npos);
  EXPECT_FALSE(run({"FFFFF", "AA", "BB"}, &err));  // the second byte would be at 100000
  EXPECT_EQ(board->ram[0x1000], 0);
  EXPECT_TRUE(run({"1000", "AA"}, &err)) << err;
  EXPECT_EQ(board->ram[0x1000], 0xAA);
}

}  // namespace
}  // namespace loadertest
