#include "platform/secret_store.h"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "platform/app_data_dir.h"

namespace quorvelin::platform {
namespace {

const SecretSchema* schema() {
  static const SecretSchema kSchema = {
      "invalid.tolvaro.quorvelin.Secret",
      SECRET_SCHEMA_NONE,
      {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &kSchema;
}

// Without a session bus no Secret Service can answer; asking would only try to start one.
bool session_bus_present() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return address && *address;
}

// The service's answer, or nothing when no service could be reached.
template <class Call>
bool with_service(Call call) {
  if (!session_bus_present()) return false;
  GError* error = nullptr;
  call(&error);
  if (!error) return true;
  g_error_free(error);
  return false;
}

using SecretFile = nlohmann::json;

Expected<SecretFile> read_file(const std::filesystem::path& file) {
  std::error_code missing;
  if (!std::filesystem::exists(file, missing)) return SecretFile::object();
  std::ifstream in(file, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto parsed = SecretFile::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object())
    return fail("the protected storage file " + file.string() + " is damaged");
  return parsed;
}

// Written to a 0600 file beside the final one, then moved over it: a failed write leaves the
// previous content whole.
Expected<void> write_file(const std::filesystem::path& file, const SecretFile& content) {
  std::error_code error = create_private_folder(file.parent_path());
  if (error) return fail("cannot create " + file.parent_path().string() + ": " + error.message());
  std::string temporary = file.string() + ".tmp";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return fail("cannot write " + temporary + ": " + std::strerror(errno));
  ::fchmod(fd, 0600);
  std::string text = content.dump();
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      int saved = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      return fail("cannot write " + temporary + ": " + std::strerror(saved));
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (!synced || ::rename(temporary.c_str(), file.c_str()) != 0) {
    int saved = errno;
    ::unlink(temporary.c_str());
    return fail("cannot write " + file.string() + ": " + std::strerror(saved));
  }
  return {};
}

}  // namespace

SecretStore::SecretStore(std::filesystem::path fallback_file)
    : fallback_file_(std::move(fallback_file)) {}

Expected<std::optional<std::string>> SecretStore::get(const std::string& key) {
  std::optional<std::string> found;
  if (with_service([&](GError** error) {
        gchar* value =
            secret_password_lookup_sync(schema(), nullptr, error, "key", key.c_str(), nullptr);
        if (value) found = value;
        secret_password_free(value);
      }))
    return found;
  std::lock_guard lock(mutex_);
  auto content = read_file(fallback_file_);
  if (!content) return content.failure();
  auto entry = content->find(key);
  if (entry != content->end() && entry->is_string()) found = entry->get<std::string>();
  return found;
}

Expected<void> SecretStore::set(const std::string& key, const std::string& value) {
  std::string label = "Quorvelin: " + key;
  if (with_service([&](GError** error) {
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                   value.c_str(), nullptr, error, "key", key.c_str(), nullptr);
      }))
    return {};
  std::lock_guard lock(mutex_);
  auto content = read_file(fallback_file_);
  if (!content) return content.failure();
  (*content)[key] = value;
  return write_file(fallback_file_, *content);
}

Expected<void> SecretStore::remove(const std::string& key) {
  if (with_service([&](GError** error) {
        secret_password_clear_sync(schema(), nullptr, error, "key", key.c_str(), nullptr);
      }))
    return {};
  std::lock_guard lock(mutex_);
  auto content = read_file(fallback_file_);
  if (!content) return content.failure();
  if (!content->contains(key)) return {};
  content->erase(key);
  return write_file(fallback_file_, *content);
}

}  // namespace quorvelin::platform
