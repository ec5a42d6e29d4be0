// Program entry point (placeholder until the shell lands).
#include <cstdio>

int main() {
  std::puts("KORB16");
  return 0;
}
