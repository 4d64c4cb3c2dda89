/*
 * Defines the dedicated character image record, which registers its editor value and cell width
 * only for the versions that store them, and the shared editor-value load step.
 */
#include "data/database/chara_exc_records.h"

namespace {

constexpr std::uint32_t kEditValueVersion = 152;
constexpr std::uint32_t kCellWidthVersion = 172;

}  // namespace

void LoadZeroEditValue(SerialRecord& record, std::int32_t& nEditValue, RecordReader& reader) {
    // Calls the base Load directly, so a derived Load that calls this step is not re-entered.
    record.SerialRecord::Load(reader);
    // A version-152 file reads the value here and it is then zeroed.
    if (reader.Version() < kEditValueKeptVersion) nEditValue = 0;
}

cEdBmpCharaExc::cEdBmpCharaExc() {
    Reset();
    bCellWidth = 0;
    nCellWidth = 2;
}

void cEdBmpCharaExc::Rebind(std::uint32_t version) {
    ClearTables();
    AddString(&strName, 1, "strName");
    AddString(&strFile, 1, "strFile");
    if (version >= kEditValueVersion) AddInt(&nEditValue, 1, "nEditValue");
    if (version >= kCellWidthVersion) {
        AddInt(&bCellWidth, 1, "bCellWidth");
        AddInt(&nCellWidth, 1, "nCellWidth");
    }
}

void cEdBmpCharaExc::Load(RecordReader& reader) {
    LoadZeroEditValue(*this, nEditValue, reader);
}
