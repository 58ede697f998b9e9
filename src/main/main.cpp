#include <string>
#include <vector>

#include "main/startup.h"
#include "platform/memory.h"

int main(int argc, char** argv) {
  quorvelin::platform::tune_allocator();
  return quorvelin::run_application(std::vector<std::string>(argv + 1, argv + argc));
}
