/*
 * Finds the benchmark inputs and pictures from the environment or from build-time folders, and
 * loads a whole file into memory.
 */
#include <cstdio>
#include <cstdlib>

#include "bench_common.h"

std::string BenchDataDir() {
    const char* dir = std::getenv("ORVIK_BENCH_DATA");
    // An unset or empty ORVIK_BENCH_DATA falls back to the build-time default.
    return dir && *dir ? dir : ORVIK_BENCH_DATA;
}

std::string AssetsDir() {
    return ORVIK_ASSETS;
}

std::vector<unsigned char> ReadWholeFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    unsigned char buffer[65536];
    size_t got;
    // Appends chunks of up to 64 KiB until fread returns zero.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}
