// What the unit tests share: the log lines caught while a test runs, a
// temporary folder (also as the data folder), repeated text and a hostile
// settings file.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ofFileUtils.h"
#include "ofLog.h"

// Catches every log line while it lives, as "module: message".
class LogCapture {
public:
    LogCapture() {
        ofSetLogSink([this](ofLogLevel level, const std::string& module, const std::string& message) {
            lines.push_back(module + ": " + message);
            if (level == OF_LOG_ERROR) errors.push_back(lines.back());
        });
    }
    ~LogCapture() { ofSetLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void clear() {
        lines.clear();
        errors.clear();
    }

    std::vector<std::string> lines;   // every line, in order
    std::vector<std::string> errors;  // the error lines among them
};

// A temporary folder, removed with its contents (made readable first, for a
// test that took its permissions away).
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "monocrop-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Writes the file and returns its path.
    std::string write(const std::string& name, const std::vector<unsigned char>& bytes) const {
        const std::string p = (path / name).string();
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }
    std::string writeText(const std::string& name, const std::string& text) const {
        return write(name, std::vector<unsigned char>(text.begin(), text.end()));
    }
    // The file's whole contents; "" when it cannot be read.
    std::string readText(const std::string& name) const {
        std::ifstream in(path / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path path;
};

// A temporary folder that is the data folder while it lives.
class TempDataFolder : public TempDir {
public:
    TempDataFolder() : oldRoot(ofGetDataPathRoot()) { ofSetDataPathRoot(path.string()); }
    ~TempDataFolder() { ofSetDataPathRoot(oldRoot); }

private:
    std::string oldRoot;
};

inline std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Nine levels of entities, each ten of the one below: a billion "lol"s once
// expanded, in what is otherwise an image panel's settings file.
inline std::string billionLaughs() {
    std::string text = "<!DOCTYPE Image [<!ENTITY lol1 \"lol\">";
    for (int level = 2; level <= 9; ++level)
        text += "<!ENTITY lol" + std::to_string(level) + " \"" +
                repeat("&lol" + std::to_string(level - 1) + ";", 10) + "\">";
    return text + "]><Image><Contrast>&lol9;</Contrast></Image>";
}
