// The program that compiles tests/support/TestPrecompiled.h for every test
// program (a program, so the header is built with the test programs' own
// flags); it does nothing.
int main() { return 0; }
