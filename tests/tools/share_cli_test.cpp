// [Tools][Share] slimetoy-cli share and import, run as the real program.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "engine/core/Files.h"
#include "tests/support/TempDir.h"

namespace {

// What one run left behind. `status` is the exit code, or -1 when the program did not exit by
// itself.
struct CliRun {
  int status = -1;
  std::string out, err;
};

// slimetoy-cli (beside the built asset tree) on that tree and the data folder `data`.
CliRun Cli(const testsupport::TempDir& dir, const std::string& args) {
  const std::string cli = testsupport::AssetDir() + "/../slimetoy-cli";
  const std::string out = dir.File("out.txt"), err = dir.File("err.txt");
  // `args` goes in unquoted so that it can hold several words; callers quote the paths inside it.
  // Each run in the same folder overwrites out.txt and err.txt, which is why both are read into
  // the result at once.
  const std::string cmd = "'" + cli + "' --assets '" + testsupport::AssetDir() + "' --data-dir '" + dir.File("data") +
                          "' " + args + " >'" + out + "' 2>'" + err + "'";
  const int rc = std::system(cmd.c_str());
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, engine::files::ReadText(out), engine::files::ReadText(err)};
}

TEST(ShareCli, SharesWhatImportTakesAndRefusesADamagedFile) {
  testsupport::TempDir dir;
  CliRun share = Cli(dir, "share Slime4");
  ASSERT_EQ(share.status, 0) << share.err;
  // The shared string is the first line of the output, cut before its newline and quoted for the
  // shell.
  CliRun imported = Cli(dir, "import '" + share.out.substr(0, share.out.find('\n')) + "'");
  CliRun dumped = Cli(dir, "dump '" + testsupport::AssetDir() + "/Slimes/Slime4.sdata'");
  ASSERT_EQ(imported.status, 0) << imported.err;
  // Importing the shared string must print just what dumping the built slime prints, so nothing
  // was lost on the way.
  EXPECT_EQ(imported.out, dumped.out);

  // The explicit length is needed because the text starts with a zero byte, where a plain C string
  // would end and leave the file empty.
  engine::files::WriteAtomic(dir.File("data/Slimes/_custom_broken.sdata"), std::string("\x00\x01 not a slime", 15));
  CliRun refused = Cli(dir, "share _custom_broken");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "") << "no string that import would refuse";
  EXPECT_NE(refused.err.find("Cannot share _custom_broken"), std::string::npos) << refused.err;
}

}  // namespace
