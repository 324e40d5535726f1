/*
 * Checks the two steps that turn sidecar text into sprite frames: xmlParse builds a tree of
 * sXmlNode, then sprReadSidecar reads frames and pieces from it. Values are found by their
 * position in the tag rather than by attribute name, so the tests pin down how text is split into
 * tokens as well as the resulting numbers. Broken input must fail at both steps.
 */
#include "engine/gfx/sprite_sidecar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// As our sidecar writer writes them: every attribute name="value", each tag
// on one line.
const char *kSidecar =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<animation name=\"hero\" frames=\"2\" time=\"80\">\r\n"
    "  <frame index=\"0\">\r\n"
    "    <piece sx=\"0\" sy=\"0\" w=\"32\" h=\"-16\" skip=\"0\" fx=\"1\" fy=\"2\" fw=\"40\" "
    "fh=\"48\" sheet=\"3\"/>\r\n"
    "    <piece sx=\"32\" sy=\"0\" w=\"8\" h=\"8\" skip=\"0\" fx=\"0\" fy=\"0\" fw=\"40\" "
    "fh=\"48\"/>\r\n"
    "  </frame>\r\n"
    "  <frame index=\"1\">\r\n"
    "    <piece sx=\"40\" sy=\"8\" w=\"-32\" h=\"16\" skip=\"0\" fx=\"4\" fy=\"5\" fw=\"40\" "
    "fh=\"48\" sheet=\"@sheets\"/>\r\n"
    "  </frame>\r\n"
    "</animation>\r\n";

TEST(SpriteSidecarTest, FramesAndPiecesByAttributePosition) {
    sXmlNode doc;
    ASSERT_TRUE(xmlParse(kSidecar, std::strlen(kSidecar), doc));
    char name[16];
    ASSERT_TRUE(doc.Word(0, name, sizeof name));
    // Word 0 is the tag name, and the first tag in the text is the document node itself, here the
    // XML declaration.
    EXPECT_STREQ(name, "?xml");
    sSidecar sidecar;
    ASSERT_TRUE(sprReadSidecar(doc, sidecar));
    EXPECT_EQ(sidecar.frameTime, 80);
    ASSERT_EQ(sidecar.frames.size(), 2u);
    // Positions count values after the tag name: sx is 1, w is 3, fh is 9 and sheet is 10. The
    // second piece stops at 9, so it is dropped and counted without failing the read.
    ASSERT_EQ(sidecar.frames[0].size(), 1u) << "a piece without position 10 is skipped";
    EXPECT_EQ(sidecar.skippedPieces, 1);
    const sSidecarPiece &p = sidecar.frames[0][0];
    EXPECT_EQ(p.width, 32);
    EXPECT_EQ(p.height, -16);
    EXPECT_EQ(p.frameX, 1);
    EXPECT_EQ(p.frameY, 2);
    EXPECT_EQ(p.frameWidth, 40);
    EXPECT_EQ(p.frameHeight, 48);
    EXPECT_STREQ(p.sheet, "3");
    const sSidecarPiece &q = sidecar.frames[1][0];
    EXPECT_EQ(q.sheetX, 40);
    // Negative sizes keep their sign through the read.
    EXPECT_EQ(q.width, -32);
    EXPECT_STREQ(q.sheet, "@sheets");
}

TEST(SpriteSidecarTest, BrokenTextsFailTheParse) {
    const std::string whole = kSidecar;
    const std::string cases[] = {
        "", "no tag at all",
        "<?xml version=\"1.0\"?>\n<animation a=\"1\"\n time=\"80\">\n</animation>\n", // tag over a
                                                                                      // line
        whole.substr(0, whole.find("fh=\"48\" sheet=\"3\"")), // cut in a tag
        whole.substr(0, whole.find("</frame>")),              // unclosed
        std::string(200, '<'),                                // too deep
    };
    for (const std::string &text : cases) {
        sXmlNode doc;
        EXPECT_FALSE(xmlParse(text.data(), text.size(), doc)) << text;
        // No partial tree survives a failure, even when whole tags came before the cut.
        EXPECT_TRUE(doc.children.empty());
        sSidecar sidecar;
        EXPECT_FALSE(sprReadSidecar(doc, sidecar));
    }
}

TEST(SpriteSidecarTest, TokensEndWhereTheReaderEndsThem) {
    // Values end at '/', so a path splits into two positions; text inside an
    // element reads as more attributes; a self-closed element has no children.
    const char *text = "<doc>\n<a b=data/x.png c= \"7\">words here</a>\n<e/>\n";
    sXmlNode doc;
    // The first tag needs no closing tag: doc stays open, and a and e become its children.
    ASSERT_TRUE(xmlParse(text, std::strlen(text), doc));
    ASSERT_EQ(doc.children.size(), 2u);
    const sXmlNode &a = doc.children[0];
    char w[32];
    // The words of this node are a, data, x.png, 7, words, here; attribute names are not counted,
    // and the space before the quoted 7 adds no position.
    ASSERT_TRUE(a.Word(1, w, sizeof w));
    EXPECT_STREQ(w, "data");
    ASSERT_TRUE(a.Word(2, w, sizeof w));
    EXPECT_STREQ(w, "x.png");
    EXPECT_EQ(a.Int(3), 7);
    ASSERT_TRUE(a.Word(4, w, sizeof w));
    EXPECT_STREQ(w, "words");
    // Three bytes cannot hold the five letters and terminator, and Word reports that by returning
    // false.
    EXPECT_FALSE(a.Word(4, w, 3)) << "does not fit";
    // A position past the last word reads as 0, the same as a stored zero.
    EXPECT_EQ(a.Int(99), 0);
    EXPECT_TRUE(doc.children[1].children.empty());
}

} // namespace
