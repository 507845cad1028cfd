#pragma once

#include <memory>
#include <string>

#include "CMemorySocket.h"

namespace pelwick::bench {

// Every socket it makes plays the same server text from its start.
class CMemorySocketFactory final : public ISocketFactory {
public:
    explicit CMemorySocketFactory(std::string strStream = {}) : m_strStream(std::move(strStream)) {}

    void SetStream(std::string strStream) { m_strStream = std::move(strStream); }
    std::unique_ptr<ISocket> MakeSocket() override {
        return std::make_unique<CMemorySocket>(m_strStream);
    }

private:
    std::string m_strStream;
};

}  // namespace pelwick::bench
