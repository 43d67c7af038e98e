// SPDX-License-Identifier: MIT
#pragma once

#include <linux/netlink.h>

#include <cstddef>
#include <type_traits>

// NLMSG_OK and NLMSG_NEXT for the messages of one netlink read, with the bytes left as an
// unsigned count (the macros compare the header's unsigned length with an int).

// Whether a whole message lies in the `left` bytes at `header`.
inline bool NetlinkMessageFits(const nlmsghdr *header, std::size_t left)
{
    return left >= sizeof(nlmsghdr) && header->nlmsg_len >= sizeof(nlmsghdr)
           && header->nlmsg_len <= left;
}

// The message after `header`, with `left` counted down past it (to 0 at the end).
template<typename Header> Header *NextNetlinkMessage(Header *header, std::size_t &left)
{
    const std::size_t step = NLMSG_ALIGN(header->nlmsg_len);
    left = step < left ? left - step : 0;
    using Byte = std::conditional_t<std::is_const_v<Header>, const char, char>;
    return reinterpret_cast<Header *>(reinterpret_cast<Byte *>(header) + step);
}
