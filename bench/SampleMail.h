#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Server text for the parser benchmarks, shaped like real mail.
namespace pelwick::bench {

// A header block of a list message: Received chain, DKIM, folded lines.
std::vector<std::string> SampleHeaderLines();
// The header block, then a body of 76-character lines up to about nBytes,
// every line ending in CR LF; some body lines begin with a dot.
std::string SampleMessage(std::size_t nBytes);
// The text as a POP3 server sends it: lines beginning with a dot get another.
std::string DotStuffed(const std::string& strText);
// Greeting and the replies to USER and PASS.
std::string LoginReplies();

}  // namespace pelwick::bench
