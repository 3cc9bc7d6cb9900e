// Files that must be plain files, opened without waiting on whatever else stands in their place.

#include "platform/storage/regular_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/testing/bounded_call.h"

namespace velmora::platform {
namespace {

namespace fs = std::filesystem;
using engine::testing::CallWithin;
using ::testing::HasSubstr;

// GoogleTest builds a new fixture for each test, so both tests can make an entry called "fifo"
// without the second mkfifo failing because the name exists.
class RegularFilesTest : public ::testing::Test {
 protected:
  RegularFilesTest() {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
    // string, and it holds the real path only after the call succeeds.
    std::string pattern = (fs::temp_directory_path() / "velmora-regular-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
  }
  ~RegularFilesTest() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// The outcome of opening, as text: "opened" (and whether the descriptor still blocks), or the
// error.
std::string Outcome(const Result<int>& opened) {
  // An error carries no descriptor, so this return has nothing to close; past it, this function
  // must close the descriptor itself.
  if (!opened) return opened.error();
  // The flags have to be read before the close. No case expects "opened, non-blocking", so a
  // descriptor handed back with O_NONBLOCK still set fails the comparison.
  const int flags = ::fcntl(opened.value(), F_GETFL);
  ::close(opened.value());
  return (flags & O_NONBLOCK) ? "opened, non-blocking" : "opened";
}

TEST_F(RegularFilesTest, OnlyARegularFileIsOpenedAndNothingElseIsWaitedFor) {
  std::ofstream(dir_ / "plain") << "text";
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir_ / "folder");
  fs::create_symlink(dir_ / "plain", dir_ / "link");
  // Nothing creates "victim", so an open with O_CREAT that followed this link would make it; the
  // check after the loop looks for exactly that.
  fs::create_symlink(dir_ / "victim", dir_ / "dangling");
  const int kAppend = O_WRONLY | O_APPEND | O_CREAT;
  struct Case {
    const char* name;
    fs::path file;
    int flags;
    Links links;
    std::string expected;
  };
  // The cases run in order on one folder, and the third leaves "new" behind for the permission
  // check at the end.
  const Case cases[] = {
      {"a regular file, read", dir_ / "plain", O_RDONLY, Links::Refuse, "opened"},
      {"a regular file, appended to", dir_ / "plain", kAppend, Links::Refuse, "opened"},
      {"a new file, made", dir_ / "new", kAppend, Links::Refuse, "opened"},
      // Both used to block in open until the FIFO's other end came: for ever.
      {"a FIFO, read", dir_ / "fifo", O_RDONLY, Links::Refuse, "a FIFO, not a regular file"},
      {"a FIFO, appended to", dir_ / "fifo", kAppend, Links::Refuse, "a FIFO, not a regular file"},
      {"a folder, read", dir_ / "folder", O_RDONLY, Links::Refuse, "a folder, not a regular file"},
      {"a device", "/dev/zero", O_RDONLY, Links::Follow, "a character device, not a regular file"},
      {"a link, refused", dir_ / "link", O_RDONLY, Links::Refuse,
       "a symbolic link, which is not followed"},
      {"a link, followed", dir_ / "link", O_RDONLY, Links::Follow, "opened"},
      {"a dangling link, not created through", dir_ / "dangling", kAppend, Links::Refuse,
       "a symbolic link, which is not followed"},
      {"a missing file, read", dir_ / "missing", O_RDONLY, Links::Refuse,
       "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto call = CallWithin(std::chrono::seconds(10),
                                 [&] { return Outcome(OpenRegularFile(c.file, c.flags, c.links)); });
    // This must come before the result is compared, since a call that did not finish has no
    // outcome to judge.
    ASSERT_TRUE(call.finished) << "still waiting after 10 s";
    EXPECT_EQ(call.result, c.expected);
  }
  EXPECT_FALSE(fs::exists(dir_ / "victim")) << "a write through the dangling link";
  // The mask keeps only the group bits: mode 0600 leaves 0 and passes, while 0640 would leave 0040
  // and fail.
  EXPECT_EQ(fs::status(dir_ / "new").permissions() & fs::perms::group_all, fs::perms::none);
}

TEST_F(RegularFilesTest, AReadIsCappedAndSaysWhatWentWrong) {
  std::ofstream(dir_ / "four") << "1234";
  // The limit is inclusive: four bytes pass with a limit of 4 and are refused with 3.
  const auto four = ReadRegularFile(dir_ / "four", 4, Links::Refuse);
  ASSERT_TRUE(four) << four.error();
  EXPECT_EQ(four.value(), "1234");
  const auto over = ReadRegularFile(dir_ / "four", 3, Links::Refuse);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), "4 bytes, more than the 3 bytes allowed");
  // A file as large as it likes costs nothing to refuse: it is never read.
  {
    std::ofstream(dir_ / "huge") << "x";
  }
  // Resizing sets the length to 2^31 = 2147483648 without writing that much data. The one is
  // widened first because 2^31 does not fit in a 32-bit int.
  fs::resize_file(dir_ / "huge", std::uintmax_t{1} << 31);
  const auto huge = ReadRegularFile(dir_ / "huge", 1 << 20, Links::Refuse);
  ASSERT_FALSE(huge);
  EXPECT_THAT(huge.error(), HasSubstr("2147483648 bytes, more than the 1048576 bytes allowed"));
  // The temporary stream creates the file and closes it with nothing written, so a size of 0 meets
  // a limit of 0 and must succeed with empty text.
  std::ofstream(dir_ / "empty");
  const auto empty = ReadRegularFile(dir_ / "empty", 0, Links::Refuse);
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_EQ(empty.value(), "");
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  const auto call = CallWithin(std::chrono::seconds(10), [&] {
    const auto read = ReadRegularFile(dir_ / "fifo", 100, Links::Refuse);
    // A read that succeeds gives "read", which differs from the expected message and so fails the
    // test.
    return read ? "read" : read.error();
  });
  ASSERT_TRUE(call.finished) << "still waiting after 10 s";
  EXPECT_EQ(call.result, "a FIFO, not a regular file");
}

}  // namespace
}  // namespace velmora::platform
