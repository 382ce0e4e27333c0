// The Microsoft C run-time's quoting of a command line.
#include "desktop/komut_satiri.h"

std::string komut_satiri(const std::vector<std::string>& arg) {
  std::string s;
  for (size_t i = 0; i < arg.size(); ++i) {
    if (i) s += ' ';
    const std::string& a = arg[i];
    bool tirnak = a.empty() || a.find_first_of(" \t") != std::string::npos;
    if (tirnak) s += '"';
    size_t ters = 0;  // backslashes waiting for what follows them
    for (char ch : a) {
      if (ch == '\\') {
        ++ters;
        continue;
      }
      if (ch == '"') {
        s.append(ters * 2 + 1, '\\');
      } else {
        s.append(ters, '\\');
      }
      ters = 0;
      s += ch;
    }
    s.append(tirnak ? ters * 2 : ters, '\\');
    if (tirnak) s += '"';
  }
  return s;
}
