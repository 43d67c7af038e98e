// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A few blocks of the files that hold the rows' bytes, kept in memory for reading datagrams
// back: the rows painted, filtered on a field, clicked or saved are mostly neighbours, and one
// block read serves them all. Blocks are read with pread, so no file is ever mapped (a file
// cut short under a mapping would end the program). Its memory is fixed: Blocks × BlockSize,
// and one buffer for a datagram that crosses a block's end, as large as the largest read.
//
// Files are told apart by a number the caller gives each (a descriptor's number may come back
// for another file); the caller forgets what it rewrote or closed. Not thread-safe.
class TReadCache
{
public:
    static constexpr std::size_t BlockSize = 64 << 10;
    static constexpr int Blocks = 16;

    // The `length` bytes at `offset` of the file, valid until the next call of any kind; null
    // when the file does not hold them all, with `error` the errno of the failed read, or 0
    // when the file ends before them. `filled` tells whether the file was read for them (the
    // moment to check that the file is still the one the caller knows).
    const std::uint8_t *Read(std::uint32_t file,
                             int descriptor,
                             std::uint64_t offset,
                             std::uint32_t length,
                             int &error,
                             bool &filled);

    // Lets go of the bytes of the file in [from, to), or all of them.
    void Forget(std::uint32_t file, std::uint64_t from, std::uint64_t to);
    void Forget(std::uint32_t file);
    // Frees every block.
    void Release();

    // Reads made of the files so far (the benchmarks count them).
    std::uint64_t FileReads() const { return fileReads_; }
    std::size_t AllocatedBytes() const;

private:
    struct TBlock
    {
        std::uint32_t File = 0;
        std::uint64_t Index = 0;
        std::size_t Valid = 0; // bytes read into it; a short read at the file's end holds less
        std::uint64_t LastUse = 0;
        bool Used = false;
    };

    std::array<TBlock, Blocks> blocks_{};
    std::unique_ptr<std::uint8_t[]> data_; // Blocks × BlockSize, made at the first read
    std::vector<std::uint8_t> crossing_;
    std::uint64_t clock_ = 0;
    std::uint64_t fileReads_ = 0;
};
