// varko_rc: compiles a resource script into the C++ source of the module's resource
// container.
//
// usage: varko_rc -o out.cpp [-I dir]... [-D name[=value]]... [--symbol NAME] script.rc
//
// --symbol names the array (default PlatformModuleResources, placed in section
// ".varko_rsrc"); a container given another name is not placed in that section, for
// resources the layer itself carries (built-in modules).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "model.h"
#include "parser.h"

int main(int argc, char **argv) {
  std::string out, script, symbol = "PlatformModuleResources";
  std::vector<std::string> includes;
  std::map<std::string, std::string> defines;
  auto usage = [] {
    std::cerr << "usage: varko_rc -o out.cpp [-I dir]... [-D name[=value]]... [--symbol NAME] script.rc\n";
    return 2;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](size_t prefix) -> std::string {
      if (a.size() > prefix) return a.substr(prefix);
      if (i + 1 < argc) return argv[++i];
      return std::string();
    };
    if (a.compare(0, 2, "-o") == 0) {
      out = value(2);
    } else if (a.compare(0, 2, "-I") == 0) {
      includes.push_back(value(2));
    } else if (a.compare(0, 2, "-D") == 0) {
      std::string d = value(2);
      size_t eq = d.find('=');
      if (d.empty()) return usage();
      defines[d.substr(0, eq)] = eq == std::string::npos ? "1" : d.substr(eq + 1);
    } else if (a == "--symbol") {
      symbol = value(a.size());
    } else if (!a.empty() && a[0] == '-') {
      return usage();
    } else if (script.empty()) {
      script = a;
    } else {
      return usage();
    }
  }
  if (out.empty() || script.empty() || symbol.empty()) return usage();
  try {
    std::vector<rc::Resource> resources = rc::compile_script(script, includes, defines);
    rc::Bytes container = rc::write_container(resources);
    std::string text = rc::write_cpp(container, symbol, symbol == "PlatformModuleResources", script);
    std::string tmp = out + ".tmp";
    {
      std::ofstream f(tmp, std::ios::binary);
      f << text;
      if (!f) {
        std::cerr << out << ": cannot write\n";
        return 1;
      }
    }
    if (std::rename(tmp.c_str(), out.c_str()) != 0) {
      std::cerr << out << ": cannot write\n";
      return 1;
    }
  } catch (const rc::Error &e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
