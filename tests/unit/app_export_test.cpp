// The two clipboard texts, character for character.
#include <functional>
#include <string>

#include "app_fixture.h"

namespace {
// Sets the capture to a w x h black-and-white image whose pixel (x, y) is white where white(x, y).
void setCapture(ofApp& app, int w, int h, const std::function<bool(int, int)>& white) {
    // One byte per pixel, row by row, so pixel (x, y) sits at y * w + x; the sizes are multiplied
    // as size_t so a large w * h cannot overflow int.
    std::vector<unsigned char> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = white(x, y) ? 255 : 0;
    // The export reads captureImage directly, so each case sets it here and skips taking a capture
    // from a picture.
    app.captureImage.setFromPixels(px.data(), w, h, OF_IMAGE_GRAYSCALE);
}

const auto allWhite = [](int, int) { return true; };
const auto allBlack = [](int, int) { return false; };
const auto diagonal = [](int x, int y) { return x == y; };

// One case of the byte-for-byte test: the capture's size and contents and both texts in full, with
// CRLF line endings.
struct ExportCase {
    const char* name;
    int w, h;
    std::function<bool(int, int)> white;
    std::string cArray;
    std::string quillo;
};
}  // namespace

TEST_F(AppTest, ExportTextsMatchByteForByte) {
    const std::string ff16 = repeat("0xff, ", 16);
    const ExportCase cases[] = {
        {"8x8 black", 8, 8, allBlack,
         "{\r\n\t//width = 8, height = 8\r\n\t" + repeat("0x00, ", 8) + "\r\n};\r\n",
         "clear\r\nbitmap 0 0 8 8\r\n.x 0000000000000000\r\n"},
        {"8x8 diagonal", 8, 8, diagonal,
         "{\r\n\t//width = 8, height = 8\r\n\t0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, \r\n};\r\n",
         "clear\r\nbitmap 0 0 8 8\r\n.x 0102040810204080\r\n"},
        {"16x16 diagonal", 16, 16, diagonal,
         "{\r\n\t//width = 16, height = 16\r\n"
         "\t0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, \r\n"
         "\t0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, \r\n"
         "};\r\n",
         "clear\r\nbitmap 0 0 16 16\r\n.x 0102040810204080000000000000000000000000000000000102040810204080\r\n"},
        {"12x10 white", 12, 10, allWhite,
         "{\r\n\t//width = 12, height = 10\r\n\t" + repeat("0xff, ", 12) + repeat("0x03, ", 4) + "\r\n\t" +
             repeat("0x03, ", 8) + "\r\n};\r\n",
         "clear\r\nbitmap 0 0 12 10\r\n.x " + repeat("ff", 12) + repeat("03", 12) + "\r\n"},
        {"1x1 white", 1, 1, allWhite, "{\r\n\t//width = 1, height = 1\r\n\t0x01, \r\n};\r\n",
         "clear\r\nbitmap 0 0 1 1\r\n.x 01\r\n"},
        {"1x1 black", 1, 1, allBlack, "{\r\n\t//width = 1, height = 1\r\n\t0x00, \r\n};\r\n",
         "clear\r\nbitmap 0 0 1 1\r\n.x 00\r\n"},
        {"8x8 checkerboard", 8, 8, [](int x, int y) { return (x + y) % 2 == 0; },
         "{\r\n\t//width = 8, height = 8\r\n\t0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, \r\n};\r\n",
         "clear\r\nbitmap 0 0 8 8\r\n.x 55aa55aa55aa55aa\r\n"},
        {"8x8 top half", 8, 8, [](int, int y) { return y < 4; },
         "{\r\n\t//width = 8, height = 8\r\n\t" + repeat("0x0f, ", 8) + "\r\n};\r\n",
         "clear\r\nbitmap 0 0 8 8\r\n.x 0f0f0f0f0f0f0f0f\r\n"},
        {"20x16 white", 20, 16, allWhite,
         "{\r\n\t//width = 20, height = 16\r\n\t" + ff16 + "\r\n\t" + ff16 + "\r\n\t" + repeat("0xff, ", 8) +
             "\r\n};\r\n",
         "clear\r\nbitmap 0 0 20 16\r\n.x " + repeat("ff", 32) + "\r\n.x " + repeat("ff", 8) + "\r\n"},
        {"10x12 white", 10, 12, allWhite,
         "{\r\n\t//width = 10, height = 12\r\n\t" + repeat("0xff, ", 10) + repeat("0x0f, ", 6) + "\r\n\t" +
             repeat("0x0f, ", 4) + "\r\n};\r\n",
         "clear\r\nbitmap 0 0 10 12\r\n.x " + repeat("ff", 10) + repeat("0f", 10) + "\r\n"},
        {"16x8 exactly one C line", 16, 8, allWhite, "{\r\n\t//width = 16, height = 8\r\n\t" + ff16 + "\r\n};\r\n",
         "clear\r\nbitmap 0 0 16 8\r\n.x " + repeat("ff", 16) + "\r\n"},
        {"32x8 exactly one Quillo line", 32, 8, allWhite,
         "{\r\n\t//width = 32, height = 8\r\n\t" + ff16 + "\r\n\t" + ff16 + "\r\n};\r\n",
         "clear\r\nbitmap 0 0 32 8\r\n.x " + repeat("ff", 32) + "\r\n"},
    };
    for (const ExportCase& c : cases) {
        setCapture(*app, c.w, c.h, c.white);
        app->copyCcodeClicked();
        EXPECT_EQ(clipboard(), c.cArray) << c.name;
        app->copyQuilloClicked();
        EXPECT_EQ(clipboard(), c.quillo) << c.name;
    }
}

TEST_F(AppTest, ExportTextLengths) {
    // A length of 0 leaves that text unchecked for that size. For 128x64, Quillo gives 7 bytes of
    // "clear", 19 of the bitmap line and 32 lines of 69 bytes (".x ", 64 hex digits, CRLF): 2234.
    const struct { int w, h; size_t cLen, quilloLen; } cases[] = {
        {0, 0, 33, 23}, {8, 8, 84, 44}, {16, 16, 233, 0}, {12, 10, 185, 0}, {1, 1, 42, 0},
        {20, 16, 0, 115}, {10, 12, 0, 70}, {128, 64, 6372, 2234},
    };
    for (const auto& c : cases) {
        // A cleared capture exports as width 0 and height 0, the 33- and 23-byte texts that
        // ExportBeforeTheFirstCapture spells out.
        if (c.w == 0) app->captureImage.clear();
        else setCapture(*app, c.w, c.h, allWhite);
        app->copyCcodeClicked();
        if (c.cLen) {
            EXPECT_EQ(clipboard().size(), c.cLen) << c.w << "x" << c.h;
        }
        app->copyQuilloClicked();
        if (c.quilloLen) {
            EXPECT_EQ(clipboard().size(), c.quilloLen) << c.w << "x" << c.h;
        }
    }
}

// The fixture's app has taken no capture yet, and both texts then keep only their header lines.
TEST_F(AppTest, ExportBeforeTheFirstCapture) {
    app->copyCcodeClicked();
    EXPECT_EQ(clipboard(), "{\r\n\t//width = 0, height = 0\r\n};\r\n");
    app->copyQuilloClicked();
    EXPECT_EQ(clipboard(), "clear\r\nbitmap 0 0 0 0\r\n");
}

// For a 128x64 frame, byte (y / 8) * 128 + x holds the pixel in bit y % 8: probe (5, 13) lands in
// byte 128 + 5 = 133, bit 5.
TEST_F(AppTest, FullFramePagesAndByteOrder) {
    // A single white pixel per probe position shows which byte and bit it lands in.
    const struct { int x, y; size_t byteIndex; int bit; } probes[] = {
        {0, 0, 0, 0}, {127, 7, 127, 7}, {0, 8, 128, 0}, {127, 63, 1023, 7}, {5, 13, 133, 5},
    };
    for (const auto& p : probes) {
        setCapture(*app, 128, 64, [&](int x, int y) { return x == p.x && y == p.y; });
        app->copyQuilloClicked();
        const std::string text = clipboard();
        // Data lines start after the two header lines; each holds 32 bytes.
        std::string hex;
        // Joins the hex of every ".x" line; 128 x 64 pixels at 8 to a byte make 1024 bytes, or
        // 2048 hex digits.
        size_t at = text.find(".x ");
        while (at != std::string::npos) {
            const size_t end = text.find("\r\n", at);
            hex += text.substr(at + 3, end - at - 3);
            at = text.find(".x ", end);
        }
        ASSERT_EQ(hex.size(), 2048u);
        for (size_t i = 0; i < 1024; ++i) {
            // Every byte but the probe's must be 0, so a pixel that lands in two places or in the
            // wrong one fails.
            const int byte = std::stoi(hex.substr(2 * i, 2), nullptr, 16);
            EXPECT_EQ(byte, i == p.byteIndex ? 1 << p.bit : 0) << "probe " << p.x << "," << p.y << " byte " << i;
        }
    }
}

TEST_F(AppTest, CapturedFromThePictureThenExported) {
    // Two clicks give one text, and a capture smaller than the frame exports its own size.
    loadUniform(100, 30, 255);
    // The 128x64 frame is centred on the pointer, x 80 - 64 to 80 + 64 and y 20 - 32 to 20 + 32,
    // and only its overlap with the 100x30 picture, x 16 to 100 and y 0 to 30, is captured.
    ofEvents().notifyMouseMoved(80, 20);  // frame 16..144 x -12..52: 84 x 30 on the picture
    // Return takes the capture; the header lines below show it clipped to 84 x 30, not the 128 x
    // 64 frame.
    ofEvents().notifyKeyPressed(OF_KEY_RETURN);
    app->copyCcodeClicked();
    const std::string first = clipboard();
    // A second copy must give the same text, so copying does not change the capture.
    app->copyCcodeClicked();
    EXPECT_EQ(clipboard(), first);
    EXPECT_EQ(first.substr(0, 30), "{\r\n\t//width = 84, height = 30\r");
    app->copyQuilloClicked();
    EXPECT_EQ(clipboard().substr(0, 25), "clear\r\nbitmap 0 0 84 30\r\n");
}
