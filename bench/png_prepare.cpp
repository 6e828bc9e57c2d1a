// Re-encodes a PNG into the form the library's reader accepts: 8-bit RGB or
// RGBA, one IDAT holding one zlib stream, the top row filtered with None, Sub
// or Up only. Usage: png_prepare IN.png OUT.png. It checks what it wrote and
// fails when the output is not of that form.
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The big-endian 32-bit value at p.
uint32_t BigEndian(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Writes pixels (rows of rowBytes) with libpng in one IDAT; an error text or empty.
std::string Write(const char* path, const png_image& image,
                  const std::vector<unsigned char>& pixels) {
    const bool alpha = image.format & PNG_FORMAT_FLAG_ALPHA;
    const size_t rowBytes = PNG_IMAGE_ROW_STRIDE(image);
    FILE* file = std::fopen(path, "wb");
    if (!file) return "cannot create the file";
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return "libpng cannot write the file";
    }
    png_init_io(png, file);
    // libpng starts a new IDAT whenever its output buffer fills; one buffer
    // larger than any possible output keeps the whole stream in one chunk.
    png_set_compression_buffer_size(png, rowBytes * image.height + image.height + 65536);
    png_set_IHDR(png, info, image.width, image.height, 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The reader refuses Average and Paeth on the top row; Up keeps the
    // previous-row buffer so that all filters can be enabled after it.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP);
    png_write_info(png, info);
    for (uint32_t y = 0; y < image.height; ++y) {
        if (y == 1) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
        png_write_row(png, pixels.data() + y * rowBytes);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 ? "" : "cannot finish the file";
}

// Checks the written file's form; an error text or empty.
std::string Check(const char* path) {
    std::vector<unsigned char> f;
    if (FILE* file = std::fopen(path, "rb")) {
        unsigned char buffer[65536];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            f.insert(f.end(), buffer, buffer + got);
        std::fclose(file);
    }
    if (f.size() < 33 || f[24] != 8 || (f[25] != 2 && f[25] != 6) || f[28] != 0)
        return "not 8-bit RGB(A)";
    const uint32_t width = BigEndian(&f[16]), height = BigEndian(&f[20]);
    const size_t stride = size_t(width) * (f[25] == 6 ? 4 : 3) + 1;
    std::vector<unsigned char> idat;
    int idats = 0;
    for (size_t p = 33; p + 12 <= f.size(); p += 12 + BigEndian(&f[p])) {
        const uint32_t len = BigEndian(&f[p]);
        if (len > f.size() - p - 12) return "a chunk runs past the end of the file";
        if (std::memcmp(&f[p + 4], "IDAT", 4) == 0) {
            idat.assign(f.begin() + p + 8, f.begin() + p + 8 + len);
            ++idats;
        }
    }
    if (idats != 1) return std::to_string(idats) + " IDAT chunks";
    std::vector<unsigned char> rows(stride * height);
    uLongf size = rows.size();
    if (uncompress(rows.data(), &size, idat.data(), idat.size()) != Z_OK || size != rows.size()) {
        return "the IDAT is not one complete zlib stream of the image";
    }
    if (height > 0 && rows[0] > 2) return "Average or Paeth on the top row";
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IN.png OUT.png\n", argv[0]);
        return 2;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, argv[1])) {
        std::fprintf(stderr, "png_prepare: %s: %s\n", argv[1], image.message);
        return 1;
    }
    image.format = (image.format & PNG_FORMAT_FLAG_ALPHA) ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "png_prepare: %s: %s\n", argv[1], image.message);
        return 1;
    }
    std::string error = Write(argv[2], image, pixels);
    if (error.empty()) error = Check(argv[2]);
    if (!error.empty()) {
        std::fprintf(stderr, "png_prepare: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    return 0;
}
