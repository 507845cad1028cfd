#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelwick {

// SMTP allows 1000 bytes a line with its CR LF, so 998 of text.
constexpr std::size_t kMaxSmtpLineLength = 998;

// The body as it goes out between DATA and the final dot: every line end
// made CR LF (a bare CR or LF included), every line longer than the limit
// split into several (between characters, never inside a UTF-8 sequence),
// and a "." put in front of every line that begins with one, so that no
// line of the body can end the data early. Nothing of the text is dropped.
std::string MakeSmtpBody(std::string_view strBody);

}  // namespace pelwick
