/*
 * Reads the socket timeout from a fresh in-memory profile for each stored text: 15 is kept, 86400
 * is cut to 3600, and absent, zero, negative or non-numeric text gives 60.
 */
#include <gtest/gtest.h>

#include "config/GlobalSettings.h"
#include "fakes/CMemoryProfileStore.h"

namespace pelwick::test {
namespace {

TEST(GlobalSettingsTest, SocketTimeoutFromProfile) {
    const std::pair<const char*, int> cases[] = {
        {nullptr, 60}, {"15", 15}, {"0", 60}, {"-5", 60}, {"soon", 60}, {"86400", 3600},
    };
    for (const auto& [pStored, nExpected] : cases) {
        CMemoryProfileStore store;
        if (pStored != nullptr) {
            store.Seed("Global", "SocketTimeoutSeconds", pStored);
        }
        EXPECT_EQ(ReadSocketTimeoutSeconds(store), nExpected) << (pStored ? pStored : "absent");
    }
}

}  // namespace
}  // namespace pelwick::test
