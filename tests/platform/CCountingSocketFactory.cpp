/*
 * Wraps each socket of the inner factory so that all add to this factory's one counter; the
 * factory must therefore outlive them.
 */
#include "CCountingSocketFactory.h"

#include "CCountingSocket.h"

namespace pelwick {

std::unique_ptr<ISocket> CCountingSocketFactory::MakeSocket() {
    return std::make_unique<CCountingSocket>(m_inner.MakeSocket(), m_nReceived);
}

}  // namespace pelwick
