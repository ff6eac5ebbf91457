// Shared by the fuzz targets that load and draw game data from files: a scratch game folder made
// the current folder once per process, files written into it from the input, generated pictures,
// and the memory registry and display depth the loaders and drawing use.
#pragma once

#include "base/memory/TMemMan.h"
#include "graphics/bitmaps/PixelFormat.h"
#include "graphics/pictures/PngPicture.h"
#include "platform/classes/Stream.h"
#include "shell/GameGlobals.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzfolder {

// Makes a scratch folder current (removed at exit) with the sub-folders given, and installs a
// memory registry and a 32-bit display; once per process.
inline void Enter(std::initializer_list<const char*> subFolders)
{
    static TMemMan registry(nullptr);
    MemMan = &registry;
    DisplayBitDepth = bd32;
    GameBitDepth = bd32;
    std::string name = (std::filesystem::temp_directory_path() / "xe-fuzz-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr)
        std::abort();
    static const std::filesystem::path folder = name;
    std::atexit([] { std::filesystem::remove_all(folder); });
    std::filesystem::current_path(folder);
    for (const char* sub : subFolders)
        std::filesystem::create_directories(sub);
}

inline void Write(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A w x h RGB PNG with an alpha plane: colour bands by row and column, opaque but for a
// transparent first column.
inline std::string Png(int w, int h)
{
    std::vector<unsigned char> pixels, alpha;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            pixels.insert(pixels.end(), {static_cast<unsigned char>(x * 7), static_cast<unsigned char>(y * 3), 200});
            alpha.push_back(x == 0 ? 0 : 255);
        }
    TMemoryStream stream;
    if (!SavePng(&stream, pixels.data(), alpha.data(), w, h, pf24_888))
        std::abort();
    return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.GetSize()));
}

// A w x h bottom-up 24-bit BMP of one grey.
inline std::string Bmp(int w, int h)
{
    const int row = (w * 3 + 3) / 4 * 4;
    const int size = 54 + row * h;
    std::string out;
    const auto put = [&out](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>(i < 4 ? value >> (8 * i) : 0));
    };
    out += "BM";
    put(static_cast<std::uint32_t>(size), 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(static_cast<std::uint32_t>(w), 4);
    put(static_cast<std::uint32_t>(h), 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(static_cast<std::uint32_t>(row * h), 4);
    put(0, 16);
    out.append(static_cast<std::size_t>(row * h), '\x40');
    return out;
}

} // namespace fuzzfolder
