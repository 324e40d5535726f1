/*
 * Turns the text of a frame description into a tree of elements, and that tree into frames of
 * pieces. Parser goes through the text once, front to back: Document reads the first tag, then
 * Tag, Children and TextTokens share one cursor and append to the node they are given.
 * sprReadSidecar then picks numbers and sheet names out of the tree by attribute position, not by
 * attribute name. The tree points into the caller's text, which must outlive it; the resulting
 * sSidecar holds copies and does not need either.
 */
#include "engine/gfx/sprite_sidecar.h"

#include <cstring>

namespace {

// Nesting deeper than this is not a frame description; it is refused so
// that a hostile file cannot exhaust the stack.
constexpr int kMaxDepth = 32;

// '<' is not in this set: inside a tag it is an ordinary character, so TextTokens has to test for
// it itself.
inline bool IsTokenEnd(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '"' || c == '/' || c == '=' ||
           c == '>';
}

class Parser {
public:
    Parser(const char *text, size_t size) : m_at(text), m_end(text + size) {}

    bool Document(sXmlNode &root) {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\r' || *m_at == '\n'))
            ++m_at;
        if (m_at >= m_end || *m_at != '<')
            return false;
        ++m_at;
        bool closed = false;
        if (!Tag(root, closed))
            return false;
        // The document node's children run to the end of the text; a closing
        // tag of its own ends it early.
        return closed || Children(root, 0, true);
    }

private:
    // The attribute list of a tag, after its '<'. Sets `closed` for "/>".
    bool Tag(sXmlNode &node, bool &closed) {
        closed = false;
        while (m_at < m_end) {
            const char c = *m_at;
            // Quotes count as blanks, so they do not hold a value together: n="a b" gives n with
            // the value a, then a second attribute b that takes a position of its own.
            if (c == ' ' || c == '\t' || c == '"') {
                ++m_at;
            } else if (c == '\r' || c == '\n') {
                return false; // a tag must stay on one line
            } else if (c == '>') {
                ++m_at;
                return true;
            } else if (c == '/') {
                if (m_at + 1 < m_end && m_at[1] == '>') {
                    m_at += 2;
                    closed = true;
                    return true;
                }
                ++m_at;
            } else if (c == '=') {
                ++m_at; // a value without a name
            } else {
                // The first token of a tag is stored like the rest, which puts the element name at
                // position 0. For <p x=5 y=-3>, Int(1) is 5 and Int(2) is -3.
                sXmlAttribute a;
                a.name = m_at;
                while (m_at < m_end && !IsTokenEnd(*m_at))
                    ++m_at;
                a.nameLength = static_cast<int>(m_at - a.name);
                if (m_at < m_end && *m_at == '=') {
                    ++m_at;
                    while (m_at < m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '"'))
                        ++m_at;
                    // Set even when nothing follows the '=': for <p x=> the value has length 0 but
                    // is not null, so Int gives 0 instead of reading the name.
                    a.value = m_at;
                    while (m_at < m_end && !IsTokenEnd(*m_at))
                        ++m_at;
                    a.valueLength = static_cast<int>(m_at - a.value);
                }
                node.attributes.push_back(a);
            }
        }
        return false; // cut off by the end of the text
    }

    // Fills the node until its closing tag, whose name is not compared with the opening one.
    // Running out of text is a proper end for the document node alone; an element still open there
    // fails the whole parse.
    bool Children(sXmlNode &node, int depth, bool isDocument) {
        while (m_at < m_end) {
            const char c = *m_at;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '"') {
                ++m_at;
            } else if (c == '<' && m_at + 1 < m_end && m_at[1] == '/') {
                // Closes the current node; the rest of the line goes with it.
                while (m_at < m_end && *m_at != '\n')
                    ++m_at;
                return true;
            } else if (c == '<') {
                ++m_at;
                // The document node has depth 0, so elements nested 32 deep pass and the 33rd
                // level is refused.
                if (depth + 1 > kMaxDepth)
                    return false;
                node.children.emplace_back();
                bool closed = false;
                // The reference from back() stays valid during the recursion, because the nested
                // calls append to the child's own lists and not to this one.
                if (!Tag(node.children.back(), closed))
                    return false;
                if (!closed && !Children(node.children.back(), depth + 1, false))
                    return false;
            } else {
                // Text inside an element reads as more of its attributes.
                const char *before = m_at;
                TextTokens(node);
                if (m_at == before)
                    ++m_at;
            }
        }
        return isDocument;
    }

    // Attribute tokens of text content, up to the next '<' or line break.
    void TextTokens(sXmlNode &node) {
        while (m_at < m_end && *m_at != '<' && *m_at != '\r' && *m_at != '\n') {
            const char c = *m_at;
            // Unlike in a tag, '=' merely separates here: the text a=5 adds two attributes, a and
            // 5, neither with a value.
            if (c == ' ' || c == '\t' || c == '"' || c == '/' || c == '=' || c == '>') {
                ++m_at;
                continue;
            }
            sXmlAttribute a;
            a.name = m_at;
            while (m_at < m_end && !IsTokenEnd(*m_at) && *m_at != '<')
                ++m_at;
            a.nameLength = static_cast<int>(m_at - a.name);
            node.attributes.push_back(a);
        }
    }

    const char *m_at;
    const char *m_end;
};

} // namespace

// Reads an optional sign and the digits after it, and stops at the first other character: "12px"
// gives 12.
int sXmlNode::Int(int position) const {
    if (!Has(position))
        return 0;
    const sXmlAttribute &a = attributes[position];
    const char *p = a.value ? a.value : a.name;
    const int n = a.value ? a.valueLength : a.nameLength;
    int i = 0;
    bool negative = false;
    if (i < n && (p[i] == '-' || p[i] == '+')) {
        negative = p[i] == '-';
        ++i;
    }
    long long v = 0;
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
        v = v * 10 + (p[i] - '0');
        // Clamping after every digit keeps v far inside long long however long the digit run is.
        if (v > 2147483647LL)
            v = 2147483647LL;
    }
    return static_cast<int>(negative ? -v : v);
}

bool sXmlNode::Word(int position, char *buffer, size_t size) const {
    if (!Has(position) || !buffer || size == 0)
        return false;
    const sXmlAttribute &a = attributes[position];
    const char *p = a.value ? a.value : a.name;
    const size_t n = static_cast<size_t>(a.value ? a.valueLength : a.nameLength);
    // Counts the terminating zero, so the 260-byte sheet field takes names of up to 259
    // characters. On failure the buffer is left untouched.
    if (n + 1 > size)
        return false;
    std::memcpy(buffer, p, n);
    buffer[n] = 0;
    return true;
}

bool xmlParse(const char *text, size_t size, sXmlNode &root) {
    root = sXmlNode();
    if (!text)
        return false;
    Parser parser(text, size);
    if (!parser.Document(root)) {
        root = sXmlNode();
        return false;
    }
    return true;
}

bool sprReadSidecar(const sXmlNode &document, sSidecar &out) {
    out = sSidecar();
    if (document.children.empty())
        return false;
    // Later children of the document are ignored. The levels below are fixed: animation, frame,
    // piece.
    const sXmlNode &animation = document.children.front();
    out.frameTime = animation.Int(3);
    for (const sXmlNode &frame : animation.children) {
        std::vector<sSidecarPiece> pieces;
        for (const sXmlNode &element : frame.children) {
            sSidecarPiece piece;
            // A sheet name too long for the field is skipped and counted in the same way as a
            // missing one.
            if (!element.Word(10, piece.sheet, sizeof piece.sheet)) {
                ++out.skippedPieces;
                continue;
            }
            piece.sheetX = element.Int(1);
            piece.sheetY = element.Int(2);
            piece.width = element.Int(3);
            piece.height = element.Int(4);
            piece.frameX = element.Int(6);
            piece.frameY = element.Int(7);
            piece.frameWidth = element.Int(8);
            piece.frameHeight = element.Int(9);
            pieces.push_back(piece);
        }
        // A frame without usable pieces is still added, so the frames after it keep their numbers.
        out.frames.push_back(std::move(pieces));
    }
    return true;
}
