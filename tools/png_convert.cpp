// png-convert IN.png OUT.png: rewrites any PNG libpng can read in the one form
// the library's reader accepts: 8-bit RGB or RGBA, not interlaced, every IDAT
// one complete zlib stream of whole filtered rows and no longer than the
// reader's limit.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "png_writer.h"

namespace {

// The reader's largest IDAT.
constexpr uint32_t kMaxIdatLength = 0x1400000;
constexpr size_t kSignatureSize = 8;

// Writes "png-convert: path: reason" as one line on stderr.
void Report(const char* path, const std::string& reason) {
    std::fprintf(stderr, "png-convert: %s: %s\n", path, reason.c_str());
}

// What reading a source holds; Decode keeps all its state here, since its
// own locals would not survive libpng's longjmp.
struct Source {
    FILE* file = nullptr;
    Picture picture;
    std::vector<png_bytep> rows;
    char error[256] = {};
};

// Keeps libpng's error text for the report and returns to Decode's setjmp.
// The copy cannot throw, as nothing may unwind through libpng.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    Source* source = static_cast<Source*>(png_get_error_ptr(png));
    std::snprintf(source->error, sizeof source->error, "%s", message);
    png_longjmp(png, 1);
}

// Drops libpng's warnings: the picture is still converted, and stderr is kept
// for the one line that says why a conversion failed.
void OnPngWarning(png_structp, png_const_charp) {}

// Reads exactly length bytes of the source, or raises a libpng error saying
// why not, so a truncated file is named as such.
void ReadData(png_structp png, png_bytep data, size_t length) {
    FILE* file = static_cast<Source*>(png_get_io_ptr(png))->file;
    if (std::fread(data, 1, length, file) != length) {
        png_error(png, std::feof(file) ? "file ends early" : "read error");
    }
}

// Fills source.picture with the source's pixels as 8-bit RGB, or RGBA when it
// has alpha or tRNS; false with libpng's reason in source.error when libpng or
// the size refuses it.
bool Decode(png_structp png, png_infop info, Source& source) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &source, ReadData);
    png_set_sig_bytes(png, kSignatureSize);
    // libpng's defaults refuse pictures wider or taller than a million pixels
    // and ancillary chunks above 8 MB; the largest a PNG can state is allowed.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_chunk_malloc_max(png, PNG_UINT_31_MAX);
    png_read_info(png, info);
    // Expanding covers palettes, grey below 8 bits and tRNS (as alpha).
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    Picture& picture = source.picture;
    picture.width = png_get_image_width(png, info);
    picture.height = png_get_image_height(png, info);
    picture.channels = png_get_channels(png, info);
    const uint64_t stride = uint64_t{picture.width} * picture.channels;
    // The reader inflates all rows, filter bytes included, into one 32-bit length.
    if ((stride + 1) * picture.height > UINT32_MAX) {
        png_error(png, "too large: (width * bytes per pixel + 1) * height exceeds 32 bits");
    }
    picture.pixels.resize(stride * picture.height);
    source.rows.resize(picture.height);
    for (uint32_t y = 0; y < picture.height; ++y) {
        source.rows[y] = picture.pixels.data() + y * stride;
    }
    png_read_image(png, source.rows.data());
    // Reading on to IEND checks the rest of the file too.
    png_read_end(png, nullptr);
    return true;
}

// Reads the PNG at path into picture; on failure reports why, naming path.
bool ReadPicture(const char* path, Picture& picture) {
    Source source;
    source.file = std::fopen(path, "rb");
    if (!source.file) {
        Report(path, std::string("cannot open: ") + std::strerror(errno));
        return false;
    }
    png_byte signature[kSignatureSize];
    std::string reason;
    if (std::fread(signature, 1, kSignatureSize, source.file) != kSignatureSize ||
        png_sig_cmp(signature, 0, kSignatureSize) != 0) {
        reason = "not a PNG file";
    } else {
        png_structp png =
            png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnPngError, OnPngWarning);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        if (!info) {
            reason = "out of memory";
        } else if (!Decode(png, info, source)) {
            // An empty reason would pass for success.
            reason = source.error[0] != '\0' ? source.error : "damaged file";
        }
        png_destroy_read_struct(&png, &info, nullptr);
    }
    std::fclose(source.file);
    if (!reason.empty()) {
        Report(path, reason);
        return false;
    }
    picture = std::move(source.picture);
    return true;
}

// The file being written, removed again unless Keep succeeds, so that a
// failed conversion leaves no partial file behind.
class OutputFile {
  public:
    explicit OutputFile(const char* path) : path_(path), file_(std::fopen(path, "wb")) {}
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() {
        if (!file_) return;
        std::fclose(file_);
        std::remove(path_);
    }

    FILE* get() const { return file_; }

    // Closes the file and keeps it when every byte reached it.
    bool Keep() {
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!closed) std::remove(path_);
        return closed;
    }

  private:
    const char* path_;
    FILE* file_;
};

// A deflate stream with zlib's default settings, ended when it goes.
struct Deflater {
    z_stream stream{};
    Deflater() {
        if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::bad_alloc();
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    ~Deflater() { deflateEnd(&stream); }
};

// Stores value as four big-endian bytes at out.
void PutBigEndian(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(value >> (24 - 8 * i));
}

// Writes one chunk with its CRC; false when the file takes fewer bytes.
bool WriteChunk(FILE* file, const char* type, const uint8_t* data, uint32_t length) {
    uint8_t head[8];
    PutBigEndian(head, length);
    std::memcpy(head + 4, type, 4);
    uint32_t crc = crc32(0, head + 4, 4);
    // zlib's crc32 answers 0 for a null buffer, whatever crc it was given.
    if (length > 0) crc = crc32(crc, data, length);
    uint8_t tail[4];
    PutBigEndian(tail, crc);
    return std::fwrite(head, 1, 8, file) == 8 &&
           (length == 0 || std::fwrite(data, 1, length, file) == length) &&
           std::fwrite(tail, 1, 4, file) == 4;
}

// Returns the most rows whose deflateBound fits one IDAT, at least one; a
// lone row that does not fit is caught when it is compressed.
size_t RowsPerIdat(z_stream& stream, size_t rowLength) {
    size_t rows = kMaxIdatLength / rowLength;
    while (rows > 1 && deflateBound(&stream, uLong(rows * rowLength)) > kMaxIdatLength) --rows;
    return rows > 0 ? rows : 1;
}

// Returns rows [first, end) of picture filtered, each led by its filter byte.
// The row above goes through FilterRows with them so that they may predict
// from it; only the image's top row is limited to None and Sub.
std::vector<uint8_t> FilterGroup(const Picture& picture, uint32_t first, uint32_t end) {
    const size_t stride = size_t{picture.width} * picture.channels;
    const uint32_t from = first > 0 ? first - 1 : 0;
    const Picture group{picture.width, end - from, picture.channels,
                        std::vector<uint8_t>(picture.pixels.begin() + from * stride,
                                             picture.pixels.begin() + end * stride)};
    std::vector<uint8_t> rows = FilterRows(group);
    rows.erase(rows.begin(), rows.begin() + (first - from) * (stride + 1));
    return rows;
}

// Writes picture to out in the reader's form; on failure reports why and
// leaves no file at out. A row too big for any IDAT is named against in.
bool WriteConverted(const char* in, const char* out, const Picture& picture) {
    Deflater deflater;
    z_stream& stream = deflater.stream;
    const size_t rowLength = size_t{picture.width} * picture.channels + 1;
    const size_t rowsPerIdat = RowsPerIdat(stream, rowLength);
    const size_t groupLength = std::min<size_t>(picture.height, rowsPerIdat) * rowLength;
    std::vector<uint8_t> idat(
        std::min<uLong>(kMaxIdatLength, deflateBound(&stream, uLong(groupLength))));

    OutputFile file(out);
    if (!file.get()) {
        Report(out, std::string("cannot create: ") + std::strerror(errno));
        return false;
    }
    static constexpr uint8_t kSignature[kSignatureSize] = {0x89, 'P',  'N',  'G',
                                                           '\r', '\n', 0x1A, '\n'};
    uint8_t header[13] = {};
    PutBigEndian(header, picture.width);
    PutBigEndian(header + 4, picture.height);
    header[8] = 8;
    header[9] = picture.channels == 4 ? 6 : 2;
    bool written = std::fwrite(kSignature, 1, kSignatureSize, file.get()) == kSignatureSize &&
                   WriteChunk(file.get(), "IHDR", header, sizeof header);

    for (uint32_t first = 0; written && first < picture.height;) {
        const uint32_t end = uint32_t(std::min<size_t>(picture.height, first + rowsPerIdat));
        std::vector<uint8_t> rows = FilterGroup(picture, first, end);
        deflateReset(&stream);
        stream.next_in = rows.data();
        stream.avail_in = uInt(rows.size());
        stream.next_out = idat.data();
        stream.avail_out = uInt(idat.size());
        // Output room is one IDAT; a stream that does not end within it cannot be read back.
        if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
            Report(in, "too large: one row compresses to more than the " +
                           std::to_string(kMaxIdatLength) + " bytes an IDAT may hold");
            return false;
        }
        written = WriteChunk(file.get(), "IDAT", idat.data(), uint32_t(stream.total_out));
        first = end;
    }
    written = written && WriteChunk(file.get(), "IEND", nullptr, 0);
    if (!written || !file.Keep()) {
        Report(out, std::string("cannot write: ") + std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

// Exits 0 when OUT was written, 1 with a one-line reason when it was not, and 2
// on wrong usage.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: png-convert IN.png OUT.png\n");
        return 2;
    }
    try {
        Picture picture;
        if (!ReadPicture(argv[1], picture)) return 1;
        return WriteConverted(argv[1], argv[2], picture) ? 0 : 1;
    } catch (const std::bad_alloc&) {
        Report(argv[1], "out of memory");
        return 1;
    }
}
