// SPDX-License-Identifier: MIT
// The owners helper's eBPF programs, attached to the root of the cgroup v2 hierarchy:
//   sock_create  remembers, for each new TCP or UDP socket, the process that made it (its PID,
//                uid and comm, read in the socket() call itself) under the socket's cookie;
//   egress       for a datagram a socket sends, and ingress for one it receives: the first
//                time a socket has a datagram of a flow, one record of the flow and the socket's
//                process goes to the ring buffer that the helper reads.
// Every program lets every socket and datagram through: they only look.
#include <linux/bpf.h>
#include <linux/if_ether.h>
#include <linux/in.h>

#include <bpf/bpf_endian.h>
#include <bpf/bpf_helpers.h>

struct owner
{
    __u32 pid;
    __u32 uid;
    char name[16];
};

// Mirrors TOwnerRecord in ownerprotocol.h.
struct record
{
    __u8 family;
    __u8 protocol;
    __u8 direction;
    __u8 reserved;
    __u16 source_port;
    __u16 destination_port;
    __u8 source[16];
    __u8 destination[16];
    __u32 pid;
    __u32 uid;
    char name[16];
};

struct flow
{
    __u8 source[4];
    __u8 destination[4];
    __u16 source_port;
    __u16 destination_port;
    __u8 protocol;
    __u8 direction;
    __u16 reserved;
};

struct
{
    __uint(type, BPF_MAP_TYPE_LRU_HASH);
    __uint(max_entries, 65536);
    __type(key, __u64);
    __type(value, struct owner);
} owners SEC(".maps");

// The socket each flow was last reported for: a flow is reported again when another socket
// takes it over (a port used anew).
struct
{
    __uint(type, BPF_MAP_TYPE_LRU_HASH);
    __uint(max_entries, 65536);
    __type(key, struct flow);
    __type(value, __u64);
} reported SEC(".maps");

struct
{
    __uint(type, BPF_MAP_TYPE_RINGBUF);
    __uint(max_entries, 1 << 20);
} records SEC(".maps");

SEC("cgroup/sock_create")
int sock_create(struct bpf_sock *sk)
{
    if ((sk->family != 2 && sk->family != 10)
        || (sk->protocol != IPPROTO_TCP && sk->protocol != IPPROTO_UDP))
        return 1;
    __u64 cookie = bpf_get_socket_cookie(sk);
    struct owner owner = {};
    owner.pid = bpf_get_current_pid_tgid() >> 32;
    owner.uid = (__u32)bpf_get_current_uid_gid();
    bpf_get_current_comm(owner.name, sizeof owner.name);
    bpf_map_update_elem(&owners, &cookie, &owner, BPF_ANY);
    return 1;
}

static __always_inline void report(struct __sk_buff *skb, __u8 direction)
{
    if (skb->protocol != bpf_htons(ETH_P_IP))
        return;
    __u8 header[20];
    if (bpf_skb_load_bytes(skb, 0, header, sizeof header) != 0)
        return;
    if ((header[0] >> 4) != 4 || (header[9] != IPPROTO_TCP && header[9] != IPPROTO_UDP))
        return;
    if (((header[6] & 0x1F) | header[7]) != 0)
        return; // a later fragment: no ports
    __u8 ports[4];
    if (bpf_skb_load_bytes(skb, (header[0] & 0x0F) * 4, ports, sizeof ports) != 0)
        return;
    __u64 cookie = bpf_get_socket_cookie(skb);
    struct owner *owner = bpf_map_lookup_elem(&owners, &cookie);
    if (!owner)
        return; // a socket made before the helper began, or accepted by a listener
    struct flow flow = {};
    __builtin_memcpy(flow.source, header + 12, 4);
    __builtin_memcpy(flow.destination, header + 16, 4);
    flow.source_port = (ports[0] << 8) | ports[1];
    flow.destination_port = (ports[2] << 8) | ports[3];
    flow.protocol = header[9];
    flow.direction = direction;
    __u64 *last = bpf_map_lookup_elem(&reported, &flow);
    if (last && *last == cookie)
        return;
    bpf_map_update_elem(&reported, &flow, &cookie, BPF_ANY);
    struct record *record = bpf_ringbuf_reserve(&records, sizeof(struct record), 0);
    if (!record)
        return;
    __builtin_memset(record, 0, sizeof *record);
    record->family = 4;
    record->protocol = flow.protocol;
    record->direction = direction;
    record->source_port = flow.source_port;
    record->destination_port = flow.destination_port;
    __builtin_memcpy(record->source, flow.source, 4);
    __builtin_memcpy(record->destination, flow.destination, 4);
    record->pid = owner->pid;
    record->uid = owner->uid;
    __builtin_memcpy(record->name, owner->name, sizeof record->name);
    bpf_ringbuf_submit(record, 0);
}

SEC("cgroup_skb/egress")
int egress(struct __sk_buff *skb)
{
    report(skb, 1);
    return 1;
}

SEC("cgroup_skb/ingress")
int ingress(struct __sk_buff *skb)
{
    report(skb, 2);
    return 1;
}

// MIT code is GPL-compatible; the kernel wants to be told so for the helpers used.
char LICENSE[] SEC("license") = "Dual MIT/GPL";
