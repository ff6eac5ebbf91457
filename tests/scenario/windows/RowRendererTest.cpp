// RowRenderer with the installed CJK face, in the rows of all three kinds: a pair of dashes is one
// unbroken line, and every other double-byte sign stands in its own cell as a reader of Chinese
// expects while the characters around it keep the cells of their bytes. Skipped where the
// WenQuanYi Zen Hei faces (fonts-wqy-zenhei) are not installed.
#include "scenario/windows/RowRenderer.h"

#include "graphics/bitmaps/TXeAlpha.h"
#include "platform/codepage/CodePage.h"
#include "platform/font/TextRasterizer.h"
#include "scenario/windows/WindowTestSupport.h"
#include "support/FullWidthSigns.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using TestSupport::CoveragePlane;

constexpr RowKind Kinds[] = {RowKind::Message, RowKind::Novel, RowKind::List};

const char* NameOf(RowKind kind)
{
    switch (kind) {
    case RowKind::Message: return "message rows";
    case RowKind::Novel: return "novel rows";
    case RowKind::List: return "backlog and choice rows";
    }
    return "?";
}

class RowRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogicalFont probe;
        probe.faceName = RowRenderer::FaceName;
        probe.charSet = GB2312_CHARSET;
        probe.pitchAndFamily = kFixedPitch;
        if (TextRasterizer::FamilyOf(probe) != "WenQuanYi Zen Hei Mono")
            GTEST_SKIP() << "the rows are checked in the WenQuanYi Zen Hei faces (fonts-wqy-zenhei)";
        ASSERT_TRUE(renderer_.CreateBuffers());
    }

    // The row of GBK text as the windows get it.
    CoveragePlane Row(const std::string& gbk, RowKind kind)
    {
        TXeAlpha plane(nullptr);
        EXPECT_TRUE(plane.Resize(RowRenderer::Width(kind), RowRenderer::Height(kind)) && plane.Create());
        renderer_.Draw(gbk, kind, 0, plane);
        CoveragePlane row{plane.Width(), plane.Height(), {}};
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x)
                row.coverage.push_back(static_cast<std::uint8_t>(plane.PGet(x, y)));
        return row;
    }

    WindowTest::ScopedRegistry registry_;
    TComponent owner_{nullptr};
    RowRenderer renderer_{&owner_};
};

} // namespace

TEST_F(RowRendererTest, APairOfDashesIsOneUnbrokenLine)
{
    // 「啦——啦啦——」: the dashes take the cells 2 and 3, and 6 and 7.
    const std::string row = CodePage::FromUtf8("「啦——啦啦——」", CodePage::Gbk);
    for (const RowKind kind : Kinds) {
        SCOPED_TRACE(NameOf(kind));
        const int cell = RowRenderer::Height(kind);
        const CoveragePlane plane = Row(row, kind);
        for (const int first : {2, 6}) {
            // From the first cell's left part to the second cell's right part, without a gap.
            EXPECT_TRUE(TestSupport::UnbrokenLine(plane, first * cell + cell / 4, (first + 2) * cell - cell / 4))
                << "the dashes in the cells " << first << " and " << first + 1 << " are not one line";
        }
    }
}

TEST_F(RowRendererTest, SignsStandInTheirCellsAndTheOtherCharactersKeepTheirs)
{
    for (const RowKind kind : Kinds) {
        SCOPED_TRACE(NameOf(kind));
        for (const TestSupport::SignCase& c : TestSupport::FullWidthSignCases())
            TestSupport::ExpectSignInItsCell(c, [&](const std::string& gbk) { return Row(gbk, kind); },
                                             RowRenderer::Height(kind));
    }
}
