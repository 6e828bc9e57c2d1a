// Deflate (RFC 1951) and zlib (RFC 1950) compression for the asset generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Compresses data[0 .. size) into one raw deflate stream whose last block is
// final. LZ77 over the 32 KiB window with lazy matching; each block is sent
// stored, with the fixed codes or with dynamic codes, whichever is shortest.
// Every dynamic code is complete, so strict decoders accept it.
std::vector<uint8_t> DeflateRaw(const uint8_t* data, size_t size);

// Returns the Adler-32 checksum of data[0 .. size).
uint32_t Adler32(const uint8_t* data, size_t size);

// Returns a complete zlib stream: the two header bytes (32 KiB window,
// maximum-compression level, valid check bits), DeflateRaw's output and the
// big-endian Adler-32 of the input.
std::vector<uint8_t> ZlibCompress(const uint8_t* data, size_t size);
