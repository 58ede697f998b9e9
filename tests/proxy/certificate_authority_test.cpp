#include "proxy/certificate_authority.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace quorvelin::proxy {
namespace {

using testing::TempFolder;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const std::filesystem::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

CertificateHandle parse_certificate(const std::string& pem) {
  BioHandle bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  return CertificateHandle(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

std::string name_entry(X509_NAME* name, int nid) {
  int index = X509_NAME_get_index_by_NID(name, nid, -1);
  if (index < 0) return "";
  ASN1_STRING* value = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
  EXPECT_EQ(ASN1_STRING_type(value), V_ASN1_UTF8STRING);
  return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)),
                     static_cast<std::size_t>(ASN1_STRING_length(value)));
}

std::string bytes_of(const ASN1_STRING* value) {
  return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)),
                     static_cast<std::size_t>(ASN1_STRING_length(value)));
}

// Replaces ca.pem with a certificate for the same key, valid from `from` to `to` seconds from
// now, with the basic constraint `ca`; what an older or a foreign authority file may hold.
void rewrite_certificate(const CaPaths& paths, long from, long to, bool ca) {
  std::string key_pem = read_file(paths.key);
  BioHandle key_bio(BIO_new_mem_buf(key_pem.data(), static_cast<int>(key_pem.size())));
  KeyHandle key(PEM_read_bio_PrivateKey(key_bio.get(), nullptr, nullptr, nullptr));
  ASSERT_TRUE(key);
  CertificateHandle cert(X509_new());
  X509_set_version(cert.get(), X509_VERSION_3);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 7);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_NID(name, NID_commonName, MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>("Old"), -1, -1, 0);
  X509_set_issuer_name(cert.get(), name);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), from);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), to);
  X509_set_pubkey(cert.get(), key.get());
  ASSERT_TRUE(add_extension(cert.get(), cert.get(), NID_basic_constraints,
                            ca ? "critical,CA:TRUE" : "critical,CA:FALSE"));
  ASSERT_GT(X509_sign(cert.get(), key.get(), EVP_sha256()), 0);
  BioHandle out(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(out.get(), cert.get());
  char* data = nullptr;
  long length = BIO_get_mem_data(out.get(), &data);
  write_file(paths.certificate, std::string_view(data, static_cast<std::size_t>(length)));
}

// The same key, encrypted with a pass phrase.
std::string encrypted_key(const CaPaths& paths) {
  std::string key_pem = read_file(paths.key);
  BioHandle key_bio(BIO_new_mem_buf(key_pem.data(), static_cast<int>(key_pem.size())));
  KeyHandle key(PEM_read_bio_PrivateKey(key_bio.get(), nullptr, nullptr, nullptr));
  BioHandle out(BIO_new(BIO_s_mem()));
  char phrase[] = "phrase";
  PEM_write_bio_PKCS8PrivateKey(out.get(), key.get(), EVP_aes_256_cbc(), phrase, 6, nullptr,
                                nullptr);
  char* data = nullptr;
  long length = BIO_get_mem_data(out.get(), &data);
  return std::string(data, static_cast<std::size_t>(length));
}

TEST(CertificateAuthority, FirstUseGeneratesTheSpecifiedCertificate) {
  TempFolder data;
  auto base = data.path() / "nested" / "app";
  time_t before = time(nullptr);
  auto authority = load_or_generate_ca(base);
  ASSERT_TRUE(authority) << authority.error();
  CaPaths paths = ca_paths(base);
  std::string pem = read_file(paths.certificate);
  std::string key_pem = read_file(paths.key);

  for (const std::string* text : {&pem, &key_pem}) {
    ASSERT_TRUE(text->ends_with("\r\n"));
    std::size_t lines = 0;
    for (std::size_t at = text->find('\n'); at != std::string::npos;
         at = text->find('\n', at + 1)) {
      EXPECT_EQ((*text)[at - 1], '\r');
      ++lines;
    }
    EXPECT_GT(lines, 3u);
  }
  EXPECT_TRUE(key_pem.starts_with("-----BEGIN PRIVATE KEY-----\r\n"));
  struct stat key_stat {};
  ASSERT_EQ(stat(paths.key.c_str(), &key_stat), 0);
  EXPECT_EQ(key_stat.st_mode & 0777, 0600u);
  struct stat folder_stat {};
  ASSERT_EQ(stat(paths.folder.c_str(), &folder_stat), 0);
  EXPECT_EQ(folder_stat.st_mode & 0777, 0700u);

  CertificateHandle cert = parse_certificate(pem);
  ASSERT_TRUE(cert);
  EXPECT_EQ(X509_get_version(cert.get()), X509_VERSION_3);
  EXPECT_EQ(name_entry(X509_get_subject_name(cert.get()), NID_commonName), "Quorvelin Proxy CA");
  EXPECT_EQ(name_entry(X509_get_subject_name(cert.get()), NID_organizationName), "Tolvaro");
  EXPECT_EQ(X509_NAME_cmp(X509_get_subject_name(cert.get()), X509_get_issuer_name(cert.get())), 0);
  EXPECT_EQ(X509_get_signature_nid(cert.get()), NID_ecdsa_with_SHA256);

  EVP_PKEY* key = X509_get0_pubkey(cert.get());
  char curve[64] = {};
  EVP_PKEY_get_group_name(key, curve, sizeof curve, nullptr);
  EXPECT_STREQ(curve, "prime256v1");
  unsigned char* point = nullptr;
  std::size_t point_length = EVP_PKEY_get1_encoded_public_key(key, &point);
  ASSERT_EQ(point_length, 65u);
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(point, point_length, digest);
  OPENSSL_free(point);
  std::string expected_id(reinterpret_cast<char*>(digest), 20);
  std::string expected_serial = expected_id;
  expected_serial[0] = static_cast<char>(expected_serial[0] & 0x7F);
  EXPECT_EQ(bytes_of(X509_get0_subject_key_id(cert.get())), expected_id);
  std::unique_ptr<BIGNUM, OpenSslFree<BN_free>> serial(
      ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert.get()), nullptr));
  std::string serial_bytes(static_cast<std::size_t>(BN_num_bytes(serial.get())), '\0');
  BN_bn2bin(serial.get(), reinterpret_cast<unsigned char*>(serial_bytes.data()));
  std::string trimmed_expected = expected_serial.substr(expected_serial.find_first_not_of('\0'));
  EXPECT_EQ(serial_bytes, trimmed_expected);

  EXPECT_EQ(X509_get_ext_count(cert.get()), 3);
  int critical = 0;
  auto* usage = static_cast<ASN1_BIT_STRING*>(
      X509_get_ext_d2i(cert.get(), NID_key_usage, &critical, nullptr));
  ASSERT_TRUE(usage);
  EXPECT_EQ(critical, 1);
  EXPECT_EQ(X509_get_key_usage(cert.get()), KU_DIGITAL_SIGNATURE | KU_KEY_CERT_SIGN | KU_CRL_SIGN);
  ASN1_BIT_STRING_free(usage);
  auto* constraints = static_cast<BASIC_CONSTRAINTS*>(
      X509_get_ext_d2i(cert.get(), NID_basic_constraints, &critical, nullptr));
  ASSERT_TRUE(constraints);
  EXPECT_EQ(critical, 1);
  EXPECT_TRUE(constraints->ca);
  EXPECT_EQ(constraints->pathlen, nullptr);
  BASIC_CONSTRAINTS_free(constraints);
  std::unique_ptr<ASN1_OCTET_STRING, OpenSslFree<ASN1_OCTET_STRING_free>> key_id(
      static_cast<ASN1_OCTET_STRING*>(
          X509_get_ext_d2i(cert.get(), NID_subject_key_identifier, &critical, nullptr)));
  ASSERT_TRUE(key_id);
  EXPECT_EQ(critical, 0);
  EXPECT_EQ(bytes_of(key_id.get()), expected_id);
  int days = 0, seconds = 0;
  ASSERT_EQ(ASN1_TIME_diff(&days, &seconds, X509_get0_notBefore(cert.get()),
                           X509_get0_notAfter(cert.get())),
            1);
  EXPECT_EQ(days, 3650);
  EXPECT_LE(seconds, 2);
  EXPECT_LE(X509_cmp_time(X509_get0_notBefore(cert.get()), nullptr), 0);
  EXPECT_GE(ASN1_TIME_cmp_time_t(X509_get0_notBefore(cert.get()), before), 0);
}

TEST(CertificateAuthority, SecondLoadReadsTheSameFilesWithoutRewriting) {
  TempFolder data;
  ASSERT_TRUE(load_or_generate_ca(data.path()));
  CaPaths paths = ca_paths(data.path());
  std::string pem = read_file(paths.certificate);
  std::string key = read_file(paths.key);
  auto modified = std::filesystem::last_write_time(paths.key);
  auto again = load_or_generate_ca(data.path());
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(read_file(paths.certificate), pem);
  EXPECT_EQ(read_file(paths.key), key);
  EXPECT_EQ(std::filesystem::last_write_time(paths.key), modified);
}

TEST(CertificateAuthority, HalfAPairIsReplacedByANewPair) {
  for (bool keep_certificate : {true, false}) {
    SCOPED_TRACE(keep_certificate ? "only ca.pem" : "only ca.key");
    TempFolder data;
    ASSERT_TRUE(load_or_generate_ca(data.path()));
    CaPaths paths = ca_paths(data.path());
    std::string pem = read_file(paths.certificate);
    std::string key = read_file(paths.key);
    std::filesystem::remove(keep_certificate ? paths.key : paths.certificate);
    auto regenerated = load_or_generate_ca(data.path());
    ASSERT_TRUE(regenerated) << regenerated.error();
    EXPECT_NE(read_file(paths.certificate), pem);
    EXPECT_NE(read_file(paths.key), key);
  }
}

TEST(CertificateAuthority, BadFilesAreRefusedAndLeftAlone) {
  struct Case {
    std::string name;
    std::function<void(const CaPaths&, const std::string& other_key)> spoil;
    std::string prefix;
  } cases[] = {
      {"key is not a key", [](const CaPaths& p, auto&) { write_file(p.key, "not a key"); },
       "Failed to parse CA key: "},
      {"no certificate block", [](const CaPaths& p, auto&) { write_file(p.certificate, "hello"); },
       "Failed to create issuer: "},
      {"certificate not UTF-8",
       [](const CaPaths& p, auto&) { write_file(p.certificate, "\xFF\xFE"); },
       "Failed to read CA cert: "},
      {"key not UTF-8", [](const CaPaths& p, auto&) { write_file(p.key, "\xC3("); },
       "Failed to read CA key: "},
      {"key of another authority",
       [](const CaPaths& p, const std::string& other) { write_file(p.key, other); },
       "Failed to create issuer: "},
      // Every intercepted client would refuse what such an authority signs.
      {"expired certificate",
       [](const CaPaths& p, auto&) { rewrite_certificate(p, -7200, -3600, true); },
       "Failed to create issuer: the CA certificate expired on "},
      {"certificate not valid yet",
       [](const CaPaths& p, auto&) { rewrite_certificate(p, 3600, 7200, true); },
       "Failed to create issuer: the CA certificate is not valid before "},
      {"certificate of no authority",
       [](const CaPaths& p, auto&) { rewrite_certificate(p, -3600, 3600, false); },
       "Failed to create issuer: the certificate is not a certificate authority"},
      {"encrypted key", [](const CaPaths& p, auto&) { write_file(p.key, encrypted_key(p)); },
       "Failed to parse CA key: "},
  };
  TempFolder elsewhere;
  ASSERT_TRUE(load_or_generate_ca(elsewhere.path()));
  std::string other_key = read_file(ca_paths(elsewhere.path()).key);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder data;
    ASSERT_TRUE(load_or_generate_ca(data.path()));
    CaPaths paths = ca_paths(data.path());
    c.spoil(paths, other_key);
    std::string pem = read_file(paths.certificate);
    std::string key = read_file(paths.key);
    auto loaded = load_or_generate_ca(data.path());
    ASSERT_FALSE(loaded);
    EXPECT_TRUE(loaded.error().starts_with(c.prefix)) << loaded.error();
    EXPECT_GT(loaded.error().size(), c.prefix.size());
    EXPECT_EQ(read_file(paths.certificate), pem);
    EXPECT_EQ(read_file(paths.key), key);
  }
}

// A FIFO would hold the open (and the start behind it) until a writer came; a device would be
// read until memory ran out.
TEST(CertificateAuthority, KeyThatIsNoRegularFileFailsAtOnce) {
  struct Case {
    std::string name;
    std::function<void(const std::filesystem::path&)> make;
  } cases[] = {
      {"FIFO", [](const auto& key) { ASSERT_EQ(::mkfifo(key.c_str(), 0600), 0); }},
      {"/dev/zero", [](const auto& key) { std::filesystem::create_symlink("/dev/zero", key); }},
      {"oversized", [](const auto& key) { write_file(key, std::string(2 * 1024 * 1024, 'k')); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder data;
    ASSERT_TRUE(load_or_generate_ca(data.path()));
    CaPaths paths = ca_paths(data.path());
    std::filesystem::remove(paths.key);
    c.make(paths.key);
    auto started = std::chrono::steady_clock::now();
    auto loaded = load_or_generate_ca(data.path());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    ASSERT_FALSE(loaded);
    EXPECT_TRUE(loaded.error().starts_with("Failed to read CA key: ")) << loaded.error();
  }
}

// With a terminal, OpenSSL's own pass-phrase prompt would print and wait for good. The load runs
// in a child whose controlling terminal is a pseudo-terminal nobody types into.
TEST(CertificateAuthority, EncryptedKeyUnderATerminalFailsWithoutAPrompt) {
  TempFolder data;
  ASSERT_TRUE(load_or_generate_ca(data.path()));
  CaPaths paths = ca_paths(data.path());
  write_file(paths.key, encrypted_key(paths));

  int terminal = -1;
  int replica = -1;
  ASSERT_EQ(::openpty(&terminal, &replica, nullptr, nullptr, nullptr), 0);
  int result_pipe[2];
  ASSERT_EQ(::pipe(result_pipe), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(result_pipe[0]);
    ::setsid();
    ::ioctl(replica, TIOCSCTTY, 0);
    for (int fd : {0, 1, 2}) ::dup2(replica, fd);
    auto loaded = load_or_generate_ca(data.path());
    std::string answer = loaded ? "loaded" : loaded.error();
    [[maybe_unused]] auto ignored = ::write(result_pipe[1], answer.data(), answer.size());
    ::_exit(0);
  }
  ::close(result_pipe[1]);
  ::close(replica);
  pollfd watched{result_pipe[0], POLLIN, 0};
  bool answered = ::poll(&watched, 1, 5000) == 1;
  std::string answer(512, '\0');
  ssize_t n = answered ? ::read(result_pipe[0], answer.data(), answer.size()) : 0;
  answer.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // What the child wrote to its terminal.
  std::string shown(4096, '\0');
  int flags = ::fcntl(terminal, F_GETFL);
  ::fcntl(terminal, F_SETFL, flags | O_NONBLOCK);
  ssize_t shown_bytes = ::read(terminal, shown.data(), shown.size());
  shown.resize(shown_bytes > 0 ? static_cast<std::size_t>(shown_bytes) : 0);
  ::close(terminal);
  ::close(result_pipe[0]);

  ASSERT_TRUE(answered) << "the load waited on the terminal; it showed: " << shown;
  EXPECT_TRUE(answer.starts_with("Failed to parse CA key: ")) << answer;
  EXPECT_EQ(shown.find("pass phrase"), std::string::npos) << shown;
}

TEST(CertificateAuthority, UncreatableFolderIsReported) {
  TempFolder data;
  write_file(data.path() / "file", "x");
  auto loaded = load_or_generate_ca(data.path() / "file");
  ASSERT_FALSE(loaded);
  EXPECT_TRUE(loaded.error().starts_with("Failed to create CA directory: ")) << loaded.error();
}

TEST(LeafCertificates, NameIssuerAndKeyIdentifierPerHost) {
  TempFolder data;
  auto authority = load_or_generate_ca(data.path());
  ASSERT_TRUE(authority);
  X509* ca = (*authority)->certificate();

  struct Case {
    std::string host;
    int type;
    std::string value;
  } cases[] = {
      {"example.test", GEN_DNS, "example.test"},
      {"127.0.0.1", GEN_IPADD, std::string("\x7f\x00\x00\x01", 4)},
      {"[::1]", GEN_IPADD, std::string(15, '\0') + "\x01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    auto issued = (*authority)->leaf_certificate(c.host);
    ASSERT_TRUE(issued) << issued.error();
    X509* leaf = issued->get();
    ASSERT_TRUE(leaf);
    EXPECT_EQ(X509_NAME_cmp(X509_get_issuer_name(leaf), X509_get_subject_name(ca)), 0);
    EXPECT_EQ(bytes_of(X509_get0_authority_key_id(leaf)), bytes_of(X509_get0_subject_key_id(ca)));
    EXPECT_EQ(X509_verify(leaf, X509_get0_pubkey(ca)), 1);
    auto* names =
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(leaf, NID_subject_alt_name, nullptr, nullptr));
    ASSERT_TRUE(names);
    ASSERT_EQ(sk_GENERAL_NAME_num(names), 1);
    GENERAL_NAME* name = sk_GENERAL_NAME_value(names, 0);
    EXPECT_EQ(name->type, c.type);
    EXPECT_EQ(bytes_of(c.type == GEN_DNS ? name->d.dNSName : name->d.iPAddress), c.value);
    GENERAL_NAMES_free(names);
  }
}

// A leaf lies within its authority's validity, whatever is left of it: an authority that ends in
// ten days signs leaves that end with it, and none starts before it.
TEST(LeafCertificates, LeavesEndNoLaterThanTheirAuthority) {
  TempFolder data;
  ASSERT_TRUE(load_or_generate_ca(data.path()));
  rewrite_certificate(ca_paths(data.path()), -60, 10L * 24 * 3600, true);
  auto authority = load_or_generate_ca(data.path());
  ASSERT_TRUE(authority) << authority.error();
  X509* ca = (*authority)->certificate();
  for (std::string host : {"example.test", "127.0.0.1"}) {
    SCOPED_TRACE(host);
    auto issued = (*authority)->leaf_certificate(host);
    ASSERT_TRUE(issued) << issued.error();
    X509* leaf = issued->get();
    EXPECT_EQ(ASN1_TIME_compare(X509_get0_notAfter(leaf), X509_get0_notAfter(ca)), 0);
    EXPECT_GE(ASN1_TIME_compare(X509_get0_notBefore(leaf), X509_get0_notBefore(ca)), 0);
    EXPECT_EQ(X509_cmp_current_time(X509_get0_notBefore(leaf)), -1);
  }
}

TEST(LeafCertificates, OneCertificatePerHostAndOneKeyPerRun) {
  TempFolder data;
  auto authority = load_or_generate_ca(data.path());
  ASSERT_TRUE(authority);
  auto first = (*authority)->leaf_certificate("a.test");
  auto again = (*authority)->leaf_certificate("a.test");
  auto other = (*authority)->leaf_certificate("b.test");
  ASSERT_TRUE(first && again && other);
  EXPECT_EQ(first->get(), again->get());
  EXPECT_NE(first->get(), other->get());
  EXPECT_EQ(EVP_PKEY_eq(X509_get0_pubkey(first->get()), X509_get0_pubkey(other->get())), 1);
}

TEST(LeafCertificates, LeastRecentlyUsedHostLeavesTheCache) {
  TempFolder data;
  auto authority = load_or_generate_ca(data.path());
  ASSERT_TRUE(authority);
  auto oldest = *(*authority)->leaf_certificate("host0.test");
  auto kept = *(*authority)->leaf_certificate("host1.test");
  for (std::size_t i = 2; i <= kLeafCacheCapacity; ++i) {
    if (i == 500) {
      EXPECT_EQ((*authority)->leaf_certificate("host1.test")->get(), kept.get());
    }
    ASSERT_TRUE((*authority)->leaf_certificate("host" + std::to_string(i) + ".test"));
  }
  EXPECT_NE((*authority)->leaf_certificate("host0.test")->get(), oldest.get());
  EXPECT_EQ((*authority)->leaf_certificate("host1.test")->get(), kept.get());
}

// Tunnels that meet a new host at once share one certificate for it, and a host already met is
// served while another's is being signed.
TEST(LeafCertificates, HostsMetAtOnceGetOneCertificateEach) {
  TempFolder data;
  auto authority = load_or_generate_ca(data.path());
  ASSERT_TRUE(authority);
  auto known = *(*authority)->leaf_certificate("known.test");
  constexpr int kCallers = 8;
  std::vector<X509*> seen(2 * kCallers, nullptr);
  std::vector<std::thread> callers;
  for (int i = 0; i < 2 * kCallers; ++i)
    callers.emplace_back([&, i] {
      auto leaf = (*authority)->leaf_certificate(i % 2 ? "new.test" : "known.test");
      if (leaf) seen[i] = leaf->get();
    });
  for (auto& caller : callers) caller.join();
  for (int i = 0; i < 2 * kCallers; ++i) {
    ASSERT_TRUE(seen[i]);
    EXPECT_EQ(seen[i], i % 2 ? seen[1] : known.get()) << i;
  }
  EXPECT_NE(seen[1], known.get());
  EXPECT_EQ(X509_check_host(seen[1], "new.test", 0, 0, nullptr), 1);
}

}  // namespace
}  // namespace quorvelin::proxy
