/*
 * Opens libcurl at run time and fills an Api table with the easy-interface entry points, then
 * initialises the library. Library() keeps the result in a function-local static, so opening,
 * symbol lookup and global initialisation happen on the first call only.
 */
#include "feed/net/CurlLibrary.h"

#include <dlfcn.h>

namespace feed::curl {

namespace {

template <typename Function>
bool Bind(void* library, const char* name, Function& function) {
    // A missing symbol leaves a null pointer and returns false, which ends the && chain so no
    // later lookups run.
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

Api Load() {
    Api api;
    // The handle is never closed here, so the bound pointers stay usable for the program's life.
    void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    // A library that will not open leaves the table with Ready false.
    if (!library) return api;
    CURLcode (*globalInit)(long) = nullptr;
    const bool bound = Bind(library, "curl_global_init", globalInit) && Bind(library, "curl_easy_init", api.EasyInit) &&
                       Bind(library, "curl_easy_setopt", api.EasySetopt) &&
                       Bind(library, "curl_easy_perform", api.EasyPerform) &&
                       Bind(library, "curl_easy_getinfo", api.EasyGetinfo) &&
                       Bind(library, "curl_easy_cleanup", api.EasyCleanup) &&
                       Bind(library, "curl_easy_strerror", api.EasyStrerror) &&
                       Bind(library, "curl_slist_append", api.SlistAppend) &&
                       Bind(library, "curl_slist_free_all", api.SlistFreeAll);
    // curl_global_init is not thread-safe; the static in Library() runs this once.
    api.Ready = bound && globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return api;
}

}  // namespace

const Api& Library() {
    static const Api api = Load();
    return api;
}

}  // namespace feed::curl
