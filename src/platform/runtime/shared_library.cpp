/*
 * Opens a library at run time and looks up its functions, gathering absent names so that a caller
 * can bind everything and then ask complete() once.
 */
#include "platform/runtime/shared_library.h"

#include "platform/runtime/log.h"

#include <dlfcn.h>

namespace platform {

SharedLibrary::SharedLibrary(std::string who, std::string soname) : who_(std::move(who)), soname_(std::move(soname))
{
    // RTLD_NOW resolves the library's own references here, so an unresolved one fails the open
    // instead of a later call.
    handle_ = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        log_line(who_ + ": " + soname_ + " cannot be opened: " + (why ? why : "unknown"));
    }
}

void* SharedLibrary::symbol(const char* name)
{
    void* found = handle_ ? dlsym(handle_, name) : nullptr;
    if (handle_ && found == nullptr)
        missing_ += (missing_.empty() ? "" : ", ") + std::string(name);
    return found;
}

bool SharedLibrary::complete() const
{
    if (handle_ == nullptr)
        return false;
    if (!missing_.empty())
        log_line(who_ + ": " + soname_ + " lacks " + missing_);
    return missing_.empty();
}

} // namespace platform
