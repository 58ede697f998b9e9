#pragma once
// Which shell commands the application's own page may call: "plugin:<group>|<command>" keys.
// The program's own commands need no entry.

#include <span>
#include <string_view>

namespace quorvelin::config {

bool is_permitted(std::string_view command_key);

// Every allowed key, in ascending order.
std::span<const std::string_view> permitted_commands();

}  // namespace quorvelin::config
