// Orvel takes no arguments; any that are given are ignored.
#include "shell/orvel.h"

int main() { return OrvelMain(); }
