// The stamp program's drawing and start-up. DrawImage of the stamp and of the background
// against pixman's OVER of the same premultiplied picture onto a copy of the same canvas
// (PNG images are stored premultiplied, so DrawImage blends them as they are), and the
// program's start-up against libpng decoding the same two files.
//
// Start-up only happens once per process: the canvas is a singleton that is never deleted.
// So every run forks a fresh child from a zygote process that was forked at set-up, before
// anything touched the library, and the child times itself on its own CPU clock from its
// first step to its report through a pipe: fork, exit and waiting (the program's 1 ms sleep,
// the scheduler on a loaded machine) are left out. The reference is timed the same way in
// its own fresh child, which only decodes the two files with libpng; the two children
// alternate within each run. Both times are the children's, so the shared ratio table (the
// CPU time of this process) cannot compare them: the run's counters carry the reference
// time and the ratio instead, and their median row is the figure.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>

#include "bench_common.h"
#include "canvas/simple_canvas_app.h"
#include "orviklib.h"
#include "pixman_surface.h"
#include "winapi_testing.h"

namespace {

// The full path of one of the program's pictures.
std::string Asset(const char* name) {
    return AssetsDir() + "/" + name;
}

// ---- start-up in fresh child processes

// What a child reports: its CPU seconds for the work, and whether the work did what it
// should (the screen shows the picture; the decodes succeeded).
struct ChildReport {
    double seconds = 0;
    bool ok = false;
};

enum class Work : char { StartUp = 's', Decode = 'd' };

// The zygote's pipes, seen from the benchmark process.
int commandPipe = -1;  // write: one Work byte per child
int reportPipe = -1;   // read: one ChildReport per child

// The colour of london.png's pixel (kProbe, kProbe), which the screen must show after start-up.
constexpr int kProbe = 10;
COLORREF probeColor = CLR_INVALID;

// The CPU seconds this process has used.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A file decoded by libpng, its rows without filter bytes in one malloc'd buffer; held
// outside the frame that calls setjmp.
struct LibpngFile {
    unsigned char* pixels = nullptr;
    png_bytep* rows = nullptr;
    size_t rowBytes = 0;
    uint32_t width = 0, height = 0;
    int channels = 0;
};

// Decodes a whole file into d; false on failure, with everything released.
bool LibpngDecodeFile(const std::string& path, LibpngFile& d) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        std::free(d.rows);
        std::free(d.pixels);
        d = LibpngFile{};
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    d.width = png_get_image_width(png, info);
    d.height = png_get_image_height(png, info);
    d.channels = png_get_channels(png, info);
    d.rowBytes = png_get_rowbytes(png, info);
    d.pixels = static_cast<unsigned char*>(std::malloc(d.rowBytes * d.height));
    d.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * d.height));
    if (!d.pixels || !d.rows) png_error(png, "out of memory");
    for (uint32_t y = 0; y < d.height; ++y) d.rows[y] = d.pixels + y * d.rowBytes;
    png_read_image(png, d.rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    std::free(d.rows);
    d.rows = nullptr;
    return true;
}

// The stamp program up to its first loop test, which paints: title, show, both loads,
// the background drawn, the stamp's size read.
ChildReport StartUpChild() {
    const std::string london = Asset("london.png"), stamp = Asset("stamp.png");
    const double start = ProcessCpuSeconds();
    SetCanvasTitle("Pelm 1");
    ShowCanvas(true);
    ImageHandle background = CreateImageFromFile(london.c_str());
    DrawImage(background, 0, 0);
    ImageHandle picture = CreateImageFromFile(stamp.c_str());
    benchmark::DoNotOptimize(GetImageSizeX(picture) + GetImageSizeY(picture));
    IsCanvasClosed();
    ChildReport report{ProcessCpuSeconds() - start, false};
    const HWND window = GetCanvas()->GetHandle();
    winapi::testing::ScreenWindow screen;
    report.ok = winapi::testing::GetScreenWindow(window, &screen) && screen.visible &&
                screen.title == "Pelm 1" &&
                winapi::testing::PresentedPixel(window, kProbe, kProbe) == probeColor;
    return report;
}

// libpng alone: both files decoded and released.
ChildReport DecodeChild() {
    const std::string london = Asset("london.png"), stamp = Asset("stamp.png");
    const double start = ProcessCpuSeconds();
    LibpngFile a, b;
    const bool ok = LibpngDecodeFile(london, a) && LibpngDecodeFile(stamp, b);
    benchmark::DoNotOptimize(a.pixels);
    benchmark::DoNotOptimize(b.pixels);
    std::free(a.pixels);
    std::free(b.pixels);
    return ChildReport{ProcessCpuSeconds() - start, ok};
}

// Reads exactly size bytes; false at end of file or on an error.
bool ReadFully(int fd, void* data, size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t got = read(fd, p, size);
        if (got <= 0) return false;
        p += got;
        size -= size_t(got);
    }
    return true;
}

// The zygote: for each command byte, forks a child that does the work and reports, then
// passes the report on (ok false when the child died without one). Ends at end of input.
[[noreturn]] void ZygoteLoop(int commands, int reports) {
    char command;
    while (ReadFully(commands, &command, 1)) {
        int childPipe[2];
        ChildReport report;
        if (pipe(childPipe) == 0) {
            pid_t child = fork();
            if (child == 0) {
                close(childPipe[0]);
                report = command == char(Work::StartUp) ? StartUpChild() : DecodeChild();
                bool written = write(childPipe[1], &report, sizeof report) == sizeof report;
                _exit(written ? 0 : 1);
            }
            close(childPipe[1]);
            if (child < 0 || !ReadFully(childPipe[0], &report, sizeof report)) report = {};
            close(childPipe[0]);
            if (child > 0) waitpid(child, nullptr, 0);
        }
        if (write(reports, &report, sizeof report) != sizeof report) break;
    }
    _exit(0);
}

// Forks the zygote while the process is still untouched by the library; false on failure.
bool StartZygote() {
    int commands[2], reports[2];
    if (pipe(commands) != 0 || pipe(reports) != 0) return false;
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(commands[1]);
        close(reports[0]);
        ZygoteLoop(commands[0], reports[1]);
    }
    close(commands[0]);
    close(reports[1]);
    commandPipe = commands[1];
    reportPipe = reports[0];
    return true;
}

// One child's report; ok false when the zygote is gone.
ChildReport RunChild(Work work) {
    ChildReport report;
    const char command = char(work);
    if (write(commandPipe, &command, 1) != 1 || !ReadFully(reportPipe, &report, sizeof report))
        return ChildReport{};
    return report;
}

// Each run: one start-up child and one libpng child, in alternating order. The run's time
// is the start-up's; counters give libpng's time and the ratio over the repetition.
void BM_StartUp(benchmark::State& state) {
    double startUpTotal = 0, decodeTotal = 0;
    bool startUpFirst = true;
    for (auto _ : state) {
        ChildReport startUp, decode;
        if (startUpFirst) {
            startUp = RunChild(Work::StartUp);
            decode = RunChild(Work::Decode);
        } else {
            decode = RunChild(Work::Decode);
            startUp = RunChild(Work::StartUp);
        }
        startUpFirst = !startUpFirst;
        if (!startUp.ok || !decode.ok) {
            state.SkipWithError(!startUp.ok ? "start-up child failed or the screen is wrong"
                                            : "libpng child failed");
            break;
        }
        state.SetIterationTime(startUp.seconds);
        startUpTotal += startUp.seconds;
        decodeTotal += decode.seconds;
    }
    if (decodeTotal > 0) {
        state.counters["libpng_ms"] =
            benchmark::Counter(decodeTotal * 1e3, benchmark::Counter::kAvgIterations);
        state.counters["ratio"] = startUpTotal / decodeTotal;
    }
}

// ---- drawing, in this process

// A picture as the program draws it: the canvas holds the background, the stamp is loaded.
struct Scene {
    ImageHandle background = 0;
    ImageHandle stamp = 0;
};

// The program's own steps, once per process.
const Scene& TheScene() {
    static const Scene scene = [] {
        Scene s;
        SetCanvasTitle("Pelm 1");
        ShowCanvas(true);
        s.background = CreateImageFromFile(Asset("london.png").c_str());
        DrawImage(s.background, 0, 0);
        s.stamp = CreateImageFromFile(Asset("stamp.png").c_str());
        return s;
    }();
    return scene;
}

// A copy of the whole canvas surface as it is now.
void CopyCanvas(Surface& to) {
    HDC canvas = GetCanvas()->GetOffscreenDC();
    BitBlt(to.dc, 0, 0, to.width, to.height, canvas, 0, 0, SRCCOPY);
}

// What the blend must take for a picture file, decoded by libpng apart from the library:
// each straight colour multiplied by alpha once, truncating, top row first. False when the
// file cannot be decoded or differs from out in size.
bool FillPremultiplied(const char* name, Surface& out) {
    LibpngFile file;
    if (!LibpngDecodeFile(Asset(name), file)) return false;
    const bool fits = int(file.width) == out.width && int(file.height) == out.height &&
                      (file.channels == 3 || file.channels == 4);
    for (int y = 0; fits && y < out.height; ++y) {
        const unsigned char* in = file.pixels + size_t(y) * file.rowBytes;
        auto* row = reinterpret_cast<uint8_t*>(out.Row(y));
        for (int x = 0; x < out.width; ++x, in += file.channels, row += 4) {
            const unsigned a = file.channels == 4 ? in[3] : 255;
            for (int c = 0; c < 3; ++c) row[c] = uint8_t(in[2 - c] * a / 255);
            row[3] = uint8_t(a);
        }
    }
    std::free(file.pixels);
    return fits;
}

// The stamp as a press in the middle of the 640 x 480 window draws it, and the background
// as the program draws it, at the top-left corner.
struct DrawInput {
    const char* name;
    const char* file;
    bool stamp;
    POINT Position() const {
        if (!stamp) return POINT{0, 0};
        return POINT{320 - GetImageSizeX(TheScene().stamp) / 2,
                     240 - GetImageSizeY(TheScene().stamp) / 2};
    }
};

const DrawInput kDrawInputs[] = {{"stamp", "stamp.png", true}, {"london", "london.png", false}};

// The loaded picture an input draws.
ImageHandle ImageOf(const DrawInput& in) {
    return in.stamp ? TheScene().stamp : TheScene().background;
}

// DrawImage onto the canvas, again and again at the same place.
void BM_DrawImage(benchmark::State& state, const DrawInput* in) {
    const ImageHandle image = ImageOf(*in);
    const POINT at = in->Position();
    for (auto _ : state) {
        DrawImage(image, at.x, at.y);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * GetImageSizeX(image) * GetImageSizeY(image));
}

// pixman's OVER of what DrawImage blends, onto a copy of the canvas at the same place.
void BM_PixmanOver(benchmark::State& state, const DrawInput* in) {
    const ImageHandle image = ImageOf(*in);
    const int w = GetImageSizeX(image), h = GetImageSizeY(image);
    const POINT at = in->Position();
    Surface canvas(2048, 2048), source(w, h);
    CopyCanvas(canvas);
    if (!FillPremultiplied(in->file, source)) {
        state.SkipWithError("libpng cannot decode the picture at the image's size");
        return;
    }
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, source.image, nullptr, canvas.image, 0, 0, 0, 0,
                                 at.x, at.y, w, h);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}

// Checks once, before timing, that DrawImage and pixman's OVER leave the same canvas bytes
// in the drawn rectangle; returns an error text, or empty.
std::string VerifyDraw(const DrawInput& in) {
    const ImageHandle image = ImageOf(in);
    const int w = GetImageSizeX(image), h = GetImageSizeY(image);
    const POINT at = in.Position();
    Surface reference(2048, 2048), source(w, h), drawn(2048, 2048);
    CopyCanvas(reference);
    if (!FillPremultiplied(in.file, source))
        return std::string("libpng cannot decode ") + in.file + " at the image's size";
    pixman_image_composite32(PIXMAN_OP_OVER, source.image, nullptr, reference.image, 0, 0, 0, 0,
                             at.x, at.y, w, h);
    DrawImage(image, at.x, at.y);
    CopyCanvas(drawn);
    for (int y = at.y; y < at.y + h; ++y) {
        if (std::memcmp(reference.Row(y) + at.x, drawn.Row(y) + at.x, size_t(w) * 4) != 0)
            return std::string("DrawImage of ") + in.name + " differs from pixman's OVER";
    }
    return "";
}

// Stands in for a benchmark that cannot run, with the reason.
void Fail(benchmark::State& state, const char* error) {
    state.SkipWithError(error);
}

// Chooses the in-memory display, notes the colour the start-up must show, forks the zygote,
// checks both drawings against pixman's and registers every benchmark.
void Register() {
    // Before the first library call: tests and benchmarks draw on the in-memory display.
    setenv("ORVIK_DRIVER", "headless", 1);
    LibpngFile london;
    if (LibpngDecodeFile(Asset("london.png"), london) && london.channels == 3) {
        const unsigned char* p = london.pixels + kProbe * london.rowBytes + kProbe * 3;
        probeColor = RGB(p[0], p[1], p[2]);
    }
    std::free(london.pixels);
    if (probeColor == CLR_INVALID || !StartZygote()) {
        benchmark::RegisterBenchmark("StartUp/stamp_program", Fail,
                                     "no zygote, or london.png is not an RGB PNG");
    } else {
        benchmark::RegisterBenchmark("StartUp/stamp_program", BM_StartUp)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    for (const DrawInput& in : kDrawInputs) {
        const std::string error = VerifyDraw(in);
        const std::string subject = in.stamp ? "DrawImage/" : "DrawBackground/";
        const std::string reference = in.stamp ? "PixmanOver/" : "PixmanOverBackground/";
        if (error.empty()) {
            benchmark::RegisterBenchmark((subject + in.name).c_str(), BM_DrawImage, &in)
                ->Unit(benchmark::kMicrosecond);
        } else {
            static std::deque<std::string> errors;
            benchmark::RegisterBenchmark((subject + in.name).c_str(), Fail,
                                         errors.emplace_back(error).c_str());
        }
        benchmark::RegisterBenchmark((reference + in.name).c_str(), BM_PixmanOver, &in)
            ->Unit(benchmark::kMicrosecond);
    }
}

// Drawing a premultiplied picture costs at most a tenth more than pixman's OVER of it, for
// the small stamp and the large background alike.
[[maybe_unused]] const bool kRegistered =
    AddBenchmarkSetup(Register) && AddRatioTarget("DrawImage", "PixmanOver", 1.1) &&
    AddRatioTarget("DrawBackground", "PixmanOverBackground", 1.1);

}  // namespace
