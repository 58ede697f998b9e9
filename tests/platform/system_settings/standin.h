#pragma once
// The stand-in PowerShell for one test: its state folder, the settings that point the back end
// at it, and access to the machine it plays.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "json/json.h"
#include "scratch.h"

namespace quorvelin::testing {

class StandIn {
 public:
  StandIn() {
    program_.set(QUORVELIN_SOURCE_DIR "/tests/powershell_standin/powershell");
    state_dir_.set(scratch_.path().string());
    for (ScopedEnv* knob : {&admin_, &elevation_, &fail_, &crlf_, &garble_}) knob->unset();
  }

  const std::filesystem::path& folder() const { return scratch_.path(); }

  Json state() const {
    std::ifstream file(folder() / "state.json");
    if (!file) return Json::object();
    std::stringstream text;
    text << file.rdbuf();
    return Json::parse(text.str());
  }
  void set_state(const Json& state) const {
    std::ofstream(folder() / "state.json") << state.dump();
  }

  // The Internet Settings key and the user's environment, as the stand-in keeps them.
  Json internet_settings() const {
    return state()
        .value("registry", Json::object())
        .value("HKCU:\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings",
               Json::object());
  }
  Json user_env() const { return state().value("user_env", Json::object()); }

  // Every run so far, in order: {"script": ...} for each start, {"file": ...} for each script
  // file an elevated run read.
  std::vector<Json> calls() const {
    std::vector<Json> entries;
    std::ifstream file(folder() / "calls.jsonl");
    for (std::string line; std::getline(file, line);) entries.push_back(Json::parse(line));
    return entries;
  }

  void admin(bool on) { set_knob(admin_, on); }
  void decline_elevation(bool on) { elevation_.set(on ? "decline" : ""); }
  void fail_with(const std::string& message) { fail_.set(message); }
  void crlf(bool on) { set_knob(crlf_, on); }
  void garble(bool on) { set_knob(garble_, on); }
  void point_at(const std::string& program) { program_.set(program); }

 private:
  static void set_knob(ScopedEnv& knob, bool on) { on ? knob.set("1") : knob.unset(); }

  TempFolder scratch_;
  ScopedEnv program_{"QUORVELIN_POWERSHELL"};
  ScopedEnv state_dir_{"QUORVELIN_STANDIN_STATE"};
  ScopedEnv admin_{"QUORVELIN_STANDIN_ADMIN"};
  ScopedEnv elevation_{"QUORVELIN_STANDIN_ELEVATION"};
  ScopedEnv fail_{"QUORVELIN_STANDIN_FAIL"};
  ScopedEnv crlf_{"QUORVELIN_STANDIN_CRLF"};
  ScopedEnv garble_{"QUORVELIN_STANDIN_GARBLE"};
};

}  // namespace quorvelin::testing
