// Raw deflate (RFC 1951) decoder over whole in-memory buffers.
#pragma once

#include <cstdint>

// Results of InflateBuffer; the lengths are written back for 0 and below.
enum InflateResult : int {
    kInflateNeedInput = 2,      // a bit, a stored header or stored data lies past the input
    kInflateOutputFull = 1,     // a literal, match or stored block does not fit the output
    kInflateOk = 0,             // the last block ended
    kInflateBadBlockType = -1,  // block type 3
    kInflateBadStoredLength = -2,    // NLEN is not the complement of LEN
    kInflateTooManyCodes = -3,       // more than 286 length or 30 distance codes
    kInflateBadCodeLengthCode = -4,  // code-length code over-subscribed or incomplete
    kInflateRepeatFirst = -5,        // symbol 16 with no previous length
    kInflateRepeatOverrun = -6,      // a repeat runs past the declared lengths
    kInflateBadLiteralLengths = -7,  // literal/length code over-subscribed or incomplete
    kInflateBadDistanceLengths = -8, // distance code over-subscribed or incomplete
    kInflateBadCode = -9,            // no code matches, or length symbol 286/287
    kInflateDistanceTooFar = -10,    // a distance reaches before this call's output
};

// Decodes the deflate data in source[0 .. *sourceLen) into dest[0 .. *destLen),
// or only counts the output when dest is null. On a result of 0 or below,
// *destLen becomes the bytes produced and *sourceLen the input bytes taken;
// on 1 or 2 both are left unchanged. Allocates nothing.
int InflateBuffer(unsigned char* dest, uint32_t* destLen, const unsigned char* source,
                  uint32_t* sourceLen);
