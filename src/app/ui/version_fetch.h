// The one entry of the version-check module: the only code of the program that uses Qt
// Network. Quillon does not link it; it loads the module when the check first runs (a minute
// after the start at the earliest), so that Qt Network and the libraries it pulls in cost the
// start nothing.
#pragma once

// The module's file name without its platform's prefix and suffix.
#define ZR9_VERSION_FETCH_MODULE_NAME "zr9_version_fetch"
#define ZR9_VERSION_FETCH_SYMBOL "zr9_fetch_version_answer"

// Asks `address` (an http URL, UTF-8) with an HTTP/1.0 GET naming `user_agent`, within
// `time_limit_ms` for everything, the name lookup included. Copies the body of a "200" answer
// into `body` and returns its length; -1 for anything else (no answer in time, another status,
// not HTTP, a body longer than `body_capacity`).
extern "C" {
using Zr9_Fetch_Version_Answer = int (*)(const char* address, const char* user_agent,
                                         long long time_limit_ms, char* body, int body_capacity);
}

// The largest answer body the check takes; the service answers with a dozen bytes.
inline constexpr int Zr9_Largest_Version_Answer = 64 * 1024;
