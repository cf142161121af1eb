// Prints the built-in key numbers in the layout of "rnd32.txt":
//   make_rnd32 > engine/data/rnd32.txt
#include <cstdio>

#include "engine/board/keys.h"

int main() {
  for (int i = 0; i < engine::RANDOM_NUMBERS; ++i)
    std::printf("%u%c", engine::builtinRandomNumber(i), (i % 8 == 7) ? '\n' : ' ');
  return 0;
}
