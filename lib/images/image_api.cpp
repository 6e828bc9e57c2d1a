// The public functions of orviklib.h that need only an image's record: its size
// and its deletion.
#include "images/registry.h"
#include "services/assert.h"

int GetImageSizeX(ImageHandle image) {
    return LookupImage(image, "GetImageSizeX")->dib.dsBm.bmWidth;
}

int GetImageSizeY(ImageHandle image) {
    return LookupImage(image, "GetImageSizeY")->dib.dsBm.bmHeight;
}

void DeleteImage(ImageHandle image) {
    ImageRecords& records = GetImageRegistry();
    auto found = records.find(image);
    if (found == records.end()) {
        ReportAssertion("You called DeleteImage with an invalid image handle.", __LINE__);
    }
    // The bitmap is deleted before the map entry is erased, so a failed deletion is reported while
    // the record is still registered.
    if (!DeleteObject(found->second.bitmap)) ReportAssertion("Failed to delete image.", __LINE__);
    records.erase(found);
    // The lookup cache may still point at the erased record. Clearing it stops LookupImage from
    // handing back a dangling pointer for this handle.
    ImageRegistry& registry = TheImageRegistry();
    if (registry.cachedRecord != nullptr && registry.cachedHandle == image) {
        registry.cachedRecord = nullptr;
        registry.cachedHandle = 0;
    }
}
