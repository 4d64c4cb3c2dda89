/*
 * Reads and writes the animation records in a versioned stream. Rebind registers the scalar fields
 * that the file's version holds, Load and Save handle those base fields and then the nested frame
 * or animation list in the same order, and SetDefaults gives fresh records their starting
 * contents. cEdAnimeSet::Load afterwards cuts old sets to the four basic animations.
 */
#include "data/database/anime_records.h"

#include "data/serial/record_visitor.h"

namespace {

// Versions that changed the layout or the meaning of the animation records.
constexpr std::uint32_t kSettingsVersion = 55;    // cEdAnime stores its editor settings
constexpr std::uint32_t kFlyOffsetVersion = 119;  // sets store nOfsFly; four animations
constexpr std::uint32_t kFlyNamesVersion = 128;   // the flying animations carry their names

constexpr std::size_t kBasicAnimeCount = 4;

}  // namespace

// cEdAnimeFrame

cEdAnimeFrame::cEdAnimeFrame() {
    Reset();
    // Set after Reset, so a new frame lasts one tenth whatever Reset leaves.
    nTime = 1;
}

void cEdAnimeFrame::Rebind(std::uint32_t) {
    ClearTables();
    AddInt(&nPattern, 1, "nPattern");
    AddInt(&nTime, 1, "nTime");
    AddInt(&bKeyFrame, 1, "bKeyFrame");
}

// cEdAnime

cEdAnime::cEdAnime() {
    SetDefaults();
}

void cEdAnime::Rebind(std::uint32_t version) {
    ClearTables();
    AddString(&strName, 1, "strName");
    // Files before 55 do not hold these fields; they keep their current values.
    if (version >= kSettingsVersion) {
        AddShort(&nSetting1, 1, "nSetting1");
        AddByte(&bSetting2, 1, "bSetting2");
        AddShort(&nSetting3, 1, "nSetting3");
    }
}

void cEdAnime::SetDefaults() {
    Reset();
    vecFrame.Clear();
    // A new animation holds one default frame, never an empty list.
    vecFrame.resize(1);
    bSetting2 = 1;
}

void cEdAnime::Load(RecordReader& reader) {
    // The base fields come before the frame list; Save writes them in the same order.
    SerialRecord::Load(reader);
    LoadRecordList(reader, vecFrame);
}

void cEdAnime::Save(RecordWriter& writer) {
    SerialRecord::Save(writer);
    SaveRecordList(writer, vecFrame);
}

void cEdAnime::Describe(RecordVisitor& visitor) {
    DescribeList(visitor, "vecFrame", vecFrame);
}

// cEdAnimeSet

cEdAnimeSet::cEdAnimeSet() {
    SetDefaults();
}

void cEdAnimeSet::Rebind(std::uint32_t version) {
    ClearTables();
    AddString(&strName, 1, "strName");
    AddInt(&nOfsInvincible, 1, "nOfsInvincible");
    AddInt(&nOfs32, 1, "nOfs32");
    // Before 119 nOfsFly is not read and keeps its value, 0 from SetDefaults.
    if (version >= kFlyOffsetVersion) AddInt(&nOfsFly, 1, "nOfsFly");
}

void cEdAnimeSet::SetDefaults() {
    Reset();
    nOfsInvincible = 4;
    nOfs32 = 8;
    nOfsFly = 0;
    // The four basic animations in the header's order: standing, moving, flying, moving in flight.
    vecAnime.resize(kBasicAnimeCount);
    vecAnime[0].strName = "立ち";
    vecAnime[1].strName = "立ち移動";
    vecAnime[2].strName = "飛行";
    vecAnime[3].strName = "飛行移動";
}

void cEdAnimeSet::Load(RecordReader& reader) {
    SerialRecord::Load(reader);
    LoadRecordList(reader, vecAnime);
    const std::uint32_t version = reader.Version();
    // Sets from before flying existed have exactly the four basic animations.
    if (version < kFlyOffsetVersion) vecAnime.resize(kBasicAnimeCount);
    // Also covers files 119 to 127. Example: a version-120 set with six animations is cut to four,
    // and entries 2 and 3 get the standard flying names; a shorter set is padded to four.
    if (version < kFlyNamesVersion) {
        vecAnime.resize(kBasicAnimeCount);
        vecAnime[2].strName = "飛行";
        vecAnime[3].strName = "飛行移動";
    }
}

void cEdAnimeSet::Save(RecordWriter& writer) {
    SerialRecord::Save(writer);
    SaveRecordList(writer, vecAnime);
}

void cEdAnimeSet::Describe(RecordVisitor& visitor) {
    DescribeList(visitor, "vecAnime", vecAnime);
}
