#include <cstdio>

int main() {
    std::fputs("usage: tavrel-testcart OUT.bin [preset]\n", stderr);
    return 2;
}
