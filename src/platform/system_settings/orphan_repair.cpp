#include "platform/system_settings/orphan_repair.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

#include "platform/powershell.h"
#include "platform/script_output.h"
#include "platform/system_settings/system_proxy.h"
#include "text/utf8.h"

namespace quorvelin::system_settings {
namespace {

constexpr int kProbeTimeoutMs = 300;

std::string settings_probe_script() {
  return platform::fill_script(
      "$p = Get-ItemProperty -Path '{}'; Write-Output ('enable=' + $p.ProxyEnable); "
      "Write-Output ('server=' + $p.ProxyServer); Write-Output ('http=' + "
      "[Environment]::GetEnvironmentVariable('HTTP_PROXY', 'User')); Write-Output ('https=' + "
      "[Environment]::GetEnvironmentVariable('HTTPS_PROXY', 'User'))",
      {platform::kInternetSettingsPath});
}

// Whether something accepts a TCP connection on 127.0.0.1:port within the time limit. The name
// in the setting is never resolved: a local proxy listens on the loopback address.
bool local_port_answers(std::uint16_t port) {
  const int socket_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (socket_fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool connected =
      ::connect(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (!connected && errno == EINPROGRESS) {
    pollfd watched{socket_fd, POLLOUT, 0};
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kProbeTimeoutMs);
    int ready = 0;
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      ready = ::poll(&watched, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
      if (ready >= 0 || errno != EINTR) break;
    }
    int error = 0;
    socklen_t length = sizeof error;
    connected = ready == 1 && ::getsockopt(socket_fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
                error == 0;
  }
  ::close(socket_fd);
  return connected;
}

// A setting is orphaned when it names a local port where nothing answers.
bool orphaned(const std::string& setting) {
  const auto port = parse_local_proxy_port(setting);
  return port && !local_port_answers(*port);
}

}  // namespace

Expected<void> clean_orphaned_proxy() {
  auto probed = platform::run_powershell(settings_probe_script());
  if (!probed) return probed.failure();
  const std::string output = text::to_valid_utf8(probed->standard_output);

  const bool enabled = platform::last_prefixed_value(output, "enable=") == "1";
  const bool internet_settings =
      enabled && orphaned(platform::last_prefixed_value(output, "server="));
  const bool http_proxy = orphaned(platform::last_prefixed_value(output, "http="));
  const bool https_proxy = orphaned(platform::last_prefixed_value(output, "https="));
  if (!internet_settings && !http_proxy && !https_proxy) return {};

  std::string cleanup;
  if (internet_settings)
    cleanup += platform::fill_script(
        "Set-ItemProperty -Path '{}' -Name ProxyEnable -Value 0; try { netsh winhttp reset proxy "
        "| Out-Null } catch {}; ",
        {platform::kInternetSettingsPath});
  if (http_proxy) cleanup += "[Environment]::SetEnvironmentVariable('HTTP_PROXY', $null, 'User'); ";
  if (https_proxy) {
    cleanup += "[Environment]::SetEnvironmentVariable('HTTPS_PROXY', $null, 'User'); ";
    if (http_proxy) cleanup += "[Environment]::SetEnvironmentVariable('NO_PROXY', $null, 'User'); ";
  }

  auto cleaned = platform::run_powershell(cleanup);
  if (!cleaned) return cleaned.failure();
  if (cleaned->status != 0)
    return fail("Failed to clean orphaned proxy: " + text::to_valid_utf8(cleaned->standard_error));
  return {};
}

}  // namespace quorvelin::system_settings
