#pragma once
// A Windows command line built from an argument vector.
#include <string>
#include <vector>

// The arguments joined as the Microsoft C run-time reads them back: one
// blank between them; an argument that is empty or holds a blank or a tab
// goes in double quotes; a double quote inside gets a backslash, and the
// backslashes before a double quote (or before the closing quote) are
// doubled. No shell ever reads it.
std::string komut_satiri(const std::vector<std::string>& arg);
