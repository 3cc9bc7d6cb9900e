/*
 * Hands the arguments, without the program name, and the standard streams to save_tool::Run.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/save/save_tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return velmora::save_tool::Run(args, std::cin, std::cout, std::cerr);
}
