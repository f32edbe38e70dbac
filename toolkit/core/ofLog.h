// Logging: one line per message, "[ level ] module: message", to a sink.
// The default sink writes to stderr; tests install their own to read lines.
#pragma once
#include <functional>
#include <sstream>
#include <string>

enum ofLogLevel { OF_LOG_VERBOSE, OF_LOG_NOTICE, OF_LOG_WARNING, OF_LOG_ERROR, OF_LOG_FATAL_ERROR, OF_LOG_SILENT };

using ofLogSink = std::function<void(ofLogLevel, const std::string& module, const std::string& message)>;

// Replaces the sink; an empty function restores the default (stderr).
void ofSetLogSink(ofLogSink sink);

// Collects a message with operator<< and hands it to the sink when destroyed.
class ofLog {
public:
    ofLog(ofLogLevel level, const std::string& module) : level_(level), module_(module) {}
    ofLog(const ofLog&) = delete;
    ofLog& operator=(const ofLog&) = delete;
    ~ofLog();
    template <class T> ofLog& operator<<(const T& value) { message_ << value; return *this; }

private:
    ofLogLevel level_;
    std::string module_;
    std::ostringstream message_;
};

struct ofLogError : ofLog { explicit ofLogError(const std::string& module) : ofLog(OF_LOG_ERROR, module) {} };
struct ofLogWarning : ofLog { explicit ofLogWarning(const std::string& module) : ofLog(OF_LOG_WARNING, module) {} };
struct ofLogNotice : ofLog { explicit ofLogNotice(const std::string& module) : ofLog(OF_LOG_NOTICE, module) {} };
