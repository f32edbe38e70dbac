// The window interface. Without a real window (unit tests) the current
// window is a headless one whose clipboard is an in-memory string.
#pragma once
#include <string>

class ofAppBaseWindow {
public:
    virtual ~ofAppBaseWindow() = default;
    virtual void setWindowShape(int w, int h) = 0;
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    virtual void setClipboardString(const std::string& text) = 0;
    virtual std::string getClipboardString() = 0;
};

class ofAppNoWindow : public ofAppBaseWindow {
public:
    void setWindowShape(int w, int h) override { width_ = w; height_ = h; }
    int getWidth() const override { return width_; }
    int getHeight() const override { return height_; }
    void setClipboardString(const std::string& text) override { clipboard_ = text; }
    std::string getClipboardString() override { return clipboard_; }

private:
    int width_ = 1024, height_ = 768;
    std::string clipboard_;
};
