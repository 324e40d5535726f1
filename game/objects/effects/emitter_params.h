#pragma once

// The particle parameter block: 128 bytes, little-endian, no header. Offset 0
// is a slot the format keeps for the actor pointer and is ignored; `relative`
// is one byte at 28 followed by three padding bytes; `emission` is an int32
// and every other field a float. The block is decoded field by field through
// one table, which also gives the fields their names for the content tool.

#include <cstddef>
#include <cstdint>

constexpr int kEmitterParamsSize = 128;

struct sEmitterParams {
    int32_t emission = 0; // particles per second
    float lifetime = 0;   // emission time in seconds; -1 endless
    float particleLifeMin = 0;
    float particleLifeMax = 0;
    float direction = 0; // radians, 0 up the screen
    float spread = 0;    // width of the emission cone, radians
    uint8_t relative = 0;
    float speedMin = 0;
    float speedMax = 0;
    float gravityMin = 0;
    float gravityMax = 0;
    float radialAccelMin = 0;
    float radialAccelMax = 0;
    float tangentialAccelMin = 0;
    float tangentialAccelMax = 0;
    float sizeStart = 0;
    float sizeEnd = 0;
    float sizeVar = 0;
    float spinStart = 0;
    float spinEnd = 0;
    float spinVar = 0;
    float colourStart[4] = {0, 0, 0, 0}; // r, g, b, a
    float colourEnd[4] = {0, 0, 0, 0};
    float colourVar = 0;
    float alphaVar = 0;
};

enum class eParamKind : uint8_t { Int32, Byte, Float };

struct sEmitterParamField {
    const char *name;
    int fileOffset; // position in the 128-byte block
    eParamKind kind;
    size_t memberOffset; // position in sEmitterParams
};

// The fields in block order.
const sEmitterParamField *EmitterParamFields(int *count);
// The field of that name (exact case), or null.
const sEmitterParamField *FindEmitterParamField(const char *name);

// Block to fields. False, with every field 0, when size is not 128.
bool DecodeEmitterParams(const uint8_t *bytes, int size, sEmitterParams *out);
// Fields to block; the actor slot and the padding are written as 0.
void EncodeEmitterParams(const sEmitterParams &params, uint8_t out[kEmitterParamsSize]);

// Reading and writing one field of a parameter record by its table entry.
float GetEmitterParamFloat(const sEmitterParams &params, const sEmitterParamField &field);
int32_t GetEmitterParamInt(const sEmitterParams &params, const sEmitterParamField &field);
void SetEmitterParamFloat(sEmitterParams *params, const sEmitterParamField &field, float value);
void SetEmitterParamInt(sEmitterParams *params, const sEmitterParamField &field, int32_t value);

// The text form of a parameter block, one "field = value" line per field, in
// which the content tool writes particle files: ';' starts a comment line, a
// UTF-8 signature is skipped, fields left out are 0. `emission` takes a
// decimal int32, `relative` 0..255, the other fields finite decimal floats
// (lifetime -1 is endless). An unknown field, a field given twice or a bad
// value fails with "file:line: reason" in the message.
bool ParseEmitterSource(const char *text, int size, const char *fileName, sEmitterParams *out,
                        char *message, int messageSize);
// Every field in block order in the text form; floats as "%.9g", so that the
// text parses back to the same bits. Returns the length the text needs (it
// is cut to bufferSize - 1 characters).
int FormatEmitterSource(const sEmitterParams &params, char *buffer, int bufferSize);
