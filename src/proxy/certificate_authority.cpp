#include "proxy/certificate_authority.h"

#include <fcntl.h>
#include <openssl/ec.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>

#include "platform/app_data_dir.h"
#include "platform/regular_file.h"
#include "text/utf8.h"

namespace quorvelin::proxy {
namespace {

namespace fs = std::filesystem;
using NameHandle = std::unique_ptr<X509_NAME, OpenSslFree<X509_NAME_free>>;
using OctetsHandle = std::unique_ptr<ASN1_OCTET_STRING, OpenSslFree<ASN1_OCTET_STRING_free>>;

constexpr long kCaValidityDays = 3650;

// Two processes or two commands may find the authority missing at once; one generates.
std::mutex& generation_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Both files are a few hundred bytes; anything far larger is not an authority of ours.
constexpr std::size_t kMaxCaFileBytes = 1024 * 1024;

// Regular files only and bounded, so a FIFO or device in the file's place cannot hold a start.
Expected<std::string> read_text(const fs::path& path) {
  auto text = platform::read_regular_file(path, kMaxCaFileBytes);
  if (!text) return text.failure();
  if (!text::is_valid_utf8(*text)) return fail("the file is not valid UTF-8 text");
  return text;
}

// OpenSSL's default would ask a terminal for the pass phrase and wait for good; an encrypted
// file fails to parse instead.
int refuse_pass_phrase(char*, int, int, void*) {
  return -1;
}

std::string utc_text(const ASN1_TIME* time) {
  std::tm parts{};
  if (ASN1_TIME_to_tm(time, &parts) != 1) return "an unreadable date";
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
  return text;
}

// What makes every client refuse the certificates this authority signs; nothing when it is fit.
std::optional<std::string> unfit_authority(X509* certificate) {
  if (X509_cmp_current_time(X509_get0_notAfter(certificate)) < 0)
    return "the CA certificate expired on " + utc_text(X509_get0_notAfter(certificate));
  if (X509_cmp_current_time(X509_get0_notBefore(certificate)) > 0)
    return "the CA certificate is not valid before " + utc_text(X509_get0_notBefore(certificate));
  bool signs_certificates = (X509_get_extension_flags(certificate) & EXFLAG_CA) != 0 &&
                            (X509_get_key_usage(certificate) & KU_KEY_CERT_SIGN) != 0;
  if (!signs_certificates) return std::string("the certificate is not a certificate authority");
  return std::nullopt;
}

// Writes the whole text beside the target and renames it over, so no reader sees half a file.
Expected<void> write_whole(const fs::path& path, std::string_view text, mode_t mode) {
  fs::path temporary = path;
  temporary += ".tmp";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return fail(std::strerror(errno));
  std::size_t written = 0;
  while (written < text.size()) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::string error = std::strerror(errno);
      ::close(fd);
      ::unlink(temporary.c_str());
      return fail(error);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0 || ::close(fd) != 0) {
    std::string error = std::strerror(errno);
    ::unlink(temporary.c_str());
    return fail(error);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    std::string error = std::strerror(errno);
    ::unlink(temporary.c_str());
    return fail(error);
  }
  return {};
}

std::string with_crlf(std::string_view pem) {
  std::string out;
  out.reserve(pem.size() + pem.size() / 64 + 4);
  for (char c : pem) {
    if (c == '\n') out += '\r';
    if (c != '\r') out += c;
  }
  return out;
}

template <class Write>
Expected<std::string> to_pem(Write write) {
  BioHandle bio(BIO_new(BIO_s_mem()));
  if (!bio || write(bio.get()) != 1) return fail(openssl_error());
  char* data = nullptr;
  long length = BIO_get_mem_data(bio.get(), &data);
  return with_crlf(std::string_view(data, static_cast<std::size_t>(length)));
}

Expected<KeyHandle> generate_p256_key() {
  KeyHandle key(EVP_EC_gen("P-256"));
  if (!key) return fail(openssl_error());
  return key;
}

// SHA-256 of the uncompressed public point, the source of the serial and the key identifier.
Expected<std::array<unsigned char, SHA256_DIGEST_LENGTH>> public_key_digest(EVP_PKEY* key) {
  unsigned char* point = nullptr;
  std::size_t length = EVP_PKEY_get1_encoded_public_key(key, &point);
  if (length == 0) return fail(openssl_error());
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(point, length, digest.data());
  OPENSSL_free(point);
  return digest;
}

Expected<CertificateHandle> generate_ca_certificate(EVP_PKEY* key) {
  auto digest = public_key_digest(key);
  if (!digest) return digest.failure();
  CertificateHandle certificate(X509_new());
  if (!certificate) return fail(openssl_error());
  X509* cert = certificate.get();

  std::array<unsigned char, 20> serial{};
  std::copy_n(digest->begin(), serial.size(), serial.begin());
  serial[0] &= 0x7F;
  std::unique_ptr<BIGNUM, OpenSslFree<BN_free>> serial_number(
      BN_bin2bn(serial.data(), static_cast<int>(serial.size()), nullptr));

  NameHandle name(X509_NAME_new());
  auto add_name = [&](int nid, std::string_view value) {
    return X509_NAME_add_entry_by_NID(name.get(), nid, V_ASN1_UTF8STRING,
                                      reinterpret_cast<const unsigned char*>(value.data()),
                                      static_cast<int>(value.size()), -1, 0) == 1;
  };
  OctetsHandle key_id(ASN1_OCTET_STRING_new());
  bool built =
      serial_number && name && key_id && X509_set_version(cert, X509_VERSION_3) == 1 &&
      BN_to_ASN1_INTEGER(serial_number.get(), X509_get_serialNumber(cert)) != nullptr &&
      add_name(NID_commonName, "Quorvelin Proxy CA") && add_name(NID_organizationName, "Tolvaro") &&
      X509_set_subject_name(cert, name.get()) == 1 && X509_set_issuer_name(cert, name.get()) == 1 &&
      X509_gmtime_adj(X509_getm_notBefore(cert), 0) != nullptr &&
      X509_time_adj_ex(X509_getm_notAfter(cert), kCaValidityDays, 0, nullptr) != nullptr &&
      X509_set_pubkey(cert, key) == 1 &&
      add_extension(cert, cert, NID_key_usage, "critical,digitalSignature,keyCertSign,cRLSign") &&
      add_extension(cert, cert, NID_basic_constraints, "critical,CA:TRUE") &&
      ASN1_OCTET_STRING_set(key_id.get(), digest->data(), 20) == 1 &&
      X509_add1_ext_i2d(cert, NID_subject_key_identifier, key_id.get(), 0, X509V3_ADD_DEFAULT) ==
          1 &&
      X509_sign(cert, key, EVP_sha256()) > 0;
  if (!built) return fail(openssl_error());
  return certificate;
}

struct PemPair {
  std::string certificate;
  std::string key;
};

Expected<PemPair> generate_and_write(const CaPaths& paths) {
  std::error_code error;
  error = platform::create_private_folder(paths.folder);
  if (error) return fail("Failed to create CA directory: " + error.message());
  fs::permissions(paths.folder, fs::perms::owner_all, fs::perm_options::replace, error);
  if (error) return fail("Failed to create CA directory: " + error.message());

  auto key = generate_p256_key();
  if (!key) return fail("Failed to generate key pair: " + key.error());
  auto certificate = generate_ca_certificate(key->get());
  if (!certificate) return fail("Failed to generate CA certificate: " + certificate.error());

  auto certificate_pem =
      to_pem([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate->get()); });
  if (!certificate_pem)
    return fail("Failed to generate CA certificate: " + certificate_pem.error());
  auto key_pem = to_pem([&](BIO* bio) {
    return PEM_write_bio_PrivateKey(bio, key->get(), nullptr, nullptr, 0, nullptr, nullptr);
  });
  if (!key_pem) return fail("Failed to generate key pair: " + key_pem.error());

  if (auto written = write_whole(paths.certificate, *certificate_pem, 0644); !written)
    return fail("Failed to write CA cert: " + written.error());
  if (auto written = write_whole(paths.key, *key_pem, 0600); !written)
    return fail("Failed to write CA key: " + written.error());
  return PemPair{std::move(*certificate_pem), std::move(*key_pem)};
}

bool path_exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

}  // namespace

CaPaths ca_paths(const fs::path& app_data_dir) {
  fs::path folder = app_data_dir / "proxy";
  return {folder, folder / "ca.pem", folder / "ca.key"};
}

Expected<std::shared_ptr<ProxyCertificateAuthority>> load_or_generate_ca(
    const fs::path& app_data_dir) {
  CaPaths paths = ca_paths(app_data_dir);
  PemPair pems;
  {
    std::lock_guard lock(generation_mutex());
    if (path_exists(paths.certificate) && path_exists(paths.key)) {
      auto certificate = read_text(paths.certificate);
      if (!certificate) return fail("Failed to read CA cert: " + certificate.error());
      auto key = read_text(paths.key);
      if (!key) return fail("Failed to read CA key: " + key.error());
      pems = {std::move(*certificate), std::move(*key)};
    } else {
      auto generated = generate_and_write(paths);
      if (!generated) return generated.failure();
      pems = std::move(*generated);
    }
  }

  BioHandle key_bio(BIO_new_mem_buf(pems.key.data(), static_cast<int>(pems.key.size())));
  KeyHandle key(key_bio
                    ? PEM_read_bio_PrivateKey(key_bio.get(), nullptr, refuse_pass_phrase, nullptr)
                    : nullptr);
  if (!key) return fail("Failed to parse CA key: " + openssl_error("no private key found"));

  BioHandle certificate_bio(
      BIO_new_mem_buf(pems.certificate.data(), static_cast<int>(pems.certificate.size())));
  CertificateHandle certificate(certificate_bio ? PEM_read_bio_X509(certificate_bio.get(), nullptr,
                                                                    refuse_pass_phrase, nullptr)
                                                : nullptr);
  if (!certificate)
    return fail("Failed to create issuer: " + openssl_error("no certificate found"));
  if (X509_check_private_key(certificate.get(), key.get()) != 1) {
    ERR_clear_error();
    return fail(std::string("Failed to create issuer: the certificate does not belong to the key"));
  }
  if (auto unfit = unfit_authority(certificate.get()))
    return fail("Failed to create issuer: " + *unfit +
                "; remove ca.pem and ca.key to have a new authority made");

  auto leaf_key = generate_p256_key();
  if (!leaf_key) return fail("Failed to generate key pair: " + leaf_key.error());
  return std::make_shared<ProxyCertificateAuthority>(std::move(certificate), std::move(key),
                                                     std::move(*leaf_key));
}

}  // namespace quorvelin::proxy
