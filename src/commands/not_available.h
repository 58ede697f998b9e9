#pragma once
// The answer of a command whose service this build does not have yet.

#include <string>
#include <string_view>

#include "shell/reply.h"

namespace quorvelin::commands {

inline void not_available(std::string_view command, Reply& reply) {
  reply.reject("Command " + std::string(command) + " is not available yet");
}

}  // namespace quorvelin::commands
