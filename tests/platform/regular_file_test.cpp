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

// A file is read at the size it gives, in one go, and then to its end: also one that has grown or
// shrunk since, as the system's own files seem to (their sizes tell nothing of their content).
TEST(RegularFile, ReadsToTheEndWhateverSizeTheFileGave) {
  struct Case {
    std::filesystem::path path;
    std::string_view starts_with;
  } cases[] = {
      {"/proc/self/status", "Name:"},                       // gives 0 bytes and has more
      {"/sys/kernel/mm/transparent_hugepage/enabled", ""},  // gives a page and has a line
  };
  for (const Case& c : cases) {
    if (!std::filesystem::exists(c.path)) continue;
    std::error_code error;
    const auto given = std::filesystem::file_size(c.path, error);
    auto content = read_regular_file(c.path, std::size_t{1} << 20);
    ASSERT_TRUE(content) << c.path << ": " << content.error();
    EXPECT_TRUE(content->starts_with(c.starts_with)) << c.path;
    EXPECT_FALSE(content->empty()) << c.path;
    EXPECT_NE(content->size(), given) << c.path << " gave its true size: the case shows nothing";
    EXPECT_EQ(content->find('\0'), std::string::npos) << c.path << ": bytes past the content";
  }
  auto too_large = read_regular_file("/proc/self/status", 8);
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error(), "file is larger than 8 bytes");
}

TEST(RegularFile, KeepsTheRoomAskedForPastTheContent) {
  testing::TempFolder temp;
  const std::string text(100000, 'x');
  const auto file = temp.write("store.json", text);
  auto content = read_regular_file_if_present(file, std::size_t{1} << 20,
                                              [](std::size_t size) { return size / 2; });
  ASSERT_TRUE(content && *content);
  EXPECT_EQ(**content, text);
  EXPECT_GE((*content)->capacity(), text.size() + text.size() / 2);
}

}  // namespace
}  // namespace quorvelin::platform
