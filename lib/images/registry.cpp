/*
 * Keeps the process-wide image registry. RegisterImage files each bitmap with its DIBSECTION under
 * an increasing handle, LookupImage checks a one-entry cache before searching the map, and
 * DeleteImage empties that cache when it removes the cached record.
 */
#include "images/registry.h"

#include <cstdio>

#include "services/assert.h"

ImageRegistry& TheImageRegistry() {
    // Made after the input queues, so destroyed before them.
    static ImageRegistry registry;
    return registry;
}

ImageRecords& GetImageRegistry() {
    CheckMainThread(__LINE__);
    return TheImageRegistry().records;
}

ImageHandle RegisterImage(HBITMAP bitmap, AlphaForm alpha) {
    ImageRecords& records = GetImageRegistry();
    ImageRegistry& registry = TheImageRegistry();
    ImageRecord record = {bitmap, {}, alpha};
    GetObjectW(bitmap, sizeof(DIBSECTION), &record.dib);
    // Post-increment makes the first handle 1, so 0 never names an image.
    ImageHandle image = registry.nextHandle++;
    records.emplace(image, record);
    return image;
}

ImageRecord* LookupImage(ImageHandle image, const char* operation) {
    CheckMainThread(__LINE__);
    ImageRegistry& registry = TheImageRegistry();
    // A cache hit skips the map, so searches counts only cache misses.
    if (registry.cachedRecord != nullptr && image == registry.cachedHandle) {
        return registry.cachedRecord;
    }
    ImageRecords& records = GetImageRegistry();
    ++registry.searches;
    auto found = records.find(image);
    if (found != records.end()) {
        registry.cachedRecord = &found->second;
        registry.cachedHandle = image;
        return registry.cachedRecord;
    }
    // A failed lookup empties the cache rather than leaving it pointing at the previous record.
    registry.cachedRecord = nullptr;
    registry.cachedHandle = 0;
    char message[512];
    std::snprintf(message, sizeof message,
                  image == 0 ? "You called %s with an invalid image handle.\n"
                               "Maybe CreateImageFromFile failed?"
                             : "You called %s with an invalid image handle.\n"
                               "Maybe you already deleted this image?",
                  operation);
    ReportAssertion(message, __LINE__);
}
