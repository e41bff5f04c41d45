#include "platform/drawing/mapped_blocks.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace platform::mapped_blocks {

namespace {

struct Block {
    void* pointer = nullptr;
    std::size_t size = 0;
    bool lent = false;
};

// SDL aligns a picture's pixels itself by asking for a little more than it needs.
constexpr std::size_t slack = 4096;

struct Pool {
    std::mutex lock;
    std::vector<Block> blocks;
    std::thread::id owner;
    bool hooked = false;
    SDL_malloc_func malloc_next = nullptr;
    SDL_calloc_func calloc_next = nullptr;
    SDL_realloc_func realloc_next = nullptr;
    SDL_free_func free_next = nullptr;
    std::atomic<int> lent{0}; // blocks lent out: while none is, a free need not look through the pool
};

Pool& pool()
{
    // Never destroyed, nor are its blocks unmapped: SDL may free pictures made from them to the very end.
    static Pool* p = new Pool;
    return *p;
}

// A free block for `size` bytes asked for on the owner's thread, lent out; nullptr otherwise.
void* borrow(std::size_t size)
{
    Pool& p = pool();
    if (size < (1u << 20) || std::this_thread::get_id() != p.owner)
        return nullptr;
    std::lock_guard<std::mutex> hold(p.lock);
    for (auto& b : p.blocks)
        if (!b.lent && size <= b.size && size > b.size / 4) {
            b.lent = true;
            ++p.lent;
            return b.pointer;
        }
    return nullptr;
}

// Takes back a lent block; false when `pointer` is not one.
bool give_back(void* pointer, std::size_t* size = nullptr)
{
    Pool& p = pool();
    if (!pointer || p.lent == 0)
        return false;
    std::lock_guard<std::mutex> hold(p.lock);
    for (auto& b : p.blocks)
        if (b.pointer == pointer && b.lent) {
            b.lent = false;
            --p.lent;
            if (size)
                *size = b.size;
            return true;
        }
    return false;
}

bool is_lent(void* pointer, std::size_t* size)
{
    Pool& p = pool();
    if (p.lent == 0)
        return false;
    std::lock_guard<std::mutex> hold(p.lock);
    for (auto& b : p.blocks)
        if (b.pointer == pointer && b.lent) {
            *size = b.size;
            return true;
        }
    return false;
}

void* SDLCALL hooked_malloc(std::size_t size)
{
    if (void* block = borrow(size))
        return block;
    return pool().malloc_next(size);
}

void* SDLCALL hooked_calloc(std::size_t count, std::size_t size)
{
    if (size == 0 || count <= SIZE_MAX / size)
        if (void* block = borrow(count * size)) {
            std::memset(block, 0, count * size);
            return block;
        }
    return pool().calloc_next(count, size);
}

void* SDLCALL hooked_realloc(void* pointer, std::size_t size)
{
    std::size_t had = 0;
    if (pointer && is_lent(pointer, &had)) {
        void* moved = hooked_malloc(size);
        if (!moved)
            return nullptr;
        std::memcpy(moved, pointer, std::min(had, size));
        give_back(pointer);
        return moved;
    }
    return pool().realloc_next(pointer, size);
}

void SDLCALL hooked_free(void* pointer)
{
    if (!give_back(pointer))
        pool().free_next(pointer);
}

// A block of `bytes`, resident: mapped and written to by the worker that makes it, a few megabytes at a
// time with pauses between, so that the frames being drawn meanwhile, which map memory in too, do not
// queue behind it in the kernel.
void* map_in(std::size_t bytes)
{
#ifdef __linux__
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    const std::size_t step = 2u << 20;
    for (std::size_t from = 0; from < bytes; from += step) {
        char* part = static_cast<char*>(p) + from;
        const std::size_t length = std::min(step, bytes - from);
#ifdef MADV_POPULATE_WRITE
        if (madvise(part, length, MADV_POPULATE_WRITE) != 0)
#endif
            for (std::size_t at = 0; at < length; at += 4096)
                static_cast<volatile char*>(part)[at] = 0;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return p;
#else
    return nullptr;
#endif
}

} // namespace

void reserve(std::size_t bytes, int count)
{
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    Pool& p = pool();
    const std::size_t size = (bytes + slack + 4095) / 4096 * 4096;
    {
        std::lock_guard<std::mutex> hold(p.lock);
        if (!p.hooked) {
            p.owner = std::this_thread::get_id();
            SDL_GetMemoryFunctions(&p.malloc_next, &p.calloc_next, &p.realloc_next, &p.free_next);
            // Pointers SDL's own allocator gave out before this still go back to it: the hooks hand on
            // everything that is not a block of the pool.
            if (SDL_SetMemoryFunctions(hooked_malloc, hooked_calloc, hooked_realloc, hooked_free) != 0)
                return;
            p.hooked = true;
        }
    }
    std::thread([size, count] {
        for (int i = 0; i < count; ++i) {
            void* block = map_in(size);
            if (!block)
                return;
            Pool& q = pool();
            std::lock_guard<std::mutex> hold(q.lock);
            q.blocks.push_back({block, size, false});
        }
    }).detach();
#else
    (void)bytes;
    (void)count;
#endif
}

int kept()
{
    Pool& p = pool();
    std::lock_guard<std::mutex> hold(p.lock);
    return static_cast<int>(p.blocks.size());
}

int lent()
{
    Pool& p = pool();
    std::lock_guard<std::mutex> hold(p.lock);
    return p.lent;
}

} // namespace platform::mapped_blocks
