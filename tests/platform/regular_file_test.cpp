#include "platform/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_folder.h"

namespace quorvelin::platform {
namespace {

TEST(RegularFile, ReadsAFileWithinItsBound) {
  testing::TempFolder temp;
  const auto file = temp.write("key.pem", std::string("a\0b", 3));
  auto content = read_regular_file(file, 3);
  ASSERT_TRUE(content) << content.error();
  EXPECT_EQ(*content, std::string("a\0b", 3));

  auto too_large = read_regular_file(file, 2);
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error(), "file is larger than 2 bytes");
}

// None of these may block, grow without bound or throw: each is one clear failure.
TEST(RegularFile, RefusesWhatIsNotARegularFile) {
  testing::TempFolder temp;
  const auto fifo = temp.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::filesystem::path path;
    std::string error;
  } cases[] = {
      {temp.path(), "not a regular file"},
      {fifo, "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {temp.path() / "absent", "No such file or directory"},
  };
  for (const auto& c : cases) {
    auto content = read_regular_file(c.path, std::size_t{1} << 20);
    ASSERT_FALSE(content) << c.path;
    EXPECT_EQ(content.error(), c.error) << c.path;
  }
}

TEST(RegularFile, AnAbsentFileIsNoContentWhenThatIsAllowed) {
  testing::TempFolder temp;
  auto absent = read_regular_file_if_present(temp.path() / "absent", 10);
  ASSERT_TRUE(absent) << absent.error();
  EXPECT_FALSE(*absent);
  EXPECT_FALSE(read_regular_file_if_present(temp.path(), 10));
}

}  // namespace
}  // namespace quorvelin::platform
