/*
 * Copies the front of the remaining text out and advances the view past it; once it is empty,
 * receives return 0.
 */
#include "CMemorySocket.h"

#include <algorithm>
#include <cstring>

namespace pelwick::bench {

int CMemorySocket::Receive(char* pBuffer, int nLength) {
    const std::size_t nCount = std::min(m_strStream.size(), static_cast<std::size_t>(nLength));
    std::memcpy(pBuffer, m_strStream.data(), nCount);
    m_strStream.remove_prefix(nCount);
    return static_cast<int>(nCount);
}

}  // namespace pelwick::bench
