#include "platform/posix/CHostResolver.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "platform/ISocket.h"

namespace pelwick {
namespace {

using namespace std::chrono_literals;

// The short limit is for the test that expects time to run out; the long one keeps a slow machine
// from failing the others.
constexpr std::chrono::milliseconds kShortTimeout = 300ms;
constexpr std::chrono::milliseconds kPatientTimeout = 10s;

// The port sits in a different structure for each family and is stored in network byte order, so
// it needs ntohs before it can be compared with 110.
unsigned PortOf(const addrinfo& address) {
    if (address.ai_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6*>(address.ai_addr)->sin6_port);
    }
    return ntohs(reinterpret_cast<const sockaddr_in*>(address.ai_addr)->sin_port);
}

class HostResolver : public ::testing::Test {
protected:
    CAbortSignal m_abort;  // never raised here
};

TEST_F(HostResolver, AddressesAreConvertedWithoutALookup) {
    struct Case {
        const char* pszHost;
        int nFamily;
    };
    for (const Case& c : {Case{"127.0.0.1", AF_INET}, Case{"::1", AF_INET6}}) {
        SCOPED_TRACE(c.pszHost);
        // The lookup function holds a share of the counter, so the counter lasts as long as either
        // of them needs it.
        auto pLookups = std::make_shared<std::atomic<int>>(0);
        CHostResolver resolver(kPatientTimeout,
                               [pLookups](const char*, const char*, const addrinfo*, addrinfo**) {
                                   // A lookup made by mistake shows twice: the count rises, and
                                   // the failure code leaves no address to return.
                                   ++*pLookups;
                                   return EAI_FAIL;
                               });
        int nError = kSockNoError;
        const CHostResolver::AddressList pList = resolver.Resolve(c.pszHost, 110, m_abort, nError);
        ASSERT_NE(pList, nullptr);
        EXPECT_EQ(pList->ai_family, c.nFamily);
        EXPECT_EQ(pList->ai_socktype, SOCK_STREAM);
        EXPECT_EQ(PortOf(*pList), 110u);
        EXPECT_EQ(*pLookups, 0);
    }
}

TEST_F(HostResolver, NamesAreLookedUpForStreamAddressesAtThePort) {
    std::string strAskedHost;
    std::string strAskedService;
    int nAskedType = 0;
    // The references are good only while Resolve waits for the answer. A lookup that had been
    // given up could still write to these strings after the test's end.
    CHostResolver resolver(kPatientTimeout, [&](const char* pszHost, const char* pszService,
                                                const addrinfo* pHints, addrinfo** ppList) {
        strAskedHost = pszHost;
        strAskedService = pszService;
        nAskedType = pHints->ai_socktype;
        // A numeric address needs no network. The service and hints are passed through unchanged,
        // so the 995 found in the result comes from what the resolver asked for.
        return ::getaddrinfo("127.0.0.1", pszService, pHints, ppList);
    });
    int nError = kSockNoError;
    const CHostResolver::AddressList pList = resolver.Resolve("mail.example.org", 995, m_abort, nError);
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(PortOf(*pList), 995u);
    EXPECT_EQ(strAskedHost, "mail.example.org");
    EXPECT_EQ(strAskedService, "995");
    EXPECT_EQ(nAskedType, SOCK_STREAM);
}

TEST_F(HostResolver, FailedLookupsGiveTheirCode) {
    struct Case {
        const char* pszHost;
        int nLookupResult;
        int nExpected;
    };
    const Case cases[] = {
        {"no-such-host.invalid", EAI_NONAME, kSockHOST_NOT_FOUND},
        {"mail.example.org", EAI_AGAIN, kSockTRY_AGAIN},
        {"", EAI_FAIL, kSockHOST_NOT_FOUND},  // no host set: not looked up at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszHost);
        const int nLookupResult = c.nLookupResult;
        CHostResolver resolver(kPatientTimeout,
                               [nLookupResult](const char*, const char*, const addrinfo*,
                                               addrinfo**) { return nLookupResult; });
        // Starts as no error, so a failure that forgets to set its code is caught below as well.
        int nError = kSockNoError;
        EXPECT_EQ(resolver.Resolve(c.pszHost, 110, m_abort, nError), nullptr);
        EXPECT_EQ(nError, c.nExpected);
    }
}

TEST_F(HostResolver, LookupThatDoesNotAnswerInTimeIsGivenUp) {
    // Shared with the lookup thread, which outlives the call by design.
    auto pRelease = std::make_shared<std::promise<void>>();
    // Lets the test wait for the late lookup, since Resolve returns long before it is done.
    auto pReturned = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = pRelease->get_future().share();
    CHostResolver resolver(kShortTimeout, [released, pReturned](const char*, const char* pszService,
                                                                const addrinfo* pHints,
                                                                addrinfo** ppList) {
        // Holds the lookup until the test releases it, which happens only after Resolve has
        // returned, so Resolve can come back only through its own 300 ms limit.
        released.wait();
        // A late answer with addresses: they must be freed, not leaked.
        const int nResult = ::getaddrinfo("127.0.0.1", pszService, pHints, ppList);
        // Tells the test that getaddrinfo is finished; the return of the result to the resolver
        // still follows on this thread.
        pReturned->set_value();
        return nResult;
    });
    int nError = kSockNoError;
    EXPECT_EQ(resolver.Resolve("slow.example.org", 110, m_abort, nError), nullptr);
    EXPECT_EQ(nError, kSockETIMEDOUT);

    // Must come after Resolve has returned: released earlier, the lookup could answer in time and
    // there would be no timeout to check.
    pRelease->set_value();
    // Bounded: the lookup must be done before the test's objects go.
    EXPECT_EQ(pReturned->get_future().wait_for(10s), std::future_status::ready);
}

}  // namespace
}  // namespace pelwick
