#pragma once

// The three standard streams of a child process and the parent's ends of
// them. Standard input is a socket pair, not a pipe: a write to a child that
// has already exited then fails with an error instead of raising SIGPIPE in
// the test program.

#include <spawn.h>

#include <array>

namespace pelwick::test {

class CChildStreams {
public:
    CChildStreams();
    ~CChildStreams();
    CChildStreams(const CChildStreams&) = delete;
    CChildStreams& operator=(const CChildStreams&) = delete;

    bool Ok() const { return m_bOk; }
    // Makes the child ends the child's standard input, output and error.
    void AddTo(posix_spawn_file_actions_t& actions) const;
    // After the spawn: only the child holds its ends, so EOF arrives.
    void CloseChildEnds();
    // Ends the child's input.
    void CloseIn();

    int In() const { return m_in[0]; }
    int Out() const { return m_out[0]; }
    int Err() const { return m_err[0]; }

private:
    std::array<int, 2> m_in{-1, -1};
    std::array<int, 2> m_out{-1, -1};
    std::array<int, 2> m_err{-1, -1};
    bool m_bOk = false;
};

}  // namespace pelwick::test
