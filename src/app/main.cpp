#include <cstdio>

int main() {
  std::puts("kaiwa: not built yet");
  return 2;
}
