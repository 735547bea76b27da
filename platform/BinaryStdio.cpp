// Linked into the Windows programs: standard output and error, and files opened
// without "b" or "t", write "\n" line ends as on every other system, so what a
// program prints compares byte for byte with the other build's.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct BinaryStdio {
    BinaryStdio() {
        _fmode = _O_BINARY;
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
    }
} gBinaryStdio;

}  // namespace
