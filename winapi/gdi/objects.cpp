// Brushes, pens, fonts, stock objects, and deleting any GDI object.
#include <algorithm>

#include "gdi/gdi_objects.h"
#include "gdi/handle_table.h"

using namespace winapi::gdi;

// A new solid brush of the colour; null only when the handle table is full.
HBRUSH CreateSolidBrush(COLORREF color) {
    auto brush = std::make_unique<Brush>();
    brush->log = LOGBRUSH{BS_SOLID, color, 0};
    auto lock = LockGdi();
    return static_cast<HBRUSH>(InsertObject(std::move(brush)));
}

// A new pen recording style, width and colour (nothing draws lines yet). Null for an
// unknown style.
HPEN CreatePen(int iStyle, int cWidth, COLORREF color) {
    if (iStyle < PS_SOLID || iStyle > PS_NULL) return nullptr;
    auto pen = std::make_unique<Pen>();
    pen->log.lopnStyle = static_cast<UINT>(iStyle);
    pen->log.lopnWidth.x = std::max(cWidth, 0);
    pen->log.lopnColor = color;
    auto lock = LockGdi();
    return static_cast<HPEN>(InsertObject(std::move(pen)));
}

// A new font recording the request as a LOGFONTW (no glyphs are drawn). The face name is cut
// to LF_FACESIZE - 1 units; a null name leaves it empty for the system to choose.
HFONT CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                  DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                  DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily,
                  LPCWSTR pszFaceName) {
    auto font = std::make_unique<Font>();
    LOGFONTW& f = font->log;
    f.lfHeight = cHeight;
    f.lfWidth = cWidth;
    f.lfEscapement = cEscapement;
    f.lfOrientation = cOrientation;
    f.lfWeight = cWeight;
    f.lfItalic = static_cast<BYTE>(bItalic != 0);
    f.lfUnderline = static_cast<BYTE>(bUnderline != 0);
    f.lfStrikeOut = static_cast<BYTE>(bStrikeOut != 0);
    f.lfCharSet = static_cast<BYTE>(iCharSet);
    f.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    f.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    f.lfQuality = static_cast<BYTE>(iQuality);
    f.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    for (int i = 0; pszFaceName != nullptr && i < LF_FACESIZE - 1 && pszFaceName[i] != 0; ++i)
        f.lfFaceName[i] = pszFaceName[i];
    auto lock = LockGdi();
    return static_cast<HFONT>(InsertObject(std::move(font)));
}

// The shared stock object of an index; null for indices without one.
HGDIOBJ GetStockObject(int i) {
    auto lock = LockGdi();
    return StockObject(i);
}

// Deletes a bitmap, brush, pen or font. Stock objects are left alone and give TRUE, as on the
// real system. FALSE for: null, invalid or already deleted handles, DCs (DeleteDC frees
// those), and objects still selected into a DC.
BOOL DeleteObject(HGDIOBJ ho) {
    auto lock = LockGdi();
    GdiObject* o = LookupObject(ho);
    if (o == nullptr) return FALSE;
    if (o->stock) return TRUE;
    if (o->kind == Kind::MemoryDC || o->kind == Kind::WindowDC) return FALSE;
    if (o->selections > 0) return FALSE;
    if (o->kind == Kind::Bitmap && static_cast<Bitmap*>(o)->selectedInto != nullptr) return FALSE;
    EraseObject(ho);
    return TRUE;
}
