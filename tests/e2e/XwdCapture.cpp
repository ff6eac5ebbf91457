// Screen captures of the virtual X server for the end-to-end tests.
#include "tests/e2e/XwdCapture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace e2e {

namespace {


// Joins four bytes, most significant first, as the XWD header stores each of its fields.
std::uint32_t BigEndian32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Scales the channel under `mask` to 0..255: the mask's lowest set bit gives the shift, and its
// shifted value is the channel's maximum. For example, mask 0xF800 gives shift 11 and maximum 31,
// so a full channel of 31 becomes 255.
std::uint32_t Channel8(std::uint32_t pixel, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const std::uint32_t value = (pixel & mask) >> shift;
    const std::uint32_t max = mask >> shift;
    return max == 255 ? value : value * 255 / max;
}

} // namespace

// Reads an XWD file of a 24-bit TrueColor or DirectColor screen (pixels of 3 or 4 bytes).
std::optional<ScreenCapture> ReadXwd(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file shorter than this cannot hold the header fields read below; an unreadable file also
    // ends up here, as empty data.
    if (data.size() < 100)
        return std::nullopt;
    const auto field = [&](int i) { return BigEndian32(data.data() + i * 4); };
    const std::uint32_t headerSize = field(0);
    const std::uint32_t width = field(4);
    const std::uint32_t height = field(5);
    const std::uint32_t byteOrder = field(7); // 0 least significant byte first
    const std::uint32_t bitsPerPixel = field(11);
    const std::uint32_t bytesPerLine = field(12);
    const std::uint32_t visualClass = field(13);
    const std::uint32_t redMask = field(14);
    const std::uint32_t greenMask = field(15);
    const std::uint32_t blueMask = field(16);
    const std::uint32_t colors = field(19);
    // The size limits keep `width * stride` and the pixel count well within 32 and 64 bits.
    if (width == 0 || height == 0 || width > 8192 || height > 8192 || (bitsPerPixel != 24 && bitsPerPixel != 32))
        return std::nullopt;
    const std::uint32_t stride = bitsPerPixel / 8;
    // The colour map's entries of 12 bytes each follow the header, and the pixels follow the map;
    // the sum is taken in 64 bits so that large header values cannot wrap.
    const std::uint64_t start = std::uint64_t{headerSize} + std::uint64_t{colors} * 12;
    // Every line must hold its pixels, and all lines must lie within the file, so that the pixel
    // reads below stay inside `data`.
    if (bytesPerLine < width * stride || start + std::uint64_t{bytesPerLine} * height > data.size())
        return std::nullopt;
    // A DirectColor screen (what X gives SDL's windows on Xvfb) maps each channel through the colour map.
    const bool direct = visualClass == 5;
    // Channel values index the map up to 255, so anything shorter than 256 entries would be read
    // past its end.
    if (direct && colors < 256)
        return std::nullopt;
    const auto mapped = [&](std::uint32_t index, int channel) {
        // Reads the high byte of the entry's 16-bit red, green or blue, which follows the entry's
        // 4-byte pixel value.
        return std::uint32_t{data[headerSize + index * 12 + 4 + channel * 2]};
    };
    ScreenCapture capture{static_cast<int>(width), static_cast<int>(height), {}};
    capture.rgb.resize(static_cast<std::size_t>(width) * height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* p = data.data() + start + std::uint64_t{y} * bytesPerLine + std::uint64_t{x} * stride;
            std::uint32_t pixel = 0;
            for (std::uint32_t i = 0; i < stride; ++i)
                pixel |= std::uint32_t{p[byteOrder == 0 ? i : stride - 1 - i]} << (8 * i);
            std::uint32_t r = Channel8(pixel, redMask);
            std::uint32_t g = Channel8(pixel, greenMask);
            std::uint32_t b = Channel8(pixel, blueMask);
            if (direct) {
                r = mapped(r, 0);
                g = mapped(g, 1);
                b = mapped(b, 2);
            }
            // Packs each pixel as 0xRRGGBB, row after row.
            capture.rgb[static_cast<std::size_t>(y) * width + x] = r << 16 | g << 8 | b;
        }
    return capture;
}

// Writes a capture as a PPM picture, to look at after a failure.
std::filesystem::path SaveCapture(const ScreenCapture& capture)
{
    // Numbered, so that a failure can keep two pictures to compare.
    static int saved = 0;
    // The process id and the counter keep the names of parallel test runs and of repeated saves
    // apart.
    const auto path = std::filesystem::temp_directory_path() /
                      ("e2e-capture-" + std::to_string(getpid()) + "-" + std::to_string(saved++) + ".ppm");
    std::ofstream file(path, std::ios::binary);
    // A binary PPM header, followed by three bytes per pixel, red first.
    file << "P6\n" << capture.width << " " << capture.height << "\n255\n";
    for (std::uint32_t c : capture.rgb) {
        const char rgb[3] = {static_cast<char>(c >> 16), static_cast<char>(c >> 8), static_cast<char>(c)};
        file.write(rgb, 3);
    }
    return path;
}

// Captures the whole X screen with xwd.
std::optional<ScreenCapture> CaptureScreen()
{
    const auto path = std::filesystem::temp_directory_path() / ("e2e-capture-" + std::to_string(getpid()) + ".xwd");
    // The single quotes keep the shell from splitting the path.
    const std::string command = "xwd -root -silent -out '" + path.string() + "'";
    if (std::system(command.c_str()) != 0)
        return std::nullopt;
    auto capture = ReadXwd(path);
    // The file is removed whether or not it could be read.
    std::filesystem::remove(path);
    return capture;
}

} // namespace e2e
