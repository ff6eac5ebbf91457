// Character definitions with numbers at the ends of int: the stage loads, animates and draws them
// for many frames without an overflow (the sanitizers stop the test if one happens), holding base
// sizes, entry positions and durations to what it draws and telling each number held back.
#include "StageFixture.h"

#include "base/util/DataBounds.h"
#include "graphics/bitmaps/TXeRGBBits.h"

#include <string>

using namespace StageTest;

namespace {

class ExtremeDefinition : public StageFixture {};

} // namespace

TEST_F(ExtremeDefinition, StageRunsAndDrawsThemWithoutOverflow)
{
    struct Case {
        const char* what;
        const char* definition;
        int baseWidth, baseHeight; // the panel's size afterwards
        bool told;                 // a number was held back, and said so
    };
    const Case cases[] = {
        {"largest base and entry position",
         "[BASE]\nWIDTH=2147483647\nHEIGHT=2147483647\n[IMG]\nID=0\nWIDTH=100\nHEIGHT=300\n"
         "[ENTRY]\nID=0\nPOSX=2147483647\nPOSY=2147483647\nIMG_ID=0\n",
         kMaxDataSize, kMaxDataSize, true},
        {"smallest base and entry position",
         "[BASE]\nWIDTH=-2147483648\nHEIGHT=-2147483648\n[IMG]\nID=0\nWIDTH=100\nHEIGHT=300\n"
         "[ENTRY]\nID=0\nPOSX=-2147483648\nPOSY=-2147483648\nIMG_ID=0\n",
         0, 0, true},
        {"zero and negative sizes",
         "[BASE]\nWIDTH=0\nHEIGHT=-1\n[IMG]\nID=0\nPOSX=-2147483648\nWIDTH=-5\nHEIGHT=2147483647\n"
         "[ENTRY]\nID=0\nIMG_ID=0\n",
         0, 0, true},
        {"images at the ends of int",
         "[BASE]\nWIDTH=100\nHEIGHT=300\n[IMG]\nID=0\nPOSX=2147483647\nPOSY=2147483647\nWIDTH=2147483647\n"
         "HEIGHT=2147483647\n[IMG]\nID=1\nPOSX=-2147483648\nPOSY=-2147483648\nWIDTH=2147483647\nHEIGHT=2147483647\n"
         "[ENTRY]\nID=0\nIMG_ID=1\n[ENTRY]\nID=2\nANIM_ID=0\n[ANIM]\nID=0\nANIMATION=<0,1><1,1><LOOP>\n",
         100, 300, false},
        {"frame durations and counts",
         "[BASE]\nWIDTH=100\nHEIGHT=300\n[IMG]\nID=0\nWIDTH=10\nHEIGHT=10\n[ANIM]\nID=0\n"
         "ANIMATION=<0,2147483647><0,-2147483648><0,0><LOOP>\n[ANIM]\nID=1\nANIMATION=<0,1><END>\n"
         "[ENTRY]\nID=1\nPOSX=32767\nPOSY=-32768\nANIM_ID=0\n[ENTRY]\nID=2\nPOSX=-32768\nPOSY=32767\nANIM_ID=1\n",
         100, 300, true},
    };
    PlainBackground(5, 0x102030);
    PlainCharacter(1, 100, 300, 0x00FF00);
    Start();
    int background = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteCharacter("chr001.ini", Text(c.definition));
        testing::internal::CaptureStderr();
        // The stage reloads a character only when the slot's request changes: through an empty stage.
        Show(background, -1, -1, -1);
        Show(background, 1, 1, 1);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(told.find("chr001.ini line") != std::string::npos, c.told) << told;
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(stage_->CharPanel(0, slot)->SizeX(), c.baseWidth);
            EXPECT_EQ(stage_->CharPanel(0, slot)->SizeY(), c.baseHeight);
            stage_->SetTalking(slot, true);
        }
        for (int frame = 0; frame < 60; ++frame)
            stage_->Update(1, false);
        RenderScene(stage_->BGPanel());
    }
}
