// Handle table semantics: SelectObject, DeleteObject, DeleteDC, stock objects, counts.
#include <gdi_testing.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

#include "gdi_test_util.h"
#include "winapi/portable.h"

namespace {

using winapi::testing::CountGdiObjects;

// A memory DC, a second one, a surface DC and one unselected object of each kind.
struct Objects {
    HDC dc = CreateCompatibleDC(nullptr);
    HDC other = CreateCompatibleDC(nullptr);
    HDC window = gdi_test::NewSurfaceDC(4, 4);
    // 2 × 2 and unselected until a case selects it.
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 2, 2);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(4, 5, 6));
    HFONT font = CreateFontW(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, nullptr);

    // DCs go first: deleting a DC frees the bitmap selected into it for deletion (see "bitmap
    // whose DC was deleted"), so objects a case selected are still released; handles a case
    // already deleted just make these calls fail.
    ~Objects() {
        DeleteDC(dc);
        DeleteDC(other);
        gdi_test::DeleteSurfaceDC(window);
        DeleteObject(bitmap);
        DeleteObject(brush);
        DeleteObject(pen);
        DeleteObject(font);
    }
};

// A fixed integer cast to a handle; the tables expect every call given it to fail.
HGDIOBJ Forged() {
    return reinterpret_cast<HGDIOBJ>(uintptr_t{0x7777});
}

// One case: the action on a fresh Objects and the BOOL the final DeleteObject must give.
struct DeleteCase {
    const char* name;
    std::function<BOOL(Objects&)> run;
    BOOL expected;
};

TEST(DeleteObject, ResultTable) {
    // Deletion is refused while a bitmap or brush is selected into a DC, and allowed again once it
    // is selected out or its DC is deleted.
    const DeleteCase cases[] = {
        {"null", [](Objects&) { return DeleteObject(nullptr); }, FALSE},
        {"forged handle", [](Objects&) { return DeleteObject(Forged()); }, FALSE},
        {"unselected bitmap", [](Objects& o) { return DeleteObject(o.bitmap); }, TRUE},
        {"deleted twice",
         [](Objects& o) {
             DeleteObject(o.brush);
             return DeleteObject(o.brush);
         },
         FALSE},
        {"stale handle after its slot is reused",
         [](Objects& o) {
             DeleteObject(o.pen);
             // The new pen may take the freed slot; the old handle must still be refused.
             HPEN reuse = CreatePen(PS_SOLID, 1, 0);
             BOOL r = DeleteObject(o.pen);
             DeleteObject(reuse);
             return r;
         },
         FALSE},
        {"bitmap selected into a DC",
         [](Objects& o) {
             SelectObject(o.dc, o.bitmap);
             return DeleteObject(o.bitmap);
         },
         FALSE},
        {"bitmap selected out again",
         [](Objects& o) {
             HGDIOBJ initial = SelectObject(o.dc, o.bitmap);
             SelectObject(o.dc, initial);
             return DeleteObject(o.bitmap);
         },
         TRUE},
        {"bitmap whose DC was deleted",
         [](Objects& o) {
             SelectObject(o.dc, o.bitmap);
             DeleteDC(o.dc);
             return DeleteObject(o.bitmap);
         },
         TRUE},
        {"brush selected into a DC",
         [](Objects& o) {
             SelectObject(o.dc, o.brush);
             return DeleteObject(o.brush);
         },
         FALSE},
        {"unselected pen", [](Objects& o) { return DeleteObject(o.pen); }, TRUE},
        {"unselected font", [](Objects& o) { return DeleteObject(o.font); }, TRUE},
        {"stock brush", [](Objects&) { return DeleteObject(GetStockObject(WHITE_BRUSH)); }, TRUE},
        {"memory DC handle", [](Objects& o) { return DeleteObject(o.dc); }, FALSE},
    };
    for (const auto& c : cases) {
        // A fresh Objects per case, so one case's deletions and selections cannot reach the next;
        // its destructor cleans up whatever the case left.
        Objects o;
        EXPECT_EQ(c.run(o), c.expected) << c.name;
    }
}

TEST(DeleteObject, StockObjectsSurviveDeletion) {
    // Deleting a stock object reports success, yet GetStockObject returns the same handle
    // afterwards and it still answers a size query.
    for (int index : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, BLACK_PEN, SYSTEM_FONT}) {
        HGDIOBJ stock = GetStockObject(index);
        ASSERT_NE(stock, nullptr) << index;
        EXPECT_TRUE(DeleteObject(stock));
        EXPECT_EQ(GetStockObject(index), stock);
        EXPECT_GT(GetObjectW(stock, 0, nullptr), 0) << index;
    }
    // Indices -1 and 9 are expected to give null.
    EXPECT_EQ(GetStockObject(-1), nullptr);
    EXPECT_EQ(GetStockObject(9), nullptr);
}

// One case: the selection to make, and a function run on the same Objects afterwards that gives
// the handle the selection must have returned.
struct SelectCase {
    const char* name;
    std::function<HGDIOBJ(Objects&)> run;
    std::function<HGDIOBJ(Objects&)> expected;
};

TEST(SelectObject, ReturnsPreviousObjectTable) {
    auto none = [](Objects&) -> HGDIOBJ { return nullptr; };
    // A fresh DC starts with the stock white brush, black pen and system font, so the first
    // selection of each kind returns those.
    const SelectCase cases[] = {
        {"brush into fresh DC", [](Objects& o) { return SelectObject(o.dc, o.brush); },
         [](Objects&) { return GetStockObject(WHITE_BRUSH); }},
        {"pen into fresh DC", [](Objects& o) { return SelectObject(o.dc, o.pen); },
         [](Objects&) { return GetStockObject(BLACK_PEN); }},
        {"font into fresh DC", [](Objects& o) { return SelectObject(o.dc, o.font); },
         [](Objects&) { return GetStockObject(SYSTEM_FONT); }},
        {"brush into window DC", [](Objects& o) { return SelectObject(o.window, o.brush); },
         [](Objects&) { return GetStockObject(WHITE_BRUSH); }},
        {"second brush returns the first",
         [](Objects& o) {
             SelectObject(o.dc, o.brush);
             return SelectObject(o.dc, GetStockObject(BLACK_BRUSH));
         },
         [](Objects& o) -> HGDIOBJ { return o.brush; }},
        {"fresh DCs share one initial bitmap",
         [](Objects& o) { return SelectObject(o.dc, o.bitmap); },
         [](Objects& o) {
             // Selects a throwaway bitmap into the second DC to learn its initial bitmap, then
             // undoes it; equality shows both DCs began with the same one.
             HBITMAP b = CreateCompatibleBitmap(nullptr, 1, 1);
             HGDIOBJ initial = SelectObject(o.other, b);
             SelectObject(o.other, initial);
             DeleteObject(b);
             return initial;
         }},
        {"bitmap reselected into its own DC",
         [](Objects& o) {
             SelectObject(o.dc, o.bitmap);
             return SelectObject(o.dc, o.bitmap);
         },
         [](Objects& o) -> HGDIOBJ { return o.bitmap; }},
        {"bitmap already in another DC",
         [](Objects& o) {
             // A bitmap can be in only one DC, so selecting it into a second returns null; a
             // window DC refuses bitmaps as well.
             SelectObject(o.other, o.bitmap);
             return SelectObject(o.dc, o.bitmap);
         },
         none},
        {"bitmap into window DC", [](Objects& o) { return SelectObject(o.window, o.bitmap); },
         none},
        {"DC as the object", [](Objects& o) { return SelectObject(o.dc, o.other); }, none},
        {"deleted brush",
         [](Objects& o) {
             DeleteObject(o.brush);
             return SelectObject(o.dc, o.brush);
         },
         none},
        {"invalid DC", [](Objects& o) { return SelectObject(HDC(Forged()), o.brush); }, none},
        {"deleted DC",
         [](Objects& o) {
             DeleteDC(o.other);
             return SelectObject(o.other, o.brush);
         },
         none},
    };
    for (const auto& c : cases) {
        Objects o;
        HGDIOBJ got = c.run(o);
        // expected runs after run, so it sees the state the case left.
        EXPECT_EQ(got, c.expected(o)) << c.name;
    }
}

TEST(SelectObject, InitialBitmapIsOneByOneMonochrome) {
    Objects o;
    // The returned handle is the 1 × 1 monochrome bitmap every fresh DC starts with.
    HGDIOBJ initial = SelectObject(o.dc, o.bitmap);
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(initial, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmHeight, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_TRUE(DeleteObject(initial));  // stock: refused silently, stays usable
    // Selecting it back returns o.bitmap, showing the stock bitmap survived the delete.
    EXPECT_EQ(SelectObject(o.dc, initial), o.bitmap);
}

TEST(DeleteDC, RefusesWindowDCsAndInvalidHandles) {
    Objects o;
#ifndef _WIN32
    // The platform's window DCs come from GetDC, which these tests do not reach.
    EXPECT_FALSE(DeleteDC(o.window));
#endif
    EXPECT_FALSE(DeleteDC(nullptr));
    // A brush handle is not a DC.
    EXPECT_FALSE(DeleteDC(HDC(o.brush)));
    EXPECT_TRUE(DeleteDC(o.dc));
    // A second deletion of the same DC fails, as does the destructor's later DeleteDC.
    EXPECT_FALSE(DeleteDC(o.dc));
}

TEST(TextColor, SetReturnsPrevious) {
    Objects o;
    // A fresh DC's text colour is black.
    EXPECT_EQ(GetTextColor(o.dc), RGB(0, 0, 0));
    EXPECT_EQ(SetTextColor(o.dc, RGB(10, 20, 30)), RGB(0, 0, 0));
    EXPECT_EQ(SetTextColor(o.dc, RGB(1, 1, 1)), RGB(10, 20, 30));
    EXPECT_EQ(GetTextColor(o.dc), RGB(1, 1, 1));
    // An invalid DC yields CLR_INVALID rather than a colour.
    EXPECT_EQ(SetTextColor(HDC(Forged()), 0), CLR_INVALID);
}

#ifndef _WIN32
// Counts by kind are the subset's; the platform gives only the total.
TEST(GdiObjectCounts, ByKind) {
    const auto start = CountGdiObjects();
    {
        Objects o;
        // Objects made 2 memory DCs, 1 window DC and one each of bitmap, brush, pen and font: 7 in
        // all.
        auto now = CountGdiObjects();
        EXPECT_EQ(now.memoryDCs, start.memoryDCs + 2);
        EXPECT_EQ(now.windowDCs, start.windowDCs + 1);
        EXPECT_EQ(now.bitmaps, start.bitmaps + 1);
        EXPECT_EQ(now.brushes, start.brushes + 1);
        EXPECT_EQ(now.pens, start.pens + 1);
        EXPECT_EQ(now.fonts, start.fonts + 1);
        EXPECT_EQ(now.total, start.total + 7);
        // Fetching a stock object creates nothing that counts.
        GetStockObject(WHITE_BRUSH);
        EXPECT_EQ(CountGdiObjects(), now);
    }
    // Leaving the scope runs ~Objects, bringing every count back.
    EXPECT_EQ(CountGdiObjects(), start);
}
#endif

// The canvas's way of replacing its surface and colours, then drawing through a temporary
// copy: afterwards only the surface, one brush and one pen remain.
TEST(GdiObjectCounts, BackToStartAfterTemporaries) {
    if (UnderWine()) GTEST_SKIP() << "Wine's GetGuiResources counts no GDI object";
    // Made before the start count so it is not part of the expected difference.
    HDC window = gdi_test::NewSurfaceDC(8, 8);
    const auto start = CountGdiObjects();
    HDC mem = CreateCompatibleDC(window);
    HBITMAP surface = CreateCompatibleBitmap(window, 4, 4);
    SelectObject(mem, surface);
    // Grows the surface to 6 × 6, then shrinks it to 3 × 3, each time copying a 4 × 4 block from
    // the current surface through a temporary DC.
    for (int size : {6, 3}) {
        HBITMAP bigger = CreateCompatibleBitmap(window, size, size);
        HDC temp = CreateCompatibleDC(window);
        HGDIOBJ saved = SelectObject(temp, bigger);
        BitBlt(temp, 0, 0, 4, 4, mem, 0, 0, SRCCOPY);
        // Restoring saved releases bigger so the temporary DC can be deleted and bigger selected
        // into mem.
        SelectObject(temp, saved);
        DeleteDC(temp);
        // Selecting bigger into mem returns the old surface, now unselected and deletable.
        ASSERT_EQ(SelectObject(mem, bigger), surface);
        ASSERT_TRUE(DeleteObject(surface));
        surface = bigger;
    }
    HBRUSH brush = nullptr;
    HPEN pen = nullptr;
    for (COLORREF colour : {RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3)}) {
        // On the first pass both handles are null, and DeleteObject(nullptr) just returns FALSE as
        // the table above expects.
        DeleteObject(pen);
        DeleteObject(brush);
        brush = CreateSolidBrush(colour);
        pen = CreatePen(PS_SOLID, 1, colour);
    }
    // A 2 × 2 bottom-up 32-bit request, reused for each temporary copy.
    BITMAPINFO info{{sizeof(BITMAPINFOHEADER), 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0}, {}};
    for (int i = 0; i < 3; ++i) {
        HBITMAP copy = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
        HDC temp = CreateCompatibleDC(mem);
        SelectObject(temp, copy);
        AlphaBlend(mem, 0, 0, 2, 2, temp, 0, 0, 2, 2,
                   BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
        // Deleting temp first releases copy, so the DeleteObject below succeeds.
        DeleteDC(temp);
        ASSERT_TRUE(DeleteObject(copy));
    }
    auto now = CountGdiObjects();
    auto expected = start;
    using Counts = winapi::testing::GdiObjectCounts;
    // Only mem, the final surface, one brush and one pen remain, so those four counts are each one
    // above start and the rest match.
    expected.Add(&Counts::memoryDCs, 1).Add(&Counts::bitmaps, 1);
    expected.Add(&Counts::brushes, 1).Add(&Counts::pens, 1);
    EXPECT_EQ(now, expected);
    DeleteDC(mem);
    DeleteObject(surface);
    DeleteObject(brush);
    DeleteObject(pen);
    // Freeing those four returns every count to start.
    EXPECT_EQ(CountGdiObjects(), start);
    gdi_test::DeleteSurfaceDC(window);
}

TEST(GetObjectW, BrushPenFont) {
    Objects o;
    LOGBRUSH lb{};
    EXPECT_EQ(GetObjectW(o.brush, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_SOLID));
    // The brush reports the solid style and the colour it was created with.
    EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
    LOGPEN lp{};
    EXPECT_EQ(GetObjectW(o.pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnColor, RGB(4, 5, 6));
    // The pen reports width 1 as created.
    EXPECT_EQ(lp.lopnWidth.x, 1);
    HFONT named = CreateFontW(-12, 0, 0, 0, FW_BOLD, 1, 0, 0, 0, 0, 0, 0, 0, W(u"Face"));
    LOGFONTW lf{};
    EXPECT_EQ(GetObjectW(named, sizeof lf, &lf), static_cast<int>(sizeof lf));
    // The negative height is kept as given, not turned into a positive size.
    EXPECT_EQ(lf.lfHeight, -12);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(U16(lf.lfFaceName), u"Face");
    DeleteObject(named);
    // A buffer one byte short is refused, and a DC handle has no description, so both give 0.
    EXPECT_EQ(GetObjectW(o.brush, sizeof lb - 1, &lb), 0);
    EXPECT_EQ(GetObjectW(o.dc, sizeof lb, &lb), 0);
}

}  // namespace
