/*
 * Produces text dumps of record files. DumpRecord loads a record without normalising it. It prints
 * each registered field and string under its dotted name, marks with "(default)" any member the
 * file did not supply, and then prints what the record's Describe reports. DumpUnknown prints a
 * hex and character listing of the raw bytes after the version and a field count. A kind table
 * pairs names and file-name glob patterns with record factories. AddRecordKind appends to the
 * table, and the two Find functions return the first entry whose name or pattern matches
 * case-insensitively.
 */
#include "data/serial/record_dump.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "base/format.h"
#include "data/database/database.h"
#include "data/palette/common_palette.h"
#include "data/player/boot_settings.h"
#include "data/player/option_record.h"
#include "data/player/window_placement.h"
#include "data/project/stage_record.h"
#include "data/project/system_record.h"
#include "data/project/world_map.h"
#include "data/serial/record_visitor.h"
#include "platform/os/cp932.h"

namespace {

std::string Quote(const std::string& cp932) {
    // The text is converted to UTF-8 first and escaped afterwards. Bytes at 0x80 and above pass
    // through, so multi-byte characters survive, while other control bytes become \xNN (0x01 gives
    // \x01).
    const std::string utf8 = plat::Cp932ToUtf8(cp932);
    std::string out = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += Format("\\x%02X", c);
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string FieldValue(const FieldEntry& e, std::uint32_t k) {
    // Element k of a field array lies k × size bytes past its address. Example: size 4, k 2 is
    // offset 8.
    const auto* p = static_cast<const std::uint8_t*>(e.address) + std::size_t{k} * e.size;
    // Size 1 prints unsigned, sizes 2 and 4 signed, and size 8 as a double; memcpy assumes nothing
    // about alignment. Any other size prints "?".
    switch (e.size) {
        case 1:
            return Format("%u", *p);
        case 2: {
            std::int16_t v;
            std::memcpy(&v, p, 2);
            return Format("%d", v);
        }
        case 4: {
            std::int32_t v;
            std::memcpy(&v, p, 4);
            return Format("%d", v);
        }
        case 8: {
            double v;
            std::memcpy(&v, p, 8);
            // %.17g prints enough digits to give back the same double.
            return Format("%.17g", v);
        }
    }
    return "?";
}

class Printer : public RecordVisitor {
public:
    explicit Printer(std::string& out) : m_Out(out) {}

    void Print(SerialRecord& record, const std::string& prefix) {
        // Which members the file gave: the first fields and strings, as many as were read,
        // of the layout of the version they were read at.
        std::set<const void*> storedFields, storedStrings;
        const StoredCounts& stored = record.Stored();
        if (stored.loaded) {
            // Binding to the stored version gives that layout's member addresses, which are
            // compared by address with the current layout. The min applies because the file may
            // have given more or fewer members than the layout lists.
            record.Rebind(stored.version);
            const int f = std::min<long long>(stored.fields, record.FieldCount());
            for (int i = 0; i < f; ++i) storedFields.insert(record.FieldAt(i).address);
            const int s = std::min<long long>(stored.strings, record.StringCount());
            for (int i = 0; i < s; ++i) storedStrings.insert(record.StringAt(i).address);
        }
        // Rebinding to dwDataVersion must come after the stored layout has been read. It leaves
        // the record bound to the current layout.
        record.Rebind(dwDataVersion);
        for (int i = 0; i < record.FieldCount(); ++i) {
            const FieldEntry& e = record.FieldAt(i);
            const std::string name = Name(prefix, e.name, "field", i);
            // Example: a stage entry read at version 208 never stored nRequiredTotal, so that
            // member prints with "(default)".
            const char* mark = storedFields.count(e.address) ? "" : " (default)";
            for (std::uint32_t k = 0; k < e.count; ++k) {
                const std::string index = e.count > 1 ? Format("[%u]", k) : "";
                m_Out += name + index + " = " + FieldValue(e, k) + mark + "\n";
            }
        }
        for (int i = 0; i < record.StringCount(); ++i) {
            const StringEntry& e = record.StringAt(i);
            const char* mark = storedStrings.count(e.address) ? "" : " (default)";
            m_Out += Name(prefix, e.name, "string", i) + " = " + Quote(*e.address) + mark + "\n";
        }
        // The prefix is saved and restored so that, after a nested Child returns, its siblings
        // print with their parent's prefix.
        std::string saved = m_strPrefix;
        m_strPrefix = prefix;
        record.Describe(*this);
        m_strPrefix = saved;
    }

    void Child(std::string_view name, SerialRecord& record) override {
        // A child's members print as the current prefix, the child's name and a dot, then their
        // own names.
        Print(record, m_strPrefix + std::string(name) + ".");
    }
    void Value(std::string_view name, long long value) override {
        m_Out += m_strPrefix + std::string(name) + " = " + Format("%lld", value) + "\n";
    }
    void Text(std::string_view name, const std::string& text) override {
        m_Out += m_strPrefix + std::string(name) + " = " + Quote(text) + "\n";
    }

private:
    static std::string Name(const std::string& prefix, const char* name, const char* kind,
                            int index) {
        // An entry without a name prints as its kind and index, such as "field3" or "string0".
        return prefix + (name && *name ? std::string(name) : Format("%s%d", kind, index));
    }

    std::string& m_Out;
    std::string m_strPrefix;
};

void AppendProblem(DumpResult& result, const RecordReader& reader) {
    // Only a reader that stopped early adds a line: the offset and problem text, and ok is set to
    // false.
    if (!reader.StoppedEarly()) return;
    result.text += Format("! offset %zu: %s\n", reader.ProblemOffset(), reader.Problem().c_str());
    result.ok = false;
}

}  // namespace

DumpResult DumpRecord(SerialRecord& record, RecordReader& reader) {
    DumpResult result;
    // The file as it is: no normalise step after the load.
    reader.SetNormalize(false);
    dwFileVersion = reader.Version();
    record.Load(reader);
    // The record is printed after the load so that its stored counts are known; any problem line
    // goes last, after the partial dump.
    result.text = Format("version = %u\n", reader.Version());
    Printer(result.text).Print(record, "");
    AppendProblem(result, reader);
    return result;
}

DumpResult DumpUnknown(const RecordReader& reader) {
    DumpResult result;
    const auto& bytes = reader.Bytes();
    result.text = Format("version = %u\n", reader.Version());
    // The listing skips the first four bytes. The next four, when the file has them, print as a
    // field count.
    std::size_t at = 4;
    if (bytes.size() >= at + 4) {
        std::uint32_t fields;
        std::memcpy(&fields, bytes.data() + at, 4);
        result.text += Format("field count = %u\n", fields);
        at += 4;
    }
    // Sixteen bytes per line, each line led by its file offset in hex. Example: a 30-byte file
    // lists offset 8 with 16 bytes, then offset 0x18 with 6 bytes and 10 blank columns.
    for (std::size_t line = at; line < bytes.size(); line += 16) {
        result.text += Format("%08zx ", line);
        const std::size_t end = std::min(bytes.size(), line + 16);
        for (std::size_t i = line; i < line + 16; ++i) {
            // Blank columns keep the character column aligned on the short last line.
            result.text += i < end ? Format(" %02x", bytes[i]) : "   ";
        }
        result.text += "  |";
        for (std::size_t i = line; i < end; ++i) {
            // Bytes that isprint rejects, control bytes among them, print as '.'.
            result.text += std::isprint(bytes[i]) ? static_cast<char>(bytes[i]) : '.';
        }
        result.text += "|\n";
    }
    return result;
}

namespace {

std::vector<RecordKind>& KindTable() {
    // Each record class of this layer joins this table when it is built; the records of
    // higher layers are added by the tool that links them (AddRecordKind).
    static std::vector<RecordKind> kinds = {
        {"AnimeSet", "AnimeSet.dat", &MakeDatabaseTableFile<&cEdDatabase::vecAnimeSet>},
        {"Anime", "Anime.dat", &MakeDatabaseTableFile<&cEdDatabase::vecAnime>},
        {"Bmp_CharaExc", "Bmp_CharaExc.dat", &MakeDatabaseTableFile<&cEdDatabase::vecBmpCharaExc>},
        {"SwordType", "SwordType.dat", &MakeDatabaseTableFile<&cEdDatabase::vecSwordType>},
        {"Effect", "Effect.dat", &MakeDatabaseTableFile<&cEdDatabase::vecEffect>},
        {"CharaEffect", "CharaEffect.dat", &MakeDatabaseTableFile<&cEdDatabase::vecCharaEffect>},
        {"ScrEffect", "ScrEffect.dat", &MakeDatabaseTableFile<&cEdDatabase::vecScrEffect>},
        {"Picture", "Picture.dat", &MakeDatabaseTableFile<&cEdDatabase::vecPicture>},
        {"Sound", "Sound.dat", &MakeDatabaseTableFile<&cEdDatabase::vecSound>},
        {"Bgm", "Bgm.dat", &MakeDatabaseTableFile<&cEdDatabase::vecBgm>},
        {"Option", "Option.dat", [] { return std::unique_ptr<SerialRecord>(new OptionData); }},
        {"System", "System.dat", [] { return std::unique_ptr<SerialRecord>(new cEdSystem); }},
        // Numbered stage files end in .stg4_NNN.
        {"Stage", "*.stg4*", [] { return std::unique_ptr<SerialRecord>(new cEdStage); }},
        {"CommonPalette", "CommonPalette.cplt4",
         [] { return std::unique_ptr<SerialRecord>(new cEdCommonPalette); }},
        // Palette entries are not files of their own; --kind reads one body after a version.
        {"Block", "", [] { return std::unique_ptr<SerialRecord>(new cEdBlock); }},
        {"Chara", "", [] { return std::unique_ptr<SerialRecord>(new cEdChara); }},
        {"Item", "", [] { return std::unique_ptr<SerialRecord>(new cEdItem); }},
        {"WorldMap", "WorldMap.dat", [] { return std::unique_ptr<SerialRecord>(new cEdWorldMap); }},
        {"Boot", "Boot.dat", [] { return std::unique_ptr<SerialRecord>(new cBootSettings); }},
        {"Window", "Window.dat",
         [] { return std::unique_ptr<SerialRecord>(new cWindowPlacement); }},
    };
    return kinds;
}

}  // namespace

std::span<const RecordKind> RecordKinds() {
    return KindTable();
}

void AddRecordKind(const RecordKind& kind) {
    // Appending keeps the built-in kinds ahead of added kinds, so the built-in kinds win any
    // lookup that both match.
    KindTable().push_back(kind);
}

const RecordKind* FindKindByName(std::string_view name) {
    for (const RecordKind& k : RecordKinds()) {
        // The name is matched as a case-insensitive glob, so "stage" or "Chara*" finds a kind.
        if (MatchesPattern(k.name, name)) return &k;
    }
    return nullptr;
}

const RecordKind* FindKindForFile(std::string_view baseName) {
    for (const RecordKind& k : RecordKinds()) {
        // An empty pattern matches only an empty base name, so the palette entry kinds are never
        // chosen for a file.
        if (MatchesPattern(k.pattern, baseName)) return &k;
    }
    return nullptr;
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
    // Iterative glob with one backtrack point for the last '*'.
    std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    auto lower = [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    // Example: "*.stg4*" against "a.stg4_001": the first '*' backtracks once past 'a', ".stg4"
    // matches, and the last '*' takes "_001".
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (p < pattern.size() && lower(pattern[p]) == lower(name[n])) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            // On a mismatch after a '*', the star absorbs one more name character and matching
            // resumes after it.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}
