// The system's words after a file's in every error that a file cannot be
// opened, read or written: which failure it was, and none once one went well.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/dos/dos_file.h"
#include "tests/support/temp_dir.h"

namespace vek::platform {
namespace {

namespace fs = std::filesystem;
namespace om = open_mode;

// The words belong to the latest file operation, not to a DosFile, so each check has to come
// straight after the call it is about; another open in between would replace them.
TEST(FileErrorWords, EachFailureSaysWhyAndASuccessSaysNothing) {
  const fs::path dir = testing_support::MakeTempDir("vek_file_words");
  std::ofstream(dir / "THERE.BBS") << "abc";
  fs::create_directory(dir / "A_DIR");

  EXPECT_FALSE(DosFile::Open((dir / "MISSING.BBS").string(), om::kRead));
  EXPECT_EQ(WithFileErrorWords("MISSING.BBS cannot be opened"),
            "MISSING.BBS cannot be opened: No such file or directory");
  EXPECT_FALSE(DosFile::Create((dir / "NO" / "SUCH.DIR").string()));
  EXPECT_EQ(FileErrorWords(), "No such file or directory");
  // On Linux a plain read-only open(2) of a directory succeeds, yet Open is expected to refuse it.
  EXPECT_FALSE(DosFile::Open((dir / "A_DIR").string(), om::kRead));
  EXPECT_EQ(FileErrorWords(), "Is a directory");
  {
    // The block ends this hold, so that the open after it can succeed. Inside it a second handle
    // in the same process is refused just as another program's would be.
    auto held = DosFile::Open((dir / "THERE.BBS").string(), om::kRead | om::kDenyAll);
    ASSERT_TRUE(held);
    EXPECT_FALSE(DosFile::Open((dir / "THERE.BBS").string(), om::kRead | om::kDenyAll));
    EXPECT_EQ(FileErrorWords(), "held by another program");
  }
  auto file = DosFile::Open((dir / "THERE.BBS").string(), om::kRead);
  ASSERT_TRUE(file);
  EXPECT_EQ(FileErrorWords(), "") << "an open that went well leaves no words behind";
  char bytes[8];
  // Eight bytes are asked of a file that holds three, so the read fails without any system call
  // having failed.
  EXPECT_FALSE(file->ReadExact(bytes, sizeof bytes));
  EXPECT_EQ(WithFileErrorWords("THERE.BBS cannot be read"), "THERE.BBS cannot be read")
      << "the end of a file is no system error";
  EXPECT_FALSE(file->Write("x"));
  EXPECT_EQ(FileErrorWords(), "Bad file descriptor") << "written through a file opened for reading";
  // A full disk, as /dev/full is.
  if (auto full = DosFile::Open("/dev/full", om::kWrite)) {
    // Write itself must report the failure, so the byte cannot just sit in a buffer until the file
    // is closed.
    EXPECT_FALSE(full->Write("x"));
    EXPECT_EQ(WithFileErrorWords("MSGHDR.BBS cannot be written"), "MSGHDR.BBS cannot be written: No space left on device");
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vek::platform
