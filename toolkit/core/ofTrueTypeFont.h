// TrueType text through FreeType: glyphs are rasterised once into an atlas
// that is uploaded lazily, like an image's texture.
#pragma once
#include <memory>
#include <string>

class ofTrueTypeFont {
public:
    ofTrueTypeFont();
    ~ofTrueTypeFont();
    ofTrueTypeFont(const ofTrueTypeFont&) = delete;
    ofTrueTypeFont& operator=(const ofTrueTypeFont&) = delete;

    // Resolution for fonts loaded afterwards with dpi 0 (the default is 96).
    static void setGlobalDpi(int dpi);

    // Loads the font file (a name relative to the data folder, or absolute).
    // On failure logs "loadFontFace(): couldn't find font \"name\"" under
    // "ofTrueTypeFont" and stays unloaded.
    bool load(const std::string& filename, int fontSize, bool antialiased = true, bool fullCharacterSet = true,
              bool makeContours = false, float simplifyAmt = 0.3f, int dpi = 0);
    bool isLoaded() const;

    // Draws text in the current colour; x is the left end, y the baseline.
    // Logs "drawString(): font not allocated" when not loaded.
    void drawString(const std::string& text, float x, float y);
    float stringWidth(const std::string& text) const;
    float getLineHeight() const;
    float getAscender() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
