#include "platform/system_settings/ca_install.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <system_error>

#include "platform/powershell.h"
#include "platform/script_output.h"
#include "text/utf8.h"

// Windows shows a console for these runs and none for the settings scripts; there is no window
// to show here, so they go through the same runner.

namespace quorvelin::system_settings {
namespace {

constexpr std::string_view kNotInstalled =
    "Certificate was not installed. Please approve the administrator prompt when it appears and "
    "try again.";
constexpr std::string_view kNotRemoved =
    "Certificate was not removed. Please approve the administrator prompt when it appears and try "
    "again.";
constexpr std::string_view kNoThumbprint =
    "Could not read certificate thumbprint \xE2\x80\x94 is the CA cert file present?";

std::string escaped_path(const std::filesystem::path& path) {
  return platform::escape_powershell_literal(text::to_valid_utf8(path.string()));
}

bool is_thumbprint(std::string_view text) {
  if (text.size() != 40) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// The count a store query prints, or nothing when it could not run or printed no number.
std::optional<std::uint32_t> query_count(const std::string& script) {
  auto ran = platform::start_powershell(script);
  if (!ran || ran->status != 0) return std::nullopt;
  return parse_certificate_count(text::to_valid_utf8(ran->standard_output));
}

// The install script's file: a name of its own in the temporary folder, created exclusively and
// readable by this user alone, removed whichever way the install ends.
class ScriptFile {
 public:
  static Expected<ScriptFile> write(std::string_view content) {
    std::error_code error;
    const auto folder = std::filesystem::temp_directory_path(error);
    if (error) return fail("Failed to write install script: " + error.message());
    std::string name = (folder / "quorvelin_install_ca_XXXXXX.ps1").string();
    const int fd = ::mkstemps(name.data(), 4);  // mode 0600, O_EXCL
    if (fd < 0)
      return fail("Failed to write install script: " + std::system_category().message(errno));
    ScriptFile file(name);
    std::string_view left = content;
    while (!left.empty()) {
      const ssize_t written = ::write(fd, left.data(), left.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        const int reason = errno;
        ::close(fd);
        return fail("Failed to write install script: " + std::system_category().message(reason));
      }
      left.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::close(fd) != 0)
      return fail("Failed to write install script: " + std::system_category().message(errno));
    return file;
  }

  ScriptFile(ScriptFile&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  ScriptFile& operator=(ScriptFile&&) = delete;
  ~ScriptFile() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit ScriptFile(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace

std::string install_script(const std::filesystem::path& certificate) {
  return platform::fill_script(
      "try {\r\n"
      "$null = Import-Certificate -FilePath '{}' -CertStoreLocation Cert:\\LocalMachine\\Root\r\n"
      "} catch {\r\n"
      "certutil.exe -f -addstore Root '{}' | Out-Null\r\n"
      "}\r\n",
      {escaped_path(certificate), escaped_path(certificate)});
}

std::string install_launch_command(const std::filesystem::path& script) {
  return "Start-Process powershell -ArgumentList "
         "@('-NoProfile','-NonInteractive','-ExecutionPolicy','Bypass','-File','\"" +
         escaped_path(script) + "\"') -Verb RunAs -Wait";
}

std::string thumbprint_script(const std::filesystem::path& certificate) {
  return "(New-Object System.Security.Cryptography.X509Certificates.X509Certificate2 '" +
         escaped_path(certificate) + "').Thumbprint";
}

std::string removal_script(std::string_view thumbprint) {
  return platform::fill_script(
      "Start-Process certutil -ArgumentList '-delstore','root','{}' -Verb RunAs -Wait",
      {thumbprint});
}

std::string thumbprint_count_script(std::string_view thumbprint) {
  return platform::fill_script(
      "(Get-ChildItem Cert:\\LocalMachine\\Root | Where-Object { $_.Thumbprint -eq '{}' } | "
      "Measure-Object).Count",
      {thumbprint});
}

std::optional<std::uint32_t> parse_certificate_count(std::string_view output) {
  const auto count = platform::parse_unsigned_decimal(platform::trim_space(output), UINT32_MAX);
  if (!count) return std::nullopt;
  return static_cast<std::uint32_t>(*count);
}

bool is_ca_installed(const std::filesystem::path& certificate, const std::filesystem::path& key) {
  std::error_code error;
  if (!std::filesystem::exists(certificate, error) || !std::filesystem::exists(key, error))
    return false;
  const auto count = query_count(std::string(kInstalledCountScript));
  return count && *count > 0;
}

// Runs the install script elevated and waits for it; the script file is gone when this returns.
Expected<void> run_elevated_install(const std::filesystem::path& certificate) {
  auto script = ScriptFile::write(install_script(certificate));
  if (!script) return script.failure();
  auto launched = platform::start_powershell(install_launch_command(script->path()));
  if (!launched) return fail("Failed to launch certificate installer: " + launched.error());
  return {};
}

Expected<void> install_ca_certificate(const std::filesystem::path& certificate,
                                      const std::filesystem::path& key) {
  if (auto ran = run_elevated_install(certificate); !ran) return ran;
  // A declined prompt or a failed import shows only in the store.
  if (!is_ca_installed(certificate, key)) return fail(std::string(kNotInstalled));
  return {};
}

Expected<void> uninstall_ca_certificate(const std::filesystem::path& certificate) {
  auto read = platform::start_powershell(thumbprint_script(certificate));
  if (!read) return fail("Failed to read certificate thumbprint: " + read.error());
  const std::string printed = text::to_valid_utf8(read->standard_output);
  const std::string thumbprint(platform::trim_space(printed));
  // Only a real thumbprint goes into the elevated command line.
  if (!is_thumbprint(thumbprint)) return fail(std::string(kNoThumbprint));

  auto removed = platform::start_powershell(removal_script(thumbprint));
  if (!removed) return fail("Failed to run certutil: " + removed.error());
  const auto remaining = query_count(thumbprint_count_script(thumbprint));
  if (!remaining || *remaining != 0) return fail(std::string(kNotRemoved));
  return {};
}

}  // namespace quorvelin::system_settings
