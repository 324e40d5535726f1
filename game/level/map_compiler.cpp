/*
 * Converts a map between its ini source, its binary file and the pictures of its grid and fog.
 * Compiling first walks the whole source through a visitor that checks names and values, then has
 * the object factory make one object per section, which reads itself from the ini and writes
 * itself to the stream. Dumping runs the same record layout backwards, so the order of reads and
 * writes in the two directions must change together. Both directions borrow the global object
 * factory, or install one for the duration of the call. Failures come back as one text in the
 * caller's error buffer.
 */
#include "game/level/map_compiler.h"

#include <cstdio>
#include <cstring>

#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "game/core/animation_manager.h"
#include "game/core/binary_stream.h"
#include "game/level/map_loader.h"
#include "game/level/map_object.h"
#include "game/level/object_factory.h"
#include "game/level/record_io.h"

namespace Map {

namespace {

// With the 77 rows and 103 columns of the map grid this is 7931 cells, the same number as the
// pixels of a grid picture.
constexpr int kGridCells = kMapGridRows * kMapGridColumns;

enum class eKeyKind : uint8_t { Int, Float, Text, Anim };

// The meaning of min and max depends on kind: a value range for Int, a longest length in max for
// Text, and unused for Float and Anim. They are 64 bits wide so that a number outside the int32
// range can still be compared.
struct sKeyRule {
    const char *key;
    eKeyKind kind;
    int64_t min;
    int64_t max;
};

constexpr int64_t kIntMin = INT32_MIN;
constexpr int64_t kIntMax = INT32_MAX;

// The keys of the base reader with what their field can hold; texts give
// their longest length as max.
constexpr sKeyRule kBaseKeys[] = {
    {"type", eKeyKind::Text, 0, kObjectNameSize - 1},
    {"subType", eKeyKind::Text, 0, kObjectNameSize - 1},
    {"childScript", eKeyKind::Text, 0, cBinaryStream::kMaxStringLength},
    {"x", eKeyKind::Int, kIntMin, kIntMax},
    {"y", eKeyKind::Int, kIntMin, kIntMax},
    {"layer", eKeyKind::Int, kIntMin, kIntMax},
    {"objectScale", eKeyKind::Float, 0, 0},
    {"isFlipX", eKeyKind::Int, kIntMin, kIntMax},
    {"boundX", eKeyKind::Int, kIntMin, kIntMax},
    {"boundY", eKeyKind::Int, kIntMin, kIntMax},
    {"boundXS", eKeyKind::Int, kIntMin, kIntMax},
    {"boundYS", eKeyKind::Int, kIntMin, kIntMax},
    {"supportsAmount", eKeyKind::Int, 0, kObjectSupportPoints},
    {"supportX", eKeyKind::Int, kIntMin, kIntMax},
    {"supportY", eKeyKind::Int, kIntMin, kIntMax},
    {"support1X", eKeyKind::Int, kIntMin, kIntMax},
    {"support1Y", eKeyKind::Int, kIntMin, kIntMax},
    {"support2X", eKeyKind::Int, kIntMin, kIntMax},
    {"support2Y", eKeyKind::Int, kIntMin, kIntMax},
    {"isObstacle", eKeyKind::Int, 0, 1},
    {"isOnWater", eKeyKind::Int, 0, 1},
    {"obstacleX", eKeyKind::Int, kIntMin, kIntMax},
    {"obstacleY", eKeyKind::Int, kIntMin, kIntMax},
    {"obstacleXS", eKeyKind::Int, kIntMin, kIntMax},
    {"obstacleYS", eKeyKind::Int, kIntMin, kIntMax},
    {"isFogArea", eKeyKind::Int, 0, 1},
    {"fogAreaDeltaX", eKeyKind::Int, kIntMin, kIntMax},
    {"fogAreaDeltaY", eKeyKind::Int, kIntMin, kIntMax},
    {"fogAreaRadius", eKeyKind::Int, 0, 65535},
    {"fogAreaRadius2", eKeyKind::Int, 0, 65535},
    {"parentTag", eKeyKind::Int, kIntMin, kIntMax},
    {"parentTagStr", eKeyKind::Text, 0, 1000},
    {"childsKey", eKeyKind::Text, 0, kObjectChildsKeySize - 1},
    {"level", eKeyKind::Int, -128, 127},
    {"angle", eKeyKind::Float, 0, 0},
    {"currentAnimation", eKeyKind::Int, 0, kObjectAnimSlots - 1},
};

// The key texts of these two rules are only labels. FindRule picks the rules through SlotOfKey,
// and an error shows the key as the source spells it.
constexpr sKeyRule kAnimKey = {"anim<n>", eKeyKind::Anim, 0, 0};
constexpr sKeyRule kAnimDeltaKey = {"animDelta<n>x/y", eKeyKind::Int, kIntMin, kIntMax};

const char *SkipBlanks(const char *p) {
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    return p;
}

// Decimal digits with an optional sign (and blanks around): the form that
// iniParseInt reads whole. The value is checked against the range.
bool CheckInt(const char *text, int64_t min, int64_t max) {
    const char *p = SkipBlanks(text);
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // At least one digit must follow the sign, so an empty text or a lone "-" is refused.
    if (*p < '0' || *p > '9') {
        return false;
    }
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        // Stops a long row of digits before the 64-bit value can overflow. The limit lies far
        // beyond int32, so no number that could still pass its range is lost.
        if (value > (int64_t(1) << 40)) {
            return false;
        }
        ++p;
    }
    // Only blanks may follow the digits: "12 " passes and "12px" does not.
    if (*SkipBlanks(p) != 0) {
        return false;
    }
    // The sign is applied before the range check, so that for "level" the text "-128" passes while
    // "128" fails against 127.
    value = negative ? -value : value;
    return value >= min && value <= max;
}

// The form iniParseFloat reads whole: a plain decimal with at most nine
// fraction digits, no exponent.
bool CheckFloat(const char *text) {
    const char *p = SkipBlanks(text);
    if (*p == '+' || *p == '-') {
        ++p;
    }
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
        ++p;
        ++digits;
    }
    if (*p == '.') {
        ++p;
        int fraction = 0;
        while (*p >= '0' && *p <= '9') {
            ++p;
            ++fraction;
        }
        // Counts the fraction digits alone; the digits before the point are not limited here.
        if (fraction > 9) {
            return false;
        }
        digits += fraction;
    }
    // One digit on either side of the point is enough: ".5" and "5." pass, "." fails. In "1e5" the
    // scan stops at the "e", which is not a blank, so exponents fail.
    return digits > 0 && *SkipBlanks(p) == 0;
}

// "anim" + 0..14, or "animDelta" + 0..14 + "x"/"y" (ignoring case).
int SlotOfKey(const char *key, const char *prefix, const char *suffixes) {
    const size_t n = std::strlen(prefix);
    for (size_t i = 0; i < n; ++i) {
        // Setting bit 0x20 folds the case of ASCII letters. The test for zero ends the loop at the
        // end of a key shorter than the prefix, before anything behind it is read.
        if (key[i] == 0 || (key[i] | 0x20) != (prefix[i] | 0x20)) {
            return -1;
        }
    }
    const char *p = key + n;
    int slot = 0;
    int digits = 0;
    // Reading at most three digits keeps slot small; a fourth digit is left at p and fails the
    // suffix tests below.
    while (*p >= '0' && *p <= '9' && digits < 3) {
        slot = slot * 10 + (*p - '0');
        ++p;
        ++digits;
    }
    // A leading zero is refused so that each slot has a single spelling: "anim7" gives 7 and
    // "anim0" gives 0, but "anim07" gives -1.
    if (digits == 0 || slot >= kObjectAnimSlots || (digits > 1 && key[n] == '0')) {
        return -1;
    }
    if (suffixes == nullptr) {
        return *p == 0 ? slot : -1;
    }
    // Exactly one character must follow the number, so "animDelta3" and "animDelta3xy" are both
    // refused.
    if (p[0] == 0 || p[1] != 0) {
        return -1;
    }
    const char c = char(p[0] | 0x20);
    return std::strchr(suffixes, c) != nullptr ? slot : -1;
}

// Finds the rule for a key, ignoring case, or null when the base reader does not know it. The
// table is searched first, then the numbered keys: "animDelta3x" gives slot 3 and the delta rule.
// It cannot match "anim" as well, because there a digit must follow the prefix at once.
const sKeyRule *FindRule(const char *key) {
    for (const sKeyRule &rule : kBaseKeys) {
        if (strCmpNoCase(rule.key, key) == 0) {
            return &rule;
        }
    }
    if (SlotOfKey(key, "animDelta", "xy") >= 0) {
        return &kAnimDeltaKey;
    }
    if (SlotOfKey(key, "anim", nullptr) >= 0) {
        return &kAnimKey;
    }
    return nullptr;
}

// The state that iniVisit hands to each VisitEntry call through its context pointer. It borrows
// file and error from ValidateMapSource, so it must not outlive that call.
struct sValidation {
    const char *file;
    tMapError *error;
    gFixedStr<160> section;
    bool inSection = false;
    bool failed = false;
    // The section names accepted so far. Sections without a "type" are entered too, so they also
    // take part in the search for repeated names.
    gArray<gFixedStr<160>> seen;

    void Fail(const char *key, const char *reason, const char *value) {
        // The first fault wins: later ones must not overwrite the text already in error.
        if (failed) {
            return;
        }
        failed = true;
        error->Format("%s: [%s] %s: %s \"%s\"", file, section.c_str(), key, reason,
                      value != nullptr ? value : "");
    }
};

// Opens a section for the keys that follow. The name is stored before it is checked, so that Fail
// can already put it in the message.
void CheckSectionName(sValidation &v, const char *name) {
    v.section.FromText(name);
    v.inSection = true;
    // A length equal to kObjectNameSize is refused too, because the terminating zero needs a place
    // in the field.
    if (std::strlen(name) >= size_t(kObjectNameSize)) {
        v.Fail("(section name)", "longer than an object name can be", name);
        return;
    }
    for (const gFixedStr<160> &other : v.seen) {
        // The comparison ignores case, so "Tower" and "tower" count as the same object.
        if (strCmpNoCase(other.c_str(), name) == 0) {
            v.Fail("(section name)", "names a second object", name);
            return;
        }
    }
    v.seen.PushBack(gFixedStr<160>(name));
}

void CheckKey(sValidation &v, const char *key, const char *value) {
    // Keys that stand before the first section belong to no object and are not checked.
    if (!v.inSection) {
        return;
    }
    const sKeyRule *rule = FindRule(key);
    if (rule == nullptr) {
        return; // keys of other readers are not the base reader's business
    }
    // One opening quote is stepped over for the checks; the message still shows the value as it
    // was given.
    const char *text = value[0] == '"' ? value + 1 : value;
    switch (rule->kind) {
    case eKeyKind::Int:
        if (!CheckInt(text, rule->min, rule->max)) {
            // The longest range text, "-2147483648..2147483647", makes a reason of 45 characters,
            // which fits this buffer.
            gFixedStr<96> reason;
            reason.Format("not a whole number in %lld..%lld", static_cast<long long>(rule->min),
                          static_cast<long long>(rule->max));
            v.Fail(key, reason.c_str(), value);
        }
        break;
    case eKeyKind::Float:
        if (!CheckFloat(text)) {
            v.Fail(key, "not a plain decimal number (at most nine fraction digits)", value);
        }
        break;
    case eKeyKind::Text:
        if (std::strlen(text) > size_t(rule->max)) {
            v.Fail(key, "too long for its field", value);
        }
        break;
    case eKeyKind::Anim:
        // Only a text that IsAnimName accepts has to be in the animation table; other texts pass
        // without a lookup.
        if (IsAnimName(text) &&
            Core::cAnimationManager::Instance().FindDefByName(text) == nullptr) {
            v.Fail(key, "animation id missing from the animation table", value);
        }
        break;
    }
}

// The callback of iniVisit: a null value announces a section, otherwise name and value are a key
// and its text. It returns nothing and so cannot end the walk; after a fault it just ignores the
// remaining entries.
void VisitEntry(void *context, const char *name, const char *value) {
    auto &v = *static_cast<sValidation *>(context);
    if (v.failed) {
        return;
    }
    if (value == nullptr) {
        CheckSectionName(v, name);
    } else {
        CheckKey(v, name, value);
    }
}

// The object sections of the source (those with a "type"), in file order.
void ObjectSections(const char *source, gArray<gFixedStr<160>> &out) {
    cIniSectionList sections;
    sections.Load(source);
    for (int i = 0; i < sections.GetCount(); ++i) {
        const char *name = sections.GetName(i);
        // A missing key and an empty one are treated alike: the section is no object and is left
        // out of both the count and the records.
        const char *type = iniGetString(source, name, "type", "");
        if (type != nullptr && type[0] != 0) {
            out.PushBack(gFixedStr<160>(name));
        }
    }
}

// The factory of the run, or one of the tool's own.
class cFactoryScope {
public:
    // Installs a factory only when the run has none, and m_own remembers that. An existing factory
    // is used as it is and stays in place afterwards.
    cFactoryScope() {
        if (GetObjectFactory() == nullptr) {
            m_own = new cObjectFactory();
            SetObjectFactory(m_own);
        }
    }
    ~cFactoryScope() {
        if (m_own != nullptr) {
            // The global pointer is cleared before the delete, so it never points to a destroyed
            // factory.
            SetObjectFactory(nullptr);
            delete m_own;
        }
    }
    // A copy would hold the same m_own and delete the factory twice.
    cFactoryScope(const cFactoryScope &) = delete;
    cFactoryScope &operator=(const cFactoryScope &) = delete;
    cObjectFactory &Get() { return *GetObjectFactory(); }

private:
    cObjectFactory *m_own = nullptr;
};

// Writes a tail of fixed size whatever the arrays hold: missing values become zero and surplus
// ones are ignored. This matters because the reader expects the grid at a position fixed by the
// size of the tail.
void WriteTail(cBinaryStream &s, const sMapTail &tail) {
    for (int i = 0; i < kGridCells; ++i) {
        s.WriteInt(i < tail.grid.Count() ? tail.grid[i] : 0);
    }
    for (int i = 0; i < kFogValues; ++i) {
        s.WriteFloat(i < tail.fog.Count() ? tail.fog[i] : 0.0f);
    }
}

// Writes through a temporary file beside out that replaces it only when
// every write, the flush and the close succeeded; otherwise out keeps its old
// content and the temporary file is removed.
class cAtomicMapWriter {
public:
    explicit cAtomicMapWriter(const char *out) : m_out(out) { m_open = m_stream.OpenReplace(out); }
    cAtomicMapWriter(const cAtomicMapWriter &) = delete;
    cAtomicMapWriter &operator=(const cAtomicMapWriter &) = delete;

    bool IsOpen() const { return m_open; }
    cBinaryStream &Stream() { return m_stream; }

    bool Commit(tMapError &error) {
        m_open = false;
        if (!m_stream.CommitReplace()) {
            error.Format("%s: cannot be written (the old file is kept)", m_out);
            return false;
        }
        return true;
    }

private:
    // Borrowed, not copied: the path must stay valid until Commit has used it for its message.
    const char *m_out;
    cBinaryStream m_stream;
    bool m_open = false;
};

} // namespace

void sMapTail::SetEmpty() {
    grid.Clear();
    fog.Clear();
    for (int i = 0; i < kGridCells; ++i) {
        grid.PushBack(0);
    }
    for (int i = 0; i < kFogValues; ++i) {
        fog.PushBack(0.0f);
    }
}

// Works in two passes. The visitor checks names and single values; the second pass checks classes,
// since a class depends on "type" and "subType" together and the visitor sees one key at a time.
bool ValidateMapSource(const char *source, tMapError &error) {
    if (source == nullptr || fileExists(source) == 0) {
        error.Format("%s: the map source cannot be read", source != nullptr ? source : "");
        return false;
    }
    if (iniIsBroken(source) != 0) {
        error.Format("%s: not a readable ini file", source);
        return false;
    }
    sValidation v;
    v.file = source;
    v.error = &error;
    iniVisit(source, VisitEntry, &v);
    // Fail has already written the message, so nothing is added here.
    if (v.failed) {
        return false;
    }
    gArray<gFixedStr<160>> sections;
    ObjectSections(source, sections);
    for (const gFixedStr<160> &name : sections) {
        const char *type = iniGetString(source, name.c_str(), "type", "");
        const char *subType = iniGetString(source, name.c_str(), "subType", "");
        if (!cObjectFactory::IsClassBuilt(type, subType)) {
            const sObjectClassRow *row = cObjectFactory::FindRow(type, subType);
            error.Format("%s: [%s] type: the class %s of \"%s\" / \"%s\" is not built", source,
                         name.c_str(), row->className, type, subType);
            return false;
        }
    }
    return true;
}

int CompileMapSource(const char *source, const sMapTail &tail, const char *out, tMapError &error) {
    // Validation comes before the writer is opened, so a faulty source never touches the output.
    if (!ValidateMapSource(source, error)) {
        return -1;
    }
    gArray<gFixedStr<160>> sections;
    ObjectSections(source, sections);
    cAtomicMapWriter writer(out);
    if (!writer.IsOpen()) {
        error.Format("%s: cannot be written", out);
        return -1;
    }
    cFactoryScope factory;
    // A write that fails or is refused marks the stream: the commit fails.
    cBinaryStream &s = writer.Stream();
    // The count leads the file. It comes from the same list as the loop below, so it agrees with
    // the number of records.
    s.WriteInt(sections.Count());
    for (const gFixedStr<160> &name : sections) {
        // The texts are copied before the object reads the ini, so the record does not depend on
        // how long the results of iniGetString stay valid.
        gFixedStr<kObjectNameSize> type(iniGetString(source, name.c_str(), "type", ""));
        gFixedStr<kObjectNameSize> subType(iniGetString(source, name.c_str(), "subType", ""));
        gFixedStr<160> script(iniGetString(source, name.c_str(), "childScript", ""));
        // The result is used without a test for null; this relies on ValidateMapSource having
        // refused every type whose class is not built.
        cObject *object = factory.Get().Create(type.c_str(), subType.c_str());
        object->ReadIni(source, name.c_str());
        // The record order is type, subType, the class's own data, then the child script.
        // DumpMapBin reads in this order: it needs the first two to know which class reads the
        // rest.
        s.WriteString(type.c_str());
        s.WriteString(subType.c_str());
        object->WriteBin(s);
        s.WriteString(script.c_str());
        factory.Get().DestroyObject(object);
    }
    WriteTail(s, tail);
    if (!writer.Commit(error)) {
        return -1;
    }
    return sections.Count();
}

bool WriteEmptyMap(const char *out, tMapError &error) {
    cAtomicMapWriter writer(out);
    if (!writer.IsOpen()) {
        error.Format("%s: cannot be written", out);
        return false;
    }
    sMapTail tail;
    tail.SetEmpty();
    // The zero count takes 4 bytes, the grid 7931 x 4 = 31,724 and the fog 16,224 x 4 = 64,896,
    // together 96,624.
    writer.Stream().WriteInt(0);
    WriteTail(writer.Stream(), tail);
    return writer.Commit(error);
}

int DumpMapBin(const char *in, const char *outIni, sMapTail &tail, tMapError &error) {
    cMapFile file;
    if (!file.Load(in)) {
        error.Format("%s: cannot be read", in);
        return -1;
    }
    const int n = cMap::CheckedObjectCount(file, in);
    if (n < 0) {
        error.Format("%s: not a map (the object count does not fit the file)", in);
        return -1;
    }
    cFactoryScope factory;
    cBinaryStream &s = file.Stream();
    if (outIni != nullptr) {
        // The entry for outIni starts from an empty text. The objects add their keys to it, and
        // iniSave is called only after all records have passed their checks.
        iniLoadFromMemory(outIni, "", 0);
    }
    // Filled only when an ini is written, because names must differ only as section names. Without
    // outIni just an empty name is refused.
    gArray<gFixedStr<160>> names;
    int result = n;
    for (int i = 0; i < n && result >= 0; ++i) {
        gFixedStr<kObjectNameSize> type(s.ReadString());
        gFixedStr<kObjectNameSize> subType(s.ReadString());
        // A record carries no length in front, so one of an unknown class cannot be skipped: its
        // end is known only to the class's ReadBin. The dump has to stop here.
        if (!cObjectFactory::IsClassBuilt(type.c_str(), subType.c_str())) {
            error.Format("%s: object %d: the class of \"%s\" / \"%s\" is not built", in, i,
                         type.c_str(), subType.c_str());
            result = -1;
            break;
        }
        cObject *object = factory.Get().Create(type.c_str(), subType.c_str());
        object->ReadBin(s);
        gFixedStr<160> script(s.ReadString());
        // Points into the object, so it may be used only until DestroyObject below.
        const char *name = object->name.c_str();
        bool clash = object->name.Empty();
        for (const gFixedStr<160> &other : names) {
            clash = clash || strCmpNoCase(other.c_str(), name) == 0;
        }
        // Tested before the name clash, because a record that was cut short may also have left the
        // name incomplete.
        if (s.HasFailed()) {
            error.Format("%s: object %d is cut off by the end of the file", in, i);
            result = -1;
        } else if (clash) {
            error.Format("%s: object %d has an empty or repeated name \"%s\", which cannot be a "
                         "section",
                         in, i, name);
            result = -1;
        } else if (outIni != nullptr) {
            names.PushBack(gFixedStr<160>(name));
            const IniWriter w{outIni, name};
            w.Text("type", type.c_str());
            // An empty subType is left out; CompileMapSource reads a missing key as an empty text,
            // so the record comes out the same. The same holds for the child script.
            if (!subType.Empty()) {
                w.Text("subType", subType.c_str());
            }
            object->WriteIni(outIni, name);
            if (!script.Empty()) {
                w.Text("childScript", script.c_str());
            }
        }
        // Reached on the failing branches above as well. They set result instead of returning, so
        // that the object is still destroyed.
        factory.Get().DestroyObject(object);
    }
    if (result < 0) {
        return -1;
    }
    // The records must end exactly where the tail begins. A difference means that some class read
    // more or less than its record held, even if no read failed.
    if (file.Position() != file.TailStart()) {
        error.Format("%s: the objects end at byte %d, but the grid starts at byte %d", in,
                     file.Position(), file.TailStart());
        return -1;
    }
    // The caller's tail is replaced only from here on; every earlier failure leaves it unchanged.
    tail.grid.Clear();
    tail.fog.Clear();
    for (int i = 0; i < kGridCells; ++i) {
        tail.grid.PushBack(s.ReadInt());
    }
    for (int i = 0; i < kFogValues; ++i) {
        tail.fog.PushBack(s.ReadFloat());
    }
    if (outIni != nullptr && iniSave(outIni) == 0) {
        error.Format("%s: cannot be written", outIni);
        return -1;
    }
    return n;
}

// ---------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------

bool GridFromPicture(const uint32_t *argb, int width, int height, sMapTail &tail,
                     tMapError &error) {
    if (argb == nullptr || width != kGridPictureWidth || height != kGridPictureHeight) {
        error.Format("the grid picture is %d x %d pixels, not %d x %d", width, height,
                     kGridPictureWidth, kGridPictureHeight);
        return false;
    }
    tail.grid.Clear();
    for (int i = 0; i < kGridCells; ++i) {
        const sColor c(argb[i]);
        // Compares the sum with 384 instead of dividing for the mean. A pixel of (6, 0, 0) has the
        // sum 6 and is dark.
        const bool dark = (c.R() + c.G() + c.B()) < 3 * 128;
        // The mask keeps bits 1 to 6, so an odd difference loses its lowest bit: 7 gives 6. The
        // dark pixel (6, 0, 0) becomes 1 | 6 = 7, and the light pixel (255, 249, 255) becomes 6.
        const int extra = c.R() > c.G() ? ((c.R() - c.G()) & 0x7E) : 0;
        tail.grid.PushBack((dark ? 1 : 0) | extra);
    }
    return true;
}

void GridToPicture(const sMapTail &tail, gArray<uint32_t> &argb) {
    argb.Clear();
    for (int i = 0; i < kGridCells; ++i) {
        const int v = i < tail.grid.Count() ? tail.grid[i] : 0;
        const int extra = v & 0x7E;
        // The tint cannot tip a cell to the other side of the brightness limit. With the largest
        // extra, 126, a dark pixel sums to 126 and a light one to 255 + 129 + 255 = 639, against a
        // limit of 384. Bits above bit 6 have no place in the picture and are dropped.
        const sColor c = (v & 1) ? sColor(extra, 0, 0, 255) : sColor(255, 255 - extra, 255, 255);
        argb.PushBack(c.argb);
    }
}

bool FogFromPicture(const uint32_t *argb, int width, int height, sMapTail &tail, tMapError &error) {
    if (argb == nullptr || width != kFogPictureWidth || height != kFogPictureHeight) {
        error.Format("the fog picture is %d x %d pixels, not %d x %d", width, height,
                     kFogPictureWidth, kFogPictureHeight);
        return false;
    }
    tail.fog.Clear();
    for (int i = 0; i < kFogPictureWidth * kFogPictureHeight; ++i) {
        const sColor c(argb[i]);
        // Each pixel appends its two layers side by side, so pixel i fills the values 2 * i and 2
        // * i + 1. Blue and alpha are ignored.
        tail.fog.PushBack(float(c.R()) / 255.0f);
        tail.fog.PushBack(float(c.G()) / 255.0f);
    }
    return true;
}

void FogToPicture(const sMapTail &tail, gArray<uint32_t> &argb) {
    argb.Clear();
    auto level = [](float f) {
        const int v = mathRoundToInt(f * 255.0f);
        // Opacities outside 0.0 to 1.0 are clamped, since a colour channel holds only 0 to 255:
        // 0.2 gives 51, 1.2 gives 306 and so 255.
        return v < 0 ? 0 : (v > 255 ? 255 : v);
    };
    for (int i = 0; i < kFogPictureWidth * kFogPictureHeight; ++i) {
        // A fog array that is too short reads as clear fog, so the picture always has its full
        // size. Pixel 105 is column 1 of row 1 and takes the values 210 and 211.
        const float a = 2 * i < tail.fog.Count() ? tail.fog[2 * i] : 0.0f;
        const float b = 2 * i + 1 < tail.fog.Count() ? tail.fog[2 * i + 1] : 0.0f;
        argb.PushBack(sColor(level(a), level(b), 0, 255).argb);
    }
}

} // namespace Map
