#pragma once
// Starts a program whose standard input and output are pipes to the caller, for peers that print
// their port and run until their input closes.

#include <sys/types.h>

namespace quorvelin::testing {

struct PipedChild {
  pid_t pid = -1;   // -1: it did not start
  int input = -1;   // its standard input, to write to or close
  int output = -1;  // its standard output, to read from
};

// `argv` ends with a null pointer; the environment is this process's.
PipedChild spawn_piped(const char* program, char* const argv[]);

}  // namespace quorvelin::testing
