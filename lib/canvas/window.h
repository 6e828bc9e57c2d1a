// One native window and the object that answers its messages. The window is
// made on first need (GetHandle); handlers return true to let default
// processing follow, false to end the message with 0.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class Window;

// Told the outer size of a window after it has been resized.
using SizeCallback = void (*)(uint32_t data, Window* window, int width, int height);

// The font every window is sent and every canvas draws with; made once.
extern HFONT DefaultFont;

class Window {
  public:
    Window(Window* parent, const char* name);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The window, made first when there is none and it was never destroyed.
    HWND GetHandle();

    virtual void SetTitle(const WCHAR* title);
    virtual void SetPosition(int x, int y);
    // The size is the outer size here; the application window takes client sizes.
    virtual void SetPositionAndSize(int x, int y, int width, int height);
    virtual void SetSize(int width, int height);
    virtual void Show(bool visible);
    virtual ~Window();

    virtual void FillWindowClass(WNDCLASSW& windowClass);
    virtual void AdjustStyles(DWORD& style, DWORD& exStyle);
    // Registers the class once per process and makes the window; throws
    // std::runtime_error when the system refuses.
    virtual void Create();
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    virtual bool OnCreate();
    virtual bool OnDestroy();
    virtual bool OnClose();
    virtual bool OnKeyDown(WPARAM key);
    virtual bool OnKeyUp(WPARAM key);
    virtual bool OnMouseMove(int x, int y);
    virtual bool OnMouseDown(int x, int y, int button);
    virtual bool OnMouseUp(int x, int y, int button);
    virtual bool OnPaint();
    virtual bool OnSize();

    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam);
    // Refills window.children with the objects of the windows below it.
    static void RebuildChildList(Window& window);
    static BOOL CALLBACK EnumChildProc(HWND child, LPARAM window);

  protected:
    // Default processing for the message being handled, with the handle it came to.
    LRESULT DefaultProcessing(UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd = nullptr;
    Window* parent;
    std::vector<Window*> children;
    std::string name;
    WNDPROC previousProc = nullptr;
    bool destroyed = false;
    SizeCallback sizeCallback = nullptr;
    uint32_t sizeCallbackData = 0;

  private:
    // The handle of the message being dispatched; hwnd is already null during WM_DESTROY.
    HWND messageWindow = nullptr;
};
