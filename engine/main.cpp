#include "engine/frame/console.h"

int main() {
  if (!engine::startUp()) return 1;
  return engine::consoleLoop();
}
