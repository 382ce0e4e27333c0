// Test programs on Windows write their standard output in binary mode: the
// C runtime would otherwise end every line with CR LF, and the test list
// that CTest reads from the program would carry a CR in each name.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

struct IkiliCikti {
  IkiliCikti() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
  }
};
const IkiliCikti _ikili_cikti;

}  // namespace
