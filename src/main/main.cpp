#include <string>
#include <vector>

#include "main/startup.h"

int main(int argc, char** argv) {
  return quorvelin::run_application(std::vector<std::string>(argv + 1, argv + argc));
}
