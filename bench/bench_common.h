// What every benchmark program shares: its inputs, set-up hooks and the ratio
// table that the shared main prints after the run.
#pragma once

#include <string>
#include <vector>

// Runs fn after the command line is parsed and before any benchmark starts, so
// that it can register benchmarks that depend on the prepared inputs. Returns
// true, to initialise a namespace-scope constant.
bool AddBenchmarkSetup(void (*fn)());

// Declares that every benchmark named "<subject>/<input>" may take at most
// maxRatio times the CPU time of "<reference>/<input>" measured in the same
// run. The table after the run lists each such pair with its ratio and a mark.
// Returns true, to initialise a namespace-scope constant.
bool AddRatioTarget(const char* subject, const char* reference, double maxRatio);

// The folder of the inputs that scripts/bench prepares: $ORVIK_BENCH_DATA when
// set, else data/ in the build folder.
std::string BenchDataDir();

// The folder of the program's pictures.
std::string AssetsDir();

// The whole file; empty when it cannot be read.
std::vector<unsigned char> ReadWholeFile(const std::string& path);
