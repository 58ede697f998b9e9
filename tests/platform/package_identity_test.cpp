#include "platform/package_identity.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/app_data_dir.h"

namespace quorvelin::platform {
namespace {

TEST(PackageIdentity, OnlyProgramsInstalledUnderUsrArePackaged) {
  struct Case {
    const char* path;
    bool packaged;
  };
  const Case cases[] = {
      {"/usr/bin/quorvelin", true},
      {"/usr/lib/quorvelin/quorvelin", true},
      {"/usr/local/bin/quorvelin", false},
      {"/home/ana/quorvelin/build/release/src/quorvelin", false},
      {"/opt/quorvelin/quorvelin", false},
      {"/usr/../home/ana/quorvelin", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(package_full_name_status_for(c.path),
              c.packaged ? kErrorInsufficientBuffer : kAppModelErrorNoPackage)
        << c.path;
  }
}

TEST(PackageIdentity, TheTestProgramItselfIsNotPackaged) {
  EXPECT_EQ(current_package_full_name_status(), kAppModelErrorNoPackage);
}

TEST(AppDataDir, FollowsXdgDataHomeAndFallsBackToHome) {
  ::setenv("XDG_DATA_HOME", "/tmp/data-home", 1);
  EXPECT_EQ(app_data_dir()->string(), "/tmp/data-home/invalid.tolvaro.quorvelin");
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
  ::setenv("HOME", "/home/ana", 1);
  EXPECT_EQ(app_data_dir()->string(), "/home/ana/.local/share/invalid.tolvaro.quorvelin");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(app_data_dir()->string(), "/home/ana/.local/share/invalid.tolvaro.quorvelin");
}

}  // namespace
}  // namespace quorvelin::platform
