// The program's one top-level canvas window, reached through GetCanvas.
#pragma once

#include "canvas/simple_canvas.h"

// Set once the canvas window has been closed or a quit message taken; never cleared.
extern bool WindowClosedFlag;

class SimpleCanvasApp : public SimpleCanvas {
  public:
    // Sizes here are client-area sizes; the frame is measured and added.
    void SetPositionAndSize(int x, int y, int width, int height) override;
    void SetSize(int width, int height) override;
    void AdjustStyles(DWORD& style, DWORD& exStyle) override;
    bool OnClose() override;
    // The window holds a 1 ms timer resolution while it lives: the system's default
    // makes each short sleep of a program's loop last up to a 64th of a second.
    void Create() override;
    bool OnDestroy() override;

  private:
    bool timerPeriodHeld = false;
    // The frame (outer size less client size) at this moment.
    SIZE FrameExtra();
};

// The canvas, made on the first call (window hidden at 200, 100 with a
// 640 x 480 client area, a 2048 x 2048 surface white up to 1280 x 1024,
// drawing colour black) and never deleted. Main thread only.
SimpleCanvasApp* GetCanvas();
