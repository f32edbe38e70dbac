// The panels' settings files, through the application's own panels: what a
// save writes, and what a load sets and runs, in which order.
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>

#include "app_fixture.h"

namespace fs = std::filesystem;

namespace {

// Bare names: the panels' saveToFile and loadFromFile and the fixture's write and read all take
// them, so they meet at the same file in the temporary folder. The expected log lines quote these
// names, so renaming one means changing those strings as well.
const char* kImageFile = "settings-image.xml";
const char* kFocusFile = "settings-focus.xml";
const char* kCaptureFile = "settings-capture.xml";

// Byte for byte what the image panel writes from its start-up values when no file exists: one
// tab-indented element per parameter in the panel's order, and a final newline. Any change to how
// saving formats text breaks the tests that compare against it.
const char* kImageAtStart =
    "<Image>\n\t<Contrast>1</Contrast>\n\t<Brightness>0</Brightness>\n\t<Scale>1</Scale>\n</Image>\n";
// The focus panel's start-up file: the three dithering toggles sit in a nested group, with
// Atkinson alone on. It also serves as "another panel's file", which the image panel must load
// without setting anything.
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
    // Appended in the order the listeners fire and never deduplicated, so a parameter set twice by
    // one load appears twice, as in "Height", "Width", "Height".
    std::vector<std::string> calls;
    // The value passed by reference is ignored; only the parameter's name and the order of the
    // calls are kept.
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

// Each test gets a fresh application from AppTest, an empty Recorder hooked to eight of the
// application's parameters, and its own temporary data folder that file names resolve against.
class SettingsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Reset here, not only at construction, because LoadSetsWhatTheFileHoldsInOrder calls
        // TearDown and SetUp again for each of its cases on the same fixture object.
        rec = Recorder();
        dir.emplace();  // after setup, which reads the fonts from the usual data folder
        ofApp& a = *app;
        // Each listener hangs on one parameter's own changed event, so the order in rec.calls
        // follows the order a load sets the parameters, not the order of registration here.
        ofAddListener(a.imgContrast.parameterChangedE(), &rec, &Recorder::contrast, 300);
        ofAddListener(a.imgBrightness.parameterChangedE(), &rec, &Recorder::brightness, 300);
        ofAddListener(a.imgScale.parameterChangedE(), &rec, &Recorder::scale, 300);
        ofAddListener(a.focusWidth.parameterChangedE(), &rec, &Recorder::width, 300);
        ofAddListener(a.focusHeight.parameterChangedE(), &rec, &Recorder::height, 300);
        ofAddListener(a.ditherBayer.parameterChangedE(), &rec, &Recorder::bayer, 300);
        ofAddListener(a.ditherFloyd.parameterChangedE(), &rec, &Recorder::floyd, 300);
        ofAddListener(a.ditherAtkinson.parameterChangedE(), &rec, &Recorder::atkinson, 300);
        // Drops whatever start-up logged, so each test's expected log holds only the lines its own
        // saves and loads write.
        logged.clear();
    }
    // Undoes SetUp in reverse: the temporary folder goes before the application it was created
    // after.
    void TearDown() override {
        dir.reset();
        AppTest::TearDown();
    }

    void write(const char* name, const std::string& text) { dir->writeText(name, text); }
    std::string read(const char* name) { return dir->readText(name); }
    // Everything a load may change, as one comparable text.
    std::string state() {
        // Brightness and width are printed as integers, the three toggles run together as digits
        // with no boolalpha, and then come the method and the crop frame's size. The start state
        // reads "1 0 1 128 64 001 2 128x64": Atkinson alone on, method 2, frame 128 by 64.
        ofApp& a = *app;
        std::ostringstream s;
        s << a.imgContrast.get() << ' ' << a.imgBrightness.get() << ' ' << a.imgScale.get() << ' '
          << a.focusWidth.get() << ' ' << a.focusHeight.get() << ' ' << a.ditherBayer.get()
          << a.ditherFloyd.get() << a.ditherAtkinson.get() << ' ' << a.ditherMethod << ' '
          << a.focusRect.width << 'x' << a.focusRect.height;
        return s.str();
    }

    Recorder rec;
    // Optional so that it can be created after AppTest::SetUp and destroyed before
    // AppTest::TearDown.
    std::optional<TempDataFolder> dir;
};

TEST_F(SettingsTest, FilesWrittenRightAfterStartUp) {
    // A save first tries to read the existing file so it can keep what it does not know. With no
    // file, each of the three saves logs one "not found" line.
    app->imagePanel.saveToFile(kImageFile);
    app->focusPanel.saveToFile(kFocusFile);
    app->capturePanel.saveToFile(kCaptureFile);
    EXPECT_EQ(read(kImageFile), kImageAtStart);
    EXPECT_EQ(read(kFocusFile), kFocusAtStart);
    // The capture panel stores no values, so its file is just an empty root element.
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
    // This time the save finds its own earlier output, parses it, and logs nothing.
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

// Trace: Note stays first; Height keeps its place but takes the panel's 64; the unknown _9_Other
// stays first in its group, with the three known toggles appended after it; Width, which the file
// lacks, goes at the end. The second save must reproduce these exact bytes.
TEST_F(SettingsTest, UnknownElementsSurviveSavesInTheirPlace) {
    // The file's Height of 8 is overwritten, not loaded: a save never reads values into the panel.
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

// 1.2345678 is written with six significant digits as 1.23457, and loading gives the float nearest
// 1.23457, not the value that was saved.
TEST_F(SettingsTest, FloatRoundTripsInSixDigits) {
    app->imgContrast.set(1.2345678f);
    app->imagePanel.saveToFile(kImageFile);
    EXPECT_EQ(read(kImageFile),
              "<Image>\n\t<Contrast>1.23457</Contrast>\n\t<Brightness>0</Brightness>\n\t<Scale>1</Scale>\n</Image>\n");
    // The set itself runs the contrast listener, so the calls are cleared afterwards and only the
    // load's calls remain.
    app->imgContrast.set(1.0f);
    rec.calls.clear();
    app->imagePanel.loadFromFile(kImageFile);
    EXPECT_EQ(app->imgContrast.get(), 1.23457f);
    // Equal values still run their listeners, in the panel's order.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"Contrast", "Brightness", "Scale"}));
}

// Worked cases: all three toggles stored as 0 still end with Atkinson alone on (001, method 2);
// Floyd alone, even stored as 0, ends with Floyd on (010, method 1); Width 300 and Height 100 end
// as 300 by 104, with the height set twice; " 0.75x" reads as 0.75 and "-12.9" as -12; values that
// are not numbers set nothing and run no listener.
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
    // Tearing down and setting up again by hand gives each case a new application, recorder and
    // folder. gtest's own TearDown still runs once at the end, on the last case's state.
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        write(c.file, c.text);
        (c.file == kImageFile ? app->imagePanel : app->focusPanel).loadFromFile(c.file);
        EXPECT_EQ(rec.calls, c.calls) << c.name;
        EXPECT_EQ(state(), c.state) << c.name;
        // Odd values in a well-formed file are taken or skipped silently: only a missing or
        // unparsable file is logged.
        EXPECT_TRUE(logged.lines.empty()) << c.name;
    }
}

// The binary case builds its string with an explicit length of 11, because a plain C string would
// stop at its leading NUL byte.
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
    // Taken once: every case, whatever its failure, must leave exactly this state.
    const std::string before = state();
    for (const Case& c : cases) {
        logged.clear();
        // Removed before each case so that "missing" finds no file and each other case starts from
        // its own text alone.
        fs::remove(dir->path / kImageFile);
        if (c.contents) write(kImageFile, c.text);
        app->imagePanel.loadFromFile(kImageFile);
        EXPECT_EQ(state(), before) << c.name;
        EXPECT_TRUE(rec.calls.empty()) << c.name;
        // ASSERT rather than EXPECT, so that lines[0] below is never read from an empty list.
        ASSERT_EQ(logged.lines.size(), 1u) << c.name;
        // rfind(prefix, 0) == 0 tests "starts with"; appending a space demands that some message
        // follow the colon.
        if (c.line.back() == ':')
            EXPECT_EQ(logged.lines[0].rfind(c.line + " ", 0), 0u) << c.name << ": " << logged.lines[0];
        else
            EXPECT_EQ(logged.lines[0], c.line) << c.name;
    }

    // A file removed after a save and a load is missing again: nothing changes.
    app->imagePanel.saveToFile(kImageFile);
    app->imagePanel.loadFromFile(kImageFile);
    fs::remove(dir->path / kImageFile);
    // Set after the file is gone, so a load that reused the values read earlier would show up as
    // something other than 9.
    app->imgBrightness.set(9);
    rec.calls.clear();
    logged.clear();
    app->imagePanel.loadFromFile(kImageFile);
    EXPECT_EQ(app->imgBrightness.get(), 9);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(logged.lines, std::vector<std::string>{"ofXml: couldn't load, \"settings-image.xml\" not found"});
}

// Unlike a well-formed file, whose unknown elements survive, a file that fails to parse is logged
// once and replaced entirely by the panel's own start-up content.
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
    // Only the soft limit is lowered; keeping the hard limit lets the destructor raise it again
    // without privileges. SIGXFSZ is ignored, so a write past the limit returns EFBIG instead of
    // killing the process.
    explicit FullDisk(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small = {bytes, old_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
    }
    // Restores in the reverse order of the constructor.
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_;
    void (*oldHandler_)(int);
};
}  // namespace

namespace {
// A file's permissions as a reader meets them: mode, owner, group and ACL.
struct Access {
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    std::string acl;  // the ACL attribute's bytes; empty without one
    // Used by EXPECT_EQ on whole Access values; the operator<< below lets gtest print them on a
    // mismatch, with the mode in octal and only the ACL's length.
    bool operator==(const Access& o) const {
        return mode == o.mode && uid == o.uid && gid == o.gid && acl == o.acl;
    }
};
std::ostream& operator<<(std::ostream& out, const Access& a) {
    return out << std::oct << a.mode << std::dec << " " << a.uid << ":" << a.gid << " acl of " << a.acl.size();
}

// Works on a descriptor, so the temporary file can be inspected while the save still holds it
// open.
Access accessOf(int fd) {
    Access a;
    struct stat st {};
    fstat(fd, &st);
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits, so
    // a value compares directly with a mode such as 0640.
    a.mode = st.st_mode & 07777;
    a.uid = st.st_uid;
    a.gid = st.st_gid;
    char acl[256];
    const ssize_t n = fgetxattr(fd, "system.posix_acl_access", acl, sizeof acl);
    // A failed call returns -1, and an absent attribute leaves acl empty, the same as a file
    // without an ACL.
    if (n > 0) a.acl.assign(acl, size_t(n));
    return a;
}

Access accessOf(const fs::path& path) {
    // O_NONBLOCK lets opening a FIFO for reading return at once instead of waiting for a writer.
    // open follows links, so a link reports its target's access.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    const Access a = accessOf(fd);
    close(fd);
    return a;
}

// An ACL as the kernel stores it: the owner rw, user 4321 r, the group and
// the mask r, others nothing.
std::string aclBytes() {
    const uint32_t version = 2;
    const struct {
        uint16_t tag, perm;
        uint32_t id;
    } entries[] = {{0x01, 6, ~0u}, {0x02, 4, 4321}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}};
    // A 32-bit version followed by the entries, each two 16-bit fields and a 32-bit id (eight
    // bytes, no padding), copied in host byte order.
    std::string bytes(reinterpret_cast<const char*>(&version), sizeof version);
    return bytes + std::string(reinterpret_cast<const char*>(entries), sizeof entries);
}

// The names of the temporary files in a folder.
std::set<std::string> temporaries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".of~", 0) == 0) names.insert(entry.path().filename().string());
    return names;
}

// A save of the file by another process that is killed once its temporary
// file exists: the leftover of a process that no longer runs.
void leaveATemporaryFile(const fs::path& file) {
    // In the child, the hook ends the process as soon as the temporary file exists, so replace
    // never finishes; _exit skips the exit handlers and gtest's state in the child. The parent
    // waits, so the leftover exists on return.
    const pid_t child = fork();
    if (child == 0) {
        ofFilePlace::watchTemporary = [](int) { _exit(0); };
        ofFilePlace(file.string()).replace("<Image/>\n");
        _exit(1);
    }
    waitpid(child, nullptr, 0);
}

// Another process's save that waits, its temporary file made, until told to go on.
class PausedSave {
public:
    explicit PausedSave(const fs::path& file) {
        if (pipe(ready) != 0 || pipe(go) != 0) return;
        child = fork();
        if (child == 0) {
            // The hook runs twice per save, once when the temporary is created and once before the
            // text goes in (the fixture's seen holds two entries). paused++ makes only the first
            // call signal ready and block on go. The counter lives in the child's copy of this
            // object.
            ofFilePlace::watchTemporary = [this](int) {
                char c = 0;
                if (paused++ == 0 && (write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1)) _exit(1);
            };
            // The child's exit status is replace's result, which finish passes back.
            _exit(ofFilePlace(file.string()).replace("<Image/>\n"));
        }
        char c;
        // The constructor returns only once the other save has created its temporary file.
        if (::read(ready[0], &c, 1) != 1) ADD_FAILURE() << "the other save did not start";
    }
    // Lets the save finish; its result (0 or an errno value).
    int finish() {
        char c = 0;
        if (write(go[1], &c, 1) != 1) return -1;
        int status = 0;
        waitpid(child, &status, 0);
        // -1 when the child ended by a signal and not by exit.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    int ready[2] = {-1, -1}, go[2] = {-1, -1};
    pid_t child = -1;
    int paused = 0;
};

// Runs a save as a user with no rights of its own (uid 65534, also in the
// group kShared), in a child process; the log lines it wrote.
const gid_t kShared = 4242;
// Needs root: setgroups and the switch of ids succeed only with privilege, which is why the
// asAnother cases are skipped otherwise. setuid comes last, because after it the process could no
// longer change its groups or gid.
std::vector<std::string> asAnotherUser(LogCapture& logged, const std::function<void()>& save) {
    int lines[2];
    // Returned as a log line, so the comparison with the expected lines fails visibly.
    if (pipe(lines) != 0) return {"no pipe"};
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(1, &kShared) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
        logged.clear();
        save();
        std::string all;
        // The child's log capture is its own copy in its own memory, so its lines travel back to
        // the parent through the pipe.
        for (const std::string& line : logged.lines) all += line + "\n";
        _exit(write(lines[1], all.data(), all.size()) == ssize_t(all.size()) ? 0 : 1);
    }
    // Closing the parent's write end lets read see end-of-file once the child exits. Reading
    // everything before waitpid means a child writing more than the pipe holds cannot hang.
    close(lines[1]);
    std::string all;
    char buf[4096];
    for (ssize_t n; (n = ::read(lines[0], buf, sizeof buf)) > 0;) all.append(buf, size_t(n));
    close(lines[0]);
    waitpid(child, nullptr, 0);
    std::vector<std::string> result;
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}
}  // namespace

// Every state the file's place can be in, and what a save must leave there:
// the new text, or the old entry exactly as it was and the "couldn't save"
// line with its reason. The file's permissions carry over, and the temporary
// file has them before any text goes in; no save blocks, and none leaves a
// temporary file behind, nor anything a process that ended left.
TEST_F(SettingsTest, SaveReplacesTheFileWholeOrNotAtAll) {
    const std::string old = "<Image>\n\t<Note>mine</Note>\n\t<Brightness>5</Brightness>\n</Image>\n";
    // What a save over old must give: Note kept, Brightness updated in place to 7, Contrast and
    // Scale appended. fresh is the panel's own order when no file existed.
    const std::string saved =
        "<Image>\n\t<Note>mine</Note>\n\t<Brightness>7</Brightness>\n\t<Contrast>1</Contrast>\n"
        "\t<Scale>1</Scale>\n</Image>\n";
    const std::string fresh =
        "<Image>\n\t<Contrast>1</Contrast>\n\t<Brightness>7</Brightness>\n\t<Scale>1</Scale>\n</Image>\n";
    const std::string notFound = "ofXml: couldn't load, \"settings-image.xml\" not found";
    // Followed by the system's text for the error, as "File too large" for EFBIG.
    const std::string notSaved = "ofXml: couldn't save, \"settings-image.xml\": ";
    const fs::path root = dir->path, file = root / kImageFile, other = root / "elsewhere.xml";
    // 255 is the longest name a Linux file system allows.
    const std::string longName(255, 'n');
    const bool root_user = geteuid() == 0;
    // The lambdas capture by reference, so state that one case's make fills and its check reads
    // lives out here.
    struct stat before {};
    mode_t oldMask = 0;
    bool aclSet = false;
    std::set<std::string> othersLeftovers;
    std::optional<PausedSave> paused;
    enum Run { here, withAFullDisk, asAnother };
    struct Case {
        const char* name;
        std::function<void()> make;
        Run run;
        std::vector<std::string> log;
        std::function<void()> check;
        std::function<void()> during = nullptr;  // once the temporary file exists
    } cases[] = {
        {"no file, umask 027", [&] { oldMask = umask(027); }, here, {notFound},
         [&] {
             // The umask is restored in the check, not in make, so it is still in force during the
             // save: 0666 & ~027 gives the expected 0640.
             umask(oldMask);
             EXPECT_EQ(read(kImageFile), fresh);
             EXPECT_EQ(accessOf(file).mode, 0640u);
         }},
        {"a file of mode 0600", [&] { write(kImageFile, old), chmod(file.c_str(), 0600); }, here, {},
         [&] { EXPECT_EQ(accessOf(file).mode, 0600u); }},
        {"a file of mode 0640",
         [&] {
             write(kImageFile, old);
             chmod(file.c_str(), 0640);
             // Given away where permitted (as root), so that the owner is checked too.
             if (chown(file.c_str(), 1, 1) != 0) {}
             stat(file.c_str(), &before);
         },
         here, {},
         [&] {
             EXPECT_EQ(read(kImageFile), saved);
             EXPECT_EQ(accessOf(file).mode, 0640u);
             EXPECT_EQ(accessOf(file).uid, before.st_uid);
             EXPECT_EQ(accessOf(file).gid, before.st_gid);
         }},
        {"a file with an ACL",
         [&] {
             write(kImageFile, old);
             const std::string acl = aclBytes();
             // Some file systems refuse ACLs; the check compares the ACL only when this took
             // effect.
             aclSet = setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
             if (!aclSet) std::cout << "no ACLs on this file system: " << std::strerror(errno) << "\n";
         },
         here, {},
         [&] {
             EXPECT_EQ(read(kImageFile), saved);
             if (aclSet) {
                 EXPECT_EQ(accessOf(file).acl, aclBytes());
             }
         }},
        {"a full disk", [&] { write(kImageFile, old); }, withAFullDisk, {notSaved + "File too large"},
         [&] { EXPECT_EQ(read(kImageFile), old); }},
        {"a FIFO", [&] { mkfifo(file.c_str(), 0644); }, here, {notFound, notSaved + "Operation not supported"},
         [&] { EXPECT_TRUE(fs::is_fifo(fs::symlink_status(file))); }},
        {"a folder", [&] { fs::create_directory(file); }, here, {notFound, notSaved + "Is a directory"},
         [&] { EXPECT_TRUE(fs::is_directory(file) && fs::is_empty(file)); }},
        {"no folder", [&] { fs::remove_all(root); }, here, {notFound, notSaved + "No such file or directory"},
         [&] { EXPECT_FALSE(fs::exists(root)); }},
        {"a link to /dev/full", [&] { fs::create_symlink("/dev/full", file); }, here,
         {notFound, notSaved + "Operation not supported"},
         [&] { EXPECT_EQ(fs::read_symlink(file), "/dev/full"); }},
        {"a link to a file",
         [&] {
             write("elsewhere.xml", old);
             // The save must write through the link into its target and leave the link itself in
             // place.
             fs::create_symlink(other, file);
         },
         here, {},
         [&] {
             EXPECT_EQ(fs::read_symlink(file), other);
             EXPECT_EQ(read("elsewhere.xml"), saved);
         }},
        {"a link to a name of 255 characters",
         [&] {
             write(longName.c_str(), old);
             fs::create_symlink(longName, file);
         },
         here, {},
         [&] {
             EXPECT_EQ(fs::read_symlink(file), longName);
             EXPECT_EQ(read(longName.c_str()), saved);
         }},
        {"a dangling link", [&] { fs::create_symlink("elsewhere.xml", file); }, here, {notFound},
         [&] {
             EXPECT_EQ(fs::read_symlink(file), "elsewhere.xml");
             // A dangling link gets its target created, holding the panel's fresh content.
             EXPECT_EQ(read("elsewhere.xml"), fresh);
         }},
        {"a link that a file replaces during the save",
         [&] {
             write("elsewhere.xml", old);
             fs::create_symlink(other, file);
         },
         here, {},
         [&] {
             EXPECT_EQ(read("elsewhere.xml"), saved);
             EXPECT_EQ(read(kImageFile), "theirs");
         },
         [&] {
             // Runs once the temporary file has its permissions: the save still writes the target
             // it resolved earlier and leaves the new plain file alone.
             fs::remove(file);
             write(kImageFile, "theirs");
         }},
        {"a file that a link replaces during the save",
         [&] { write(kImageFile, old), write("elsewhere.xml", "theirs"); }, here, {notSaved + "Resource temporarily unavailable"},
         [&] {
             EXPECT_EQ(fs::read_symlink(file), other);
             EXPECT_EQ(read("elsewhere.xml"), "theirs");
         },
         [&] {
             // Here the file turns into a link during the save, and the expected log ends in the
             // text of EAGAIN; both the link and its target stay untouched.
             fs::remove(file);
             fs::create_symlink(other, file);
         }},
        {"leftovers of saves killed, this file's and another's",
         [&] {
             write(kImageFile, old);
             leaveATemporaryFile(other);
             // Taken before the second leftover, so it names only the other file's temporary.
             othersLeftovers = temporaries(root);
             leaveATemporaryFile(file);
             EXPECT_EQ(temporaries(root).size(), 2u);
         },
         here, {},
         [&] {
             EXPECT_EQ(read(kImageFile), saved);
             EXPECT_EQ(temporaries(root), othersLeftovers);
             // Removed here so the end-of-case check that no temporary files remain can pass.
             fs::remove(root / *othersLeftovers.begin());
         }},
        {"a save of another process under way",
         [&] {
             write(kImageFile, old);
             paused.emplace(file);
         },
         here, {},
         [&] {
             EXPECT_EQ(read(kImageFile), saved);
             // Our save went through while the other one was paused; only then does the other
             // finish, and its text replaces ours.
             EXPECT_EQ(temporaries(root).size(), 1u);  // the other save's, left alone
             EXPECT_EQ(paused->finish(), 0);
             paused.reset();
             EXPECT_EQ(read(kImageFile), "<Image/>\n");
         }},
        {"another user's file, in a group both are in",
         [&] {
             write(kImageFile, old);
             // The folder is opened to everyone so uid 65534 can create its temporary file there.
             chmod(root.c_str(), 0777);
             chmod(file.c_str(), 0664);
             if (chown(file.c_str(), 1, kShared) != 0) {}
         },
         asAnother, {},
         [&] {
             EXPECT_EQ(read(kImageFile), saved);
             // An unprivileged process cannot hand a file to another owner, so the new file is the
             // saver's; its group and mode still carry over.
             EXPECT_EQ(accessOf(file).uid, 65534u);  // cannot be given away
             EXPECT_EQ(accessOf(file).gid, kShared);
             EXPECT_EQ(accessOf(file).mode, 0664u);
         }},
        {"a folder the user may not write",
         [&] {
             // With the folder at 0755, uid 65534 cannot create a file in it, even though the file
             // itself is 0666; the old text must remain.
             chmod(root.c_str(), 0755);
             write(kImageFile, old);
             chmod(file.c_str(), 0666);
         },
         asAnother, {notSaved + "Permission denied"}, [&] { EXPECT_EQ(read(kImageFile), old); }},
    };
    // Set once before the loop: this is the 7 in saved and fresh.
    app->imgBrightness.set(7);
    const auto save = [&] { app->imagePanel.saveToFile(kImageFile); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.run == asAnother && !root_user) {
            std::cout << "skipped as not run by root: " << c.name << "\n";
            continue;
        }
        // Every case starts from an empty folder; "no folder" removes it.
        fs::remove_all(root);
        fs::create_directories(root);
        c.make();
        logged.clear();
        std::vector<Access> seen;  // as created, then just before the text
        // Called with the temporary file's descriptor, as in PausedSave. The during action runs at
        // the second call, after the temporary file has its permissions and before any text goes
        // in.
        ofFilePlace::watchTemporary = [&](int fd) {
            seen.push_back(accessOf(fd));
            if (seen.size() == 2 && c.during) c.during();
        };
        if (c.run == asAnother) {
            EXPECT_EQ(asAnotherUser(logged, save), c.log);
        } else {
            std::optional<FullDisk> full;
            if (c.run == withAFullDisk) full.emplace(16);
            // Run on another thread so a save that blocks is caught after five seconds instead of
            // hanging the suite.
            auto saving = std::async(std::launch::async, save);
            if (saving.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
                ADD_FAILURE() << "the save blocked";
                // A FIFO opened for writing waits for a reader: be one, so the test goes on.
                const int fd = open(file.c_str(), O_RDWR | O_NONBLOCK);
                saving.wait();
                if (fd >= 0) close(fd);
            }
            // The file size limit is lifted before any check writes files.
            full.reset();
            EXPECT_EQ(logged.lines, c.log);
        }
        // Cleared so that no later file operation calls into this case's hook.
        ofFilePlace::watchTemporary = nullptr;
        // Never more open than the file it became: no more than its mode
        // when created, and all of its permissions before the first byte.
        if (seen.size() == 2 && c.log.empty() && !c.during) {
            const Access final = accessOf(file);
            EXPECT_EQ(seen[0].mode & ~final.mode, 0u) << seen[0] << " became " << final;
            EXPECT_EQ(seen[1], final);
        }
        c.check();
        // "no folder" leaves nothing to scan.
        if (fs::exists(root)) {
            EXPECT_EQ(temporaries(root), std::set<std::string>());
        }
    }
}

// A click as the real loop delivers it: press and release on the icon's middle.
static void clickMiddleOf(const ofRectangle& r) {
    // Press and release at the same point, with button 0.
    ofEvents().notifyMousePressed(r.x + r.width / 2, r.y + r.height / 2, 0);
    ofEvents().notifyMouseReleased(r.x + r.width / 2, r.y + r.height / 2, 0);
}

TEST_F(SettingsTest, HeaderIconsSaveAndLoadThePanel) {
    // The save icon writes the same bytes as saveToFile right after start-up.
    clickMiddleOf(app->focusPanel.getSaveBox());
    EXPECT_EQ(read(kFocusFile), kFocusAtStart);

    write(kFocusFile, "<Crop_image><Width>40</Width></Crop_image>");
    frame();
    clickMiddleOf(app->focusPanel.getLoadBox());
    EXPECT_EQ(app->focusWidth.get(), 40);
    // The load also reaches the crop frame, as state() shows for every load.
    EXPECT_EQ(app->focusRect.width, 40.0f);
}
