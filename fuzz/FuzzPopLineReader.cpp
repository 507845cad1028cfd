#include "CCheckingAgent.h"
#include "CReplaySocketFactory.h"
#include "FuzzCheck.h"
#include "FuzzTargets.h"
#include "mail/CPopConnection.h"

namespace pelwick::fuzz {

namespace {

// What 20 receives bring, plus what the previous line left pending: less
// than one receive.
constexpr std::size_t kLongestLine =
    (CPopConnection::kMaxReceivesPerLine + 1) * CPopConnection::kReceiveSize;

void CheckLine(const CReadResult& line, int nReceives) {
    FuzzCheck(nReceives <= CPopConnection::kMaxReceivesPerLine, "a line takes at most 20 receives");
    FuzzCheck(line.strLine.find('\r') == std::string::npos, "a line holds no CR");
    FuzzCheck(line.strLine.size() <= kLongestLine, "a line is bounded");
    FuzzCheck(line.Failed() || line.nStatus == static_cast<int>(line.strLine.size()),
              "the status of a line is its length");
}

}  // namespace

// The POP3 line reader and its pending text, fed in receives whose
// boundaries the input chooses.
void FuzzPopLineReader(const std::uint8_t* pData, std::size_t nSize) {
    CReceiveScript input;
    input.AppendFuzzInput(pData, nSize);
    // Each ReadLine hands out a pending byte or makes a receive.
    const std::size_t nMostLines = input.BytesLeft() + input.StepsLeft() + 1;
    CReplaySocketFactory sockets;
    const auto pScript = sockets.AddConnection(std::move(input));
    CCheckingAgent agent;
    auto pSettings = std::make_shared<CSessionSettings>();
    pSettings->m_pAgent = &agent;
    CPopConnection connection(sockets, pSettings);
    FuzzCheck(connection.CreateSocket() && connection.Connect("pop.fuzz", 110), "the replay connects");

    for (std::size_t nLines = 0;; ++nLines) {
        FuzzCheck(nLines <= nMostLines, "ReadLine makes progress");
        const int nReceivesBefore = pScript->Receives();
        const CReadResult line = connection.ReadLine();
        CheckLine(line, pScript->Receives() - nReceivesBefore);
        connection.IsErrorReply(line.strLine);
        if (line.Failed() || connection.PeerClosed()) return;
    }
}

}  // namespace pelwick::fuzz
