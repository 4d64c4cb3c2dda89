/*
 * Registers, loads and saves sword types and their swing frames. cEdSwordType's Rebind registers
 * the name, the two image paths and, from version 151, the editor value. Load reads those and then
 * the frame list, in the order Save writes them.
 */
#include "data/database/sword_type_records.h"

#include "data/database/chara_exc_records.h"
#include "data/serial/record_visitor.h"

namespace {

constexpr std::uint32_t kEditValueVersion = 151;
constexpr std::uint32_t kFlipVersion = 138;

}  // namespace

constexpr Label SwordPlaceLabels[5] = {"前", "後", "上", "下", ""};

// cEdSwordFrame

cEdSwordFrame::cEdSwordFrame() {
    Reset();
    // Set after Reset, so a new frame mirrors its offset horizontally by default.
    bFlipX = 1;
}

void cEdSwordFrame::Rebind(std::uint32_t version) {
    ClearTables();
    AddInt(&nOffsetX, 1, "nOffsetX");
    AddInt(&nOffsetY, 1, "nOffsetY");
    // Before version 138 the two flip fields are not in the file, so a loaded frame keeps the
    // values it already held.
    if (version >= kFlipVersion) {
        AddInt(&bFlipX, 1, "bFlipX");
        AddInt(&bFlipY, 1, "bFlipY");
    }
    AddInt(&nPlace, 1, "nPlace");
    AddInt(&nSrcX, 1, "nSrcX");
    AddInt(&nSrcY, 1, "nSrcY");
    AddInt(&nCutWidth, 1, "nCutWidth");
    AddInt(&nCutHeight, 1, "nCutHeight");
    AddInt(&nTime, 1, "nTime");
}

// cEdSwordType

cEdSwordType::cEdSwordType() {
    SetDefaults();
}

void cEdSwordType::Rebind(std::uint32_t version) {
    ClearTables();
    AddString(&strName, 1, "strName");
    AddString(&strFileLeft, 1, "strFileLeft");
    AddString(&strFileRight, 1, "strFileRight");
    if (version >= kEditValueVersion) AddInt(&nEditValue, 1, "nEditValue");
}

void cEdSwordType::SetDefaults() {
    Reset();
    vecFrame.Clear();
    // A default type has exactly one frame, lasting 1.
    vecFrame.resize(1);
    vecFrame[0].nTime = 1;
}

void cEdSwordType::Load(RecordReader& reader) {
    SerialRecord::Load(reader);
    LoadRecordList(reader, vecFrame);
    if (reader.Version() < kEditValueKeptVersion) nEditValue = 0;
}

void cEdSwordType::Save(RecordWriter& writer) {
    SerialRecord::Save(writer);
    SaveRecordList(writer, vecFrame);
}

void cEdSwordType::Describe(RecordVisitor& visitor) {
    DescribeList(visitor, "vecFrame", vecFrame);
}
