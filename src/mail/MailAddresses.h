#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelwick {

// Helpers for the address fields a user types: "Name <addr>", a bare
// "addr", or a comma-separated list of both, where a quoted name such as
// "Doe, Jane" <jane@example.org> may itself hold a comma.

// The entries of a list, split at the commas outside quotes, angle brackets
// and parenthesised comments; each trimmed, empty ones left out.
std::vector<std::string> SplitAddressList(std::string_view strList);

// The address of one entry: what stands in its angle brackets, or else the
// entry without comments. None when that is not an address (local@domain,
// no space, no control character, no bracket).
std::optional<std::string> AddressOf(std::string_view strEntry);

// The part of an address after its last "@"; empty when there is none.
std::string DomainOf(std::string_view strAddress);

// True for a host or domain name made of letters, digits, "-" and ".",
// fit to stand in a Message-ID.
bool IsPlausibleDomain(std::string_view strName);

}  // namespace pelwick
