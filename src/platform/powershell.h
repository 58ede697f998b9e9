#pragma once
// Every read or change of the Windows settings is a short PowerShell script run as a child
// process. This runner starts it with exact arguments, no standard input and none of our other
// descriptors, and collects both outputs whole.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/expected.h"

namespace quorvelin::platform {

struct PowerShellOutput {
  std::uint32_t status = 0;     // 0 means success; 128 + signal when the child was killed
  std::string standard_output;  // raw bytes
  std::string standard_error;   // raw bytes
};

// Runs `script` as "-NoProfile -NonInteractive -Command <script>" and waits for it to end. Fails
// only when the program cannot be started, with the system's reason alone.
Expected<PowerShellOutput> start_powershell(std::string_view script);

// Whether the runner has a program to start: QUORVELIN_POWERSHELL when set, else "powershell"
// or, failing that, "pwsh" found on PATH. Start-up work that only matters where one exists is
// skipped otherwise, so a machine without it is not told of failures it cannot act on.
bool powershell_present();

// start_powershell with its failure worded "Failed to run PowerShell: <reason>".
Expected<PowerShellOutput> run_powershell(std::string_view script);

// `text` with every single quote PowerShell accepts (', ‘, ’, ‚, ‛) doubled, for placing between
// single quotes in a script.
std::string escape_powershell_literal(std::string_view text);

// `pattern` with each "{}" replaced, in order, by the next of `values`; for composing scripts.
std::string fill_script(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace quorvelin::platform
