// Installation: the install rules put the program, its shipped files, the desktop entry, the
// icon and the manual page into a root of their own (as the Debian package and "cmake
// --install" with DESTDIR do), and the program run from there finds its files and tells
// its version; a bad command line prints the usage and ends with status 2.
#include "tests/console/program_runner.h"

namespace consoletest {
namespace {

using InstallTest = ProgramTest;

TEST_F(InstallTest, TheInstalledProgramFindsItsFiles) {
  const std::string root = dir + "/root";
  const std::string install = "DESTDIR=" + ShellQuote(root) + " " + ShellQuote(KORB16_CMAKE_COMMAND) + " --install " +
                              ShellQuote(KORB16_BINARY_DIR) + " --prefix /usr >" + ShellQuote(dir + "/install.log") +
                              " 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << ReadFile(dir + "/install.log");
  for (const char* file : {"/usr/bin/korb16", "/usr/share/korb16/help/korb16_help.txt",
                           "/usr/share/applications/korb16.desktop", "/usr/share/icons/hicolor/scalable/apps/korb16.svg",
                           "/usr/share/man/man1/korb16.1.gz"}) {
    EXPECT_EQ(access((root + file).c_str(), R_OK), 0) << file;
  }
  EXPECT_TRUE(Has(ReadFile(root + "/usr/share/applications/korb16.desktop"), "\nExec=korb16\n"));
  // What the build made beside the program is installed too: data files under share, the
  // loadable modules under lib.
  const struct {
    const char* built;
    const char* installed;
  } shipped[] = {{"KORB16Y1.REG", "/usr/share/korb16/KORB16Y1.REG"},
                 {"eeprog.s19", "/usr/share/korb16/eeprog.s19"},
                 {"VETRA.so", "/usr/lib/korb16/VETRA.so"},
                 {"korb16-qt.so", "/usr/lib/korb16/korb16-qt.so"},
                 {"korb16-dde", "/usr/bin/korb16-dde"}};
  for (const auto& f : shipped) {
    if (access((std::string(KORB16_BINARY_DIR) + "/" + f.built).c_str(), R_OK) != 0) continue;
    EXPECT_EQ(access((root + f.installed).c_str(), R_OK), 0) << f.installed;
  }

  program = root + "/usr/bin/korb16";
  Result r = Run("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string("korb16 ") + KORB16_VERSION_TEXT + "\n");
  r = Script("datafile help/korb16_help.txt; help 1000");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind(root + "/usr/share/korb16/help/korb16_help.txt\n", 0), 0u) << r.out;
  EXPECT_TRUE(Has(r.out, "About KORB16")) << r.out;
  if (access((std::string(KORB16_BINARY_DIR) + "/KORB16Y1.REG").c_str(), R_OK) == 0) {
    r = Script("datafile KORB16Y1.REG");
    EXPECT_EQ(r.out, root + "/usr/share/korb16/KORB16Y1.REG\n") << r.err;
  }
  r = Script("datafile KORB16Y1.NOSUCH");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, root + "/usr/share/korb16")) << r.err;
}

TEST_F(InstallTest, HelpVersionAndBadCommandLines) {
  const struct {
    const char* args;
    int status;
    const char* out;  // the start of stdout
    const char* err;  // part of stderr
  } cases[] = {
      {"--help", 0, "Usage: korb16 ", ""},
      {"-h", 0, "Usage: korb16 ", ""},
      {"--version", 0, "korb16 ", ""},
      {"--frobnicate", 2, "", "korb16: unknown option --frobnicate\nUsage: korb16 "},
      {"Debug", 2, "", "unknown argument Debug"},
      {"-x", 2, "", "option -x needs an argument"},
      {"--batch /nonexistent/script.txt", 2, "", "cannot read the batch file"},
  };
  for (const auto& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << c.args << "\n" << r.out;
    EXPECT_TRUE(Has(r.err, c.err)) << c.args << "\n" << r.err;
  }
}

}  // namespace
}  // namespace consoletest
