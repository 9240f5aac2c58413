#include <gtest/gtest.h>

#include "production/StoreAddress.h"
#include "production/StoreSecrets.h"

namespace kvw::production {
namespace {

TEST(StoreSecretsTest, APasswordIsNeverShownNorKept)
{
    struct Case {
        const char* connection;
        const char* shown;
        const char* kept;
    } cases[] = {
        { "postgresql://writer:s3cret@db.line.local/production", "postgresql://writer:***@db.line.local/production",
            "postgresql://writer@db.line.local/production" },
        { "postgres://writer:s3cret@db:5433,db2/production?sslmode=require",
            "postgres://writer:***@db:5433,db2/production?sslmode=require",
            "postgres://writer@db:5433,db2/production?sslmode=require" },
        { "postgresql://writer@/production?password=s3cret&host=/run/pg",
            "postgresql://writer@/production?password=***&host=/run/pg",
            "postgresql://writer@/production?host=/run/pg" },
        { "postgresql://writer@/production?host=/run/pg&password=s3cret",
            "postgresql://writer@/production?host=/run/pg&password=***",
            "postgresql://writer@/production?host=/run/pg" },
        { "host=db password='s3 cret' dbname=production", "host=db password=*** dbname=production",
            "host=db  dbname=production" },
        { "postgresql://writer@db.line.local:5433/production", "postgresql://writer@db.line.local:5433/production",
            "postgresql://writer@db.line.local:5433/production" },
        { "service=line", "service=line", "service=line" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connection);
        EXPECT_EQ(ShownConnection(c.connection), c.shown);
        EXPECT_EQ(WithoutPassword(c.connection), c.kept);
        EXPECT_EQ(HoldsPassword(c.connection), std::string(c.connection) != c.kept);
    }
}

TEST(StoreSecretsTest, TheLibrarysMessagesLoseThePasswordInEveryForm)
{
    struct Case {
        const char* connection;
        const char* message;
        const char* hidden;
    } cases[] = {
        { "postgresql://kvw:s3cret@[host/db", "looking for \"]\" in URI: \"postgresql://kvw:s3cret@[host/db\"",
            "looking for \"]\" in URI: \"postgresql://kvw:***@[host/db\"" },
        { "postgresql://kvw:s%ZZcret@/db", "invalid percent-encoded token: \"s%ZZcret\"",
            "invalid percent-encoded token: \"***\"" },
        { "postgresql://kvw:p%40ss@/db", "password authentication failed (p@ss)",
            "password authentication failed (***)" },
        { "host=db password='it\\'s' port=x", "bad value 'it\\'s' or it's", "bad value *** or ***" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connection);
        EXPECT_EQ(HidePasswords(c.message, c.connection), c.hidden);
    }
}

TEST(StoreAddressTest, TakesAPostgresAddressOrAConnectionStringAndNothingElse)
{
    for (const char* good : { "postgresql://writer@db/production", "postgres://db", "host=db dbname=production",
             "service=line", "host = db  port=5433", "password='a b\\' c' host=db" })
        EXPECT_EQ(StoreAddressProblem(good), "") << good;
    for (const char* bad : { "", "garbage", "production", "host", "host=", "=db", "host=db dbname", "password='open",
             "http://db/production", "postgresql:/db" })
        EXPECT_NE(StoreAddressProblem(bad), "") << bad;
}

} // namespace
} // namespace kvw::production
