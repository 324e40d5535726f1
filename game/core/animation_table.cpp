/*
 * Reads and writes single records of the animation table, compiles an ini source into a table
 * file, and dumps a table back as ini text. The compiler first collects section and key names
 * through iniVisit, then checks the raw lines, then fetches each value by name and range-checks
 * it. It goes on after most faults so that one run reports many, but writes the table only when
 * there were none. The dump stops at the first fault instead. Faults of both go through one
 * function to the error log and, when the echo is on, to standard error.
 */
#include "game/core/animation_table.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/data/error_log.h"
#include "engine/data/files.h"
#include "engine/data/ini_file.h"

namespace {

bool s_echo = false;

// A fault of a source or a table: into the error log, and on the standard
// error when a tool asked for it.
void Fault(const char *format, ...) __attribute__((format(printf, 1, 2)));
void Fault(const char *format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    strFormatV(line, sizeof line, format, args);
    va_end(args);
    // Passed as an argument to "%s", because the line may hold a percent sign from a section name
    // or a value.
    errLog("%s\n", line);
    if (s_echo) {
        std::fprintf(stderr, "%s\n", line);
    }
}

void ReadText(cBinaryStream &stream, char *target) {
    strCopyN(target, stream.ReadString(), sAnimTableRecord::kTextSize);
}

} // namespace

void SetAnimationTableEcho(bool echo) {
    s_echo = echo;
}

bool ReadAnimTableRecord(cBinaryStream &stream, sAnimTableRecord *record) {
    sAnimTableRecord &r = *record;
    ReadText(stream, r.id);
    ReadText(stream, r.group);
    ReadText(stream, r.path);
    ReadText(stream, r.alpha);
    r.period = stream.ReadInt();
    // This order is the file format and must match the array in WriteAnimTableRecord. All eight
    // are single bytes, so swapping two in one place only would exchange their meanings without
    // any read failing.
    uint8_t *bytes[8] = {&r.frames,  &r.flipX,  &r.flipY, &r.loop,
                         &r.reverse, &r.centre, &r.add,   &r.holdLastFrame};
    for (uint8_t *b : bytes) {
        *b = uint8_t(stream.ReadByte());
    }
    // Asked once, after the last field; on false the record may be partly filled, and the callers
    // drop it.
    return !stream.HasFailed();
}

bool WriteAnimTableRecord(cBinaryStream &stream, const sAnimTableRecord &r) {
    bool ok = stream.WriteString(r.id) && stream.WriteString(r.group) &&
              stream.WriteString(r.path) && stream.WriteString(r.alpha) &&
              stream.WriteInt(r.period);
    const uint8_t bytes[8] = {r.frames,  r.flipX,  r.flipY, r.loop,
                              r.reverse, r.centre, r.add,   r.holdLastFrame};
    for (uint8_t b : bytes) {
        // Once a write has failed, ok keeps the remaining bytes from being written.
        ok = ok && stream.WriteByte(b);
    }
    return ok;
}

// ---- the compiler ----

namespace {

// Only names are kept here; the values are fetched later with iniGetString. Repeated keys stay in
// the list, which is how CheckKeysOnce can find them.
struct sSourceSection {
    std::string name;
    std::vector<std::string> keys;
};

struct sVisitState {
    std::vector<sSourceSection> sections;
    int keysBeforeSections = 0;
};

// Called by iniVisit for each entry in turn. A null value marks a section line; any other entry is
// a key of the section opened last.
void VisitEntry(void *context, const char *name, const char *value) {
    sVisitState &s = *static_cast<sVisitState *>(context);
    if (value == nullptr) {
        s.sections.push_back(sSourceSection{name != nullptr ? name : "", {}});
    } else if (s.sections.empty()) {
        // Such a key belongs to no section, so it is only counted, and CompileAnimationTable turns
        // a count above zero into a fault.
        s.keysBeforeSections += 1;
    } else {
        s.sections.back().keys.push_back(name != nullptr ? name : "");
    }
}

// CompileSection and DumpAnimationTable each pair this list by index with an array of record
// fields, so all three must keep the same order.
const char *const kFlagKeys[7] = {"flipX",  "flipY", "loop",         "reverse",
                                  "centre", "add",   "holdLastFrame"};
// A new key has to be added here as well, or CompileSection refuses it as unknown.
const char *const kKnownKeys[] = {"group", "path", "alpha",   "period", "frames", "flipX",
                                  "flipY", "loop", "reverse", "centre", "add",    "holdLastFrame"};

bool IsKnownKey(const std::string &key) {
    for (const char *k : kKnownKeys) {
        if (strCmpNoCase(k, key.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

// A text key of the section within its size; false (logged) when too long.
bool ReadTextKey(sFilePath source, const char *section, const char *key, char *target,
                 int maxLength, bool required) {
    // A missing key reads as an empty text, which is a fault only for a required key.
    const char *value = iniGetString(source, section, key, "");
    const int length = int(std::char_traits<char>::length(value));
    // Checked before the copy, so a long text is reported instead of being cut.
    if (length > maxLength) {
        Fault("animations: [%s] %s is longer than %d characters", section, key, maxLength);
        return false;
    }
    if (required && length == 0) {
        Fault("animations: [%s] has no %s", section, key);
        return false;
    }
    strCopyN(target, value, sAnimTableRecord::kTextSize);
    return true;
}

// A whole number: an optional sign, then decimal digits and nothing else;
// false for anything else and for a value beyond 64 bits.
bool ParseWholeNumber(const char *text, long long *out) {
    const char *p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    // Refuses an empty text and a lone sign.
    if (*p == 0) {
        return false;
    }
    long long value = 0;
    for (; *p != 0; ++p) {
        // Tested before the multiplication so that it cannot overflow: a value that passes is at
        // most 922337203685477579, and with a further 9 it becomes 9223372036854775799, still
        // within 64 bits.
        if (*p < '0' || *p > '9' || value > (INT64_MAX - 9) / 10) {
            return false;
        }
        value = value * 10 + (*p - '0');
    }
    *out = negative ? -value : value;
    return true;
}

bool ReadIntKey(sFilePath source, const char *section, const char *key, int defaultValue, int low,
                int high, int *out) {
    // The null default tells a missing key, which takes defaultValue, from one whose text is
    // empty, which fails as a number.
    const char *text = iniGetString(source, section, key, nullptr);
    if (text == nullptr) {
        *out = defaultValue;
        return true;
    }
    long long value = 0;
    if (!ParseWholeNumber(text, &value)) {
        Fault("animations: [%s] %s = \"%s\" is not a whole number", section, key, text);
        return false;
    }
    // Compared while still 64 bits wide; cast to int first, 4294967297 would become 1 and pass.
    if (value < low || value > high) {
        Fault("animations: [%s] %s = %s is outside %d..%d", section, key, text, low, high);
        return false;
    }
    *out = int(value);
    return true;
}

// What the parsed entries cannot show: a zero byte (the parser stops there)
// and a section line that is not "[id]" with a one-word id (the parser
// keeps only the first word). The bytes are checked as loaded; UTF-16
// sources are checked unit by unit.
template <typename C> bool CheckSourceLines(const C *p, size_t n) {
    bool ok = true;
    int line = 1;
    // Each pass handles one line, and i moves just past its line feed. A last line without a line
    // feed ends at n, which also ends the loop.
    for (size_t i = 0; i < n; ++line) {
        size_t end = i;
        while (end < n && p[end] != '\n') {
            if (p[end] == 0) {
                Fault("animations: line %d holds a zero byte", line);
                return false;
            }
            ++end;
        }
        size_t a = i, b = end;
        // The carriage return counts as a blank, so files with CR LF line ends pass the test for
        // the closing bracket.
        while (a < b && (p[a] == ' ' || p[a] == '\t' || p[a] == '\r')) {
            ++a;
        }
        while (b > a && (p[b - 1] == ' ' || p[b - 1] == '\t' || p[b - 1] == '\r')) {
            --b;
        }
        if (a < b && p[a] == '[') {
            // Three characters are the least: both brackets and one between them. "[walk]" passes;
            // "[]", "[walk left]" and "[walk] ; note" do not.
            bool word = b - a >= 3 && p[b - 1] == ']';
            for (size_t k = a + 1; word && k + 1 < b; ++k) {
                const C c = p[k];
                word = !(c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '=' || c == '[' ||
                         c == ']' || c == ';');
            }
            if (!word) {
                Fault("animations: line %d: a section line must be [id] with a one-word id", line);
                // Unlike a zero byte, this does not end the check, so later bad section lines are
                // reported too.
                ok = false;
            }
        }
        i = end + 1;
    }
    return ok;
}

bool CheckSource(sFilePath source) {
    const void *block = nullptr;
    const int size = fileLoad(source, &block);
    if (block == nullptr) {
        return true; // an unreadable source is reported by the parse
    }
    const unsigned char *b = static_cast<const unsigned char *>(block);
    bool ok = true;
    // FF FE is the byte order mark of little-endian UTF-16. Checked byte by byte, such a text
    // would fail at once, because plain letters have a zero as their high byte.
    if (size >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        // The mark is left out and an odd last byte is dropped: 7 bytes give 2 units.
        std::u16string units(size_t(size - 2) / 2, u'\0');
        for (size_t i = 0; i < units.size(); ++i) {
            // Low byte first: 5B 00 becomes 0x005B, the '['.
            units[i] = char16_t(b[2 + 2 * i] | (b[3 + 2 * i] << 8));
        }
        ok = CheckSourceLines(units.data(), units.size());
    } else {
        ok = CheckSourceLines(reinterpret_cast<const char *>(b), size_t(size));
    }
    fileFree(block);
    return ok;
}

// A key given twice in a section: the parser keeps both and the first wins.
bool CheckKeysOnce(const sSourceSection &section) {
    bool ok = true;
    for (size_t i = 0; i < section.keys.size(); ++i) {
        for (size_t k = 0; k < i; ++k) {
            // Compared without regard to case, as IsKnownKey does, so "Loop" and "loop" count as
            // the same key.
            if (strCmpNoCase(section.keys[k].c_str(), section.keys[i].c_str()) == 0) {
                Fault("animations: [%s] %s is given twice", section.name.c_str(),
                      section.keys[i].c_str());
                ok = false;
                // One report for each repetition: a key given three times is reported twice, not
                // once per matching pair.
                break;
            }
        }
    }
    return ok;
}

// Writes the table beside its place and renames it over the old one, so a
// failed write (a full disk) leaves the old table as it was.
bool WriteTable(sFilePath table, const std::vector<sAnimTableRecord> &records) {
    char name[1024];
    // A wide path is turned into UTF-8 so that ".part" can be appended and both names go to
    // fileRename in the same form.
    if (table.isWide) {
        strWideToUtf8(table.Wide(), name, sizeof name);
    } else {
        strCopyN(name, table.Narrow(), int(sizeof name));
    }
    const std::string part = std::string(name) + ".part";
    cBinaryStream out;
    if (!out.OpenWrite(part.c_str())) {
        Fault("animations: cannot write the table");
        return false;
    }
    // The count comes first, because both the game's loader and the dump read it before any
    // record.
    bool written = out.WriteInt(int32_t(records.size()));
    for (const sAnimTableRecord &r : records) {
        written = written && WriteAnimTableRecord(out, r);
    }
    // Closed before the rename or the removal, since some systems refuse both on an open file.
    out.Close();
    if (!written || !fileRename(part.c_str(), name)) {
        std::remove(part.c_str());
        Fault("animations: writing the table failed; the old table is kept");
        return false;
    }
    return true;
}

bool CompileSection(sFilePath source, const sSourceSection &section, sAnimTableRecord *out) {
    const char *name = section.name.c_str();
    sAnimTableRecord r;
    bool ok = true;
    // 49 characters and the zero fill sAnimationDef::kIdSize; SetId would ignore a longer id.
    if (section.name.empty() || section.name.size() > 49) {
        Fault("animations: the id \"%s\" must have 1 to 49 characters", name);
        ok = false;
    } else {
        strCopyN(r.id, name, sAnimTableRecord::kTextSize);
    }
    for (const std::string &key : section.keys) {
        if (!IsKnownKey(key)) {
            Fault("animations: [%s] unknown key \"%s\"", name, key.c_str());
            ok = false;
        }
    }
    // The call stands to the left of && here and below, so it runs and reports its faults even
    // when ok is already false.
    ok = CheckKeysOnce(section) && ok;
    // The limits 9 and 99 are one below kGroupSize and kPathSize, since SetGroup and SetPath
    // ignore longer texts and would leave the definition without them.
    ok = ReadTextKey(source, name, "group", r.group, 9, false) && ok;
    ok = ReadTextKey(source, name, "path", r.path, 99, true) && ok;
    ok = ReadTextKey(source, name, "alpha", r.alpha, cBinaryStream::kMaxStringLength, false) && ok;
    int value = 0;
    if (ReadIntKey(source, name, "period", 1000, 1, INT32_MAX, &value)) {
        r.period = value;
    } else {
        ok = false;
    }
    if (ReadIntKey(source, name, "frames", 1, 1, 127, &value)) {
        r.frames = uint8_t(value);
    } else {
        ok = false;
    }
    uint8_t *flags[7] = {&r.flipX,  &r.flipY, &r.loop,         &r.reverse,
                         &r.centre, &r.add,   &r.holdLastFrame};
    for (int i = 0; i < 7; ++i) {
        // The default is the value the new record starts with, so an omitted flag keeps it. Only 0
        // and 1 are let through, the two values ReadDef acts on.
        if (ReadIntKey(source, name, kFlagKeys[i], *flags[i], 0, 1, &value)) {
            *flags[i] = uint8_t(value);
        } else {
            ok = false;
        }
    }
    *out = r;
    return ok;
}

} // namespace

int CompileAnimationTable(sFilePath source, sFilePath table) {
    if (source.IsNull() || !fileExists(source)) {
        Fault("animations: no source file");
        return -1;
    }
    sVisitState state;
    iniVisit(source, VisitEntry, &state);
    // Runs before the iniIsBroken test below, which returns at once; otherwise the line number
    // would not be logged.
    bool ok = CheckSource(source); // names the line of a zero byte
    if (iniIsBroken(source)) {
        Fault("animations: the source is not readable text");
        return -1;
    }
    if (state.keysBeforeSections != 0) {
        Fault("animations: %d keys stand before the first section", state.keysBeforeSections);
        ok = false;
    }
    std::vector<sAnimTableRecord> records;
    for (size_t i = 0; i < state.sections.size(); ++i) {
        const sSourceSection &section = state.sections[i];
        // Each id is compared with those before it, ignoring case, so "Walk" and "walk" cannot
        // both be in one source.
        for (size_t k = 0; k < i; ++k) {
            if (strCmpNoCase(state.sections[k].name.c_str(), section.name.c_str()) == 0) {
                Fault("animations: the id \"%s\" is given twice", section.name.c_str());
                ok = false;
            }
        }
        sAnimTableRecord r;
        if (CompileSection(source, section, &r)) {
            records.push_back(r);
        } else {
            ok = false;
        }
    }
    // Nothing has been written up to here, so any fault above leaves the existing table untouched.
    if (!ok) {
        return -1;
    }
    if (!WriteTable(table, records)) {
        return -1;
    }
    // A source without sections gives a valid table of 0 records and returns 0; only -1 means
    // failure.
    return int(records.size());
}

// ---- the dump ----

namespace {

// A text the line syntax carries back unchanged as the value of a key: no
// line break, no leading blank, '=' or quote (the reader skips or drops
// them), no trailing blank (trimmed).
bool ValueSurvives(const char *text) {
    const size_t n = std::char_traits<char>::length(text);
    for (size_t i = 0; i < n; ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            return false;
        }
    }
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    // The test for n == 0 comes first because text[n - 1] needs at least one character. Blanks and
    // '=' inside the text are fine: "a b" and "a=b" pass, " a" and "=a" do not.
    return n == 0 || (!blank(text[0]) && text[0] != '=' && text[0] != '"' && !blank(text[n - 1]));
}

// An id the section line "[id]" carries back: one word without '[', ']',
// '=' or ';'.
bool IdSurvives(const char *id) {
    if (id[0] == 0) {
        return false;
    }
    for (const char *p = id; *p != 0; ++p) {
        const char c = *p;
        // Besides line breaks, these are the characters CheckSourceLines refuses between the
        // brackets, so an accepted id also passes that check when the dump is compiled.
        if (c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n' || c == '[' ||
            c == ']' || c == '=' || c == ';') {
            return false;
        }
    }
    return true;
}

} // namespace

bool DumpAnimationTable(sFilePath table, gHeapStr *text) {
    cBinaryStream in;
    if (!in.OpenRead(table)) {
        Fault("animations: the table cannot be read");
        return false;
    }
    const int32_t count = in.ReadInt();
    // The same limit as in cAnimationManager::StartReading: the size less the 4 bytes of the
    // count, divided by the smallest record.
    if (in.HasFailed() || count < 0 || count > (in.GetSize() - 4) / kAnimTableMinRecordSize) {
        Fault("animations: %d records cannot be in a table of %d bytes", int(count), in.GetSize());
        return false;
    }
    std::string s;
    for (int32_t i = 0; i < count; ++i) {
        sAnimTableRecord r;
        if (!ReadAnimTableRecord(in, &r)) {
            Fault("animations: the table ends inside record %d", int(i));
            return false;
        }
        if (!IdSurvives(r.id)) {
            Fault("animations: record %d: the id \"%s\" cannot be written as a section line",
                  int(i), r.id);
            return false;
        }
        const char *texts[3] = {r.group, r.path, r.alpha};
        const char *textKeys[3] = {"group", "path", "alpha"};
        for (int k = 0; k < 3; ++k) {
            if (!ValueSurvives(texts[k])) {
                Fault("animations: [%s] %s \"%s\" cannot be written as an ini value", r.id,
                      textKeys[k], texts[k]);
                return false;
            }
        }
        // Puts an empty line between records but none before the first.
        if (i != 0) {
            s += "\n";
        }
        s += std::string("[") + r.id + "]\n";
        s += std::string("group=") + r.group + "\n";
        s += std::string("path=") + r.path + "\n";
        s += std::string("alpha=") + r.alpha + "\n";
        s += "period=" + std::to_string(r.period) + "\n";
        // std::to_string takes the byte as an int, so 8 frames are written as the digit 8 and not
        // as a control character.
        s += "frames=" + std::to_string(r.frames) + "\n";
        const uint8_t flags[7] = {r.flipX,  r.flipY, r.loop,         r.reverse,
                                  r.centre, r.add,   r.holdLastFrame};
        for (int k = 0; k < 7; ++k) {
            s += std::string(kFlagKeys[k]) + "=" + std::to_string(flags[k]) + "\n";
        }
    }
    // Bytes left over mean that the count does not match the contents. The game's loader does not
    // look at them, so this check is the stricter one.
    if (!in.IsAtEnd()) {
        Fault("animations: %d bytes follow the last record", in.GetSize() - in.GetPos());
        return false;
    }
    // Assigned only after the whole table was read, so on false the caller's text is unchanged.
    text->Assign(s.c_str());
    return true;
}
