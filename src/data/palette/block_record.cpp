/*
 * Serialises a block definition. Rebind registers the fields in file order, and Load reads them,
 * then the raw placement values, the inheritance flags and the conditions; Save writes the same
 * sequence after normalising. Reset gives a new block's values, Normalize and CheckPaletteRefs
 * drop references that point nowhere, and ApplyInheritance copies flagged groups from another
 * entry while a normalising reader loads.
 */
#include "data/palette/block_record.h"

#include "data/palette/palette_entry.h"
#include "data/palette/palette_inheritance.h"
#include "data/serial/record_visitor.h"

// Reset sizes vecInherit to the 11 group flags, all 0, which the member initialisers alone do not
// do.
cEdBlock::cEdBlock() {
    Reset();
}

cEdBlock::~cEdBlock() = default;

// The version is unused: every block field is registered for every file version, and the order of
// the Add calls is the order of the fields in the file.
void cEdBlock::Rebind(std::uint32_t) {
    ClearTables();
    AddByte(&nInheritKind, 1, "nInheritKind");
    AddShort(&nInheritIndex, 1, "nInheritIndex");
    AddByte(&nCondMode, 1, "nCondMode");
    AddByte(&bCondLatch, 1, "bCondLatch");
    AddShort(&nGraphic, 1, "nGraphic");
    AddByte(&nGraphicSource, 1, "nGraphicSource");
    AddShort(&nPatternBase, 1, "nPatternBase");
    AddByte(&nDrawLayer, 1, "nDrawLayer");
    AddByte(&bHidden, 1, "bHidden");
    AddByte(&bEmblem, 1, "bEmblem");
    AddShort(&nEmblem, 1, "nEmblem");
    AddByte(&nHitType, 1, "nHitType");
    AddByte(&nExemptSide, 1, "nExemptSide");
    AddByte(&nTouchEffect, 1, "nTouchEffect");
    AddInt(&nTouchParam, 1, "nTouchParam");
    AddByte(&nItemPalette, 1, "nItemPalette");
    AddShort(&nItemIndex, 1, "nItemIndex");
    AddByte(&bProtected, 1, "bProtected");
    AddString(&strName, 1, "strName");
}

// The base reset zeroes every registered field, so the two non-zero defaults must be set after it;
// nExemptSide 255 means no side is exempt.
void cEdBlock::Reset() {
    SerialRecord::Reset();
    nHitType = 1;
    nExemptSide = 255;
    vecInherit.resize(kGroupCount);
    vecInherit.Fill(0);
}

// Load must read in exactly the order Save writes: registered fields, two 2-byte placement values,
// the flags, then the conditions.
void cEdBlock::Load(RecordReader& reader) {
    SerialRecord::Load(reader);
    reader.Read(&nPlaceX, 2);
    reader.Read(&nPlaceY, 2);
    LoadInheritFlags(vecInherit, reader);
    LoadConditionList(vecCondition, reader);
    // Runs once the registered fields are read, so it sees the loaded graphic source and number
    // together with the file's version.
    RaiseOldShotGraphic(reader.Version(), nGraphicSource, nGraphic);
    // Inheritance takes values from elsewhere: the dumper's reader, which shows what the
    // file holds, skips it together with the normalise step.
    if (reader.Normalizes()) ApplyInheritance();
    NormalizeAfterLoad(reader);
}

void cEdBlock::Save(RecordWriter& writer) {
    // Normalises first, then writes in the order Load reads.
    NormalizeBeforeSave(writer);
    SerialRecord::Save(writer);
    writer.Write(&nPlaceX, 2);
    writer.Write(&nPlaceY, 2);
    SaveInheritFlags(vecInherit, writer);
    SaveRecordList(writer, vecCondition);
}

void cEdBlock::Normalize() {
    // The bound is the block count of the palette that nInheritKind names.
    DropMissingInheritSource(nInheritKind, nInheritIndex, &PaletteRefSizes::nBlocks);
    // Without a graphic there is nothing to stand on and nothing for a summon to spare.
    if (nGraphic == 0) {
        nHitType = 0;
        bProtected = 0;
    }
}

void cEdBlock::CheckPaletteRefs(const PaletteRefSizes& common, const PaletteRefSizes& stage) {
    // Only the common and stage palettes are checked; any other value leaves the index as it is.
    // Example: stage palette with 5 items and nItemIndex 5 resets both fields to 0, since valid
    // indexes run 0 to 4.
    if (nItemPalette != PALETTE_COMMON && nItemPalette != PALETTE_STAGE) return;
    const PaletteRefSizes& palette = nItemPalette == PALETTE_COMMON ? common : stage;
    if (nItemIndex < 0 || nItemIndex >= palette.nItems) {
        nItemPalette = 0;
        nItemIndex = 0;
    }
}

void cEdBlock::ApplyInheritance() {
    ::ApplyInheritance(*this);
}

// Only the raw part after the registered fields is reported here, in file order.
void cEdBlock::Describe(RecordVisitor& visitor) {
    visitor.Value("nPlaceX", nPlaceX);
    visitor.Value("nPlaceY", nPlaceY);
    DescribeInheritFlags(visitor, vecInherit);
    DescribeList(visitor, "vecCondition", vecCondition);
}
