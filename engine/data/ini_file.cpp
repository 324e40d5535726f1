/*
 * Keeps ini files in memory as ordered lists of section and key entries, answers reads from those
 * lists and writes them back as UTF-8. Reads and setters turn a file name into a cached record
 * through GetFile, which loads and parses the bytes on first use; later changes on disk are not
 * seen until the record is dropped. Parsing settles the encoding, cleans the text, then cuts it
 * into lines and entries. Setters edit the list, and SaveFile rewrites the whole file from it,
 * first putting aside old contents that did not read cleanly. Returned strings sit in four
 * rotating buffers shared by all files, so each lasts only until the fourth later copy.
 */
#include "engine/data/ini_file.h"

#include "engine/data/error_log.h"
#include "engine/data/ini_io.h"

#include <charconv>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Text helpers
// ---------------------------------------------------------------------------

template <typename C> bool IsIniSpace(C c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Only a to z are folded, without the C locale. Bytes of a multi-byte UTF-8 character pass through
// unchanged, so non-ASCII letters must match exactly.
char FoldAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// A null b matches nothing, not even an empty name.
bool EqualNoCase(const std::string &a, const char *b) {
    if (!b) {
        return false;
    }
    size_t i = 0;
    for (; i < a.size(); ++i) {
        if (b[i] == 0 || FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    // Rejects a b that merely starts with a: for "Main" against "main2" the loop ends at i = 4,
    // where b still holds '2'.
    return b[i] == 0;
}

bool EqualNoCaseW(const std::u16string &a, const char16_t *b) {
    if (!b) {
        return false;
    }
    auto fold = [](char16_t c) -> char16_t {
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
    };
    size_t i = 0;
    for (; i < a.size(); ++i) {
        if (b[i] == 0 || fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return b[i] == 0;
}

std::string WideToUtf8(const std::u16string &w) {
    if (w.empty()) {
        return std::string();
    }
    const int n = strWideToUtf8Length(w.c_str());
    // One byte more than the text leaves room for a terminating zero; the resize to the returned
    // count drops it again. The conversion is handed only a pointer, so a text with a zero inside
    // would end there. Parsed texts hold none, because a zero ends its line.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    const int got = strWideToUtf8(w.c_str(), out.data(), out.size());
    out.resize(static_cast<size_t>(got));
    return out;
}

std::u16string Utf8ToWide(const char *s, size_t len) {
    if (len == 0) {
        return std::u16string();
    }
    const int n = strUtf8ToWideLength(s, static_cast<int>(len));
    std::u16string out(static_cast<size_t>(n) + 1, u'\0');
    const int got = strUtf8ToWideN(s, static_cast<int>(len), out.data(), out.size());
    out.resize(static_cast<size_t>(got));
    return out;
}

std::string PathName(const sFilePath &file) {
    if (file.IsNull()) {
        return std::string();
    }
    if (file.isWide) {
        const char16_t *w = file.Wide();
        return WideToUtf8(std::u16string(w));
    }
    return std::string(file.Narrow());
}

// ---------------------------------------------------------------------------
// Entries
// ---------------------------------------------------------------------------

// A text held as UTF-8, UTF-16 or both; the missing form is made on demand.
struct sIniText {
    // An empty form beside a filled one means "not converted yet"; both empty means the text
    // itself is empty. The setters must therefore clear the other form, or a reader of that form
    // would get the old text.
    std::string narrow;
    std::u16string wide;

    const std::string &Narrow() {
        if (narrow.empty() && !wide.empty()) {
            narrow = WideToUtf8(wide);
        }
        return narrow;
    }
    const std::u16string &Wide() {
        if (wide.empty() && !narrow.empty()) {
            wide = Utf8ToWide(narrow.data(), narrow.size());
        }
        return wide;
    }
    void SetNarrow(std::string text) {
        narrow = std::move(text);
        wide.clear();
    }
    void SetWide(std::u16string text) {
        wide = std::move(text);
        narrow.clear();
    }
};

// The entries form one flat list in file order, and nothing but position ties a key to its
// section: it belongs to the nearest section before it, or to none when it stands ahead of the
// first one. The methods are not const because a name comparison or a read may fill in the missing
// text form.
class gIniEntry {
public:
    virtual ~gIniEntry() = default;
    virtual bool IsSection() const = 0;
    virtual bool IsKey() const = 0;
    virtual bool NameEqualsW(const char16_t *name) = 0;
    virtual bool NameEquals(const char *name) = 0;
    // A section's name, a key's value.
    virtual const std::string &GetText() = 0;
    virtual const std::u16string &GetTextW() = 0;
    // Appends the entry's line; returns the bytes added.
    virtual size_t Write(std::string &out) = 0;
};

class gIniSection : public gIniEntry {
public:
    sIniText name;

    bool IsSection() const override { return true; }
    bool IsKey() const override { return false; }
    bool NameEqualsW(const char16_t *n) override { return EqualNoCaseW(name.Wide(), n); }
    bool NameEquals(const char *n) override { return EqualNoCase(name.Narrow(), n); }
    const std::string &GetText() override { return name.Narrow(); }
    const std::u16string &GetTextW() override { return name.Wide(); }
    size_t Write(std::string &out) override {
        const size_t before = out.size();
        out += '[';
        out += name.Narrow();
        out += "]\r\n";
        return out.size() - before;
    }
};

class gIniKey : public gIniEntry {
public:
    sIniText name;
    sIniText value;

    bool IsSection() const override { return false; }
    bool IsKey() const override { return true; }
    bool NameEqualsW(const char16_t *n) override { return EqualNoCaseW(name.Wide(), n); }
    bool NameEquals(const char *n) override { return EqualNoCase(name.Narrow(), n); }
    const std::string &GetText() override { return value.Narrow(); }
    const std::u16string &GetTextW() override { return value.Wide(); }
    // Blanks around '=' in the source line are not kept: "a = b" is written as "a=b".
    size_t Write(std::string &out) override {
        const size_t before = out.size();
        out += name.Narrow();
        out += '=';
        out += value.Narrow();
        out += "\r\n";
        return out.size() - before;
    }
};

using EntryList = std::list<std::unique_ptr<gIniEntry>>;

struct gIniFile {
    std::string name;
    EntryList entries;
    // Holds a usable position only while hasRemembered is true. Adding entries to a std::list
    // leaves iterators valid, so only erasing has to reset the flag.
    EntryList::iterator remembered;
    bool hasRemembered = false;
    bool changed = false;
    // The file exists but could not be read (a damaged compressed file, no
    // permission): the first save moves it aside.
    bool unreadable = false;
    // The file held bytes that are no text (sequences not valid in its
    // encoding, zero bytes, control characters); every key around them was
    // read, and its bytes are kept so that the first save keeps them beside
    // the file before replacing it.
    bool badText = false;
    // Set once the old bytes are stored beside the file, so later saves do not make a further
    // copy, even when the replacement that followed failed.
    bool originalKept = false;
    // The whole file as loaded, signature included; filled by MarkBadText and emptied after the
    // copy is made.
    std::string original;
};

// The copies of files that did not read cleanly: "name.broken", then
// "name.broken.1", ...
const char kBrokenSuffix[] = ".broken";

// The records are held by pointer so that they stay at their address when the vector grows;
// gLastFile and the references the public functions work with depend on it.
std::vector<std::unique_ptr<gIniFile>> gCache;
gIniFile *gLastFile = nullptr;

// ---------------------------------------------------------------------------
// Parsing
// ---------------------------------------------------------------------------

template <typename C> struct Text;
// Stores a parsed piece in the form that matches its unit type, so UTF-16 files are not converted
// to UTF-8 until somebody asks for the narrow form.
template <> struct Text<char> {
    static void SetName(sIniText &t, const char *s, size_t n) { t.SetNarrow(std::string(s, n)); }
};
template <> struct Text<char16_t> {
    static void SetName(sIniText &t, const char16_t *s, size_t n) {
        t.SetWide(std::u16string(s, n));
    }
};

// Turns the units from begin up to end into at most one entry at the end of the list. Blank lines
// and lines starting with ';' leave no entry, so a save does not write them back. A ';' further
// along is ordinary text: "a=1 ; x" gives the value "1 ; x".
template <typename C> void ParseLine(gIniFile &file, const C *p, size_t begin, size_t end) {
    size_t j = begin;
    while (j < end && IsIniSpace(p[j])) {
        ++j;
    }
    if (j == end || p[j] == ';') {
        return;
    }
    // The first word ends at white space or '=', which means neither a key name nor a section name
    // can contain them.
    size_t k = j;
    while (k < end && !IsIniSpace(p[k]) && p[k] != '=') {
        ++k;
    }
    if (p[j] == '[') {
        size_t wordEnd = k;
        // The first ']' ends the section word, so whatever follows it on the line is ignored.
        for (size_t m = j; m < k; ++m) {
            if (p[m] == ']') {
                wordEnd = m + 1;
                break;
            }
        }
        // The word without its first and its last character, trimmed.
        size_t nb = j + 1;
        // For "[main]" at j = 0, wordEnd is 6, nb is 1 and ne is 5, which leaves "main". A lone
        // '[' has wordEnd - j = 1 and gets ne = nb, an empty name instead of a negative length.
        size_t ne = wordEnd - j >= 2 ? wordEnd - 1 : nb;
        // The last character is a whole one: a UTF-8 sequence or a surrogate
        // pair is dropped entire, so the name never ends in half a character.
        if constexpr (sizeof(C) == 1) {
            // This matters when the word does not end in ']'. For the bytes 5B C3 A9, ne starts at
            // 2 on a continuation byte and steps back to 1, so the C3 is dropped along with the
            // A9.
            while (ne > nb && (static_cast<unsigned char>(p[ne]) & 0xC0) == 0x80 &&
                   (static_cast<unsigned char>(p[ne - 1]) & 0x80) != 0) {
                --ne;
            }
        } else {
            if (ne > nb && p[ne] >= 0xDC00 && p[ne] <= 0xDFFF && p[ne - 1] >= 0xD800 &&
                p[ne - 1] <= 0xDBFF) {
                --ne;
            }
        }
        while (nb < ne && IsIniSpace(p[nb])) {
            ++nb;
        }
        while (ne > nb && IsIniSpace(p[ne - 1])) {
            --ne;
        }
        auto section = std::make_unique<gIniSection>();
        Text<C>::SetName(section->name, p + nb, ne - nb);
        file.entries.push_back(std::move(section));
        return;
    }
    auto key = std::make_unique<gIniKey>();
    Text<C>::SetName(key->name, p + j, k - j);
    size_t v = k;
    // White space and '=' are skipped in any mix, so "a = b", "a b" and "a==b" all give the value
    // "b". The value then runs to the end of the line, inner blanks included.
    while (v < end && (IsIniSpace(p[v]) || p[v] == '=')) {
        ++v;
    }
    size_t ve = end;
    while (ve > v && IsIniSpace(p[ve - 1])) {
        --ve;
    }
    Text<C>::SetName(key->value, p + v, ve - v);
    // A key without a value is only logged; it is still stored, and a lookup finds it with an
    // empty text rather than falling back to the default.
    if (ve == v) {
        if constexpr (sizeof(C) == 1) {
            logPrint(4, "(gIniKey): Key wihout a value (%s)!\n", key->name.Narrow().c_str());
        } else {
            logPrint(4, "Warning (gIniKey): Key wihout a value (QV)!\n");
        }
    }
    file.entries.push_back(std::move(key));
}

// Parses the text line by line. A zero unit ends its line as CR and LF do, so
// that the keys after it are read.
template <typename C> void ParseText(gIniFile &file, const C *p, size_t n) {
    auto isEnd = [](C c) { return c == '\r' || c == '\n' || c == 0; };
    size_t i = 0;
    while (i < n) {
        const size_t start = i;
        while (i < n && !isEnd(p[i])) {
            ++i;
        }
        const size_t end = i;
        // Takes the whole run of line ends at once, so CR LF counts as one end and empty lines do
        // not reach ParseLine.
        while (i < n && isEnd(p[i])) {
            ++i;
        }
        ParseLine(file, p, start, end);
    }
}

// One error-log line per file that held bytes that are no text; every key
// around them is read, and the file's bytes are kept for its first save.
void MarkBadText(gIniFile &file, const std::string &bytes, const char *what) {
    // Only the first problem is logged and copies the bytes; the parsers may call this many times
    // for one file, for example once per unpaired surrogate.
    if (!file.badText) {
        errLog("Ini file (%s) holds %s: the keys around them are kept, and its old contents "
               "are kept beside it when it is saved\n",
               file.name.c_str(), what);
        file.original = bytes;
    }
    file.badText = true;
}

// A control character that is no white space: no ini text holds one.
template <typename C> bool IsControl(C c) {
    return c != 0 && c < 0x20 && !IsIniSpace(c);
}

// Zero units stay (they end their line); every other control character that is
// no white space becomes U+FFFD. True when the text held either.
bool CleanControls(std::u16string &text) {
    bool found = false;
    for (char16_t &c : text) {
        if (c == 0) {
            found = true;
        } else if (IsControl(c)) {
            c = 0xFFFD;
            found = true;
        }
    }
    return found;
}

bool HasControls(const char *p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        // Through unsigned char, because a plain char may be signed, and bytes from 0x80 up would
        // then be negative and pass for control characters.
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c == 0 || IsControl(c)) {
            return true;
        }
    }
    return false;
}

// UTF-16LE after the signature: length / 2 units (an odd last byte is
// dropped), an unpaired surrogate becomes U+FFFD.
void ParseUtf16(gIniFile &file, const std::string &bytes, size_t offset) {
    const unsigned char *b = reinterpret_cast<const unsigned char *>(bytes.data()) + offset;
    const size_t n = bytes.size() - offset;
    if (n % 2 != 0) {
        MarkBadText(file, bytes, "UTF-16 text with an odd byte count");
    }
    std::u16string text(n / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        // Low byte first: the bytes 41 04 become 0x0441, whatever the byte order of the machine.
        text[i] = static_cast<char16_t>(b[2 * i] | (b[2 * i + 1] << 8));
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // A proper pair is stepped over whole, otherwise its second half would be taken for an
            // unpaired surrogate on the next round.
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            text[i] = 0xFFFD;
            MarkBadText(file, bytes, "an unpaired UTF-16 surrogate");
        }
    }
    if (CleanControls(text)) {
        MarkBadText(file, bytes, "zero units or control characters");
    }
    ParseText(file, text.data(), text.size());
}

// UTF-8 text, parsed where it lies when it is clean; otherwise every
// ill-formed sequence and every control character becomes U+FFFD and a zero
// byte ends its line.
void ParseUtf8(gIniFile &file, const std::string &bytes, size_t offset) {
    const char *p = bytes.data() + offset;
    const size_t n = bytes.size() - offset;
    const bool valid = strIsUtf8(p, static_cast<int>(n)) != 0;
    const bool controls = HasControls(p, n);
    if (valid && !controls) {
        ParseText(file, p, n);
        return;
    }
    MarkBadText(file, bytes,
                valid ? "zero bytes or control characters" : "bytes that are not UTF-8");
    std::string text;
    text.reserve(n + n / 2);
    size_t i = 0;
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(p[i]);
        // IsControl leaves out zero, so a zero byte is copied as it is and ParseText ends the line
        // there.
        if (b < 0x80) {
            if (IsControl(b)) {
                text += "\xEF\xBF\xBD";
            } else {
                text += static_cast<char>(b);
            }
            ++i;
            continue;
        }
        char32_t cp = 0;
        const int used = strDecodeUtf8(p + i, static_cast<int>(n - i < 8 ? n - i : size_t(8)), &cp);
        // Ill-formed input is taken to decode as U+FFFD. A genuine U+FFFD in the file lands here
        // too and comes out as the same three bytes.
        if (cp == 0xFFFD) {
            text += "\xEF\xBF\xBD";
        } else {
            text.append(p + i, static_cast<size_t>(used));
        }
        // Advances by at least one byte, so the loop ends even when the decoder reports nothing
        // used.
        i += static_cast<size_t>(used > 0 ? used : 1);
    }
    ParseText(file, text.data(), text.size());
}

// Windows-1251 bytes as UTF-8; control characters are cleaned as for UTF-8.
void ParseCp1251(gIniFile &file, const std::string &bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    bool controls = false;
    for (const char byte : bytes) {
        const unsigned char b = static_cast<unsigned char>(byte);
        char16_t c = strCp1251ToWideChar(b);
        if (b == 0 || IsControl(b)) {
            controls = true;
            c = b == 0 ? u'\0' : char16_t(0xFFFD);
        }
        // A zero has to be appended by hand: as a unit of its own it would be an empty string to
        // the conversion below, and the line break it stands for would vanish.
        if (c == 0) {
            text += '\0';
            continue;
        }
        const char16_t unit[2] = {c, 0};
        // One UTF-16 unit takes at most three bytes in UTF-8, which leaves the fourth for a
        // terminating zero.
        char utf8[4];
        text.append(utf8, static_cast<size_t>(strWideToUtf8(unit, utf8, sizeof(utf8))));
    }
    if (controls) {
        MarkBadText(file, bytes, "zero bytes or control characters");
    }
    ParseText(file, text.data(), text.size());
}

// The order of the tests matters. A signature decides at once; without one the bytes are tried as
// UTF-8, which plain ASCII passes too, and Windows-1251 comes last because it is a single-byte
// encoding with no structure to check. A lone byte 0xC0 between ASCII letters, for example, fails
// the UTF-8 test and is read as Windows-1251.
void ParseBytes(gIniFile &file, const std::string &bytes) {
    const size_t n = bytes.size();
    const unsigned char *b = reinterpret_cast<const unsigned char *>(bytes.data());
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        ParseUtf16(file, bytes, 2);
        return;
    }
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        ParseUtf8(file, bytes, 3);
        return;
    }
    logPrint(1, "Performance warning: please use utf-8 or utf-16 files with signatures (%s)\n",
             file.name.c_str());
    if (strIsUtf8(bytes.data(), static_cast<int>(n))) {
        ParseUtf8(file, bytes, 0);
        return;
    }
    ParseCp1251(file, bytes);
}

// ---------------------------------------------------------------------------
// Cache
// ---------------------------------------------------------------------------

bool CacheNameEqual(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// Looks only in memory and never loads. The last file found is tried first, which saves the search
// when the same file is read many times in a row.
gIniFile *FindCached(const std::string &name) {
    if (gLastFile && CacheNameEqual(gLastFile->name, name)) {
        return gLastFile;
    }
    for (auto &f : gCache) {
        if (CacheNameEqual(f->name, name)) {
            gLastFile = f.get();
            return gLastFile;
        }
    }
    return nullptr;
}

// Never returns null: a file that is missing or cannot be read becomes an empty cached record.
// Reads then give their defaults, setters can fill it, and the disk is not tried again on the next
// call.
gIniFile *GetFile(const sFilePath &path) {
    const std::string name = PathName(path);
    if (gIniFile *f = FindCached(name)) {
        return f;
    }
    auto file = std::make_unique<gIniFile>();
    file->name = name;
    std::string bytes;
    if (!iniIoLoad(name.c_str(), &bytes) || bytes.empty()) {
        logPrint(0, "Cannot load ini from file (%s)", name.c_str());
        if (bytes.empty() && iniIoExists(name.c_str())) {
            errLog("Ini file (%s) exists but cannot be read\n", name.c_str());
            file->unreadable = true;
        }
    } else {
        ParseBytes(*file, bytes);
    }
    file->hasRemembered = false;
    file->changed = false;
    gCache.push_back(std::move(file));
    gLastFile = gCache.back().get();
    return gLastFile;
}

// ---------------------------------------------------------------------------
// Lookup
// ---------------------------------------------------------------------------

// The first section of that name (remembered for the next lookup).
bool FindSection(gIniFile &file, const char *section, EntryList::iterator *out) {
    // The remembered section is still the first of its name: it was found by a search from the
    // start, and SetValue appends a section only when none of that name exists.
    if (file.hasRemembered && (*file.remembered)->NameEquals(section)) {
        *out = file.remembered;
        return true;
    }
    for (auto it = file.entries.begin(); it != file.entries.end(); ++it) {
        if ((*it)->IsSection() && (*it)->NameEquals(section)) {
            file.remembered = it;
            file.hasRemembered = true;
            *out = it;
            return true;
        }
    }
    return false;
}

// A null section searches the keys of the whole file, an empty one only the keys ahead of the
// first section, and a named one only the first section of that name. Among equal keys the first
// wins. The pointer lasts until the entry is erased or the file is unloaded.
gIniKey *FindKey(gIniFile &file, const char *section, const char *key) {
    if (!key) {
        return nullptr;
    }
    if (!section) {
        for (auto &e : file.entries) {
            if (e->IsKey() && e->NameEquals(key)) {
                return static_cast<gIniKey *>(e.get());
            }
        }
        return nullptr;
    }
    EntryList::iterator it;
    if (section[0] == 0) {
        it = file.entries.begin();
    } else {
        if (!FindSection(file, section, &it)) {
            return nullptr;
        }
        ++it;
    }
    // Stopping at the next section keeps the search inside this one, and it also means that what
    // is compared and cast here is a key.
    for (; it != file.entries.end() && !(*it)->IsSection(); ++it) {
        if ((*it)->NameEquals(key)) {
            return static_cast<gIniKey *>(it->get());
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Rotating read buffers
// ---------------------------------------------------------------------------

alignas(8) unsigned char gReadBuffers[4][kIniReadBufferSize];
int gNextBuffer = 0;

unsigned char *NextBuffer() {
    unsigned char *b = gReadBuffers[gNextBuffer];
    // The mask wraps 3 back to 0; it works only while the number of buffers is a power of two and
    // the mask is one less.
    gNextBuffer = (gNextBuffer + 1) & 3;
    return b;
}

const char *CopyNarrow(const gIniFile &file, const char *key, const char *text, size_t len) {
    char *out = reinterpret_cast<char *>(NextBuffer());
    if (len > static_cast<size_t>(kIniMaxNarrowValue)) {
        size_t cut = kIniMaxNarrowValue;
        // text[cut] is the first byte left out. If it is a continuation byte, the cut falls inside
        // a character, so it moves back to that character's first byte and drops it whole.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        errLog("Ini value too long, cut to %d of %d bytes (%s: %s)\n", static_cast<int>(cut),
               static_cast<int>(len), file.name.c_str(), key ? key : "");
        len = cut;
    }
    memcpy(out, text, len);
    out[len] = 0;
    return out;
}

const char16_t *CopyWide(const gIniFile &file, const char *key, const char16_t *text, size_t len) {
    char16_t *out = reinterpret_cast<char16_t *>(NextBuffer());
    if (len > static_cast<size_t>(kIniMaxWideValue)) {
        size_t cut = kIniMaxWideValue;
        // When the last unit kept is the first half of a surrogate pair, it goes too, so the text
        // does not end in half a character.
        if (text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) {
            --cut;
        }
        errLog("Ini value too long, cut to %d of %d UTF-16 units (%s: %s)\n", static_cast<int>(cut),
               static_cast<int>(len), file.name.c_str(), key ? key : "");
        len = cut;
    }
    memcpy(out, text, len * sizeof(char16_t));
    out[len] = 0;
    return out;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

int SaveFile(gIniFile &file) {
    // The file is always written with the UTF-8 signature, whatever encoding it was read in, so
    // the next load takes the signature branch of ParseBytes.
    std::string out = "\xEF\xBB\xBF";
    for (auto &e : file.entries) {
        e->Write(out);
    }
    // What did not read cleanly is kept beside the file, under a name of its
    // own, before the file is replaced: an earlier copy is never replaced.
    std::string kept;
    if (file.badText && !file.originalKept) {
        // On failure the save stops before anything on disk is replaced. The edits and the old
        // bytes stay in memory, so a later save tries again.
        if (!iniIoKeepBeside(file.name.c_str(), kBrokenSuffix, file.original.data(),
                             file.original.size(), &kept)) {
            errLog("Cannot save ini file (%s): its old contents, which did not read cleanly, "
                   "could not be kept\n",
                   file.name.c_str());
            return 0;
        }
        errLog("Old contents of ini file (%s), which did not read cleanly, kept as (%s)\n",
               file.name.c_str(), kept.c_str());
        file.originalKept = true;
        // Swapping with an empty string releases the memory, which clear() need not do.
        std::string().swap(file.original);
    }
    if (file.unreadable) {
        if (!iniIoMoveBeside(file.name.c_str(), kBrokenSuffix, &kept)) {
            errLog("Cannot save ini file (%s): its unreadable old file could not be moved aside\n",
                   file.name.c_str());
            return 0;
        }
        // kept is still empty here unless the move filled it: bad text comes from bytes that were
        // parsed, unreadable from a load that gave none, so the step above did not run for this
        // file.
        if (!kept.empty()) {
            errLog("Unreadable old ini file (%s) moved to (%s)\n", file.name.c_str(), kept.c_str());
        }
        file.unreadable = false;
    }
    if (!iniIoReplace(file.name.c_str(), out.data(), out.size())) {
        errLog("Cannot save ini file (%s)\n", file.name.c_str());
        return 0;
    }
    file.changed = false;
    return 1;
}

// Shared by the setters: changes the key FindKey finds, or creates it. With a null section that
// may be a key in any section. Returns 0 for a null key; otherwise 1 without saving, or the result
// of SaveFile.
template <typename Setter>
int SetValue(const sFilePath &path, const char *section, const char *key, int save, Setter set) {
    if (!key) {
        return 0;
    }
    gIniFile &file = *GetFile(path);
    if (gIniKey *k = FindKey(file, section, key)) {
        set(k->value);
    } else {
        auto nk = std::make_unique<gIniKey>();
        nk->name.SetNarrow(key);
        set(nk->value);
        EntryList::iterator sec;
        if (!section || section[0] == 0) {
            // A key without a section must stand ahead of the first section header; at the end of
            // the list it would belong to the last section.
            file.entries.push_front(std::move(nk));
        } else if (FindSection(file, section, &sec)) {
            // Directly after the header, the one place sure to be inside the section without
            // searching for its end.
            file.entries.insert(std::next(sec), std::move(nk));
        } else {
            auto ns = std::make_unique<gIniSection>();
            ns->name.SetNarrow(section);
            file.entries.push_back(std::move(ns));
            file.entries.push_back(std::move(nk));
        }
    }
    file.changed = true;
    return save ? SaveFile(file) : 1;
}

} // namespace

// ---------------------------------------------------------------------------
// Reads
// ---------------------------------------------------------------------------

const char *iniGetString(sFilePath file, const char *section, const char *key,
                         const char *defaultValue) {
    gIniFile &f = *GetFile(file);
    gIniKey *k = FindKey(f, section, key);
    if (!k) {
        // The default is returned as the caller's own pointer and uses up no read buffer.
        return defaultValue;
    }
    const std::string &v = k->value.Narrow();
    // One leading quote is dropped, which lets a value start with blanks that the parser would
    // otherwise trim.
    const size_t skip = (!v.empty() && v[0] == '"') ? 1 : 0;
    return CopyNarrow(f, key, v.data() + skip, v.size() - skip);
}

int iniGetInt(sFilePath file, const char *section, const char *key, int defaultValue) {
    gIniKey *k = FindKey(*GetFile(file), section, key);
    return k ? iniParseInt(k->value.Narrow().c_str()) : defaultValue;
}

float iniGetFloat(sFilePath file, const char *section, const char *key, float defaultValue) {
    gIniKey *k = FindKey(*GetFile(file), section, key);
    return k ? iniParseFloat(k->value.Narrow().c_str()) : defaultValue;
}

const char16_t *iniGetStringW(sFilePath file, const char *section, const char *key,
                              const char16_t *defaultValue) {
    if (!key || !*key) {
        return defaultValue;
    }
    gIniFile &f = *GetFile(file);
    gIniKey *k = FindKey(f, section, key);
    if (!k) {
        return defaultValue;
    }
    const std::u16string &v = k->value.Wide();
    const size_t skip = (!v.empty() && v[0] == u'"') ? 1 : 0;
    return CopyWide(f, key, v.data() + skip, v.size() - skip);
}

const char16_t *iniGetTextW(sFilePath file, const char *section, const char *key,
                            const char16_t *defaultValue) {
    // The value, or "#UNK" when the key is missing, decides: empty gives the default, a text
    // starting with '#' is itself a key looked up in every section of the translation file,
    // anything else is returned as wide text. Such a call can use two read buffers, one for the
    // narrow value and one for the result.
    const char *v = iniGetString(file, section, key, "#UNK");
    if (!v || !*v) {
        return defaultValue;
    }
    if (v[0] == '#') {
        return iniGetStringW(INI_TRANSLATION_FILE, nullptr, v, defaultValue);
    }
    const std::u16string w = Utf8ToWide(v, strlen(v));
    gIniFile &f = *GetFile(file);
    return CopyWide(f, key, w.data(), w.size());
}

const char16_t *iniTranslate(sFilePath file, const char *key) {
    return iniGetStringW(file, nullptr, key, u"");
}

int iniGetSectionNames(sFilePath file, char *buffer, int size) {
    gIniFile &f = *GetFile(file);
    // Counts the final zero and then each name with its own, so the result is the full size needed
    // even when the buffer is null or too small. Sections "a" and "bc" need 1 + 2 + 3 = 6.
    int needed = 1;
    int pos = 0;
    bool full = false;
    for (auto &e : f.entries) {
        if (!e->IsSection()) {
            continue;
        }
        const std::string &name = e->GetText();
        const int len = static_cast<int>(name.size()) + 1;
        needed += len;
        // Room for the name, its zero and the list's final zero.
        if (!full && buffer && pos + len + 1 <= size) {
            memcpy(buffer + pos, name.c_str(), static_cast<size_t>(len));
            pos += len;
        } else {
            // Once a name does not fit, later ones are left out even if they are shorter, so the
            // buffer holds an unbroken beginning of the list. For "a" and "bc" with size 5, only
            // "a" is stored and 6 is returned.
            full = true;
        }
    }
    if (buffer && size >= 1) {
        buffer[pos] = 0;
    }
    return needed;
}

// ---------------------------------------------------------------------------
// Writes
// ---------------------------------------------------------------------------

int iniSetString(sFilePath file, const char *section, const char *key, const char *value,
                 int save) {
    return SetValue(file, section, key, save,
                    [&](sIniText &t) { t.SetNarrow(value ? value : ""); });
}

int iniSetStringW(sFilePath file, const char *section, const char *key, const char16_t *value,
                  int save) {
    return SetValue(file, section, key, save, [&](sIniText &t) { t.SetWide(value ? value : u""); });
}

int iniSetInt(sFilePath file, const char *section, const char *key, int value, int save) {
    char text[16];
    // to_chars writes no terminating zero, so one byte is held back for it. The longest value,
    // "-2147483648", has 11 characters.
    auto r = std::to_chars(text, text + sizeof(text) - 1, value);
    *r.ptr = 0;
    return iniSetString(file, section, key, text, save);
}

int iniSetFloat(sFilePath file, const char *section, const char *key, float value, int save) {
    // Locale-independent "%f".
    char text[400];
    // Six decimals: 0.5 is stored as "0.500000" and 0.0000001 as "0.000000". The largest float has
    // 39 digits before the point, so it fits easily.
    auto r = std::to_chars(text, text + sizeof(text) - 1, static_cast<double>(value),
                           std::chars_format::fixed, 6);
    *(r.ec == std::errc() ? r.ptr : text) = 0;
    return iniSetString(file, section, key, text, save);
}

int iniDeleteSection(sFilePath file, const char *section) {
    gIniFile &f = *GetFile(file);
    EntryList::iterator it;
    if (section && FindSection(f, section, &it)) {
        // Removes the header and then its keys up to the next header; left behind, those keys
        // would join the section before.
        it = f.entries.erase(it);
        while (it != f.entries.end() && !(*it)->IsSection()) {
            it = f.entries.erase(it);
        }
    }
    // FindSection has just remembered the header that was erased, so the iterator must not be used
    // again.
    f.hasRemembered = false;
    f.changed = true;
    return SaveFile(f);
}

// Writes only a file that is already cached; for a name not used so far it returns 0 without
// loading anything.
int iniSave(sFilePath file) {
    gIniFile *f = FindCached(PathName(file));
    return f ? SaveFile(*f) : 0;
}

// Changes that were not saved are lost. gLastFile has to be cleared too, because it points into
// the cache.
void iniUnloadAll() {
    gCache.clear();
    gLastFile = nullptr;
}

// ---------------------------------------------------------------------------
// Parsers
// ---------------------------------------------------------------------------

int iniParseInt(const char *text) {
    if (!text) {
        return 0;
    }
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    // Parsing stops at the first character that is no digit: "12abc" gives 12 and "abc" gives 0.
    // Too large a number keeps its low 32 bits, so "4294967297" gives 1.
    unsigned value = 0; // wraps modulo 2^32 instead of overflowing
    while (*text >= '0' && *text <= '9') {
        value = value * 10u + static_cast<unsigned>(*text - '0');
        ++text;
    }
    if (negative) {
        value = 0u - value;
    }
    return static_cast<int>(value);
}

float iniParseFloat(const char *text) {
    if (!text) {
        return 0.0f;
    }
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    // The point is '.' in every locale, and there are no exponents: "1e3" gives 1.
    double whole = 0.0;
    while (*text >= '0' && *text <= '9') {
        whole = whole * 10.0 + (*text - '0');
        ++text;
    }
    if (*text == '.') {
        ++text;
        double scale = 1.0;
        long long fraction = 0;
        // At most nine decimals count and the rest are ignored, so fraction and scale stay whole
        // numbers that a double holds exactly and rounding enters only at the division. "-0.25"
        // gives 25 / 100 and the sign is applied last.
        for (int digits = 0; digits < 9 && *text >= '0' && *text <= '9'; ++digits, ++text) {
            fraction = fraction * 10 + (*text - '0');
            scale *= 10.0;
        }
        whole += static_cast<double>(fraction) / scale;
    }
    return static_cast<float>(negative ? -whole : whole);
}

// ---------------------------------------------------------------------------
// Inspection
// ---------------------------------------------------------------------------

int iniVisit(sFilePath file, IniVisitFn visit, void *context) {
    gIniFile &f = *GetFile(file);
    int count = 0;
    for (auto &e : f.entries) {
        ++count;
        if (!visit) {
            continue;
        }
        if (e->IsSection()) {
            visit(context, e->GetText().c_str(), nullptr);
        } else {
            gIniKey *k = static_cast<gIniKey *>(e.get());
            visit(context, k->name.Narrow().c_str(), k->value.Narrow().c_str());
        }
    }
    return count;
}

// Puts the given bytes in the cache in place of any record of that name, dropping its unsaved
// changes. The disk is not touched, but a later save writes to the file of that name. Null data or
// a size of 0 or less gives an empty file.
void iniLoadFromMemory(sFilePath file, const void *data, int size) {
    const std::string name = PathName(file);
    for (auto it = gCache.begin(); it != gCache.end(); ++it) {
        if (CacheNameEqual((*it)->name, name)) {
            // Cleared before the erase, as FindCached would otherwise read the name of a freed
            // record.
            if (gLastFile == it->get()) {
                gLastFile = nullptr;
            }
            gCache.erase(it);
            break;
        }
    }
    auto f = std::make_unique<gIniFile>();
    f->name = name;
    if (data && size > 0) {
        ParseBytes(*f, std::string(static_cast<const char *>(data), static_cast<size_t>(size)));
    }
    gCache.push_back(std::move(f));
    gLastFile = gCache.back().get();
}

// Reports only on cached files and gives 0 for one not loaded yet. The unreadable mark goes once a
// save has moved the old file aside; the bad text mark stays as long as the record does.
int iniIsBroken(sFilePath file) {
    gIniFile *f = FindCached(PathName(file));
    return f && (f->unreadable || f->badText) ? 1 : 0;
}
