/*
 * Pins down how address text is taken apart: a list into entries, an entry into its bare address,
 * and an address into its domain. Entries keep their display names and comments, so what the first
 * step yields is the kind of text the second one reads. The first two tests run tables of input
 * and expected result, and the trace names the input of a failing row.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "mail/MailAddresses.h"

namespace pelwick {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(SmtpAddressTest, ListsSplitAtCommasOutsideQuotesBracketsAndComments) {
    struct CCase {
        const char* pszList;
        std::vector<std::string> entries;
    };
    const CCase cases[] = {
        {"bob@there.test", {"bob@there.test"}},
        {"  bob@there.test ,Eve <eve@there.test>  ", {"bob@there.test", "Eve <eve@there.test>"}},
        {"\"Doe, Jane\" <jane@there.test>, bob@there.test",
         {"\"Doe, Jane\" <jane@there.test>", "bob@there.test"}},
        {"\"say \\\"hi, there\\\"\" <a@there.test>", {"\"say \\\"hi, there\\\"\" <a@there.test>"}},
        {"bob@there.test (Bob, (the) builder), eve@there.test",
         {"bob@there.test (Bob, (the) builder)", "eve@there.test"}},
        {"<odd,one@there.test>", {"<odd,one@there.test>"}},
        {", ,bob@there.test,,", {"bob@there.test"}},
        {"", {}},
    };
    for (const CCase& list : cases) {
        SCOPED_TRACE(list.pszList);
        EXPECT_EQ(SplitAddressList(list.pszList), list.entries);
    }
}

TEST(SmtpAddressTest, AddressIsTakenFromBracketsOrFromTheBareEntry) {
    struct CCase {
        const char* pszEntry;
        std::optional<std::string> address;
    };
    // Brackets win over the text around them, but not those inside quotes or comments: neither
    // <Jane> nor <the> is taken as the address. Spaces just inside the brackets are trimmed, while
    // a space or tab within the address itself gives nullopt.
    const CCase cases[] = {
        {"bob@there.test", "bob@there.test"},
        {"<bob@there.test>", "bob@there.test"},
        {"Bob Builder <bob@there.test>", "bob@there.test"},
        {"\"Doe, <Jane>\" < jane@there.test >", "jane@there.test"},
        {"bob@there.test (Bob <the> builder)", "bob@there.test"},
        {"user%relay@there.test", "user%relay@there.test"},
        // None of these names a mailbox: refused rather than guessed at.
        {"Bob Builder", std::nullopt},
        {"bob", std::nullopt},
        {"@there.test", std::nullopt},
        {"bob@", std::nullopt},
        {"<>", std::nullopt},
        {"Bob <bob@there.test", std::nullopt},
        {"bob @there.test", std::nullopt},
        {"<bob@there.test> trailing", "bob@there.test"},
        {"<bo\tb@there.test>", std::nullopt},
        {"\"a b\"@there.test", std::nullopt},
    };
    for (const CCase& entry : cases) {
        SCOPED_TRACE(entry.pszEntry);
        EXPECT_EQ(AddressOf(entry.pszEntry), entry.address);
    }
}

TEST(SmtpAddressTest, DomainsFitForAMessageId) {
    EXPECT_EQ(DomainOf("me@here.test"), "here.test");
    // The domain starts after the last @, so an @ in the part before it does no harm.
    EXPECT_EQ(DomainOf("odd@name@here.test"), "here.test");
    EXPECT_THAT(DomainOf("nobody"), IsEmpty());

    for (const char* pszGood : {"here.test", "mail-1.example.org", "localhost"}) {
        EXPECT_TRUE(IsPlausibleDomain(pszGood)) << pszGood;
    }
    for (const char* pszBad : {"", ".here.test", "here.test.", "my host", "here>test", "[127.0.0.1]"}) {
        EXPECT_FALSE(IsPlausibleDomain(pszBad)) << pszBad;
    }
    // Every character here is a plain letter, so only a limit on length can refuse it.
    EXPECT_FALSE(IsPlausibleDomain(std::string(254, 'a')));
}

}  // namespace
}  // namespace pelwick
