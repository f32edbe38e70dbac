/*
 * Resolves relative paths against a data folder found beside the running executable, inspects
 * files by path without opening them, and upper-cases UTF-8 text. The data root stays empty until
 * ofSetDataPathRoot sets it or ofGetDataPathRoot first fills it, and after that it keeps its
 * value.
 */
#include "ofFileUtils.h"

#include <unistd.h>

#include <cwctype>
#include <filesystem>
#include <iterator>

#include "utf8.h"

namespace fs = std::filesystem;

bool ofFile::exists() const {
    if (path_.empty()) return false;
    std::error_code ec;
    // With symlink_status a dangling link counts as existing; any error leaves both tests false.
    return fs::exists(fs::symlink_status(path_, ec)) || fs::exists(fs::status(path_, ec));
}

std::string ofFile::getFileName() const { return fs::path(path_).filename().string(); }

std::string ofFile::getExtension() const {
    const std::string name = getFileName();
    // The last dot wins: "a.tar.gz" gives "gz" and ".bashrc" gives "bashrc".
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

namespace {
std::string& dataRoot() {
    static std::string root;
    return root;
}

std::string executableFolder() {
    char buf[4096];
    // readlink writes no terminator, so one byte is kept free here and set below.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return fs::current_path().string();
    buf[n] = 0;
    return fs::path(buf).parent_path().string();
}
}  // namespace

void ofSetDataPathRoot(const std::string& root) { dataRoot() = root; }

std::string ofGetDataPathRoot() {
    if (dataRoot().empty()) dataRoot() = (fs::path(executableFolder()) / "data").string();
    return dataRoot();
}

std::string ofToDataPath(const std::string& path, bool) {
    if (!path.empty() && path[0] == '/') return path;
    return (fs::path(ofGetDataPathRoot()) / path).string();
}

std::string ofToUpper(const std::string& text, const std::string&) {
    std::string out;
    out.reserve(text.size());
    try {
        for (auto it = text.begin(); it != text.end();) {
            // utf8::next throws on a malformed sequence; towupper maps by the process's C locale,
            // and the locale argument is never read.
            const uint32_t cp = utf8::next(it, text.end());
            utf8::append(static_cast<uint32_t>(std::towupper(static_cast<wint_t>(cp))), std::back_inserter(out));
        }
    } catch (const utf8::exception&) {
        // Not UTF-8: upper-case the ASCII letters and keep every other byte.
        out = text;
        for (char& c : out)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return out;
}
