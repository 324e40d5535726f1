#pragma once

// The frame description beside a sprite image (its ".xml" sidecar), read
// with the engine's own small XML reader, and the frames and pieces it
// describes.

#include <cstddef>
#include <vector>

// One attribute of a tag: a name token, optionally followed by '=' and a
// value token. Both point into the loaded text.
struct sXmlAttribute {
    const char *name = nullptr;
    int nameLength = 0;
    const char *value = nullptr; // null when the attribute has no value
    int valueLength = 0;
};

// An element: its attributes by position (position 0 is the element name)
// and its child elements in order.
struct sXmlNode {
    std::vector<sXmlAttribute> attributes;
    std::vector<sXmlNode> children;

    // The attribute's value (its name when it has none) as a decimal integer;
    // 0 when absent or not a number.
    int Int(int position) const;
    // The attribute's value (its name when it has none) copied into a buffer
    // of the given size; false when the position is absent or it does not fit.
    bool Word(int position, char *buffer, size_t size) const;
    bool Has(int position) const {
        return position >= 0 && position < static_cast<int>(attributes.size());
    }
};

// Parses an XML text of `size` bytes. The first tag is the document node and
// everything after it its children. False (and an empty root) when a tag runs
// over a line break or past the end of the text, or an element is not closed.
bool xmlParse(const char *text, size_t size, sXmlNode &root);

// A piece of a sidecar frame, by the attribute positions of its element.
struct sSidecarPiece {
    int sheetX = 0, sheetY = 0; // 1, 2: offset within the sheet image
    int width = 0, height = 0;  // 3, 4: negative flips the piece on that axis
    int frameX = 0, frameY = 0; // 6, 7: position within the frame
    int frameWidth = 0;         // 8
    int frameHeight = 0;        // 9
    char sheet[260] = {};       // 10: the sheet image name
};

struct sSidecar {
    int frameTime = 0; // the animation's attribute 3: one frame in milliseconds
    std::vector<std::vector<sSidecarPiece>> frames;
    int skippedPieces = 0; // piece elements without a sheet name (position 10)
};

// Reads the animation of a parsed sidecar: its frame time, the frames in
// order and their pieces. False when the document holds no animation.
bool sprReadSidecar(const sXmlNode &document, sSidecar &out);
