// Writes the JPEG and Ogg Vorbis fuzz targets' seeds into the folder named by XE_FUZZ_SEEDS, as
// fuzz/seeds/jpeg/ and fuzz/seeds/ogg/ hold them: small files of the sample generator's writers
// (a baseline JPEG of colour bands, one of grey; a short mono and a short stereo tone). Skipped
// when the variable is not set.
#include "tools/samplegen/PictureFiles.h"
#include "tools/samplegen/SoundEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

samplegen::Pcm Tone(int channels, int frames)
{
    samplegen::Pcm pcm;
    pcm.rate = 22050;
    pcm.channels = channels;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm.samples.push_back(static_cast<std::int16_t>(8000 * std::sin(i * (0.05 + 0.03 * c))));
    return pcm;
}

TEST(CodecFuzzSeeds, WriteSmallPicturesAndSounds)
{
    const char* root = std::getenv("XE_FUZZ_SEEDS");
    if (root == nullptr)
        GTEST_SKIP() << "XE_FUZZ_SEEDS names no folder";
    const std::filesystem::path jpeg = std::filesystem::path(root) / "jpeg";
    const std::filesystem::path ogg = std::filesystem::path(root) / "ogg";
    std::filesystem::create_directories(jpeg);
    std::filesystem::create_directories(ogg);
    samplegen::Canvas bands(24, 16);
    bands.Generate([](int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(x * 10) << 16 | static_cast<std::uint32_t>(y * 15) << 8 | 0x40u; });
    EXPECT_TRUE(samplegen::WritePicture(bands, samplegen::SampleKind::Jpeg, jpeg / "bands.jpg"));
    samplegen::Canvas grey(9, 7, 0xFF808080u);
    EXPECT_TRUE(samplegen::WritePicture(grey, samplegen::SampleKind::Jpeg, jpeg / "odd.jpg"));
    const samplegen::Bytes mono = samplegen::EncodeOgg(Tone(1, 2205), 0.0f);
    EXPECT_TRUE(samplegen::WriteBytes(mono, ogg / "mono.ogg"));
    const samplegen::Bytes stereo = samplegen::EncodeOgg(Tone(2, 1100), 0.0f);
    EXPECT_TRUE(samplegen::WriteBytes(stereo, ogg / "stereo.ogg"));
}

} // namespace
