// The particle parameter block and its field table.

#include "game/objects/effects/emitter_params.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

// Converts a particle parameter block between the struct, a little-endian byte form of fixed size
// and a text form of "field = value" lines. One table gives each field's name, kind, byte position
// and place in the struct, and the conversions all walk or search it, so a new field needs just
// one new row. The places come from offsetof, which is sure to work only for a standard-layout
// type, hence this check. Both readers set the output to its defaults first and leave it so when
// they fail.
static_assert(std::is_standard_layout_v<sEmitterParams>);

namespace {

// The member name serves both as the text name and for offsetof, so renaming a struct member also
// changes the name that the text form accepts.
#define QV_FIELD(name, at, kind)                                                                   \
    { #name, at, eParamKind::kind, offsetof(sEmitterParams, name) }
// Names one float of a colour array. QV_COLOUR(colourStart, G, 1, 92) gives the name
// "colourStartG", byte position 92 and a place 4 bytes into colourStart.
#define QV_COLOUR(name, channel, index, at)                                                        \
    {                                                                                              \
#name #channel, at, eParamKind::Float,                                                     \
            offsetof(sEmitterParams, name) + index * sizeof(float)                                 \
    }

// The second value is the position in the byte form, and the row order is the order of the text
// output. Bytes 0 to 3 and 29 to 31 belong to no row: decoding ignores them and encoding leaves
// them 0.
const sEmitterParamField kFields[] = {
    QV_FIELD(emission, 4, Int32),
    QV_FIELD(lifetime, 8, Float),
    QV_FIELD(particleLifeMin, 12, Float),
    QV_FIELD(particleLifeMax, 16, Float),
    QV_FIELD(direction, 20, Float),
    QV_FIELD(spread, 24, Float),
    QV_FIELD(relative, 28, Byte),
    QV_FIELD(speedMin, 32, Float),
    QV_FIELD(speedMax, 36, Float),
    QV_FIELD(gravityMin, 40, Float),
    QV_FIELD(gravityMax, 44, Float),
    QV_FIELD(radialAccelMin, 48, Float),
    QV_FIELD(radialAccelMax, 52, Float),
    QV_FIELD(tangentialAccelMin, 56, Float),
    QV_FIELD(tangentialAccelMax, 60, Float),
    QV_FIELD(sizeStart, 64, Float),
    QV_FIELD(sizeEnd, 68, Float),
    QV_FIELD(sizeVar, 72, Float),
    QV_FIELD(spinStart, 76, Float),
    QV_FIELD(spinEnd, 80, Float),
    QV_FIELD(spinVar, 84, Float),
    QV_COLOUR(colourStart, R, 0, 88),
    QV_COLOUR(colourStart, G, 1, 92),
    QV_COLOUR(colourStart, B, 2, 96),
    QV_COLOUR(colourStart, A, 3, 100),
    QV_COLOUR(colourEnd, R, 0, 104),
    QV_COLOUR(colourEnd, G, 1, 108),
    QV_COLOUR(colourEnd, B, 2, 112),
    QV_COLOUR(colourEnd, A, 3, 116),
    QV_FIELD(colourVar, 120, Float),
    QV_FIELD(alphaVar, 124, Float),
};

#undef QV_FIELD
#undef QV_COLOUR

constexpr int kFieldCount = static_cast<int>(sizeof(kFields) / sizeof(kFields[0]));

// Built from single bytes, so the result does not depend on the byte order of the machine or on
// alignment. The bytes 00 00 80 3F give 0x3F800000, the bits of the float 1.0.
uint32_t ReadLE32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteLE32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Gives only an address. The callers copy 4-byte values with memcpy, so no float or int is read
// through a pointer of the wrong type.
unsigned char *Member(sEmitterParams *params, const sEmitterParamField &field) {
    return reinterpret_cast<unsigned char *>(params) + field.memberOffset;
}

const unsigned char *Member(const sEmitterParams &params, const sEmitterParamField &field) {
    return reinterpret_cast<const unsigned char *>(&params) + field.memberOffset;
}

} // namespace

// The table is static: the caller must not free it, and the pointers stay valid while the program
// runs.
const sEmitterParamField *EmitterParamFields(int *count) {
    *count = kFieldCount;
    return kFields;
}

// The match is exact, including upper and lower case. The result points into kFields, which
// ParseEmitterSource relies on to get the row index.
const sEmitterParamField *FindEmitterParamField(const char *name) {
    if (name == nullptr) {
        return nullptr;
    }
    for (const sEmitterParamField &f : kFields) {
        if (std::strcmp(f.name, name) == 0) {
            return &f;
        }
    }
    return nullptr;
}

// Byte and Int32 fields are converted to float. Whole numbers beyond 16777216 may be rounded, so
// use GetEmitterParamInt where the exact value matters.
float GetEmitterParamFloat(const sEmitterParams &params, const sEmitterParamField &field) {
    if (field.kind != eParamKind::Float) {
        return static_cast<float>(GetEmitterParamInt(params, field));
    }
    float v;
    std::memcpy(&v, Member(params, field), sizeof v);
    return v;
}

int32_t GetEmitterParamInt(const sEmitterParams &params, const sEmitterParamField &field) {
    switch (field.kind) {
    case eParamKind::Byte:
        return *Member(params, field);
    case eParamKind::Int32: {
        int32_t v;
        std::memcpy(&v, Member(params, field), sizeof v);
        return v;
    }
    // A Float field is not converted and gives 0, so check the kind before calling.
    case eParamKind::Float:
        break;
    }
    return 0;
}

// A field of another kind is left unchanged, without any sign to the caller.
void SetEmitterParamFloat(sEmitterParams *params, const sEmitterParamField &field, float value) {
    if (field.kind == eParamKind::Float) {
        std::memcpy(Member(params, field), &value, sizeof value);
    }
}

void SetEmitterParamInt(sEmitterParams *params, const sEmitterParamField &field, int32_t value) {
    // A Byte field keeps the low 8 bits, so 300 would be stored as 44. ParseEmitterSource checks
    // the range before it calls this. A Float field is left unchanged.
    if (field.kind == eParamKind::Byte) {
        *Member(params, field) = static_cast<uint8_t>(value);
    } else if (field.kind == eParamKind::Int32) {
        std::memcpy(Member(params, field), &value, sizeof value);
    }
}

bool DecodeEmitterParams(const uint8_t *bytes, int size, sEmitterParams *out) {
    *out = sEmitterParams();
    // The size must match exactly; a longer block is refused as well as a shorter one.
    if (bytes == nullptr || size != kEmitterParamsSize) {
        return false;
    }
    for (const sEmitterParamField &f : kFields) {
        const uint8_t *p = bytes + f.fileOffset;
        if (f.kind == eParamKind::Byte) {
            *Member(out, f) = *p;
        } else {
            // Int32 and Float are both 4 bytes wide, so the raw bits are copied without
            // conversion. Unlike the text form, this does not refuse infinities or NaN.
            const uint32_t raw = ReadLE32(p);
            std::memcpy(Member(out, f), &raw, sizeof raw);
        }
    }
    return true;
}

void EncodeEmitterParams(const sEmitterParams &params, uint8_t out[kEmitterParamsSize]) {
    // Clears the bytes that no row covers, so equal parameters give equal blocks.
    std::memset(out, 0, kEmitterParamsSize);
    for (const sEmitterParamField &f : kFields) {
        uint8_t *p = out + f.fileOffset;
        if (f.kind == eParamKind::Byte) {
            *p = *Member(params, f);
        } else {
            uint32_t raw;
            std::memcpy(&raw, Member(params, f), sizeof raw);
            WriteLE32(p, raw);
        }
    }
}

// ---------------------------------------------------------------------------
// Text form
// ---------------------------------------------------------------------------

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Accepts an optional sign and decimal digits only, within lo to hi. On failure *out is not
// written.
bool ParseInt(const std::string &v, long long lo, long long hi, int32_t *out) {
    if (v.empty()) {
        return false;
    }
    size_t i = (v[0] == '-' || v[0] == '+') ? 1 : 0;
    if (i == v.size()) {
        return false;
    }
    long long n = 0;
    for (; i < v.size(); ++i) {
        if (v[i] < '0' || v[i] > '9') {
            return false;
        }
        n = n * 10 + (v[i] - '0');
        // Stops long before long long could overflow, however many digits follow. The limit still
        // lets 2147483648 through, which is needed for INT32_MIN because the sign is applied after
        // the loop.
        if (n > (1LL << 32)) {
            return false;
        }
    }
    if (v[0] == '-') {
        n = -n;
    }
    if (n < lo || n > hi) {
        return false;
    }
    *out = static_cast<int32_t>(n);
    return true;
}

bool ParseFloat(const std::string &v, float *out) {
    if (v.empty()) {
        return false;
    }
    char *end = nullptr;
    const float f = std::strtof(v.c_str(), &end);
    // The whole string must be used up, so "1.5x" fails, and so does "1e999", which strtof turns
    // into infinity.
    if (end != v.c_str() + v.size() || !std::isfinite(f)) {
        return false;
    }
    *out = f;
    return true;
}

} // namespace

// Stops at the first bad line and reports it as "file:line: reason". Fields that are not named
// keep their defaults, so an empty text succeeds. The message may be null, and it is empty after
// success.
bool ParseEmitterSource(const char *text, int size, const char *fileName, sEmitterParams *out,
                        char *message, int messageSize) {
    *out = sEmitterParams();
    if (message != nullptr && messageSize > 0) {
        message[0] = 0;
    }
    auto fail = [&](int line, const std::string &why) {
        if (message != nullptr && messageSize > 0) {
            std::snprintf(message, static_cast<size_t>(messageSize), "%s:%d: %s", fileName, line,
                          why.c_str());
        }
        *out = sEmitterParams();
        return false;
    };
    const std::string all = (text != nullptr && size > 0) ? std::string(text, size) : "";
    // Skips a UTF-8 byte order mark, which would otherwise become part of the first field name.
    size_t pos = all.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // Has one flag per row of kFields, which has 31 now; it must grow if the table ever passes 64.
    bool seen[64] = {};
    int line = 0;
    while (pos < all.size()) {
        size_t eol = all.find_first_of("\r\n", pos);
        if (eol == std::string::npos) {
            eol = all.size();
        }
        std::string raw = all.substr(pos, eol - pos);
        pos = eol + 1;
        // Takes "\r\n" as one line end, while a lone "\r" or "\n" also ends a line. Without this
        // step each such pair would count as two lines and the reported numbers would be too high.
        if (eol < all.size() && all[eol] == '\r' && pos < all.size() && all[pos] == '\n') {
            ++pos;
        }
        ++line;
        size_t b = 0;
        while (b < raw.size() && IsBlank(raw[b])) {
            ++b;
        }
        size_t e = raw.size();
        while (e > b && IsBlank(raw[e - 1])) {
            --e;
        }
        const std::string s = raw.substr(b, e - b);
        // A semicolon starts a comment only at the front of a line. In "emission = 5 ; note" it
        // belongs to the value, which is then refused.
        if (s.empty() || s[0] == ';') {
            continue;
        }
        // The name and the number are later read as C strings, which end at a zero byte, so text
        // behind it could pass unnoticed.
        if (std::memchr(s.data(), 0, s.size()) != nullptr) {
            return fail(line, "a zero byte in the line");
        }
        const size_t eq = s.find('=');
        if (eq == std::string::npos) {
            return fail(line, "expected 'field = value'");
        }
        std::string name = s.substr(0, eq);
        while (!name.empty() && IsBlank(name.back())) {
            name.pop_back();
        }
        std::string value = s.substr(eq + 1);
        size_t vb = 0;
        while (vb < value.size() && IsBlank(value[vb])) {
            ++vb;
        }
        value = value.substr(vb);
        const sEmitterParamField *field = FindEmitterParamField(name.c_str());
        if (field == nullptr) {
            return fail(line, "unknown field '" + name + "'");
        }
        // Valid because the search returned a pointer into kFields; the difference is the row
        // number.
        const int index = static_cast<int>(field - kFields);
        if (seen[index]) {
            return fail(line, "field '" + name + "' given twice");
        }
        seen[index] = true;
        if (field->kind == eParamKind::Float) {
            float f = 0;
            if (!ParseFloat(value, &f)) {
                return fail(line, "'" + name + "' needs a finite number, not '" + value + "'");
            }
            SetEmitterParamFloat(out, *field, f);
        } else {
            const bool byte = field->kind == eParamKind::Byte;
            int32_t n = 0;
            // The range is checked here because the setter would cut a value for a Byte field down
            // to 8 bits.
            if (!ParseInt(value, byte ? 0 : INT32_MIN, byte ? 255 : INT32_MAX, &n)) {
                return fail(line, "'" + name + "' needs a whole number" +
                                      std::string(byte ? " from 0 to 255" : "") + ", not '" +
                                      value + "'");
            }
            SetEmitterParamInt(out, *field, n);
        }
    }
    return true;
}

// Returns the full text length without the ending zero, even when the buffer is null or too small.
// A caller can ask with a null buffer first and then pass one of that length plus 1.
int FormatEmitterSource(const sEmitterParams &params, char *buffer, int bufferSize) {
    std::string text = "; particle parameters\n";
    for (const sEmitterParamField &f : kFields) {
        char line[96];
        if (f.kind == eParamKind::Float) {
            // Nine significant digits are enough for a finite float to come back with the same
            // value when the text is parsed again.
            std::snprintf(line, sizeof line, "%s = %.9g\n", f.name,
                          static_cast<double>(GetEmitterParamFloat(params, f)));
        } else {
            std::snprintf(line, sizeof line, "%s = %d\n", f.name, GetEmitterParamInt(params, f));
        }
        text += line;
    }
    if (buffer != nullptr && bufferSize > 0) {
        // Keeps one byte for the ending zero: a buffer of 10 gets at most 9 characters of text. A
        // result of bufferSize or more means that the text was cut.
        const size_t n = std::min(text.size(), static_cast<size_t>(bufferSize - 1));
        std::memcpy(buffer, text.data(), n);
        buffer[n] = 0;
    }
    return static_cast<int>(text.size());
}
