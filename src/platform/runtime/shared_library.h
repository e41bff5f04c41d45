#pragma once

// A system library opened at run time by its soname, for the few the game needs only now and then
// (libcurl, libcrypto, SDL_mixer): opening them when first needed keeps their loading and relocation out of
// every start. Native builds only; the browser build links them in.

#include <string>

namespace platform {

class SharedLibrary {
public:
    // Opens `soname`; when it cannot, logs "WHO: SONAME cannot be opened: WHY" and is false.
    SharedLibrary(std::string who, std::string soname);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    explicit operator bool() const { return handle_ != nullptr; }

    // Looks `name` up into the function pointer `entry` (null when absent, which complete() reports).
    template <class Function>
    void bind(Function& entry, const char* name)
    {
        entry = reinterpret_cast<Function>(symbol(name));
    }

    // Whether the library opened and every entry point bound was found; logs "WHO: SONAME lacks A, B" when not.
    bool complete() const;

private:
    void* symbol(const char* name);

    std::string who_;
    std::string soname_;
    void* handle_ = nullptr; // never closed: the entry points stay in use until the process ends
    std::string missing_;
};

} // namespace platform
