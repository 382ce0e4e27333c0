// Polvarine: commercial management and pre-accounting for small businesses.
#include <iostream>

#include "server/ayarlar.h"

int main() {
  std::cout << "Polvarine " << VERSION << "\n";
  return 0;
}
