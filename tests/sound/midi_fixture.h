// The fixture of the MIDI tests: a fresh folder with the report log open, headless seams and
// the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include "base/log.h"
#include "platform/os/clock.h"
#include "platform/seams/seams.h"
#include "support/temp_dir.h"

class MidiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = plat::GetSeams();
        plat::Seams seams;
        seams.headless = true;
        seams.virtualClock = true;
        plat::SetSeams(seams);
        plat::UseVirtualClock(0x00010000);
        ASSERT_EQ(OpenReportLog("Report_Game.txt"), 1);
    }
    void TearDown() override { plat::SetSeams(saved_); }

    TempDir dir_;
    plat::Seams saved_;
};
