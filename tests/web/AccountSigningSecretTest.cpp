// The signing secret a build without the server's own secret (the browser's) receives at sign-in: one
// per account, so a player who reads it out of the browser can sign only for their own account.
#include <gtest/gtest.h>

#include "server/ServerContext.h"

using lm::server::ServerContext;

TEST(AccountSigningSecretTest, IsOwnToEachAccountAndServerSecret) {
    const std::string server(32, 'a'), other(32, 'b');
    const std::string mine = ServerContext::AccountSigningSecret(server, 7);
    EXPECT_EQ(mine.size(), 32u);
    EXPECT_EQ(mine, ServerContext::AccountSigningSecret(server, 7));
    EXPECT_NE(mine, ServerContext::AccountSigningSecret(server, 8));
    EXPECT_NE(mine, ServerContext::AccountSigningSecret(other, 7));
    EXPECT_EQ(mine.find(server), std::string::npos);  // the server's secret cannot be read back out of it
}
