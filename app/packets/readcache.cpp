// SPDX-License-Identifier: MIT
#include "readcache.h"

#include <cerrno>

#include <unistd.h>

namespace {

// Reads `count` bytes at `offset`, through interruptions and short reads; the bytes read.
// -1 with errno on an error before any byte.
ssize_t ReadFully(int descriptor, std::uint8_t *into, std::size_t count, std::uint64_t offset)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(descriptor, into + done, count - done, off_t(offset + done));
        // A signal came before any byte was read, so the same position is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        // An error after some bytes is returned as a short count, and the caller then sees no
        // errno.
        if (got < 0)
            return done > 0 ? ssize_t(done) : -1;
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    return ssize_t(done);
}

} // namespace

const std::uint8_t *TReadCache::Read(std::uint32_t file,
                                     int descriptor,
                                     std::uint64_t offset,
                                     std::uint32_t length,
                                     int &error,
                                     bool &filled)
{
    error = 0;
    filled = false;
    // Offset 70'000 lies in block 1, 4'464 bytes in.
    const std::uint64_t index = offset / BlockSize;
    const std::size_t within = std::size_t(offset - index * BlockSize);
    ++clock_;
    // A range that ends exactly at the block's end still fits: 536 bytes at 65'000 go through a
    // block, 537 do not.
    if (within + length > BlockSize) {
        // Across a block's end: read into a buffer of its own.
        if (crossing_.size() < length)
            crossing_.resize(length);
        ++fileReads_;
        filled = true;
        const ssize_t got = ReadFully(descriptor, crossing_.data(), length, offset);
        if (got < 0)
            error = errno;
        return got == ssize_t(length) ? crossing_.data() : nullptr;
    }
    // Block n of blocks_ owns the n-th BlockSize stretch of this one allocation.
    if (!data_)
        data_ = std::make_unique<std::uint8_t[]>(std::size_t(Blocks) * BlockSize);
    TBlock *choice = &blocks_[0];
    for (TBlock &block : blocks_) {
        if (block.Used && block.File == file && block.Index == index) {
            choice = &block;
            break;
        }
        // Picks the block to replace while the search goes on: an unused one first, else the least
        // recently used. A match found later still overrides it.
        if (!block.Used || (choice->Used && block.LastUse < choice->LastUse))
            choice = &block;
    }
    std::uint8_t *bytes = data_.get() + std::size_t(choice - blocks_.data()) * BlockSize;
    const bool hit = choice->Used && choice->File == file && choice->Index == index;
    // A block read short at the file's end holds nothing of what was written after it.
    if (!hit || choice->Valid < within + length) {
        ++fileReads_;
        filled = true;
        // The whole block is read, not just the range asked for, so that neighbouring datagrams
        // hit it next.
        const ssize_t got = ReadFully(descriptor, bytes, BlockSize, index * BlockSize);
        if (got < 0) {
            error = errno;
            // The slot is given up whatever it held before, so a later Read does not take it for a
            // hit.
            choice->Used = false;
            return nullptr;
        }
        *choice = {file, index, std::size_t(got), clock_, true};
        // The short block stays cached with its Valid count: ranges inside it are served, and one
        // beyond it reads the file again.
        if (choice->Valid < within + length)
            return nullptr;
    }
    choice->LastUse = clock_;
    return bytes + within;
}

void TReadCache::Forget(std::uint32_t file, std::uint64_t from, std::uint64_t to)
{
    for (TBlock &block : blocks_) {
        const std::uint64_t start = block.Index * BlockSize;
        // Both ranges are half-open: forgetting [0, 65'536) drops block 0 and leaves block 1. Only
        // the flag is cleared; the memory stays for reuse.
        if (block.Used && block.File == file && start < to && start + BlockSize > from)
            block.Used = false;
    }
}

void TReadCache::Forget(std::uint32_t file)
{
    for (TBlock &block : blocks_) {
        if (block.File == file)
            block.Used = false;
    }
}

void TReadCache::Release()
{
    blocks_ = {};
    data_.reset();
    // Swapping with an empty vector gives the capacity back, which clear() would not.
    std::vector<std::uint8_t>().swap(crossing_);
}

std::size_t TReadCache::AllocatedBytes() const
{
    return (data_ ? std::size_t(Blocks) * BlockSize : 0) + crossing_.capacity();
}
