/*
 * Reads, writes, upgrades and describes the project's system record, EdSystem. The record has two
 * parts: scalar fields that Rebind registers for each file version, then a fixed run of lists
 * (masks, HUD items, lives, ranking rules, texts, sound files, scene music, three menus, mode
 * names and options). Load runs the base read, then ReadLists, then UpgradeFrom for older
 * versions, then NormalizeAfterLoad. Save normalises, then writes the same order and leaves out
 * any list the writer's version lacks. The sub-records A to D each register their own fields, and
 * C adds a byte list after them. MenuLeft, LayoutMenu, CheckThreshold and CountEnabled answer
 * layout and gauge questions from these lists.
 */
#include "data/project/system_record.h"

#include <cstring>
#include <iterator>

#include "base/format.h"
#include "base/sjis.h"
#include "data/database/database.h"

// The one shared system record. Its constructor runs SetDefaults, so it holds a new project's
// settings until a load replaces them.
cEdSystem EdSystem;

namespace {

// Versions that added a list to the file.
constexpr std::uint32_t kCounterResetVersion = 501;
// ReadLists and Save compare each of these versions with >=, so a file older than a version
// neither reads nor writes that list.
constexpr std::uint32_t kLivesLimitedVersion = 191;
constexpr std::uint32_t kRankingRulesVersion = 186;
constexpr std::uint32_t kSceneBgmLoopVersion = 202;
constexpr std::uint32_t kRankingModeNamesVersion = 674;
// The retired value stored only by these versions.
constexpr std::uint32_t kRetiredFirst = 221;
// Both ends are included. Rebind registers the value only for versions 221 to 259, and Describe
// shows it only for a loaded file in that range.
constexpr std::uint32_t kRetiredLast = 259;
// Display items: the value beside a gauge, and the gauge threshold.
constexpr std::uint32_t kShowValueVersion = 204;
// Before this version cEdSystemSubB does not register its threshold fields, and UpgradeFrom sets
// them for gauges 2 and 3.
constexpr std::uint32_t kThresholdVersion = 587;

// The font formats a menu into a buffer of this size; a longer menu is cut there.
constexpr std::size_t kFontTextBuffer = 1024;

// The list readers leave a list as it is when the file ends before its count, so a short
// file keeps the sizes that the readers rely on instead of emptying every later list.
bool ReadListCount(RecordReader& reader, std::size_t minBytes, std::uint32_t& n) {
    // A reader that has already stopped reads no count. n is then left unset, and a caller given
    // false must not use it.
    if (reader.StoppedEarly()) return false;
    // minBytes is the least size one element can take: sizeof(T) for value lists, 4 for strings, 8
    // for records.
    n = reader.ReadCount(minBytes);
    // The count read itself may stop the reader; the list is then left untouched as well.
    return !reader.StoppedEarly();
}

// Byte and 32-bit lists: u32 n, then n elements.
template <class T>
void ReadValueList(RecordReader& reader, CheckedVector<T>& list) {
    std::uint32_t n;
    if (!ReadListCount(reader, sizeof(T), n)) return;
    // Clear, then resize, gives n value-initialised elements before the block read overwrites
    // them; with n = 0 the list ends up empty.
    list.Clear();
    list.resize(n);
    // One block read of n × sizeof(T) bytes, copied byte for byte into the elements: three int32
    // entries read 12 bytes.
    if (n) reader.Read(list.data(), std::size_t{n} * sizeof(T));
}

template <class T>
void WriteValueList(RecordWriter& writer, const CheckedVector<T>& list) {
    // The u32 count from Size(), then the elements as raw bytes, which is the layout ReadValueList
    // expects.
    writer.WriteU32(list.Size());
    if (!list.empty()) writer.Write(list.data(), list.size() * sizeof(T));
}

// One string of a string list: u32 length + 1, then the text and its zero byte. Unlike the
// registered strings it keeps its carriage returns; a length of 0 or 1 is the empty string.
void ReadString(RecordReader& reader, std::string& target, std::string& buffer) {
    // The stored length counts the zero byte, so "ab" is stored as 3 followed by three bytes.
    const std::uint32_t length = reader.ReadU32();
    if (reader.StoppedEarly()) return;
    // A length of 1 has no byte after it. This matches WriteString, which writes an empty text as
    // the count 1 alone.
    if (length <= 1) {
        target.clear();
        return;
    }
    // Checked before the buffer is sized, so a hostile length allocates nothing.
    if (length > reader.Remaining()) {
        // Reading ends here with a message, and target keeps the value it had.
        reader.StopHere(Format("a string of %u bytes cannot fit in the %zu bytes left", length,
                               reader.Remaining()));
        return;
    }
    // One buffer serves a whole string list; it is resized to each string's stored length.
    buffer.resize(length);
    reader.Read(buffer.data(), length);
    // strnlen stops at the first zero byte within length, so an embedded zero cuts the text, and a
    // missing terminator still ends at length.
    target.assign(buffer.data(), strnlen(buffer.data(), length));
}

// The text up to its first zero byte.
void WriteString(RecordWriter& writer, const std::string& text) {
    // Only the part up to the first zero is written. "abc" gives a length of 3, written as the
    // count 4, then a, b, c and the zero.
    const std::size_t length = strnlen(text.c_str(), text.size());
    writer.WriteU32(static_cast<std::uint32_t>(length + 1));
    // c_str() supplies the zero byte, so length + 1 bytes go out; an empty text writes only its
    // count of 1.
    if (length) writer.Write(text.c_str(), length + 1);
}

void ReadStringList(RecordReader& reader, CheckedVector<std::string>& list) {
    std::uint32_t n;
    // Each string holds at least its 4-byte length, so 4 is the least element size.
    if (!ReadListCount(reader, 4, n)) return;
    list.Clear();
    list.resize(n);
    std::string buffer;
    // Once the reader stops, the remaining entries stay as the empty strings that resize made.
    for (std::uint32_t i = 0; i < n && !reader.StoppedEarly(); ++i) {
        ReadString(reader, list[static_cast<int>(i)], buffer);
    }
}

void WriteStringList(RecordWriter& writer, const CheckedVector<std::string>& list) {
    // The count, then each string in WriteString's form, which ReadStringList reads back.
    writer.WriteU32(list.Size());
    for (const std::string& text : list) WriteString(writer, text);
}

// The list convention, except that a missing count leaves the list as it is.
template <class T>
void ReadRecordList(RecordReader& reader, CheckedVector<T>& list) {
    std::uint32_t n;
    // Every element body holds at least its two counts.
    if (!ReadListCount(reader, 8, n)) return;
    list.Clear();
    // Each element is a fresh T() before its Load, so fields that the file's version does not
    // register keep the constructor's defaults.
    list.resize(n, T());
    // This loop does not test StoppedEarly; Load is called on every element whatever state the
    // reader is in.
    for (std::uint32_t i = 0; i < n; ++i) list[static_cast<int>(i)].Load(reader);
}

template <class T>
void DescribeValues(RecordVisitor& visitor, const char* name, const CheckedVector<T>& list) {
    for (int i = 0; i < static_cast<int>(list.Size()); ++i) {
        // Each entry is named by its list and index, for example "vecStartLives[2]".
        visitor.Value(Format("%s[%d]", name, i), list[i]);
    }
}

void DescribeTexts(RecordVisitor& visitor, const char* name,
                   const CheckedVector<std::string>& list) {
    for (int i = 0; i < static_cast<int>(list.Size()); ++i) {
        visitor.Text(Format("%s[%d]", name, i), list[i]);
    }
}

// Upgrade helpers: a list made n entries is resized, new entries default-constructed and
// surplus ones removed; an insert moves the entries above up and drops the last one.
template <class T>
void MakeEntries(CheckedVector<T>& list, int n) {
    // Resizing keeps the entries already read, so an upgrade works on the file's own values and
    // only the added tail is default.
    list.resize(static_cast<std::size_t>(n));
}

template <class T>
void InsertAt(CheckedVector<T>& list, int index, const T& value) {
    // Every call in UpgradeFrom comes after MakeEntries, so the list already has its full size and
    // the shift keeps the count the readers expect.
    ShiftUp(list, index);
    list[index] = value;
}

void InsertText(CheckedVector<std::string>& list, int index, Label text) {
    // The label becomes a std::string entry.
    InsertAt(list, index, std::string(text));
}

// An option inserted by an upgrade names only its key, kind and default; its text default is
// the one of the entry that stood there. A new element, so the dumper does not show the
// inserted entry as read from the file.
void InsertOption(CheckedVector<cEdSystemSubD>& options, int index, Label key, std::int32_t value) {
    ShiftUp(options, index);
    cEdSystemSubD inserted;
    // Set changes only the key, kind and number, so this copied text default survives on the new
    // entry.
    inserted.strDefault = options[index].strDefault;
    inserted.Set(key, value);
    options[index] = inserted;
}

cEdSystemSubA MenuItem(Label text) {
    cEdSystemSubA item;
    // Enabled, with the given text, as the default menus expect.
    item.bEnabled = 1;
    item.strItemText = text;
    return item;
}

void FillMenu(CheckedVector<cEdSystemSubA>& menu, const Label* texts, std::size_t count) {
    // The menu is rebuilt from count texts, so it ends with exactly count items whatever it held.
    menu.Clear();
    for (std::size_t i = 0; i < count; ++i) menu.push_back(MenuItem(texts[i]));
}

int ClampToInt(long long value) {
    // A width computed in long long that passes the int range becomes INT32_MAX rather than
    // wrapping; 300000000 × 8, for example, gives INT32_MAX.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int>(value);
}

}  // namespace

// cEdSystemSubA

cEdSystemSubA::cEdSystemSubA() {
    Reset();
    // Reset clears the fields, and the item then starts enabled; files of every version store
    // bEnabled, so a loaded item takes the file's value.
    bEnabled = 1;
}

void cEdSystemSubA::Rebind(std::uint32_t) {
    ClearTables();
    AddInt(&bEnabled, 1, "bEnabled");
    AddString(&strItemText, 1, "strItemText");
}

// cEdSystemSubB

cEdSystemSubB::cEdSystemSubB() {
    Reset();
}

void cEdSystemSubB::Rebind(std::uint32_t version) {
    ClearTables();
    AddInt(&bShown, 1, "bShown");
    AddInt(&bIconLabel, 1, "bIconLabel");
    AddString(&strLabel, 1, "strLabel");
    AddInt(&nDigits, 1, "nDigits");
    if (version >= kShowValueVersion) AddInt(&bShowValue, 1, "bShowValue");
    if (version >= kThresholdVersion) {
        AddInt(&nLowThreshold, 1, "nLowThreshold");
        AddInt(&bThresholdPercent, 1, "bThresholdPercent");
    }
}

void cEdSystemSubB::Load(RecordReader& reader) {
    SerialRecord::Load(reader);
    // bShowValue is not stored before version 204. Such items get 1 after the base read, so those
    // items show the value beside their gauge.
    if (reader.Version() < kShowValueVersion) bShowValue = 1;
}

// cEdSystemSubC

cEdSystemSubC::cEdSystemSubC() {
    Reset();
    // vecTableOn is not registered; it follows the registered fields as a byte list, one flag per
    // ranking table, all off at first.
    vecTableOn.resize(kRankingTableCount, 0);
}

void cEdSystemSubC::Rebind(std::uint32_t) {
    ClearTables();
    AddInt(&bEnabled, 1, "bEnabled");
}

void cEdSystemSubC::Load(RecordReader& reader) {
    SerialRecord::Load(reader);
    // The flag list comes after the registered fields, the same order Save writes.
    ReadValueList(reader, vecTableOn);
}

void cEdSystemSubC::Save(RecordWriter& writer) {
    SerialRecord::Save(writer);
    WriteValueList(writer, vecTableOn);
}

void cEdSystemSubC::Describe(RecordVisitor& visitor) {
    DescribeValues(visitor, "vecTableOn", vecTableOn);
}

// cEdSystemSubD

cEdSystemSubD::cEdSystemSubD() {
    Reset();
}

void cEdSystemSubD::Rebind(std::uint32_t) {
    ClearTables();
    AddInt(&nValueKind, 1, "nValueKind");
    AddString(&strKey, 1, "strKey");
    AddInt(&nDefault, 1, "nDefault");
    AddString(&strDefault, 1, "strDefault");
}

void cEdSystemSubD::Set(std::string_view key, std::int32_t value) {
    strKey = key;
    // A number option; strDefault is left as it was.
    nValueKind = kNumber;
    nDefault = value;
}

void cEdSystemSubD::SetText(std::string_view key, std::string_view text) {
    strKey = key;
    // A text option; nDefault is left as it was.
    nValueKind = kText;
    strDefault = text;
}

// cEdSystem

cEdSystem::cEdSystem() {
    SetDefaults();
}

// The order of these calls is the file layout. A field that a version lacks is not read and keeps
// its value, and UpgradeFrom then gives it the old behaviour.
void cEdSystem::Rebind(std::uint32_t v) {
    ClearTables();
    if (v >= 185) AddInt(&bExtraLife, 1, "bExtraLife");
    AddInt(&nExtraLifeScore, 1, "nExtraLifeScore");
    AddInt(&bPauseLayer, 1, "bPauseLayer");
    AddInt(&nFont16Switch, 1, "nFont16Switch");
    if (v >= 205) AddInt(&nFontIndex, 1, "nFontIndex");
    if (v >= 170) AddInt(&nFont16Option, 1, "nFont16Option");
    if (v >= 113) AddInt(&bKeepTestPlayFlows, 1, "bKeepTestPlayFlows");
    if (v >= 184) AddInt(&bReplay, 1, "bReplay");
    if (v >= 157) AddInt(&bTitleMenuWindow, 1, "bTitleMenuWindow");
    AddInt(&bStoryCarryLives, 1, "bStoryCarryLives");
    if (v >= 191) {
        AddInt(&bStoryContinueMenu, 1, "bStoryContinueMenu");
        AddInt(&bMapShowLives, 1, "bMapShowLives");
    }
    AddInt(&nChallengeStages, 1, "nChallengeStages");
    AddInt(&bChallengeAllOpen, 1, "bChallengeAllOpen");
    if (v >= 167) {
        AddInt(&bStoryShowScore, 1, "bStoryShowScore");
        AddInt(&bStoryShowTotal, 1, "bStoryShowTotal");
    }
    if (v >= 188) AddInt(&bStoryRestoreVars, 1, "bStoryRestoreVars");
    if (v >= 224) AddInt(&bStoryPauseSwitch, 1, "bStoryPauseSwitch");
    if (v >= 167) {
        AddInt(&bChallengeShowHighScore, 1, "bChallengeShowHighScore");
        AddInt(&bChallengeShowTotal, 1, "bChallengeShowTotal");
    }
    if (v >= 188) AddInt(&bChallengeRestoreVars, 1, "bChallengeRestoreVars");
    if (v >= 224) AddInt(&bChallengePauseSwitch, 1, "bChallengePauseSwitch");
    if (v >= 188) AddInt(&bFreeRestoreVars, 1, "bFreeRestoreVars");
    if (v >= 192) AddInt(&bDirectRestoreVars, 1, "bDirectRestoreVars");
    if (v >= 187) {
        AddInt(&nColourMode, 1, "nColourMode");
        AddByte(&rgbTransparentR, 1, "rgbTransparentR");
        AddByte(&rgbTransparentG, 1, "rgbTransparentG");
        AddByte(&rgbTransparentB, 1, "rgbTransparentB");
    }
    if (v >= 214) AddInt(&bCompat214, 1, "bCompat214");
    if (v >= kRetiredFirst && v <= kRetiredLast) AddInt(&m_nRetired, 1, "retired");
    if (v >= 261) AddInt(&bCompat261, 1, "bCompat261");
    if (v >= 272) AddInt(&bCompat272, 1, "bCompat272");
    if (v >= 287) AddInt(&bCompat287, 1, "bCompat287");
    // nColourAnimStep (515) stands before bPaletteAnimation (289): the place in the file, not the
    // version, decides the order.
    if (v >= 515) AddInt(&nColourAnimStep, 1, "nColourAnimStep");
    if (v >= 289) AddInt(&bPaletteAnimation, 1, "bPaletteAnimation");
    if (v >= 525) AddInt(&bCompat525, 1, "bCompat525");
    if (v >= 555) AddInt(&bCompat555, 1, "bCompat555");
    if (v >= 637) AddInt(&bCompat637, 1, "bCompat637");
    if (v >= 669) AddInt(&bCompat669, 1, "bCompat669");
    if (v >= 677) AddInt(&bCompat677, 1, "bCompat677");
    if (v >= 695) AddInt(&bCompat695, 1, "bCompat695");
    if (v >= 696) AddInt(&bCompat696, 1, "bCompat696");
    if (v >= 697) AddInt(&bCompat697, 1, "bCompat697");
    if (v >= 721) AddInt(&bCompat721, 1, "bCompat721");
    if (v >= 728) AddInt(&bCompat728, 1, "bCompat728");
    if (v >= 733) AddInt(&bCompat733, 1, "bCompat733");
    if (v >= 744) AddInt(&bCompat744, 1, "bCompat744");
    // Added at 670 yet placed after the later compatibility flags, directly before the title.
    if (v >= 670) {
        AddInt(&nDepthD3D, 1, "nDepthD3D");
        AddInt(&nDepthDD, 1, "nDepthDD");
    }
    // Every version stores the title, last among the registered fields.
    AddString(&strTitle, 1, "strTitle");
}

void cEdSystem::SetDefaults() {
    Reset();
    // The retired value is stored only by some versions; it starts at 0 so the record is the same
    // whatever the file held.
    m_nRetired = 0;
    nExtraLifeScore = 100;
    bPauseLayer = 1;
    nFontIndex = kFontIndexDefault;
    bReplay = 1;
    bTitleMenuWindow = 1;
    bStoryCarryLives = 1;
    bStoryContinueMenu = 1;
    bMapShowLives = 1;
    nChallengeStages = 40;
    bChallengeAllOpen = 1;
    bStoryShowScore = 1;
    bStoryShowTotal = 1;
    bStoryRestoreVars = 1;
    bStoryPauseSwitch = 1;
    bChallengeShowHighScore = 1;
    bChallengeShowTotal = 1;
    bChallengeRestoreVars = 1;
    bChallengePauseSwitch = 1;
    bFreeRestoreVars = 1;
    nColourAnimStep = 16;
    nDepthDD = 2;

    // Made at their size rather than cleared and grown: GCC 12 at -O3 takes the move of the
    // (no) old elements in the growth for an access past the end (-Warray-bounds).
    vecCarryMask = CheckedVector<std::uint8_t>(kCarryMaskCount, 0);
    // Carry flags on by default: indices 0, 1, 13, 14, 16, 17, 19, 20 and 21; all others are 0.
    for (int i : {0, 1, 13, 14, 16, 17, 19, 20, 21}) vecCarryMask[i] = 1;
    vecCounterResetMask = CheckedVector<std::uint8_t>(kCarryMaskCount, 0);
    // Only counters 11 and 12 are reset by default.
    vecCounterResetMask[11] = 1;
    vecCounterResetMask[12] = 1;

    vecHudItems.Clear();
    vecHudItems.resize(kHudItemCount);
    for (int i = 0; i < kHudItemCount; ++i) {
        const SystemHudDefault& d = kHudItemDefaults[i];
        cEdSystemSubB& item = vecHudItems[i];
        item.bShown = d.bShown;
        item.bIconLabel = d.bIconLabel;
        item.strLabel = d.strLabel;
        item.nDigits = d.nDigits;
    }

    vecStartLives = {5, 5, 5, 99};
    vecLivesLimited = {1, 1, 1, 1};
    vecRankingRules.Clear();
    vecRankingRules.resize(kPlayModeCount);
    // Only modes 0 to 2 get an enabled rule with every table on; any later mode keeps the
    // constructor's rule, whose table flags are all 0.
    for (int mode = 0; mode < 3; ++mode) {
        vecRankingRules[mode].bEnabled = 1;
        vecRankingRules[mode].vecTableOn.Fill(1);
    }

    vecTexts.Clear();
    for (Label text : kSystemTextDefaults) vecTexts.push_back(std::string(text));
    vecSystemSeFiles.Clear();
    vecSystemSeFiles.resize(kSystemSeCount);
    vecSceneBgm = {0, 0, 0, 0};
    vecSceneBgmLoop = {1, 1, 1, 1};

    FillMenu(vecTitleMenu, kTitleMenuDefaults, std::size(kTitleMenuDefaults));
    FillMenu(vecMapMenu, kMapMenuDefaults, std::size(kMapMenuDefaults));
    FillMenu(vecOptionMenu, kOptionMenuDefaults, std::size(kOptionMenuDefaults));
    vecRankingModeNames.Clear();
    for (Label name : kRankingModeNameDefaults) vecRankingModeNames.push_back(std::string(name));

    vecOptions.Clear();
    vecOptions.resize(kSystemOptionCount);
    for (int i = 0; i < kSystemOptionCount; ++i) {
        const SystemOptionDefault& d = kSystemOptionDefaults[i];
        // Text options get an empty default whatever the table holds; number options take the
        // table's value.
        if (d.nValueKind == cEdSystemSubD::kText) {
            vecOptions[i].SetText(d.strKey, "");
        } else {
            vecOptions[i].Set(d.strKey, d.nDefault);
        }
    }
}

void cEdSystem::Load(RecordReader& reader) {
    SerialRecord::Load(reader);
    const std::uint32_t v = reader.Version();
    ReadLists(reader);
    // Current files skip the upgrades; every load then passes through NormalizeAfterLoad.
    if (v < kCurrentDataVersion) UpgradeFrom(v);
    NormalizeAfterLoad(reader);
}

// The lists, in the file's order, each only when the file's version stores it (a list it
// does not store keeps its contents).
void cEdSystem::ReadLists(RecordReader& reader) {
    const std::uint32_t v = reader.Version();
    ReadValueList(reader, vecCarryMask);
    if (v >= kCounterResetVersion) ReadValueList(reader, vecCounterResetMask);
    ReadRecordList(reader, vecHudItems);
    ReadValueList(reader, vecStartLives);
    if (v >= kLivesLimitedVersion) ReadValueList(reader, vecLivesLimited);
    if (v >= kRankingRulesVersion) ReadRecordList(reader, vecRankingRules);
    ReadStringList(reader, vecTexts);
    ReadStringList(reader, vecSystemSeFiles);
    ReadValueList(reader, vecSceneBgm);
    if (v >= kSceneBgmLoopVersion) ReadValueList(reader, vecSceneBgmLoop);
    ReadRecordList(reader, vecTitleMenu);
    ReadRecordList(reader, vecMapMenu);
    ReadRecordList(reader, vecOptionMenu);
    if (v >= kRankingModeNamesVersion) ReadStringList(reader, vecRankingModeNames);
    ReadRecordList(reader, vecOptions);
}

// Each step brings a file of version v one version closer to the current layout and keeps
// the behaviour the project had when it was saved.
void cEdSystem::UpgradeFrom(std::uint32_t v) {
    // The steps run in version order, and each tests only v: a version 150 file passes every step
    // from 157 on.
    if (v < 113) bKeepTestPlayFlows = 0;
    if (v < 157) bTitleMenuWindow = 0;
    if (v < 167) {
        bStoryShowScore = 1;
        bStoryShowTotal = 1;
        bChallengeShowHighScore = 1;
        bChallengeShowTotal = 1;
    }
    if (v < 168) {
        MakeEntries(vecCarryMask, kCarryMaskCount);
        // Carry flag 16 is inserted as on, and the flags that were at 16 and above move up one.
        InsertAt(vecCarryMask, 16, std::uint8_t{1});
    }
    if (v < 169) {
        MakeEntries(vecMapMenu, 4);
        // The map menu is made four items, and the autosave item then becomes item 1.
        InsertAt(vecMapMenu, 1, MenuItem(kAutosaveItemText));
        MakeEntries(vecTexts, kSystemTextCount);
        InsertText(vecTexts, 12, kSaveLocationText);
        InsertText(vecTexts, 12, kAutosaveOffText);
        // Three inserts at index 12 in reverse order leave the on text at 12, the off text at 13
        // and the save location at 14.
        InsertText(vecTexts, 12, kAutosaveOnText);
    }
    if (v < 170) nFont16Option = 0;
    if (v < 181) {
        // Needs kPlayModeCount ranking rules. A file before 186 does not read this list, so the
        // rules are the ones the record held before the load.
        for (int mode = 0; mode < kPlayModeCount; ++mode) {
            CheckedVector<std::uint8_t>& tables = vecRankingRules[mode].vecTableOn;
            MakeEntries(tables, kRankingTableCount);
            tables[3] = 0;
            tables[4] = 0;
        }
        MakeEntries(vecTexts, kSystemTextCount);
        // The HP text at 8, then the SP text at 9, directly after it.
        InsertText(vecTexts, 8, kRemainingHpText);
        InsertText(vecTexts, 9, kRemainingSpText);
    }
    if (v < 184) bReplay = 1;
    if (v < 185) bExtraLife = 1;
    if (v < 187) {
        // Older projects get colour mode 0 with the transparent colour (0, 177, 0).
        nColourMode = 0;
        rgbTransparentR = 0;
        rgbTransparentG = 177;
        rgbTransparentB = 0;
    }
    if (v < 188) {
        bStoryRestoreVars = 1;
        bChallengeRestoreVars = 1;
        bFreeRestoreVars = 1;
    }
    if (v < 191) {
        // Only mode index 3 keeps limited lives in older projects.
        vecLivesLimited = {0, 0, 0, 1};
        bStoryContinueMenu = 0;
        bMapShowLives = 0;
    }
    if (v < 192) bDirectRestoreVars = 1;
    if (v < 193) {
        MakeEntries(vecTexts, kSystemTextCount);
        InsertText(vecTexts, 22, kRetryText);
        InsertText(vecTexts, 23, kBackToMapText);
    }
    if (v < 201) {
        MakeEntries(vecCarryMask, kCarryMaskCount);
        InsertAt(vecCarryMask, 14, std::uint8_t{0});
    }
    if (v < 202) {
        MakeEntries(vecSceneBgmLoop, kSceneBgmCount);
        vecSceneBgmLoop.Fill(1);
    }
    if (v < 205) nFontIndex = kFontIndexDefault;
    if (v < 210) {
        MakeEntries(vecCarryMask, kCarryMaskCount);
        InsertAt(vecCarryMask, 9, std::uint8_t{0});
    }
    if (v < 214) bCompat214 = 1;
    if (v < 224) {
        bStoryPauseSwitch = 0;
        bChallengePauseSwitch = 0;
    }
    if (v < 261) bCompat261 = 1;
    if (v < 272) bCompat272 = 0;
    if (v < 286) {
        // Direct3D arrived as option 0; projects before it knew only DirectDraw, and their
        // automatic vertical sync took the values 3 and up that now read as 2.
        MakeEntries(vecOptions, kSystemOptionCount);
        InsertOption(vecOptions, 0, "Direct3D", 1);
        // Index 3 is read after the insert at 0, so it is the option that stood at 2 before.
        if (vecOptions[3].nDefault >= 3) vecOptions[3].nDefault = 2;
    }
    if (v < 287) bCompat287 = 0;
    // Runs after the 187 step, so a file before 187 sees colour mode 0 and gets palette animation
    // on.
    if (v < 289) bPaletteAnimation = nColourMode == 0 ? 1 : 0;
    if (v < 501) {
        MakeEntries(vecCounterResetMask, kCarryMaskCount);
        // Older projects reset no counters.
        vecCounterResetMask.Fill(0);
    }
    if (v < 515) nColourAnimStep = 16;
    if (v < 525) bCompat525 = 1;
    if (v < 555) bCompat555 = 1;
    if (v < 567) {
        MakeEntries(vecOptions, kSystemOptionCount);
        InsertOption(vecOptions, 4, "DD_VideoStretch", 0);
    }
    if (v < 568) {
        MakeEntries(vecOptions, kSystemOptionCount);
        InsertOption(vecOptions, 4, "D3D_FontCache", 0);
        // A file before 567 also takes this step, so the video-stretch option inserted at 4 ends
        // up at 6, with the two font-cache options at 4 and 5.
        InsertOption(vecOptions, 5, "DD_FontCache", 1);
    }
    if (v < 587) {
        MakeEntries(vecHudItems, kHudItemCount);
        for (int gauge : {2, 3}) {
            // Gauges 2 and 3 turn low at 33 percent.
            vecHudItems[gauge].nLowThreshold = 33;
            vecHudItems[gauge].bThresholdPercent = 1;
        }
    }
    // Versions up to 616 get 1, and versions 617 to 636 get 0.
    if (v < 637) bCompat637 = v <= 616 ? 1 : 0;
    if (v < 669) bCompat669 = 1;
    if (v < 670) {
        nDepthD3D = 0;
        nDepthDD = 2;
    }
    if (v < 672) {
        MakeEntries(vecOptions, kSystemOptionCount);
        // Option 9 is overwritten, not inserted, so the options after it keep their places.
        vecOptions[9].Set("English", 0);
    }
    if (v < 677) bCompat677 = 1;
    if (v < 695) bCompat695 = 1;
    if (v < 696) bCompat696 = 1;
    if (v < 697) bCompat697 = 1;
    if (v < 721) bCompat721 = 1;
    if (v < 728) bCompat728 = 1;
    if (v < 733) bCompat733 = 1;
    if (v < 744) bCompat744 = 1;
}

void cEdSystem::Save(RecordWriter& writer) {
    // Normalising comes before any byte is written, so the registered fields and the lists leave
    // in their normalised form.
    NormalizeBeforeSave(writer);
    SerialRecord::Save(writer);
    // A writer of an older layout (test fixtures) leaves out the lists that layout lacks.
    const std::uint32_t v = writer.Version();
    WriteValueList(writer, vecCarryMask);
    if (v >= kCounterResetVersion) WriteValueList(writer, vecCounterResetMask);
    SaveRecordList(writer, vecHudItems);
    WriteValueList(writer, vecStartLives);
    if (v >= kLivesLimitedVersion) WriteValueList(writer, vecLivesLimited);
    if (v >= kRankingRulesVersion) SaveRecordList(writer, vecRankingRules);
    WriteStringList(writer, vecTexts);
    WriteStringList(writer, vecSystemSeFiles);
    WriteValueList(writer, vecSceneBgm);
    if (v >= kSceneBgmLoopVersion) WriteValueList(writer, vecSceneBgmLoop);
    SaveRecordList(writer, vecTitleMenu);
    SaveRecordList(writer, vecMapMenu);
    SaveRecordList(writer, vecOptionMenu);
    if (v >= kRankingModeNamesVersion) WriteStringList(writer, vecRankingModeNames);
    SaveRecordList(writer, vecOptions);
}

void cEdSystem::Normalize() {
    // The music count comes from the shared database, so its music list must be loaded before this
    // runs.
    const long long musicCount = EdDatabase.vecBgm.Size();
    for (std::int32_t& music : vecSceneBgm) {
        // With 10 tracks, a scene music of 10 or -1 becomes 0.
        if (music < 0 || music >= musicCount) music = 0;
    }
}

void cEdSystem::Describe(RecordVisitor& visitor) {
    const StoredCounts& stored = Stored();
    // The retired value is shown only when a load read it, that is, when the file's version is in
    // the retired range.
    if (stored.loaded && stored.version >= kRetiredFirst && stored.version <= kRetiredLast) {
        visitor.Value("retired", m_nRetired);
    }
    DescribeValues(visitor, "vecCarryMask", vecCarryMask);
    DescribeValues(visitor, "vecCounterResetMask", vecCounterResetMask);
    DescribeList(visitor, "vecHudItems", vecHudItems);
    DescribeValues(visitor, "vecStartLives", vecStartLives);
    DescribeValues(visitor, "vecLivesLimited", vecLivesLimited);
    DescribeList(visitor, "vecRankingRules", vecRankingRules);
    DescribeTexts(visitor, "vecTexts", vecTexts);
    DescribeTexts(visitor, "vecSystemSeFiles", vecSystemSeFiles);
    DescribeValues(visitor, "vecSceneBgm", vecSceneBgm);
    DescribeValues(visitor, "vecSceneBgmLoop", vecSceneBgmLoop);
    DescribeList(visitor, "vecTitleMenu", vecTitleMenu);
    DescribeList(visitor, "vecMapMenu", vecMapMenu);
    DescribeList(visitor, "vecOptionMenu", vecOptionMenu);
    DescribeTexts(visitor, "vecRankingModeNames", vecRankingModeNames);
    DescribeList(visitor, "vecOptions", vecOptions);
}

int cEdSystem::CountEnabled(int mode) const {
    const cEdSystemSubC& rule = vecRankingRules[mode];
    // A disabled mode counts no tables, whatever its flags.
    if (rule.bEnabled == 0) return 0;
    int count = 0;
    for (std::uint8_t on : rule.vecTableOn) {
        if (on) ++count;
    }
    return count;
}

namespace {

// The most characters among count texts from first.
int WidestText(const CheckedVector<std::string>& texts, int first, int count) {
    int widest = 0;
    for (int i = 0; i < count; ++i) {
        const int chars = CountSjisChars(texts[first + i]);
        if (chars > widest) widest = chars;
    }
    return widest;
}

}  // namespace

int cEdSystem::MenuLeft(int x, int first, int count, int bCursorGap) const {
    // One more column for the blank that leaves room for the cursor.
    const long long w = WidestText(vecTexts, first, count) + (bCursorGap != 0 ? 1 : 0);
    // Five-character texts with a cursor gap give w = 6, so the left edge is x − 48.
    return ClampToInt(x - w * 8);
}

bool cEdSystem::LayoutMenu(int x, int y, int first, int count, int bCursorGap, MenuWindow& window,
                           std::string& text) const {
    text.clear();
    // With no lines, text stays empty, window is left unchanged and false is returned.
    if (count <= 0) return false;
    const long long w = WidestText(vecTexts, first, count) + (bCursorGap != 0 ? 1 : 0);
    for (int i = 0; i < count; ++i) {
        // A leading blank leaves room for the cursor. The texts are shown as they are: a '%'
        // in a menu text is not a format directive.
        if (bCursorGap != 0) text += ' ';
        text += vecTexts[first + i];
        text += '\n';
    }
    // The text is cut to kFontTextBuffer − 1 bytes, one byte under the font's buffer.
    CutSjis(text, kFontTextBuffer - 1);
    window.x = x;
    window.y = y;
    // The window is 16 dots per column wide and 16 per line tall: three lines of at most six
    // columns give 96 × 48.
    window.nWidth = ClampToInt(w * 16);
    window.nHeight = ClampToInt(static_cast<long long>(count) * 16);
    return true;
}

int cEdSystem::CheckThreshold(int item, int value, int max) const {
    const cEdSystemSubB& hud = vecHudItems[item];
    if (hud.bThresholdPercent != 0) {
        // In floating point as the gauge always compared it; a maximum of 0 gives an
        // infinite or undefined percentage, which no threshold reaches except for a
        // negative value.
        return hud.nLowThreshold >= value * 100.0 / max ? 1 : 0;
    }
    // Without the percent flag, raw values are compared: a value of 10 against a threshold of 10
    // gives 1. With it, a threshold of 33 and a value of 30 out of 100 give 30 percent, which is
    // also 1.
    return value <= hud.nLowThreshold ? 1 : 0;
}

Label cEdSystem::FontName() const {
    // An index outside the table falls back to the default font's name.
    if (nFontIndex >= 0 && nFontIndex < static_cast<int>(std::size(FontNameTable))) {
        return FontNameTable[nFontIndex];
    }
    return FontNameTable[kFontIndexDefault];
}
