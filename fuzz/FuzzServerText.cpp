/*
 * Feeds raw bytes, taken as one line of server text, to the field, number, display and status-line
 * parsers and checks properties that must hold for whatever the input is. FuzzServerText splits
 * off two control bytes and hands the same remaining text to the four checks, which share no
 * state, so their order doesn't matter.
 */
#include <cstdlib>
#include <string>

#include "CCheckingAgent.h"
#include "CReplaySocketFactory.h"
#include "FuzzCheck.h"
#include "FuzzTargets.h"
#include "mail/CPopConnection.h"
#include "mail/ServerText.h"

namespace pelwick::fuzz {

namespace {

void CheckField(std::string_view strText, int nField, char chSeparator) {
    const std::string strField = GetField(strText, nField, chSeparator);
    FuzzCheck(strField.find_first_of(std::string{chSeparator, '\r', '\n'}) == std::string::npos,
              "a field holds no separator");
    // An empty field, such as one for an index the line doesn't have, passes too, since an empty
    // string is found in every text.
    FuzzCheck(strText.find(strField) != std::string_view::npos, "a field is part of its line");
}

void CheckNumber(std::string_view strText) {
    // The C library reads up to the first NUL, and so does ParseAtol, which
    // stops at any non-digit.
    const std::string strTerminated(strText);
    FuzzCheck(ParseAtol(strText) == std::strtol(strTerminated.c_str(), nullptr, 10),
              "a number reads as strtol reads it, clamped at the ends of long");
}

void CheckDisplaySafe(std::string_view strText) {
    const std::string strSafe = MakeDisplaySafe(strText);
    FuzzCheck(IsDisplaySafe(strSafe), "a made-safe text is safe");
    // The comparison runs both ways: a text that needs no change must come back unchanged, and a
    // text that fails IsDisplaySafe must come back different.
    FuzzCheck((strSafe == strText) == IsDisplaySafe(strText), "only unsafe texts are changed");
    FuzzCheck(IsDisplaySafe(MakeDisplaySafeKeepingTabs(strText), true),
              "a made-safe text with tabs is safe but for its tabs");
}

// Runs ReadStatusNumber through a real CPopConnection whose socket replays the text and then
// closes, so a text with no line end can't leave the reader waiting for more.
void CheckStatusNumber(std::string_view strText) {
    CReceiveScript script;
    script.AddChunk(std::string(strText));
    script.AddPeerClosed();
    CReplaySocketFactory sockets;
    sockets.AddConnection(std::move(script));
    CCheckingAgent agent;
    auto pSettings = std::make_shared<CSessionSettings>();
    pSettings->m_pAgent = &agent;
    CPopConnection connection(sockets, pSettings);
    FuzzCheck(connection.CreateSocket() && connection.Connect("pop.fuzz", 110), "the replay connects");
    const long nNumber = connection.ReadStatusNumber();
    FuzzCheck(!strText.starts_with('-') || nNumber == 0, "an error reply has no number");
}

}  // namespace

// Fields, numbers and display safety of server text. Byte 0 picks the field
// (-1 to 6), byte 1 the separator; the rest is the line.
void FuzzServerText(const std::uint8_t* pData, std::size_t nSize) {
    // Without this, nSize - 2 would wrap round to a huge length.
    if (nSize < 2) return;
    // A byte of 0 gives -1, 7 gives 6 and 8 gives -1 again, so a negative index is tried as well.
    const int nField = pData[0] % 8 - 1;
    const auto chSeparator = static_cast<char>(pData[1]);
    const std::string_view strText(reinterpret_cast<const char*>(pData) + 2, nSize - 2);
    CheckField(strText, nField, chSeparator);
    CheckNumber(strText);
    CheckNumber(GetField(strText, 1, ' '));
    CheckDisplaySafe(strText);
    CheckStatusNumber(strText);
}

}  // namespace pelwick::fuzz
