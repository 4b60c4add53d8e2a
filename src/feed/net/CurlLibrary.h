#pragma once
// libcurl, opened with dlopen the first time a transfer needs it, so a program
// that only reads and writes files never maps it and the libraries it brings.

#include <curl/curl.h>

namespace feed::curl {

// The entry points the downloads and uploads use. Ready is false when the library could not
// be opened or initialised; the pointers are then unusable.
struct Api {
    bool Ready = false;
    CURL* (*EasyInit)() = nullptr;
    CURLcode (*EasySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*EasyPerform)(CURL*) = nullptr;
    CURLcode (*EasyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*EasyCleanup)(CURL*) = nullptr;
    const char* (*EasyStrerror)(CURLcode) = nullptr;
    curl_slist* (*SlistAppend)(curl_slist*, const char*) = nullptr;
    void (*SlistFreeAll)(curl_slist*) = nullptr;
};

// The library, opened and initialised on the first call (thread-safe).
const Api& Library();

}  // namespace feed::curl
