// SPDX-License-Identifier: MIT
#include "servicenames.h"

#include <charconv>
#include <fstream>
#include <sstream>

// Parses a services table line by line into a map from port and transport to name, and answers
// lookups from it. The constructor does all the parsing, and a line it cannot use is skipped
// without a word, so a bad line costs just its own name. System makes one shared table from the
// file on its first call, and Name then searches whichever table it is called on.
TServiceNames::TServiceNames(std::string_view table)
{
    const auto isBlank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r';
    };
    while (!table.empty()) {
        const std::size_t end = table.find('\n');
        std::string_view line = table.substr(0, end);
        // The text after the line feed is what remains. A last line without one is still read, and
        // leaves the view empty to end the loop.
        table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
        if (const std::size_t comment = line.find('#'); comment != std::string_view::npos)
            line = line.substr(0, comment);
        // The name, then "port/protocol"; aliases after them are not used.
        std::size_t at = 0;
        while (at < line.size() && isBlank(line[at]))
            ++at;
        const std::size_t nameStart = at;
        while (at < line.size() && !isBlank(line[at]))
            ++at;
        const std::string_view name = line.substr(nameStart, at - nameStart);
        while (at < line.size() && isBlank(line[at]))
            ++at;
        const std::size_t portStart = at;
        while (at < line.size() && !isBlank(line[at]))
            ++at;
        const std::string_view portAndProtocol = line.substr(portStart, at - portStart);
        const std::size_t slash = portAndProtocol.find('/');
        // Blank lines and those holding just a comment drop out here, as their name is empty.
        if (name.empty() || slash == std::string_view::npos)
            continue;
        unsigned port = 0;
        const std::string_view digits = portAndProtocol.substr(0, slash);
        const auto [last, error]
            = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        // The digits must be the whole of the text before the slash: "80x" stops early and "" is
        // an error. 70000 fits an unsigned but not a port, and must go before the cast cuts it to
        // 16 bits.
        if (error != std::errc() || last != digits.data() + digits.size() || port > 65535)
            continue;
        const std::string_view protocol = portAndProtocol.substr(slash + 1);
        TTransport transport;
        if (protocol == "tcp")
            transport = TTransport::Tcp;
        else if (protocol == "udp")
            transport = TTransport::Udp;
        else
            continue;
        // Leaves an existing entry alone, so the first name stays. 53/tcp and 53/udp have separate
        // keys, 106 and 107.
        names_.try_emplace(KeyOf(std::uint16_t(port), transport), name);
    }
}

// If the file cannot be opened, nothing reaches `text` and the table has no names. The constructor
// copies the names into the map, so the temporary string may go once it returns.
const TServiceNames &TServiceNames::System()
{
    static const TServiceNames system = [] {
        std::ifstream file("/etc/services");
        std::ostringstream text;
        text << file.rdbuf();
        return TServiceNames(text.str());
    }();
    return system;
}

const char *TServiceNames::Name(std::uint16_t port, TTransport transport) const
{
    const auto found = names_.find(KeyOf(port, transport));
    return found == names_.end() ? nullptr : found->second.c_str();
}
