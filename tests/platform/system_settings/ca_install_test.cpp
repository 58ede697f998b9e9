#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/system_settings/ca_install.h"
#include "proxy/certificate_authority.h"
#include "standin.h"
#include "support/headless_backend.h"

namespace quorvelin {
namespace {

namespace fs = std::filesystem;
using testing::HeadlessBackend;
using testing::ScopedEnv;
using testing::StandIn;

bool installed(const fs::path& app_dir) {
  const proxy::CaPaths paths = proxy::ca_paths(app_dir);
  return system_settings::is_ca_installed(paths.certificate, paths.key);
}

const std::string kNotInstalled =
    "Certificate was not installed. Please approve the administrator prompt when it appears and "
    "try again.";

// A data folder and a temporary folder whose paths hold both kinds of single quote.
class CaInstall : public ::testing::Test {
 protected:
  CaInstall() {
    data_home_ = standin_.folder() / "O'Brien\xE2\x80\x99s data";
    temp_ = standin_.folder() / "it\xE2\x80\x98s temp";
    fs::create_directories(temp_);
    data_env_.set(data_home_.string());
    temp_env_.set(temp_.string());
  }

  fs::path app_dir() const { return data_home_ / "invalid.tolvaro.quorvelin"; }
  std::size_t root_count() const { return standin_.state().value("root", Json::array()).size(); }

  StandIn standin_;
  ScopedEnv data_env_{"XDG_DATA_HOME"};
  ScopedEnv temp_env_{"TMPDIR"};
  fs::path data_home_, temp_;
};

TEST_F(CaInstall, InstallGeneratesTheAuthorityImportsItAndRemovesTheScript) {
  HeadlessBackend backend;
  EXPECT_FALSE(installed(app_dir()));
  EXPECT_TRUE(standin_.calls().empty());  // no files: no query

  auto answer = backend.invoke("install_ca_certificate");
  ASSERT_TRUE(answer.ok) << answer.error();
  EXPECT_EQ(answer.json, "true");
  EXPECT_TRUE(fs::exists(app_dir() / "proxy" / "ca.pem"));
  EXPECT_TRUE(fs::exists(app_dir() / "proxy" / "ca.key"));
  EXPECT_TRUE(fs::is_empty(temp_));
  ASSERT_EQ(root_count(), 1u);
  EXPECT_NE(standin_.state()["root"][0]["subject"].get<std::string>().find("Quorvelin Proxy CA"),
            std::string::npos);

  // The elevated run read a private script file written as the Part's five lines.
  Json file;
  for (const Json& call : standin_.calls())
    if (call.contains("file")) file = call;
  ASSERT_TRUE(file.is_object());
  EXPECT_EQ(file["file_mode"], 0600);
  EXPECT_FALSE(file["bom"].get<bool>());
  EXPECT_EQ(file["file_text"], system_settings::install_script(app_dir() / "proxy" / "ca.pem"));
  EXPECT_EQ(fs::path(file["file"].get<std::string>()).parent_path(), temp_);

  EXPECT_TRUE(installed(app_dir()));
  answer = backend.invoke("install_ca_certificate");  // again: imported again, still one
  EXPECT_TRUE(answer.ok) << answer.error();
  EXPECT_EQ(root_count(), 1u);
}

TEST_F(CaInstall, DeclinedPromptLeavesNothingAndSaysSo) {
  HeadlessBackend backend;
  standin_.decline_elevation(true);
  auto answer = backend.invoke("install_ca_certificate");
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.error(), kNotInstalled);
  EXPECT_TRUE(fs::is_empty(temp_));
  EXPECT_EQ(root_count(), 0u);
}

TEST_F(CaInstall, UninstallRemovesOnlyTheCurrentCertificate) {
  HeadlessBackend backend;
  ASSERT_TRUE(backend.invoke("install_ca_certificate").ok);
  Json state = standin_.state();
  state["root"].push_back(
      {{"thumbprint", std::string(40, 'A')}, {"subject", "Quorvelin Proxy CA, old"}});
  standin_.set_state(state);

  auto answer = backend.invoke("uninstall_ca_certificate");
  ASSERT_TRUE(answer.ok) << answer.error();
  EXPECT_EQ(answer.json, "true");
  ASSERT_EQ(root_count(), 1u);
  EXPECT_EQ(standin_.state()["root"][0]["thumbprint"], std::string(40, 'A'));
  EXPECT_TRUE(fs::exists(app_dir() / "proxy" / "ca.pem"));

  // Not in the store any more: still true.
  answer = backend.invoke("uninstall_ca_certificate");
  EXPECT_TRUE(answer.ok) << answer.error();
}

TEST_F(CaInstall, UninstallAnswersTrueOnlyWhenTheCertificateIsGone) {
  HeadlessBackend backend;
  ASSERT_TRUE(backend.invoke("install_ca_certificate").ok);
  standin_.decline_elevation(true);
  auto answer = backend.invoke("uninstall_ca_certificate");
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.error(),
            "Certificate was not removed. Please approve the administrator prompt when it appears "
            "and try again.");
  EXPECT_EQ(root_count(), 1u);
}

TEST_F(CaInstall, UninstallWithoutACertificateFileOrAThumbprint) {
  HeadlessBackend backend;
  const std::string no_thumbprint =
      "Could not read certificate thumbprint \xE2\x80\x94 is the CA cert file present?";
  auto answer = backend.invoke("uninstall_ca_certificate");
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.error(), no_thumbprint);

  // Whatever else PowerShell prints never reaches the elevated command line.
  testing::TempFolder scratch;
  standin_.point_at(scratch.program("ps", "#!/bin/sh\necho \"AB'; rm -rf x; '\"\n").string());
  answer = backend.invoke("uninstall_ca_certificate");
  EXPECT_EQ(answer.error(), no_thumbprint);
}

TEST_F(CaInstall, MissingPowerShellTexts) {
  HeadlessBackend backend;
  standin_.point_at((standin_.folder() / "absent").string());
  auto install = backend.invoke("install_ca_certificate");
  EXPECT_EQ(install.error().rfind("Failed to launch certificate installer: ", 0), 0u)
      << install.error();
  EXPECT_TRUE(fs::is_empty(temp_));
  auto uninstall = backend.invoke("uninstall_ca_certificate");
  EXPECT_EQ(uninstall.error().rfind("Failed to read certificate thumbprint: ", 0), 0u)
      << uninstall.error();
  EXPECT_FALSE(installed(app_dir()));
}

}  // namespace
}  // namespace quorvelin
