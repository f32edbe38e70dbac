// Picture files are decoded in a process of their own: a small executable
// beside the program (monocrop-decode) that runs the header checks and the
// image library under hard limits, and answers with the pixels through a
// pipe. The library trusts what files declare, and no list of checks has
// caught every file that makes it work for minutes or take gigabytes; in
// its own process a hostile file can cost at most the limits, and the
// program only ever receives samples it has checked against their size.
// Internal to the toolkit; nothing here logs (the image class does).
#pragma once
#include <cstdint>
#include <string>

#include "ofPixels.h"

// What a decoder may take, from the start of a load.
struct ofDecoderLimits {
    std::string executable;  // empty: monocrop-decode beside the running executable
    double seconds = 10;     // wall-clock deadline; the decoder is killed after it
    // The decoder's address space is held to this less what the program
    // holds when the load starts, so that both together stay within it.
    uint64_t programBytes = uint64_t(2) << 30;
};

// The limits every load uses; tests narrow them.
ofDecoderLimits& ofDecoderSettings();

// Decodes the file in a decoder process, as ofDecodeImageFile does in this
// one. Returns false, leaving out untouched, for a refused file and for any
// other end of the decoder: a limit hit, the deadline, a crash, an answer
// short or malformed, no decoder to start, or a termination signal caught
// by the toolkit meanwhile (the decoder is then killed at once).
bool ofDecodeImageFileInDecoder(const std::string& path, ofPixels& out);

// The decoder's answer on its standard output: this header, then width x
// height x channels samples as ofPixels holds them, then nothing.
struct ofDecoderAnswerHeader {
    static constexpr uint32_t kMagic = 0x4D435058;  // "MCPX"
    uint32_t magic;
    uint32_t channels;
    uint64_t width, height;
};
