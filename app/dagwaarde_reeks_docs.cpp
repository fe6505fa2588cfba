// Build-time helper, not installed: writes dagwaarde-reeks's manual page
// (from its hand-written roff with the option list filled in) and its bash
// completion, both from the table of options.
//
//   dagwaarde-reeks-docs --man PAGINA.in UIT.1
//   dagwaarde-reeks-docs --bash-completion UIT
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "reeks_docs.h"
#include "reeks_options.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::cerr << "dagwaarde-reeks-docs: " << what << "\n";
  std::exit(EXIT_FAILURE);
}

void Write(const char* path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out.flush()) Fail(std::string("kan niet schrijven: ") + path);
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "--man" && argc == 4) {
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) Fail(std::string("kan niet lezen: ") + argv[2]);
    std::stringstream page;
    page << in.rdbuf();
    Write(argv[3], cli::ManPage(page.str(), cli::ReeksOptions()));
  } else if (mode == "--bash-completion" && argc == 3) {
    Write(argv[2], cli::BashCompletion("dagwaarde-reeks", cli::ReeksOptions()));
  } else {
    Fail("gebruik: --man PAGINA.in UIT.1 | --bash-completion UIT");
  }
  return EXIT_SUCCESS;
}
