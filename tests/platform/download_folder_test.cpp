#include "platform/download_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>

namespace quorvelin::platform {
namespace {

namespace fs = std::filesystem;

// A home with its own configuration folder, set as HOME and XDG_CONFIG_HOME while it lives.
class FakeHome {
 public:
  FakeHome() : root_(fs::temp_directory_path() / ("quorvelin-home-" + std::to_string(getpid()))) {
    fs::create_directories(root_ / ".config");
    setenv("HOME", root_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / ".config").c_str(), 1);
  }
  ~FakeHome() {
    fs::remove_all(root_);
    if (home_) setenv("HOME", home_->c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  void user_dirs(const std::string& text) const {
    std::ofstream(root_ / ".config/user-dirs.dirs") << text;
  }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
  std::optional<std::string> home_ =
      std::getenv("HOME") ? std::optional<std::string>(std::getenv("HOME")) : std::nullopt;
};

TEST(DownloadFolder, FollowsUserDirsElseDownloadsInTheHome) {
  FakeHome home;
  const std::pair<std::string, fs::path> cases[] = {
      {"", home.root() / "Downloads"},
      {"# "
       "xdg-user-dirs\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/"
       "Transferências\"\n",
       home.root() / "Transferências"},
      {"XDG_DOWNLOAD_DIR=\"/srv/shared downloads\"\n", "/srv/shared downloads"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/with \\\"quote\"\n", home.root() / "with \"quote"},
      // Set to the home itself: the user turned the folder off.
      {"XDG_DOWNLOAD_DIR=\"$HOME/\"\n", home.root() / "Downloads"},
      {"XDG_DOWNLOAD_DIR=relative\n", home.root() / "Downloads"},
  };
  for (const auto& [file, folder] : cases) {
    home.user_dirs(file);
    auto found = download_folder();
    ASSERT_TRUE(found) << file;
    EXPECT_EQ(*found, folder) << file;
  }
}

TEST(DownloadFolder, APageNamedFileStaysInsideTheFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"report.json", "report.json"},
      {"../../.bashrc", ".bashrc"},
      {"/etc/passwd", "passwd"},
      {"..\\..\\win.ini", "win.ini"},
      {"..", "download"},
      {".", "download"},
      {"", "download"},
      {"a\nb\tc.txt", "abc.txt"},
      {"  spaced name.txt  ", "spaced name.txt"},
      {"folder/", "download"},
  };
  for (const auto& [suggested, safe] : cases)
    EXPECT_EQ(safe_file_name(suggested), safe) << suggested;
}

TEST(DownloadFolder, AnExistingFileGetsANumberedNeighbour) {
  FakeHome home;
  const fs::path folder = home.root() / "Downloads";
  fs::create_directories(folder);
  EXPECT_EQ(unused_file_path(folder, "traffic.har"), folder / "traffic.har");
  std::ofstream(folder / "traffic.har") << "first";
  EXPECT_EQ(unused_file_path(folder, "traffic.har"), folder / "traffic (1).har");
  std::ofstream(folder / "traffic (1).har") << "second";
  EXPECT_EQ(unused_file_path(folder, "traffic.har"), folder / "traffic (2).har");
  std::ofstream(folder / "rows.tar.gz") << "";
  EXPECT_EQ(unused_file_path(folder, "rows.tar.gz"), folder / "rows (1).tar.gz");
  std::ofstream(folder / ".env") << "";
  EXPECT_EQ(unused_file_path(folder, ".env"), folder / ".env (1)");
  // A dangling link is a name taken too.
  fs::create_symlink(folder / "nowhere", folder / "link.txt");
  EXPECT_EQ(unused_file_path(folder, "link.txt"), folder / "link (1).txt");
}

}  // namespace
}  // namespace quorvelin::platform
