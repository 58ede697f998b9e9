#include "platform/app_data_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_folder.h"

namespace quorvelin::platform {
namespace {

unsigned mode_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

TEST(PrivateFolder, MissingFoldersAreMadeForTheUserAlone) {
  testing::TempFolder temp;
  ::chmod(temp.path().c_str(), 0755);
  const auto folder = temp.path() / "share" / "app";
  EXPECT_FALSE(create_private_folder(folder));
  EXPECT_EQ(mode_of(temp.path() / "share"), 0700u);
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(temp.path()), 0755u) << "a folder that was there is not changed";

  // A folder an earlier version left open to others is closed; one that exists is no error.
  ::chmod(folder.c_str(), 0755);
  EXPECT_FALSE(create_private_folder(folder));
  EXPECT_EQ(mode_of(folder), 0700u);
}

TEST(PrivateFolder, AFileInThePlaceIsAnError) {
  testing::TempFolder temp;
  const auto file = temp.write("taken", "x");
  EXPECT_EQ(create_private_folder(file), std::errc::not_a_directory);
  EXPECT_TRUE(create_private_folder(file / "below"));
}

}  // namespace
}  // namespace quorvelin::platform
