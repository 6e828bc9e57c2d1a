// The registry of images: handles issued from 1, never reused; 0 is no image.
#pragma once

#include <windows.h>

#include <map>

#include "orviklib.h"

// How the colour of a 32-bit image relates to its alpha.
enum class AlphaForm : bool {
    kStraight,       // colour as seen, multiplied by alpha when drawn (blank and BMP images)
    kPremultiplied,  // colour already multiplied by alpha (PNG images), blended as stored
};

struct ImageRecord {
    HBITMAP bitmap;  // owned; released by DeleteImage
    DIBSECTION dib;  // as GetObjectW described it at registration
    AlphaForm alpha;
};

// A node-based map: records keep their address while registered (the cache points at one).
using ImageRecords = std::map<ImageHandle, ImageRecord>;

struct ImageRegistry {
    ImageRecords records;
    int nextHandle = 1;
    ImageRecord* cachedRecord = nullptr;  // null: the cache is empty
    ImageHandle cachedHandle = 0;
    unsigned searches = 0;  // map searches made by LookupImage, for diagnostics
};

// The registry itself, made on first use and destroyed at exit (bitmaps it
// still holds are left to the process). Unguarded: for the accessors and tests.
ImageRegistry& TheImageRegistry();

// The live records, after the main-thread check.
ImageRecords& GetImageRegistry();

// Files a fresh DIB section under the next handle and returns the handle.
ImageHandle RegisterImage(HBITMAP bitmap, AlphaForm alpha = AlphaForm::kStraight);

// The live record of image; an unregistered handle stops the program with a
// message naming operation. Never null.
ImageRecord* LookupImage(ImageHandle image, const char* operation);
