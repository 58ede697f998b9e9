/*
 * Picks the folder for downloads and a free file name in it. download_folder reads the user's
 * settings file and falls back to a folder under home. safe_file_name cuts a suggested name down
 * to one path component, which unused_file_path then numbers until no entry has it; neither
 * function creates a file.
 */
#include "platform/download_folder.h"

#include <cstdlib>
#include <fstream>
#include <optional>

namespace quorvelin::platform {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> environment_folder(const char* name) {
  const char* value = std::getenv(name);
  // Unset, empty and relative values all count as missing.
  if (!value || *value != '/') return std::nullopt;
  return fs::path(value);
}

// The value of XDG_DOWNLOAD_DIR in user-dirs.dirs: a quoted "$HOME/..." or absolute path.
std::optional<fs::path> user_dirs_entry(const fs::path& file, const fs::path& home) {
  std::ifstream in(file);
  std::string line;
  constexpr std::string_view kKey = "XDG_DOWNLOAD_DIR=";
  while (std::getline(in, line)) {
    std::string_view text = line;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (!text.starts_with(kKey)) continue;
    text.remove_prefix(kKey.size());
    // The first line with the key decides: a malformed value ends the search, and later lines are
    // not tried.
    if (text.empty() || text.front() != '"') return std::nullopt;
    std::string value;
    for (std::size_t i = 1; i < text.size() && text[i] != '"'; ++i) {
      // A backslash stands for the character after it, so an escaped quote does not end the value.
      if (text[i] == '\\' && i + 1 < text.size()) ++i;
      value += text[i];
    }
    // For "$HOME/Files" the rest is "/Files". Its leading slash must go, because joining an
    // absolute path would replace the home folder.
    if (value.starts_with("$HOME")) return home / fs::path(value.substr(5)).relative_path();
    if (value.starts_with("/")) return fs::path(value);
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

Expected<fs::path> download_folder() {
  auto home = environment_folder("HOME");
  if (!home) return fail("cannot find the home folder (HOME is not set)");
  fs::path config = environment_folder("XDG_CONFIG_HOME").value_or(*home / ".config");
  // A download folder set to the home folder itself means none is set.
  if (auto named = user_dirs_entry(config / "user-dirs.dirs", *home);
      named && (named->lexically_normal() / "") != (home->lexically_normal() / ""))
    return *named;
  return *home / "Downloads";
}

std::string safe_file_name(std::string_view suggested) {
  // Both kinds of slash separate folders here: "a\b/c.txt" becomes "c.txt".
  if (auto slash = suggested.find_last_of("/\\"); slash != std::string_view::npos)
    suggested.remove_prefix(slash + 1);
  std::string name;
  // Through unsigned char the bytes of UTF-8 letters are 0x80 and up, so they are kept.
  for (char c : suggested)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) name += c;
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  // Names made only of dots and spaces, such as "..", end up here.
  if (name.empty()) return "download";
  return name;
}

fs::path unused_file_path(const fs::path& folder, std::string_view name) {
  fs::path first = folder / std::string(name);
  std::error_code error;
  // symlink_status does not follow links, so a link whose target is gone still counts as a taken
  // name.
  if (!fs::exists(fs::symlink_status(first, error))) return first;
  std::string base(name);
  std::string extension;
  // "report.tar.gz" keeps its whole extension; a leading dot is part of the name.
  if (auto dot = base.find('.', 1); dot != std::string::npos) {
    // The extension is copied before the base is cut. "report.tar.gz" gives "report (1).tar.gz",
    // and ".profile" gives ".profile (1)".
    extension = base.substr(dot);
    base.resize(dot);
  }
  for (int number = 1;; ++number) {
    fs::path candidate = folder / (base + " (" + std::to_string(number) + ")" + extension);
    if (!fs::exists(fs::symlink_status(candidate, error))) return candidate;
  }
}

}  // namespace quorvelin::platform
