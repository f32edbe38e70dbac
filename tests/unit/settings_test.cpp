// The panels' settings files, through the application's own panels: what a
// save writes, and what a load sets and runs, in which order.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <sstream>

#include "app_fixture.h"

namespace fs = std::filesystem;

namespace {

const char* kImageFile = "settings-image.xml";
const char* kFocusFile = "settings-focus.xml";
const char* kCaptureFile = "settings-capture.xml";

const char* kImageAtStart =
    "<Image>\n\t<Contrast>1</Contrast>\n\t<Brightness>0</Brightness>\n\t<Scale>1</Scale>\n</Image>\n";
const char* kFocusAtStart =
    "<Crop_image>\n"
    "\t<Width>128</Width>\n"
    "\t<Height>64</Height>\n"
    "\t<Dithering_Method>\n"
    "\t\t<_1_Bayer>0</_1_Bayer>\n"
    "\t\t<_2_Floyd-Steinberg>0</_2_Floyd-Steinberg>\n"
    "\t\t<_3_Atkinson>1</_3_Atkinson>\n"
    "\t</Dithering_Method>\n"
    "</Crop_image>\n";

// Records, after the application's own listeners, which parameters were set.
struct Recorder {
    std::vector<std::string> calls;
    void contrast(float&) { calls.push_back("Contrast"); }
    void brightness(int&) { calls.push_back("Brightness"); }
    void scale(float&) { calls.push_back("Scale"); }
    void width(int&) { calls.push_back("Width"); }
    void height(int&) { calls.push_back("Height"); }
    void bayer(bool&) { calls.push_back("Bayer"); }
    void floyd(bool&) { calls.push_back("Floyd"); }
    void atkinson(bool&) { calls.push_back("Atkinson"); }
};

}  // namespace

class SettingsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        rec = Recorder();
        dir.emplace();  // after setup, which reads the fonts from the usual data folder
        ofApp& a = *app;
        ofAddListener(a.imgContrast.parameterChangedE(), &rec, &Recorder::contrast, 300);
        ofAddListener(a.imgBrightness.parameterChangedE(), &rec, &Recorder::brightness, 300);
        ofAddListener(a.imgScale.parameterChangedE(), &rec, &Recorder::scale, 300);
        ofAddListener(a.focusWidth.parameterChangedE(), &rec, &Recorder::width, 300);
        ofAddListener(a.focusHeight.parameterChangedE(), &rec, &Recorder::height, 300);
        ofAddListener(a.ditherBayer.parameterChangedE(), &rec, &Recorder::bayer, 300);
        ofAddListener(a.ditherFloyd.parameterChangedE(), &rec, &Recorder::floyd, 300);
        ofAddListener(a.ditherAtkinson.parameterChangedE(), &rec, &Recorder::atkinson, 300);
        logged.clear();
    }
    void TearDown() override {
        dir.reset();
        AppTest::TearDown();
    }

    void write(const char* name, const std::string& text) { dir->writeText(name, text); }
    std::string read(const char* name) { return dir->readText(name); }
    // Everything a load may change, as one comparable text.
    std::string state() {
        ofApp& a = *app;
        std::ostringstream s;
        s << a.imgContrast.get() << ' ' << a.imgBrightness.get() << ' ' << a.imgScale.get() << ' '
          << a.focusWidth.get() << ' ' << a.focusHeight.get() << ' ' << a.ditherBayer.get()
          << a.ditherFloyd.get() << a.ditherAtkinson.get() << ' ' << a.ditherMethod << ' '
          << a.focusRect.width << 'x' << a.focusRect.height;
        return s.str();
    }

    Recorder rec;
    std::optional<TempDataFolder> dir;
};

TEST_F(SettingsTest, FilesWrittenRightAfterStartUp) {
    app->imagePanel.saveToFile(kImageFile);
    app->focusPanel.saveToFile(kFocusFile);
    app->capturePanel.saveToFile(kCaptureFile);
    EXPECT_EQ(read(kImageFile), kImageAtStart);
    EXPECT_EQ(read(kFocusFile), kFocusAtStart);
    EXPECT_EQ(read(kCaptureFile), "<Copy_as___/>\n");
    // No file existed: each save said so once, and nothing else.
    const std::vector<std::string> expected = {
        "ofXml: couldn't load, \"settings-image.xml\" not found",
        "ofXml: couldn't load, \"settings-focus.xml\" not found",
        "ofXml: couldn't load, \"settings-capture.xml\" not found",
    };
    EXPECT_EQ(logged.lines, expected);
    EXPECT_TRUE(rec.calls.empty());

    // A second save finds the file and writes it unchanged.
    logged.clear();
    app->focusPanel.saveToFile(kFocusFile);
    app->capturePanel.saveToFile(kCaptureFile);
    EXPECT_EQ(read(kFocusFile), kFocusAtStart);
    EXPECT_EQ(read(kCaptureFile), "<Copy_as___/>\n");
    EXPECT_TRUE(logged.lines.empty());

    // Loading the "Copy as..." file changes nothing.
    const std::string before = state();
    app->capturePanel.loadFromFile(kCaptureFile);
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(SettingsTest, UnknownElementsSurviveSavesInTheirPlace) {
    write(kFocusFile,
          "<Crop_image>\n\t<Note>mine</Note>\n\t<Height>8</Height>\n"
          "\t<Dithering_Method>\n\t\t<_9_Other>5</_9_Other>\n\t</Dithering_Method>\n</Crop_image>\n");
    const std::string saved =
        "<Crop_image>\n"
        "\t<Note>mine</Note>\n"
        "\t<Height>64</Height>\n"
        "\t<Dithering_Method>\n"
        "\t\t<_9_Other>5</_9_Other>\n"
        "\t\t<_1_Bayer>0</_1_Bayer>\n"
        "\t\t<_2_Floyd-Steinberg>0</_2_Floyd-Steinberg>\n"
        "\t\t<_3_Atkinson>1</_3_Atkinson>\n"
        "\t</Dithering_Method>\n"
        "\t<Width>128</Width>\n"
        "</Crop_image>\n";
    app->focusPanel.saveToFile(kFocusFile);
    EXPECT_EQ(read(kFocusFile), saved);
    app->focusPanel.saveToFile(kFocusFile);
    EXPECT_EQ(read(kFocusFile), saved);
    EXPECT_TRUE(logged.lines.empty());
}

TEST_F(SettingsTest, FloatRoundTripsInSixDigits) {
    app->imgContrast.set(1.2345678f);
    app->imagePanel.saveToFile(kImageFile);
    EXPECT_EQ(read(kImageFile),
              "<Image>\n\t<Contrast>1.23457</Contrast>\n\t<Brightness>0</Brightness>\n\t<Scale>1</Scale>\n</Image>\n");
    app->imgContrast.set(1.0f);
    rec.calls.clear();
    app->imagePanel.loadFromFile(kImageFile);
    EXPECT_EQ(app->imgContrast.get(), 1.23457f);
    // Equal values still run their listeners, in the panel's order.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"Contrast", "Brightness", "Scale"}));
}

TEST_F(SettingsTest, LoadSetsWhatTheFileHoldsInOrder) {
    struct Case {
        const char* name;
        const char* file;
        const char* text;
        std::vector<std::string> calls;
        std::string state;  // contrast brightness scale width height boxes method frame
    } cases[] = {
        {"all three methods", kFocusFile,
         "<Crop_image><Dithering_Method><_1_Bayer>0</_1_Bayer><_2_Floyd-Steinberg>0</_2_Floyd-Steinberg>"
         "<_3_Atkinson>0</_3_Atkinson></Dithering_Method></Crop_image>",
         {"Bayer", "Floyd", "Atkinson"}, "1 0 1 128 64 001 2 128x64"},
        {"only Floyd, stored 0", kFocusFile,
         "<Crop_image><Dithering_Method><_2_Floyd-Steinberg>0</_2_Floyd-Steinberg></Dithering_Method></Crop_image>",
         {"Floyd"}, "1 0 1 128 64 010 1 128x64"},
        {"sizes outside the ranges", kFocusFile,
         "<Crop_image><Width>300</Width><Height>100</Height></Crop_image>",
         {"Height", "Width", "Height"}, "1 0 1 300 104 001 2 300x104"},
        {"no Brightness", kImageFile, "<Image><Contrast>1.5</Contrast><Scale>0.5</Scale></Image>",
         {"Contrast", "Scale"}, "1.5 0 0.5 128 64 001 2 128x64"},
        {"not numbers", kImageFile,
         "<Image><Contrast>abc</Contrast><Brightness></Brightness><Scale> </Scale></Image>",
         {}, "1 0 1 128 64 001 2 128x64"},
        {"leading blanks, trailing junk", kImageFile,
         "<Image><Contrast> 0.75x</Contrast><Brightness>-12.9</Brightness><Scale>8</Scale></Image>",
         {"Contrast", "Brightness", "Scale"}, "0.75 -12 8 128 64 001 2 128x64"},
        {"the group under another root", kImageFile, "<All><Image><Brightness>5</Brightness></Image></All>",
         {"Brightness"}, "1 5 1 128 64 001 2 128x64"},
        {"another panel's file", kImageFile, kFocusAtStart, {}, "1 0 1 128 64 001 2 128x64"},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        write(c.file, c.text);
        (c.file == kImageFile ? app->imagePanel : app->focusPanel).loadFromFile(c.file);
        EXPECT_EQ(rec.calls, c.calls) << c.name;
        EXPECT_EQ(state(), c.state) << c.name;
        EXPECT_TRUE(logged.lines.empty()) << c.name;
    }
}

TEST_F(SettingsTest, UnreadableFilesChangeNothing) {
    struct Case {
        const char* name;
        const char* contents;  // null: no file
        std::string text;
        std::string line;  // the whole line, or its start when it ends in ':'
    } cases[] = {
        {"missing", nullptr, "", "ofXml: couldn't load, \"settings-image.xml\" not found"},
        {"garbled", "x", "<Image><Contrast>2</Contrast><Brightness>5", "ofXml: parse error:"},
        {"binary", "x", std::string("\0\xff\x01<Image/>", 11), "ofXml: parse error:"},
        {"billion laughs", "x", billionLaughs(), "ofXml: parse error: document type declarations are not accepted"},
        {"larger than 1 MiB", "x", "<Image><Contrast>2</Contrast>" + std::string(1 << 20, ' ') + "</Image>",
         "ofXml: parse error: file is larger than 1048576 bytes"},
    };
    const std::string before = state();
    for (const Case& c : cases) {
        logged.clear();
        fs::remove(dir->path / kImageFile);
        if (c.contents) write(kImageFile, c.text);
        app->imagePanel.loadFromFile(kImageFile);
        EXPECT_EQ(state(), before) << c.name;
        EXPECT_TRUE(rec.calls.empty()) << c.name;
        ASSERT_EQ(logged.lines.size(), 1u) << c.name;
        if (c.line.back() == ':')
            EXPECT_EQ(logged.lines[0].rfind(c.line + " ", 0), 0u) << c.name << ": " << logged.lines[0];
        else
            EXPECT_EQ(logged.lines[0], c.line) << c.name;
    }

    // A file removed after a save and a load is missing again: nothing changes.
    app->imagePanel.saveToFile(kImageFile);
    app->imagePanel.loadFromFile(kImageFile);
    fs::remove(dir->path / kImageFile);
    app->imgBrightness.set(9);
    rec.calls.clear();
    logged.clear();
    app->imagePanel.loadFromFile(kImageFile);
    EXPECT_EQ(app->imgBrightness.get(), 9);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(logged.lines, std::vector<std::string>{"ofXml: couldn't load, \"settings-image.xml\" not found"});
}

TEST_F(SettingsTest, SaveOverAnUnreadableFileWritesThePanelAlone) {
    write(kImageFile, "<Image><Contrast>2</Cont");
    app->imagePanel.saveToFile(kImageFile);
    EXPECT_EQ(read(kImageFile), kImageAtStart);
    ASSERT_EQ(logged.lines.size(), 1u);
    EXPECT_EQ(logged.lines[0].rfind("ofXml: parse error: ", 0), 0u);
}

namespace {
// A file system that takes only the first few bytes of any file, as a full
// disk would: a write beyond them fails (EFBIG, the signal ignored).
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small = {bytes, old_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_;
    void (*oldHandler_)(int);
};
}  // namespace

// Every state the file's place can be in, and what a save must leave there:
// the new text, or the old entry exactly as it was and the "couldn't save"
// line. No save blocks, and none leaves a temporary file behind.
TEST_F(SettingsTest, SaveReplacesTheFileWholeOrNotAtAll) {
    const std::string old = "<Image>\n\t<Note>mine</Note>\n\t<Brightness>5</Brightness>\n</Image>\n";
    const std::string saved =
        "<Image>\n\t<Note>mine</Note>\n\t<Brightness>7</Brightness>\n\t<Contrast>1</Contrast>\n"
        "\t<Scale>1</Scale>\n</Image>\n";
    const std::string notFound = "ofXml: couldn't load, \"settings-image.xml\" not found";
    const std::string notSaved = "ofXml: couldn't save, \"settings-image.xml\"";
    const fs::path root = dir->path, file = root / kImageFile, other = root / "elsewhere.xml";
    struct stat before {};
    struct Case {
        const char* name;
        std::function<void()> make;
        bool fullDisk;
        std::vector<std::string> log;
        std::function<void()> check;
    } cases[] = {
        {"no file", [] {}, false, {notFound},
         [&] {
             EXPECT_EQ(read(kImageFile),
                       "<Image>\n\t<Contrast>1</Contrast>\n\t<Brightness>7</Brightness>\n\t<Scale>1</Scale>\n</Image>\n");
         }},
        {"a file of mode 0640",
         [&] {
             write(kImageFile, old);
             chmod(file.c_str(), 0640);
             // Given away where permitted (as root), so that the owner is checked too.
             if (chown(file.c_str(), 1, 1) != 0) {}
             stat(file.c_str(), &before);
         },
         false, {},
         [&] {
             EXPECT_EQ(read(kImageFile), saved);
             struct stat now {};
             stat(file.c_str(), &now);
             EXPECT_EQ(now.st_mode & 07777, 0640u);
             EXPECT_EQ(now.st_uid, before.st_uid);
             EXPECT_EQ(now.st_gid, before.st_gid);
         }},
        {"a full disk", [&] { write(kImageFile, old); }, true, {notSaved},
         [&] { EXPECT_EQ(read(kImageFile), old); }},
        {"a FIFO", [&] { mkfifo(file.c_str(), 0644); }, false, {notFound, notSaved},
         [&] { EXPECT_TRUE(fs::is_fifo(fs::symlink_status(file))); }},
        {"a folder", [&] { fs::create_directory(file); }, false, {notFound, notSaved},
         [&] { EXPECT_TRUE(fs::is_directory(file) && fs::is_empty(file)); }},
        {"a link to /dev/full", [&] { fs::create_symlink("/dev/full", file); }, false, {notFound, notSaved},
         [&] { EXPECT_EQ(fs::read_symlink(file), "/dev/full"); }},
        {"a link to a file",
         [&] {
             write("elsewhere.xml", old);
             fs::create_symlink(other, file);
         },
         false, {},
         [&] {
             EXPECT_EQ(fs::read_symlink(file), other);
             EXPECT_EQ(read("elsewhere.xml"), saved);
         }},
        {"a dangling link", [&] { fs::create_symlink(other, file); }, false, {notFound, notSaved},
         [&] {
             EXPECT_EQ(fs::read_symlink(file), other);
             EXPECT_FALSE(fs::exists(fs::symlink_status(other)));
         }},
    };
    app->imgBrightness.set(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        fs::create_directories(root);
        c.make();
        logged.clear();
        {
            std::optional<FullDisk> full;
            if (c.fullDisk) full.emplace(16);
            auto save = std::async(std::launch::async, [&] { app->imagePanel.saveToFile(kImageFile); });
            if (save.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
                ADD_FAILURE() << "the save blocked";
                // A FIFO opened for writing waits for a reader: be one, so the test goes on.
                const int fd = open(file.c_str(), O_RDWR | O_NONBLOCK);
                save.wait();
                if (fd >= 0) close(fd);
            }
        }
        EXPECT_EQ(logged.lines, c.log);
        c.check();
        for (const auto& entry : fs::directory_iterator(root))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

// A click as the real loop delivers it: press and release on the icon's middle.
static void clickMiddleOf(const ofRectangle& r) {
    ofEvents().notifyMousePressed(r.x + r.width / 2, r.y + r.height / 2, 0);
    ofEvents().notifyMouseReleased(r.x + r.width / 2, r.y + r.height / 2, 0);
}

TEST_F(SettingsTest, HeaderIconsSaveAndLoadThePanel) {
    clickMiddleOf(app->focusPanel.getSaveBox());
    EXPECT_EQ(read(kFocusFile), kFocusAtStart);

    write(kFocusFile, "<Crop_image><Width>40</Width></Crop_image>");
    frame();
    clickMiddleOf(app->focusPanel.getLoadBox());
    EXPECT_EQ(app->focusWidth.get(), 40);
    EXPECT_EQ(app->focusRect.width, 40.0f);
}
