// TestMovies: MPEG movies the movie tests make with FFmpeg's own encoders.
#include "support/TestMovies.h"

#include "support/Tools.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace TestSupport {

namespace {

// -y lets ffmpeg overwrite an output that already exists, and -v error limits its log to errors.
constexpr const char* kEncode = "ffmpeg -v error -y ";
// -q:v 2 asks for a fixed quality close to the best, so flat colours come out close to their
// values.
constexpr const char* kVideoCodec = " -c:v mpeg1video -q:v 2 ";
constexpr const char* kSoundCodec = " -ac 2 -c:a mp2 -b:a 128k ";

// The lavfi graph of the colour segments of `framesPerColour` pictures each, concatenated.
std::string ColourGraph(int framesPerColour = kMovieFramesPerColour)
{
    // Each colour becomes a source labelled [cN], and concat joins the labels in order; with two
    // colours the graph would be "color=...[c0];color=...[c1];[c0][c1]concat=n=2".
    std::string graph;
    std::string labels;
    // With 5 pictures a colour at 25 pictures a second, a segment lasts 0.2 seconds, written by
    // %.3f as "0.200".
    const double seconds = static_cast<double>(framesPerColour) / kMovieFps;
    for (std::size_t i = 0; i < kMovieColours.size(); ++i) {
        char segment[160];
        // %06X writes the 0xRRGGBB value as six hex digits, e.g. 0xC02020 as "0xC02020".
        std::snprintf(segment, sizeof segment, "color=c=0x%06X:s=320x240:r=%d:d=%.3f[c%zu];",
                      static_cast<unsigned>(kMovieColours[i]), kMovieFps, seconds, i);
        graph += segment;
        labels += "[c" + std::to_string(i) + "]";
    }
    return graph + labels + "concat=n=" + std::to_string(kMovieColours.size());
}

// The counting movie's pictures: luma kCountingFirstLuma + kCountingLumaStep x the picture's number.
constexpr int kCountingFirstLuma = 32;
// Picture 3 has luma 32 + 8 × 3 = 56; the last of the 26, picture 25, has 232, still under video
// white (235).
constexpr int kCountingLumaStep = 8;

// The grey a flat picture of `luma` is shown as (video range: 16 is black, 235 white).
double GreyOfLuma(int luma)
{
    // Luma 32 gives (32 − 16) × 255 / 219 ≈ 18.6, and luma 235 gives 255.
    return (luma - 16) * 255.0 / 219.0;
}

std::string SoundSource(double seconds)
{
    // std::to_string writes six decimals, so 1.2 seconds becomes "1.200000".
    return " -f lavfi -i 'sine=f=440:d=" + std::to_string(seconds) + ":r=44100' ";
}

} // namespace

std::optional<std::filesystem::path> ColourMovie(bool withSound)
{
    if (!HaveTool("ffmpeg"))
        return std::nullopt;
    // Six colours of 5 pictures at 25 a second make 30 / 25 = 1.2 seconds, so the tone lasts
    // exactly as long as the pictures.
    const double seconds = static_cast<double>(kMovieFrames) / kMovieFps;
    std::string command = std::string(kEncode) + "-f lavfi -i '" + ColourGraph() + "'";
    if (withSound)
        command += SoundSource(seconds) + kSoundCodec;
    command += std::string(kVideoCodec) + "-f mpeg {}";
    // The two variants get their own cache names, so one never stands for the other.
    return CachedFile(withSound ? "colours.mpg" : "colours-silent.mpg", command);
}

std::optional<std::filesystem::path> ShortSoundMovie()
{
    if (!HaveTool("ffmpeg"))
        return std::nullopt;
    // Without -shortest the program stream goes on to the end of the longer input, the pictures.
    // The encoder starts no group of pictures at a change of colour: the one that begins with the
    // fifth colour here would carry its pictures' times a picture late.
    return CachedFile("colours-short-sound.mpg", std::string(kEncode) + "-f lavfi -i '" + ColourGraph(kSlowColourFrames) +
                                                     "'" + SoundSource(kShortSoundMs / 1000.0) + kSoundCodec +
                                                     kVideoCodec + "-sc_threshold 1000000000 -f mpeg {}");
}

std::optional<std::filesystem::path> SoundOnlyMovie()
{
    if (!HaveTool("ffmpeg"))
        return std::nullopt;
    // With the sine as the only input, the program stream carries a sound stream and no video.
    return CachedFile("sound-only.mpg", std::string(kEncode) + SoundSource(1.0) + kSoundCodec + "-f mpeg {}");
}

std::optional<std::filesystem::path> LongMovie()
{
    if (!HaveTool("ffmpeg"))
        return std::nullopt;
    const std::string graph = "color=c=gray:s=320x240:r=" + std::to_string(kMovieFps) + ":d=" +
                              std::to_string(kLongMovieSeconds);
    return CachedFile("long.mpg", std::string(kEncode) + "-f lavfi -i '" + graph + "'" +
                                      SoundSource(kLongMovieSeconds) + kSoundCodec + kVideoCodec + "-f mpeg {}");
}

std::optional<std::filesystem::path> CountingMovie()
{
    if (!HaveTool("ffmpeg"))
        return std::nullopt;
    const double seconds = static_cast<double>(kCountingPictures) / kMovieFps;
    // nullsrc only supplies frames of the right size and rate; geq sets every pixel's luma to 32 +
    // 8 × N, where N is the frame number, with neutral chroma (128), so each picture is a flat
    // grey.
    const std::string graph = "nullsrc=s=320x240:r=" + std::to_string(kMovieFps) + ":d=" + std::to_string(seconds) +
                              ",format=yuv420p,geq=lum='" + std::to_string(kCountingFirstLuma) + "+" +
                              std::to_string(kCountingLumaStep) + "*N':cb=128:cr=128";
    // The graph is in double quotes because the geq expression holds single quotes.
    return CachedFile("counting.mpg", std::string(kEncode) + "-f lavfi -i \"" + graph + "\"" + SoundSource(seconds) +
                                          kSoundCodec + kVideoCodec + "-f mpeg {}");
}

int CountingPicture(std::uint32_t shown)
{
    // The red channel is taken as the grey level; green and blue must lie within 4 of it, so only
    // greys pass.
    const int red = static_cast<int>(shown >> 16 & 0xFF);
    if (!ColourNear(shown, static_cast<std::uint32_t>(red) * 0x010101u, 4))
        return -1;
    // Neighbouring pictures' greys lie 8 × 255 / 219 ≈ 9.3 apart, so a tolerance of 3 matches at
    // most one picture.
    for (int picture = 0; picture < kCountingPictures; ++picture)
        if (std::abs(red - GreyOfLuma(kCountingFirstLuma + kCountingLumaStep * picture)) <= 3.0)
            return picture;
    return -1;
}

std::optional<std::filesystem::path> TruncatedMovie(int bytes)
{
    // Without ffmpeg there is no whole movie to cut, and the nullopt is passed on.
    const auto whole = ColourMovie(true);
    if (!whole)
        return std::nullopt;
    // dd copies a single block of `bytes` bytes, which is the first `bytes` bytes; each cut length
    // gets its own cache name.
    return CachedFile("colours-cut-" + std::to_string(bytes) + ".mpg",
                      "dd status=none bs=" + std::to_string(bytes) + " count=1 if=" + Quoted(*whole) + " of={}");
}

bool ShowsMovieColourAt(std::uint32_t shown, std::int64_t clock, int framesPerColour)
{
    // The second check looks half a picture earlier (20 ms at 40 ms a picture). At clock 200 with
    // 5 pictures a colour, 200 / 40 / 5 = 1 gives the second colour, while 180 / 40 / 5 = 0 gives
    // the first, and either one passes.
    return ColourNear(shown, MovieColourAt(clock, framesPerColour)) ||
           ColourNear(shown, MovieColourAt(clock - kMovieFrameMs / 2, framesPerColour));
}

bool ColourNear(std::uint32_t a, std::uint32_t b, int tolerance)
{
    // Shifts 0, 8 and 16 compare blue, green and red; the top byte is never looked at.
    for (int shift = 0; shift < 24; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance)
            return false;
    }
    return true;
}

} // namespace TestSupport
