// The one table behind every GDI handle. A handle packs a slot index and the slot's
// generation, so a deleted handle stays detectably stale after its slot is reused.
#include "gdi/handle_table.h"

#include <array>
#include <cstring>
#include <vector>

namespace winapi::gdi {
namespace {

constexpr int kIndexBits = 24;
constexpr uint64_t kIndexMask = (uint64_t{1} << kIndexBits) - 1;
constexpr int kStockCount = 18;

struct Slot {
    uint32_t generation = 1;
    std::unique_ptr<GdiObject> object;
};

struct Table {
    std::mutex mutex;
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    std::array<int, kKindCount> live{};
    std::array<HGDIOBJ, kStockCount> stock{};
    HBITMAP defaultBitmap = nullptr;
};

// The handle of a slot: its generation above its index + 1, so no handle is null.
HGDIOBJ HandleOf(uint32_t index, uint32_t generation) {
    return reinterpret_cast<HGDIOBJ>(
        static_cast<uintptr_t>((uint64_t{generation} << kIndexBits) | (uint64_t{index} + 1)));
}

// Stores an object in a free slot (or a new one); null when the index space is used up.
HGDIOBJ Insert(Table& t, std::unique_ptr<GdiObject> object) {
    uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        if (t.slots.size() >= kIndexMask) return nullptr;
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    Slot& slot = t.slots[index];
    if (!object->stock) ++t.live[static_cast<int>(object->kind)];
    slot.object = std::move(object);
    return HandleOf(index, slot.generation);
}

// Stores a stock object, which is never counted or deleted.
template <class T>
HGDIOBJ InsertStock(Table& t, std::unique_ptr<T> object) {
    object->stock = true;
    return Insert(t, std::move(object));
}

// A stock brush of the given style and colour.
HGDIOBJ StockBrush(Table& t, UINT style, COLORREF color) {
    auto b = std::make_unique<Brush>();
    b->log.lbStyle = style;
    b->log.lbColor = color;
    return InsertStock(t, std::move(b));
}

// A stock one-pixel pen of the given style and colour.
HGDIOBJ StockPen(Table& t, UINT style, COLORREF color) {
    auto p = std::make_unique<Pen>();
    p->log.lopnStyle = style;
    p->log.lopnWidth.x = 1;
    p->log.lopnColor = color;
    return InsertStock(t, std::move(p));
}

// A stock font of the given height, pitch and face.
HGDIOBJ StockFont(Table& t, LONG height, BYTE pitchAndFamily, const char16_t* face) {
    auto f = std::make_unique<Font>();
    f->log.lfHeight = height;
    f->log.lfWeight = FW_NORMAL;
    f->log.lfPitchAndFamily = pitchAndFamily;
    std::memcpy(f->log.lfFaceName, face, std::char_traits<char16_t>::length(face) * 2);
    return InsertStock(t, std::move(f));
}

// Creates every stock object once, with the table.
void AddStockObjects(Table& t) {
    t.stock[WHITE_BRUSH] = StockBrush(t, BS_SOLID, RGB(255, 255, 255));
    t.stock[LTGRAY_BRUSH] = StockBrush(t, BS_SOLID, RGB(192, 192, 192));
    t.stock[GRAY_BRUSH] = StockBrush(t, BS_SOLID, RGB(128, 128, 128));
    t.stock[DKGRAY_BRUSH] = StockBrush(t, BS_SOLID, RGB(64, 64, 64));
    t.stock[BLACK_BRUSH] = StockBrush(t, BS_SOLID, RGB(0, 0, 0));
    t.stock[NULL_BRUSH] = StockBrush(t, BS_NULL, 0);
    t.stock[WHITE_PEN] = StockPen(t, PS_SOLID, RGB(255, 255, 255));
    t.stock[BLACK_PEN] = StockPen(t, PS_SOLID, RGB(0, 0, 0));
    t.stock[NULL_PEN] = StockPen(t, PS_NULL, 0);
    t.stock[OEM_FIXED_FONT] = StockFont(t, 12, 1, u"Fixed");
    t.stock[ANSI_FIXED_FONT] = StockFont(t, 12, 1, u"Fixed");
    t.stock[ANSI_VAR_FONT] = StockFont(t, 12, 2, u"Sans");
    t.stock[SYSTEM_FONT] = StockFont(t, 16, 2, u"System");
    t.stock[DEVICE_DEFAULT_FONT] = StockFont(t, 16, 2, u"System");
    t.stock[SYSTEM_FIXED_FONT] = StockFont(t, 16, 1, u"Fixed");
    t.stock[DEFAULT_GUI_FONT] = StockFont(t, -11, 2, u"Sans");

    // A monochrome 1 x 1 device bitmap, black, as a fresh memory DC holds.
    static const RGBQUAD kMono[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    PixelFormat mono;
    mono.bitsPerPixel = 1;
    mono.colors = kMono;
    mono.colorCount = 2;
    auto bitmap = AllocateBitmap(1, 1, mono, true);
    bitmap->stock = true;
    t.defaultBitmap = static_cast<HBITMAP>(Insert(t, std::move(bitmap)));
}

// The process-wide table, created with its stock objects on first use.
Table& TheTable() {
    static Table* table = [] {
        auto* t = new Table;  // never freed: GDI calls may come during static destruction
        AddStockObjects(*t);
        return t;
    }();
    return *table;
}

}  // namespace

// Holds the table's lock.
std::unique_lock<std::mutex> LockGdi() {
    return std::unique_lock<std::mutex>(TheTable().mutex);
}

// Adds an object and returns its new handle; null when the table is full.
HGDIOBJ InsertObject(std::unique_ptr<GdiObject> object) {
    return Insert(TheTable(), std::move(object));
}

// The live object of a handle; null for null, forged, stale or deleted handles.
GdiObject* LookupObject(HGDIOBJ handle) {
    uint64_t value = reinterpret_cast<uintptr_t>(handle);
    uint64_t index = (value & kIndexMask) - 1;
    Table& t = TheTable();
    if ((value & kIndexMask) == 0 || index >= t.slots.size()) return nullptr;
    Slot& slot = t.slots[index];
    if ((value >> kIndexBits) != slot.generation) return nullptr;
    return slot.object.get();
}

// A memory or window DC.
DeviceContext* LookupDC(HDC handle) {
    GdiObject* o = LookupObject(handle);
    if (o == nullptr || (o->kind != Kind::MemoryDC && o->kind != Kind::WindowDC)) return nullptr;
    return static_cast<DeviceContext*>(o);
}

// Destroys the object of a live, non-stock handle; the handle goes stale.
void EraseObject(HGDIOBJ handle) {
    Table& t = TheTable();
    uint32_t index = static_cast<uint32_t>((reinterpret_cast<uintptr_t>(handle) & kIndexMask) - 1);
    Slot& slot = t.slots[index];
    --t.live[static_cast<int>(slot.object->kind)];
    slot.object.reset();
    ++slot.generation;
    t.freeSlots.push_back(index);
}

// The stock object of a GetStockObject index; null for unknown indices.
HGDIOBJ StockObject(int index) {
    if (index < 0 || index >= kStockCount) return nullptr;
    return TheTable().stock[index];
}

// The 1 x 1 monochrome bitmap every memory DC starts with.
HBITMAP DefaultBitmap() {
    return TheTable().defaultBitmap;
}

// Live objects of one kind, stock objects excluded.
int LiveObjects(Kind kind) {
    return TheTable().live[static_cast<int>(kind)];
}

}  // namespace winapi::gdi
