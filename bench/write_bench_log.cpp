// Writes the generated log the window benchmark opens, for other tools to time against.
//
//   write_bench_log READINGS PATH
#include "BenchLog.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_bench_log READINGS PATH\n");
        return 2;
    }
    tarnwick::bench::writeLog(argv[2], std::atol(argv[1]));
    return 0;
}
