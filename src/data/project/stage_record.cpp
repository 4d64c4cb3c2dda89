/*
 * Defines the two stage globals and the binary layout of a cEdStage. The layout is the scalar
 * settings registered by Rebind (gated by the file's version), then result lines, area limits,
 * three palettes, three placement lists, backgrounds, texts and, from kStageEndMarkVersion on, an
 * end mark. Save writes the same order after normalising, and SaveForReplay writes it from two
 * stages. Load, Save and Normalize open a PaletteScope, so entries resolve against the common
 * palettes and this stage's own. A file-level registration points kind-2 palette lookups at
 * EdStageWork's lists.
 */
#include "data/project/stage_record.h"

#include <algorithm>
#include <limits>

#include "base/format.h"
#include "data/database/database.h"
#include "data/palette/common_palette.h"
#include "data/palette/palette_inheritance.h"
#include "data/serial/record_visitor.h"

cEdStage EdStage;
cEdStage EdStageWork;

namespace {

// The versions that added settings; older files get the values their upgrade gives.
constexpr std::uint32_t kHitFlyVersion = 155;         // flying hit ranges and alignments
// Each of these versions gates both a field's registration in Rebind and the value Upgrade gives
// it, so Rebind and Upgrade must change together.
constexpr std::uint32_t kBgmParamVersion = 166;       // the music request's extra value
constexpr std::uint32_t kResultLinesVersion = 181;    // five result lines, the last two new
constexpr std::uint32_t kStatusShownVersion = 183;    // status display switch
constexpr std::uint32_t kResultCloseVersion = 184;    // result screen closes by itself
constexpr std::uint32_t kBgmKeepVersion = 199;        // music kept at a restart
constexpr std::uint32_t kBodySizeVersion = 200;       // body sizes, alignments, two hit boxes
constexpr std::uint32_t kStartCaption2Version = 225;  // second stage-start caption

// Every placed object is preceded by a u32 that is written as 0 and never read.
constexpr std::size_t kPlacedMinBytes = 4 + 8;

// The hero's hit boxes are registered one by one, each its own field.
constexpr const char* kHeroHitBoxNames[8] = {
    "nHeroHitBox[0]", "nHeroHitBox[1]", "nHeroHitBox[2]", "nHeroHitBox[3]",
    "nHeroHitBox[4]", "nHeroHitBox[5]", "nHeroHitBox[6]", "nHeroHitBox[7]",
};

// A placement list: u32 n, then per object the ignored u32 and the object's record, each
// starting from the class defaults. Objects are made as they are read, so a count the file
// cannot hold costs nothing.
template <class T>
void LoadPlacementList(RecordReader& reader, CheckedVector<T>& list) {
    // kPlacedMinBytes is passed as the smallest size one object of the list can occupy in the
    // file.
    const std::uint32_t n = reader.ReadCount(kPlacedMinBytes);
    list.Clear();
    // The loop ends as soon as the reader stops early, so a truncated list holds only the objects
    // whose read began. An object whose own Load stopped partway is still appended.
    for (std::uint32_t i = 0; i < n && !reader.StoppedEarly(); ++i) {
        reader.ReadU32();
        if (reader.StoppedEarly()) break;
        // The new element starts from class defaults, so fields its version does not store keep
        // those defaults.
        T& element = list.emplace_back();
        element.Load(reader);
        element.BindTables(kCurrentDataVersion);
    }
}

template <class T>
void SavePlacementList(RecordWriter& writer, CheckedVector<T>& list) {
    // This is the same layout LoadPlacementList reads: the count, then a 0 and the record for each
    // object.
    writer.WriteU32(list.Size());
    for (T& element : list) {
        writer.WriteU32(0);
        element.Save(writer);
    }
}

// Fills a palette up to two entries with new entries of its class.
template <class T>
void PadPalette(CheckedVector<T>& list) {
    while (list.Size() < 2) list.emplace_back();
}

// Gives up the elements and the storage.
template <class T>
void FreePaletteList(CheckedVector<T>& list) {
    list = CheckedVector<T>();
}

// An upper bound only; computed wide, so that no stored size can overflow it (a bound below
// the smallest value clamps to that value).
std::int32_t AtMost(std::int32_t value, std::int32_t size, std::int32_t minus) {
    // The subtraction is done in 64 bits. For example, size 10 and minus 20 give a limit of -10,
    // so a value of 5 becomes -10. A size near the 32-bit minimum would give a limit below that
    // minimum, and the limit is held at the minimum instead.
    const std::int64_t limit = std::max<std::int64_t>(std::int64_t{size} - minus,
                                                      std::numeric_limits<std::int32_t>::min());
    return value > limit ? static_cast<std::int32_t>(limit) : value;
}

// The run time's inheritance and reference checks read kind 2 as EdStageWork's palettes.
struct StagePaletteRegistration {
    // EdStageWork is defined above in this file, so it is constructed before this object in the
    // file's initialisation order.
    StagePaletteRegistration() {
        RegisterStagePalette(PaletteLists{&EdStageWork.vecBlockPalette,
                                          &EdStageWork.vecCharaPalette,
                                          &EdStageWork.vecItemPalette});
    }
} stagePaletteRegistration;

}  // namespace

cEdStage::cEdStage() {
    // A new stage therefore has one entry per palette, one plain-colour background and every
    // result line shown.
    SetDefaults();
}

// The order of the Add calls is the file order of the settings block. A field not registered for
// the file's version is not read, and Upgrade gives it a value when the reader normalises.
void cEdStage::Rebind(std::uint32_t version) {
    ClearTables();
    AddInt(&nWidth, 1, "nWidth");
    AddInt(&nUnused1, 1, "nUnused1");
    AddInt(&nUnused2, 1, "nUnused2");
    AddInt(&nHeight, 1, "nHeight");
    AddInt(&bScrollLimitLeft, 1, "bScrollLimitLeft");
    AddInt(&bScrollLimitRight, 1, "bScrollLimitRight");
    AddInt(&bScrollLimitTop, 1, "bScrollLimitTop");
    AddInt(&bScrollLimitBottom, 1, "bScrollLimitBottom");
    AddInt(&nScrollLimitLeft, 1, "nScrollLimitLeft");
    AddInt(&nScrollLimitRight, 1, "nScrollLimitRight");
    AddInt(&nScrollLimitTop, 1, "nScrollLimitTop");
    AddInt(&nScrollLimitBottom, 1, "nScrollLimitBottom");
    AddInt(&nFps, 1, "nFps");
    AddInt(&bTimeLimit, 1, "bTimeLimit");
    AddInt(&nTimeLimit, 1, "nTimeLimit");
    AddInt(&nTimeWarning, 1, "nTimeWarning");
    AddInt(&nScrollKindX, 1, "nScrollKindX");
    AddInt(&nScrollKindY, 1, "nScrollKindY");
    AddInt(&nAutoScrollX, 1, "nAutoScrollX");
    AddInt(&nAutoScrollY, 1, "nAutoScrollY");
    AddDouble(&dGravity, 1, "dGravity");
    AddInt(&nLevel, 1, "nLevel");
    AddInt(&nHitFrequency, 1, "nHitFrequency");
    AddInt(&nBgm, 1, "nBgm");
    if (version >= kBgmParamVersion) AddInt(&nBgmParam, 1, "nBgmParam");
    if (version >= kBgmKeepVersion) AddInt(&bBgmKeep, 1, "bBgmKeep");
    AddInt(&bLayered, 1, "bLayered");
    AddInt(&bRestoreStatus, 1, "bRestoreStatus");
    AddInt(&bStoreStatus, 1, "bStoreStatus");
    if (version >= kStatusShownVersion) AddInt(&bStatusShown, 1, "bStatusShown");
    if (version >= kResultCloseVersion) AddInt(&bResultAutoClose, 1, "bResultAutoClose");
    AddInt(&bStartCaption, 1, "bStartCaption");
    if (version >= kStartCaption2Version) AddInt(&bStartCaption2, 1, "bStartCaption2");
    AddInt(&bClearCaption, 1, "bClearCaption");
    AddInt(&bWaitCaption, 1, "bWaitCaption");
    // hitFly (155) comes before bodySizes (200), so a file between those versions has flying hit
    // sizes and hit alignments but no body sizes.
    const bool bodySizes = version >= kBodySizeVersion;
    const bool hitFly = version >= kHitFlyVersion;
    if (bodySizes) {
        AddInt(&nHeroBodyW, 1, "nHeroBodyW");
        AddInt(&nHeroBodyH, 1, "nHeroBodyH");
        AddInt(&nHeroBodyFlyW, 1, "nHeroBodyFlyW");
        AddInt(&nHeroBodyFlyH, 1, "nHeroBodyFlyH");
    }
    AddInt(&nHeroHitW, 1, "nHeroHitW");
    AddInt(&nHeroHitH, 1, "nHeroHitH");
    if (hitFly) {
        AddInt(&nHeroHitFlyW, 1, "nHeroHitFlyW");
        AddInt(&nHeroHitFlyH, 1, "nHeroHitFlyH");
    }
    AddInt(&nHeroShotHitW, 1, "nHeroShotHitW");
    AddInt(&nHeroShotHitH, 1, "nHeroShotHitH");
    AddInt(&nHeroItemBoxW, 1, "nHeroItemBoxW");
    AddInt(&nHeroItemBoxH, 1, "nHeroItemBoxH");
    if (bodySizes) {
        AddInt(&nHeroBodyAlign, 1, "nHeroBodyAlign");
        AddInt(&nHeroBodyFlyAlign, 1, "nHeroBodyFlyAlign");
    }
    if (hitFly) {
        AddInt(&nHeroHitAlign, 1, "nHeroHitAlign");
        AddInt(&nHeroHitFlyAlign, 1, "nHeroHitFlyAlign");
    }
    // For example, a version-180 file reads boxes 1 to 3 and 5 to 7, six values; Upgrade then sets
    // box 0 to 0 and box 4 to 5.
    for (int i = 0; i < 8; ++i) {
        // The first box of each half came with the body sizes.
        if ((i == 0 || i == 4) && !bodySizes) continue;
        AddInt(&nHeroHitBox[i], 1, kHeroHitBoxNames[i]);
    }
    if (bodySizes) {
        AddInt(&nCharaBodyW, 1, "nCharaBodyW");
        AddInt(&nCharaBodyH, 1, "nCharaBodyH");
        AddInt(&nCharaBodyFlyW, 1, "nCharaBodyFlyW");
        AddInt(&nCharaBodyFlyH, 1, "nCharaBodyFlyH");
    }
    AddInt(&nCharaHitW, 1, "nCharaHitW");
    AddInt(&nCharaHitH, 1, "nCharaHitH");
    if (hitFly) {
        AddInt(&nCharaHitFlyW, 1, "nCharaHitFlyW");
        AddInt(&nCharaHitFlyH, 1, "nCharaHitFlyH");
    }
    AddInt(&nCharaShotHitW, 1, "nCharaShotHitW");
    AddInt(&nCharaShotHitH, 1, "nCharaShotHitH");
    if (bodySizes) {
        AddInt(&nCharaBodyAlign, 1, "nCharaBodyAlign");
        AddInt(&nCharaBodyFlyAlign, 1, "nCharaBodyFlyAlign");
    }
    if (hitFly) {
        AddInt(&nCharaHitAlign, 1, "nCharaHitAlign");
        AddInt(&nCharaHitFlyAlign, 1, "nCharaHitFlyAlign");
    }
    AddInt(&nItemBodyW, 1, "nItemBodyW");
    AddInt(&nItemBodyH, 1, "nItemBodyH");
    AddInt(&nHeroShotRangeW, 1, "nHeroShotRangeW");
    AddInt(&nHeroShotRangeH, 1, "nHeroShotRangeH");
    AddInt(&nUnused77, 1, "nUnused77");
    AddInt(&nUnused78, 1, "nUnused78");
    AddInt(&nCharaShotRangeW, 1, "nCharaShotRangeW");
    AddInt(&nCharaShotRangeH, 1, "nCharaShotRangeH");
    AddInt(&nUnused81, 1, "nUnused81");
    AddInt(&nUnused82, 1, "nUnused82");
    AddInt(&nUnused83, 1, "nUnused83");
    AddInt(&nExtentX, 1, "nExtentX");
    AddInt(&nExtentY, 1, "nExtentY");
    // The speed block is stored alongside nLevel and dGravity; Normalize recomputes it with
    // SetGameSpeed(nLevel).
    AddInt(&speed.nSubSteps, 1, "nSubSteps");
    AddDouble(&speed.dSubSteps, 1, "dSubSteps");
    AddDouble(&speed.dSubStepsSq, 1, "dSubStepsSq");
    AddDouble(&speed.dSpeedLimit, 1, "dSpeedLimit");
    AddDouble(&speed.dStepGravity, 1, "dStepGravity");
    AddDouble(&speed.dStepSpeedLimit, 1, "dStepSpeedLimit");
    AddInt(&speed.nSubSteps8, 1, "nSubSteps8");
    AddInt(&bActorMeet, 1, "bActorMeet");
    AddInt(&nHeroHitInterval, 1, "nHeroHitInterval");
    AddInt(&nHeroInvincible, 1, "nHeroInvincible");
    AddInt(&nCharaHitInterval, 1, "nCharaHitInterval");
    AddInt(&nCharaInvincible, 1, "nCharaInvincible");
    AddString(&strText, 1, "strText");
}

void cEdStage::SetDefaults() {
    Reset();
    vecBlock.Clear();
    vecChara.Clear();
    vecItem.Clear();
    vecBlockPalette.Clear();
    // Each palette starts with one default entry; Normalize later pads every palette to two
    // entries.
    vecBlockPalette.emplace_back();
    vecCharaPalette.Clear();
    vecCharaPalette.emplace_back();
    vecItemPalette.Clear();
    vecItemPalette.emplace_back();

    nFps = 60;
    nTimeLimit = 200;
    nTimeWarning = 20;
    dGravity = 0.4;
    nLevel = 10;
    bLayered = 1;
    bStatusShown = 1;
    bStartCaption2 = 1;
    bClearCaption = 1;
    bWaitCaption = 1;
    nHeroBodyW = 16;
    nHeroBodyH = 24;
    nHeroBodyFlyW = 16;
    nHeroBodyFlyH = 16;
    nHeroHitW = 16;
    nHeroHitH = 24;
    nHeroHitFlyW = 16;
    nHeroHitFlyH = 16;
    nHeroShotHitW = 12;
    nHeroShotHitH = 8;
    nHeroItemBoxW = 16;
    nHeroItemBoxH = 16;
    nHeroBodyAlign = 1;
    nHeroHitAlign = 1;
    nCharaBodyW = 16;
    nCharaBodyH = 24;
    nCharaBodyFlyW = 16;
    nCharaBodyFlyH = 16;
    nCharaHitW = 12;
    nCharaHitH = 24;
    nCharaHitFlyW = 12;
    nCharaHitFlyH = 16;
    nCharaShotHitW = 30;
    nCharaShotHitH = 30;
    nCharaBodyAlign = 1;
    nCharaHitAlign = 1;
    nItemBodyW = 28;
    nItemBodyH = 28;
    nHeroShotRangeW = 16;
    nHeroShotRangeH = 16;
    nUnused77 = 16;
    nUnused78 = 16;
    nCharaShotRangeW = 16;
    nCharaShotRangeH = 16;
    nUnused81 = 16;
    nUnused82 = 16;
    nUnused83 = 1;
    bActorMeet = 1;
    nHeroHitInterval = 30;
    nCharaHitInterval = 30;

    vecBackground.Clear();
    // The single default background is drawn as a plain colour.
    vecBackground.emplace_back().bPlainColour = 1;
    vecResultLine.Clear();
    // All kResultLineCount lines start at 1, while lines a short read adds in Load start at 0.
    vecResultLine.resize(kResultLineCount, 1);
    SetDefaultAreaLimits(AreaLimit);
    // This comes last because it uses the nLevel and dGravity set above.
    SetGameSpeed(nLevel);
}

void cEdStage::SetGameSpeed(std::int32_t level) {
    ::SetGameSpeed(level, dGravity, nLevel, speed);
}

void cEdStage::Load(RecordReader& reader) {
    // Entries inherit from and check their references against this stage's own palettes.
    PaletteScope scope(CommonPaletteLists(),
                       PaletteLists{&vecBlockPalette, &vecCharaPalette, &vecItemPalette});
    // The scope is opened first, so everything read below resolves against this stage's palettes.
    SerialRecord::Load(reader);

    // Lines that a failed read does not reach keep their earlier value, and lines added by the
    // resize are 0.
    const std::uint32_t lines = reader.ReadCount(4);
    vecResultLine.resize(lines, 0);
    for (std::uint32_t i = 0; i < lines; ++i) {
        std::int32_t value = 0;
        if (!reader.Read(&value, 4)) break;
        vecResultLine[static_cast<int>(i)] = value;
    }
    // The file holds exactly AREA_LIMIT_COUNT area limits, with no count before them.
    for (cEdAreaLimit& limit : AreaLimit) limit.Load(reader);

    {
        // Every placed object may inherit a large palette entry's lists: what the copies
        // may take is bounded, not the product of entries and placements.
        InheritanceBudget budget;
        // Palettes are read before placements, so the entries placed objects inherit from are
        // already loaded.
        PaletteList(vecBlockPalette, reader);
        PaletteList(vecCharaPalette, reader);
        PaletteList(vecItemPalette, reader);
        // Like the upgrades below, the program's view: the dumper shows what the file holds.
        if (reader.Normalizes()) {
            SetEntryZeroDefaults(PaletteLists{&vecBlockPalette, &vecCharaPalette, &vecItemPalette});
        }

        LoadPlacementList(reader, vecBlock);
        LoadPlacementList(reader, vecChara);
        LoadPlacementList(reader, vecItem);
        // A stage whose copies did not all fit is never played half-inherited.
        if (InheritanceBudget::Spent()) reader.StopHere("inherited lists beyond the copy limit");
    }
    // Backgrounds and texts are read after the inheritance budget scope has closed.
    LoadRecordList(reader, vecBackground);
    LoadRecordList(reader, vecText);

    const std::uint32_t version = reader.Version();
    // The load itself accepts any closing value: play tests it before the load starts.
    dwEndMark = version >= kStageEndMarkVersion ? reader.ReadU32() : 0;
    // Upgrade runs after every field is read, so it can copy read values, such as the ground hit
    // sizes into the flying ones. It runs only for older files and only when the reader
    // normalises.
    if (version < kCurrentDataVersion && reader.Normalizes()) Upgrade(version);
    NormalizeAfterLoad(reader);
}

void cEdStage::Upgrade(std::uint32_t version) {
    // For example, a version-150 file gets flying hit sizes equal to the ground ones and all four
    // hit alignments set to 0.
    if (version < kHitFlyVersion) {
        nHeroHitFlyW = nHeroHitW;
        nHeroHitFlyH = nHeroHitH;
        nCharaHitFlyW = nCharaHitW;
        nCharaHitFlyH = nCharaHitH;
        nHeroHitAlign = 0;
        nHeroHitFlyAlign = 0;
        nCharaHitAlign = 0;
        nCharaHitFlyAlign = 0;
    }
    if (version < kBgmParamVersion) nBgmParam = 1;
    if (version < kResultLinesVersion) {
        // Lines 3 and 4 did not exist: they stay hidden in older stages.
        vecResultLine.resize(kResultLineCount, 0);
        vecResultLine[3] = 0;
        vecResultLine[4] = 0;
    }
    if (version < kStatusShownVersion) bStatusShown = 1;
    if (version < kResultCloseVersion) bResultAutoClose = 0;
    if (version < kBgmKeepVersion) bBgmKeep = 0;
    // Pre-200 stages get characters 30 high, not the 24 that SetDefaults gives.
    if (version < kBodySizeVersion) {
        nHeroBodyW = 16;
        nHeroBodyH = 24;
        nHeroBodyFlyW = 16;
        nHeroBodyFlyH = 16;
        nHeroBodyAlign = 1;
        nHeroBodyFlyAlign = 0;
        nHeroHitBox[0] = 0;
        nHeroHitBox[4] = 5;
        nCharaBodyW = 16;
        nCharaBodyH = 30;
        nCharaBodyFlyW = 16;
        nCharaBodyFlyH = 30;
        nCharaBodyAlign = 1;
        nCharaBodyFlyAlign = 1;
    }
    if (version < kStartCaption2Version) bStartCaption2 = 0;
}

void cEdStage::Normalize() {
    // For example, a stage 100 wide keeps its left scroll limit at most 80 and its right limit at
    // most 99. Values already below those bounds are left alone.
    nScrollLimitLeft = AtMost(nScrollLimitLeft, nWidth, 20);
    nScrollLimitRight = AtMost(nScrollLimitRight, nWidth, 1);
    nScrollLimitTop = AtMost(nScrollLimitTop, nHeight, 15);
    nScrollLimitBottom = AtMost(nScrollLimitBottom, nHeight, 1);
    // The speed block is recomputed from nLevel as it now stands.
    SetGameSpeed(nLevel);
    // A negative index is outside the table as well.
    if (nBgm < 0 || static_cast<unsigned>(nBgm) >= EdDatabase.vecBgm.Size()) nBgm = 0;

    // Padding comes before the entry normalisation, so it works on at least two entries per
    // palette.
    PadPalette(vecBlockPalette);
    PadPalette(vecCharaPalette);
    PadPalette(vecItemPalette);
    const PaletteLists palettes{&vecBlockPalette, &vecCharaPalette, &vecItemPalette};
    PaletteScope scope(CommonPaletteLists(), palettes);
    NormalizePaletteEntries(palettes);
    // Placed objects are normalised in the same scope, against the palettes just normalised.
    NormalizePaletteEntries(PaletteLists{&vecBlock, &vecChara, &vecItem});
}

void cEdStage::SaveSettings(RecordWriter& writer) {
    // This is the block Load reads first: the registered fields, the result line count and values,
    // then the area limits.
    SerialRecord::Save(writer);
    writer.WriteU32(vecResultLine.Size());
    for (std::int32_t line : vecResultLine) writer.Write(&line, 4);
    for (cEdAreaLimit& limit : AreaLimit) limit.Save(writer);
}

void cEdStage::SavePalettesAndPlacements(RecordWriter& writer) {
    // Entries normalise themselves as they are written: against this stage's palettes.
    PaletteScope scope(CommonPaletteLists(),
                       PaletteLists{&vecBlockPalette, &vecCharaPalette, &vecItemPalette});
    SaveRecordList(writer, vecBlockPalette);
    SaveRecordList(writer, vecCharaPalette);
    SaveRecordList(writer, vecItemPalette);
    SavePlacementList(writer, vecBlock);
    SavePlacementList(writer, vecChara);
    SavePlacementList(writer, vecItem);
}

void cEdStage::SaveBackgroundsAndTexts(RecordWriter& writer) {
    SaveRecordList(writer, vecBackground);
    SaveRecordList(writer, vecText);
}

void cEdStage::Save(RecordWriter& writer) {
    // Normalising comes before any byte is written, and the three parts follow Load's order.
    NormalizeBeforeSave(writer);
    SaveSettings(writer);
    SavePalettesAndPlacements(writer);
    SaveBackgroundsAndTexts(writer);
    // The end mark is written only at versions whose read expects it.
    if (writer.Version() >= kStageEndMarkVersion) writer.WriteU32(STAGE_END_MARK);
}

// Unlike Save, no normalisation runs here. Settings, backgrounds and texts come from source, and
// palettes and placements from this object, in the same order Load reads.
void cEdStage::SaveForReplay(RecordWriter& writer, cEdStage& source) {
    source.SaveSettings(writer);
    SavePalettesAndPlacements(writer);
    source.SaveBackgroundsAndTexts(writer);
    if (writer.Version() >= kStageEndMarkVersion) writer.WriteU32(STAGE_END_MARK);
}

int cEdStage::FindHero() const {
    for (int i = 0; i < static_cast<int>(vecChara.Size()); ++i) {
        const cEdChara& chara = vecChara[i];
        // The hero is the first character with a nonzero graphic and control 0; the method returns
        // -1 when no character matches.
        if (chara.nGraphic != 0 && chara.nControl == 0) return i;
    }
    return -1;
}

// The placement lists are freed too. Afterwards every palette is empty, below the one entry
// SetDefaults gives and the two that Normalize pads to.
void cEdStage::FreePalettes() {
    FreePaletteList(vecBlockPalette);
    FreePaletteList(vecCharaPalette);
    FreePaletteList(vecItemPalette);
    FreePaletteList(vecBlock);
    FreePaletteList(vecChara);
    FreePaletteList(vecItem);
}

void cEdStage::CopySettingsFrom(const cEdStage& source) {
    // Self-copy returns at once, before any list is assigned from itself.
    if (&source == this) return;
    // Beyond Assign, the lines below copy speed, backgrounds, texts, area limits and result lines;
    // none of them copy palettes or placement lists.
    Assign(source);
    // The derived value that is not stored goes along with those that are.
    speed = source.speed;
    vecBackground = source.vecBackground;
    vecText = source.vecText;
    for (int i = 0; i < AREA_LIMIT_COUNT; ++i) AreaLimit[i] = source.AreaLimit[i];
    vecResultLine = source.vecResultLine;
}

// The lists are visited in the order Load reads them.
void cEdStage::Describe(RecordVisitor& visitor) {
    for (int i = 0; i < static_cast<int>(vecResultLine.Size()); ++i) {
        visitor.Value(Format("vecResultLine[%d]", i), vecResultLine[i]);
    }
    for (int i = 0; i < AREA_LIMIT_COUNT; ++i) {
        visitor.Child(Format("AreaLimit[%d]", i), AreaLimit[i]);
    }
    DescribeList(visitor, "vecBlockPalette", vecBlockPalette);
    DescribeList(visitor, "vecCharaPalette", vecCharaPalette);
    DescribeList(visitor, "vecItemPalette", vecItemPalette);
    DescribeList(visitor, "vecBlock", vecBlock);
    DescribeList(visitor, "vecChara", vecChara);
    DescribeList(visitor, "vecItem", vecItem);
    DescribeList(visitor, "vecBackground", vecBackground);
    DescribeList(visitor, "vecText", vecText);
    // The end mark is shown only for a record loaded from a file at a version that carries one.
    if (Stored().loaded && Stored().version >= kStageEndMarkVersion) {
        visitor.Value("dwEndMark", dwEndMark);
    }
}
