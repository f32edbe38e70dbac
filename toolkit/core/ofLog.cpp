/*
 * Keeps one sink for the whole process; an ofLog's destructor hands its level, module and text to
 * it, or prints to stderr when the sink is empty.
 */
#include "ofLog.h"

#include <cstdio>

namespace {
ofLogSink& currentSink() {
    // Built on first call, so logging from other static initialisers still finds it.
    static ofLogSink sink;
    return sink;
}

const char* levelName(ofLogLevel level) {
    switch (level) {
        case OF_LOG_VERBOSE: return "verbose";
        case OF_LOG_NOTICE: return "notice";
        case OF_LOG_WARNING: return "warning";
        case OF_LOG_ERROR: return "error";
        case OF_LOG_FATAL_ERROR: return "fatal";
        default: return "silent";
    }
}
}  // namespace

void ofSetLogSink(ofLogSink sink) { currentSink() = std::move(sink); }

ofLog::~ofLog() {
    const std::string text = message_.str();
    if (currentSink()) {
        currentSink()(level_, module_, text);
        return;
    }
    std::fprintf(stderr, "[ %s ] %s: %s\n", levelName(level_), module_.c_str(), text.c_str());
}
