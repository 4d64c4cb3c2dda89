// The file dialogs headless: the script's answers become absolute Windows-form paths, an
// answer of another kind waits, a path too long fails, a save asks before it replaces a file,
// and the 8-bit DirectDraw palette gets its first entry back after the chooser.
#include "gfx/display/file_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display_fixture.h"
#include "gfx/display/display.h"
#include "platform/device/ddraw.h"
#include "platform/os/cp932.h"
#include "platform/os/host_path.h"
#include "platform/seams/script_state.h"
#include "platform/ui/file_chooser.h"
#include "platform/ui/message_box.h"

namespace {

const char kFilter[] = "StageFile ( *.stg4_*;*.rpl4_* )\0*.stg4_*;*.rpl4_*\0";

class FileDialogs : public ::testing::Test, public DisplayFixture {
protected:
    void SetUp() override { Prepare(); }
    void TearDown() override { Close(); }
    std::string Here() const {
        std::string base = plat::Utf8ToCp932(plat::CurrentDirectory());
        for (char& c : base)
            if (c == '/') c = '\\';
        return base;
    }
};

TEST_F(FileDialogs, OpenAnswersBecomeAbsolutePaths) {
    struct Case {
        const char* script;
        bool chosen;
        std::string path;  // after the current folder and '\'
    };
    const std::string longScript = "dialog open " + std::string(300, 'a');
    const Case cases[] = {
        {"dialog open data\\stg4\\a.stg4_000", true, "data\\stg4\\a.stg4_000"},
        {"dialog open cancel", false, ""},
        {"", false, ""},
        {longScript.c_str(), false, ""},
    };
    for (const Case& c : cases) {
        plat::LoadScriptText(c.script, "");
        char buffer[260];
        CheckedVector<std::string> results;
        const bool chosen = GetOpenFileName(nullptr, buffer, sizeof buffer, "data\\stg4", "t",
                                            kFilter, "stg4", 0, &results);
        EXPECT_EQ(chosen, c.chosen) << c.script;
        if (c.chosen) {
            EXPECT_EQ(std::string(buffer), Here() + "\\" + c.path);
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(results[0], std::string(buffer));
        } else {
            EXPECT_EQ(buffer[0], '\0') << c.script;
        }
    }
}

TEST_F(FileDialogs, AnAnswerOfAnotherKindWaitsForItsDialog) {
    plat::LoadScriptText("dialog save x.rpl4_747\ndialog open a.stg4_000\n", "");
    char buffer[260];
    EXPECT_FALSE(GetOpenFileName(nullptr, buffer, sizeof buffer, "", "t", kFilter, "", 0, nullptr));
    EXPECT_EQ(plat::TakeDialogAnswer(), std::optional<std::string>("save x.rpl4_747"));
}

TEST_F(FileDialogs, AbsoluteAnswerIsKept) {
    plat::LoadScriptText("dialog open \\tmp\\somewhere\\b.STG4_001", "");
    char buffer[260];
    ASSERT_TRUE(GetOpenFileName(nullptr, buffer, sizeof buffer, "", "t", kFilter, "", 0, nullptr));
    EXPECT_STREQ(buffer, "\\tmp\\somewhere\\b.STG4_001");
}

// The file a save writes is the one the game folder maps the name to, in any case and with the
// default extension: the question names that file. A name the program's path cannot hold, or a
// folder, gets a box that says so, and the chooser takes the next answer as a chooser on the
// screen stays open.
TEST_F(FileDialogs, SaveAsksAboutTheFileItWritesAndRefusesWhatCannotBeWritten) {
    { std::ofstream("qq.rpl4_747") << "x"; }
    std::filesystem::create_directory("dir.rpl4_747");
    const std::string longName = std::string(250, 'c');
    struct Case {
        std::string script;
        bool chosen;
        std::string name;  // the chosen path after the current folder and '\'
        std::string box;   // a text the one box shown holds, "" for none shown
    };
    const std::string replace = "\\qq.rpl4_747 は既に存在します。";
    const std::string tooLong = "名前が長すぎます。";
    const Case cases[] = {
        {"dialog save qq.rpl4_747\nbox no", false, "", replace},
        {"dialog save qq.rpl4_747\nbox yes", true, "qq.rpl4_747", replace},
        {"dialog save new", true, "new.rpl4_747", ""},  // the default extension
        // A name without its extension, or in another case, asks about the file written.
        {"dialog save qq\nbox no", false, "", replace},
        {"dialog save qq\nbox yes", true, "qq.rpl4_747", replace},
        {"dialog save QQ\nbox no", false, "", replace},
        {"dialog save qq.RPL4_747\nbox no", false, "", replace},
        {"dialog save Qq.Rpl4_747\nbox yes", true, "Qq.Rpl4_747", replace},
        // Refused: the box, then the next answer.
        {"dialog save " + longName, false, "", tooLong},
        {"dialog save " + longName + "\ndialog save new", true, "new.rpl4_747", tooLong},
        {"dialog save DIR\ndialog save cancel", false, "", "dir.rpl4_747 はフォルダです。"},
        {"dialog save caf\xC3\xA9", false, "", "使えない文字"},
    };
    for (const Case& c : cases) {
        plat::LoadScriptText(c.script, "");
        plat::ClearShownBoxes();
        char buffer[260] = "proposed";
        EXPECT_EQ(GetSaveFileName(nullptr, buffer, "", "t", kFilter, "rpl4_747", 1), c.chosen)
            << c.script;
        if (c.chosen) {
            EXPECT_EQ(std::string(buffer), Here() + "\\" + c.name) << c.script;
        }
        const std::vector<plat::BoxRecord> boxes = plat::ShownBoxes();
        EXPECT_EQ(boxes.size(), c.box.empty() ? 0u : 1u) << c.script;
        if (!boxes.empty() && !c.box.empty()) {
            EXPECT_NE(boxes[0].text.find(plat::Cp932ToUtf8(c.box)), std::string::npos)
                << c.script << ": " << boxes[0].text;
        }
        // Nothing was written here, whatever was answered.
        std::ifstream kept("qq.rpl4_747");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "x") << c.script;
    }
}

TEST_F(FileDialogs, PatternsMatchInAnyCase) {
    EXPECT_TRUE(plat::MatchesFilePatterns("A.STG4_000", "*.stg4_*;*.rpl4_*"));
    EXPECT_TRUE(plat::MatchesFilePatterns("a.rpl4_747", "*.stg4_*;*.rpl4_*"));
    EXPECT_FALSE(plat::MatchesFilePatterns("a.stg4", "*.stg4_*;*.rpl4_*"));
}

TEST_F(FileDialogs, EightBitDirectDrawGetsPaletteEntryZeroBack) {
    for (const DisplayConfig& c : kDisplayConfigs) {
        ASSERT_TRUE(Open(c)) << c.name;
        SetTestPalette();
        if (Screen.lpDDPalette) {
            // Something else in entry 0 before: the chooser's end writes the stored one.
            const plat::PALETTEENTRY red{200, 0, 0, 0};
            Screen.lpDDPalette->SetEntries(0, 0, 1, &red);
        }
        for (const char* script : {"dialog open cancel", "dialog open a.stg4_000"}) {
            plat::LoadScriptText(script, "");
            char buffer[260];
            GetOpenFileName(nullptr, buffer, sizeof buffer, "", "t", kFilter, "", 0, nullptr);
            if (Screen.lpDDPalette) {
                plat::PALETTEENTRY entry{};
                Screen.lpDDPalette->GetEntries(0, 0, 1, &entry);
                const bool eightBit = !c.direct3D && c.bpp == 8;
                EXPECT_EQ(entry.peRed, eightBit ? PaletteOrg[0].peRed : 200) << c.name << script;
                EXPECT_EQ(entry.peGreen, eightBit ? PaletteOrg[0].peGreen : 0) << c.name;
            }
        }
        DDUnInit();
    }
}

}  // namespace
