#pragma once
// The number of files and sockets the process may hold open at once.

#include "core/expected.h"

namespace quorvelin::platform {

// Raises the soft limit to the hard one: the usual soft limit of 1024 is soon reached by the
// connections of a few busy mock servers and the proxy. Fails with the system's text.
Expected<void> raise_open_file_limit();

}  // namespace quorvelin::platform
