#include "tests/doctor/doctor_support.h"
#include "till/program/doctor_config.h"

#include <gtest/gtest.h>

using namespace till::diagnosis;
using namespace vantiro_test;

namespace {

constexpr auto fiveSeconds
    = "ok      A cashier waits for an answer 5 seconds at the longest: 1 server, 5 seconds each.\n";

struct Row {
    const char* name;
    QByteArray content; // of [Vantiro]
    std::string lines;
};

class DoctorValues : public testing::TestWithParam<Row> { };

TEST_P(DoctorValues, Tell)
{
    const ConfigFile config("[Vantiro]\n" + GetParam().content);
    EXPECT_EQ(linesOf(checkValues(configuredService())), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DoctorValues,
    testing::Values(
        Row { "DefaultsAreSound", "", fiveSeconds },
        Row { "TimeoutOfWords", "timeout=ten\n",
              std::string("warning timeout is no whole number of seconds above 0, so 5 seconds hold; correct it.\n")
                  + fiveSeconds },
        Row { "TimeoutEmpty", "timeout=\n",
              std::string("warning timeout is no whole number of seconds above 0, so 5 seconds hold; correct it.\n")
                  + fiveSeconds },
        Row { "TimeoutZero", "timeout=0\n",
              std::string("warning timeout is no whole number of seconds above 0, so 5 seconds hold; correct it.\n")
                  + fiveSeconds },
        Row { "TimeoutNegative", "timeout=-3\n",
              std::string("warning timeout is no whole number of seconds above 0, so 5 seconds hold; correct it.\n")
                  + fiveSeconds },
        Row { "TimeoutOfOneHolds", "timeout=1\n",
              "ok      A cashier waits for an answer 1 second at the longest: 1 server, 1 second each.\n" },
        Row { "EachServerHasItsTurn", "timeout=7\nhosts=http://a/,http://b/,http://c/\n",
              "ok      A cashier waits for an answer 21 seconds at the longest: 3 servers, 7 seconds each.\n" },
        Row { "LongestWaitOfAMinuteIsSound", "timeout=30\nhosts=http://a/,http://b/\n",
              "ok      A cashier waits for an answer 60 seconds at the longest: 2 servers, 30 seconds each.\n" },
        Row {
            "LongerWaitIsAWarning", "timeout=61\n",
            "warning A cashier waits for an answer 61 seconds at the longest: 1 server, 61 seconds each; set a shorter "
            "timeout.\n" },
        Row {
            "LongestTimeoutThatHolds", "timeout=2147483647\n",
            "warning A cashier waits for an answer 2147483 seconds at the longest: 1 server, 2147483 seconds each; set "
            "a shorter timeout.\n" },
        Row { "ModeOfThreeIsSound", "noBonusForMinprice=3\n", fiveSeconds },
        Row { "ModeOfFour", "noBonusForMinprice=4\n",
              std::string("warning noBonusForMinprice is no whole number from 0 to 3, so 0 holds; correct it.\n")
                  + fiveSeconds },
        Row { "ModeNegative", "noBonusForMinprice=-1\n",
              std::string("warning noBonusForMinprice is no whole number from 0 to 3, so 0 holds; correct it.\n")
                  + fiveSeconds },
        Row { "ModeOfWords", "noBonusForMinprice=yes\n",
              std::string("warning noBonusForMinprice is no whole number from 0 to 3, so 0 holds; correct it.\n")
                  + fiveSeconds },
        Row { "FlagsInEverySpelling", "forbidDiscountForDiscountedPosition=On\nrestoreLoyaltyState=0\n", fiveSeconds },
        Row { "FlagOfNeither", "forbidDiscountForDiscountedPosition=maybe\n",
              std::string(
                  "warning forbidDiscountForDiscountedPosition is neither true nor false, so false holds; correct "
                  "it.\n")
                  + fiveSeconds },
        Row { "RestoreFlagOfNeither", "restoreLoyaltyState=2\n",
              std::string("warning restoreLoyaltyState is neither true nor false, so false holds; correct it.\n")
                  + fiveSeconds },
        Row { "MasksThatAreExpressions", "checkCouponMask=c-\\d{3}\npositionCouponMask=(p|q).*\n", fiveSeconds },
        Row { "MaskWithAnOpenBracket", "checkCouponMask=(c-.*\n",
              std::string("warning checkCouponMask is no regular expression (unexpected end), so no number is such a "
                          "coupon; correct it.\n")
                  + fiveSeconds },
        Row { "MaskOfAPositionThatRepeatsNothing", "positionCouponMask=*p\n",
              std::string("warning positionCouponMask is no regular expression (bad repetition syntax), so no number is such a coupon; "
                          "correct it.\n")
                  + fiveSeconds },
        Row { "UserAlone", "user=till\n",
              std::string("warning user is set without password; set both, or neither.\n") + fiveSeconds },
        Row { "PasswordAlone", "password=hunter2\n",
              std::string("warning password is set without user; set both, or neither.\n") + fiveSeconds },
        Row { "BothCredentials", "user=till\npassword=hunter2\n", fiveSeconds }),
    [](const testing::TestParamInfo<Row>& row) { return row.param.name; });

class DoctorAddresses : public testing::TestWithParam<Row> { };

TEST_P(DoctorAddresses, Tell)
{
    const ConfigFile config("[Vantiro]\n" + GetParam().content);
    EXPECT_EQ(linesOf(checkAddresses(configuredService())), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, DoctorAddresses,
    testing::Values(
        Row { "DefaultIsSound", "", "" },
        Row { "CompleteOnesAreSound", "hosts=https://a.example/,http://127.0.0.1:8080/loyalty/\n", "" },
        Row { "BlankInFront", "hosts=https://a.example/, https://b.example/\n",
              "warning Server 2 has blanks around its address, and they count; remove them from hosts.\n"
              "FAILED  Server 2 has no usable address; write a complete one in hosts, such as "
              "https://loyalty.example/.\n" },
        Row { "EmptyEntry", "hosts=https://a.example/,,https://b.example/\n",
              "warning Server 2 is an empty entry of hosts, which never answers; remove its comma.\n" },
        Row { "NothingButEmpty", "hosts=\n",
              "warning Server 1 is an empty entry of hosts, which never answers; remove its comma.\n"
              "FAILED  hosts names no usable server; set it in [Vantiro].\n" },
        Row {
            "AddressWithoutScheme", "hosts=loyalty.example/\n",
            "FAILED  Server 1 has no usable address; write a complete one in hosts, such as https://loyalty.example/.\n"
            "FAILED  hosts names no usable server; set it in [Vantiro].\n" },
        Row { "AddressOfAnotherScheme", "hosts=ftp://a.example/,https://b.example/\n",
              "FAILED  Server 1 has no usable address; write a complete one in hosts, such as "
              "https://loyalty.example/.\n" },
        Row { "AddressWithoutHost", "hosts=https:///service/,https://b.example/\n",
              "FAILED  Server 1 has no usable address; write a complete one in hosts, such as "
              "https://loyalty.example/.\n" },
        Row { "PasswordOfAnUnusableAddressIsNotShown", "hosts=till:hunter2@a.example/,https://b.example/\n",
              "FAILED  Server 1 has no usable address; write a complete one in hosts, such as "
              "https://loyalty.example/.\n" },
        Row { "NoSlashAtTheEnd", "hosts=https://a.example/service\n",
              "warning Server 1 (https://a.example/service) has no slash at its end, and requests go to exactly this "
              "address; add the slash unless the service has none.\n" },
        Row { "NoPathAtAll", "hosts=https://a.example\n",
              "warning Server 1 (https://a.example) has no slash at its end, and requests go to exactly this address; "
              "add "
              "the slash unless the service has none.\n" },
        Row { "CredentialsInTheAddress", "hosts=https://till:hunter2@a.example/?key=hunter2#hunter2\n",
              "warning Server 1 (https://a.example/) has credentials in its address, which are not sent; set user and "
              "password instead.\n" },
        Row { "CredentialsOverPlainHttp", "hosts=http://a.example/\nuser=till\npassword=hunter2\n",
              "warning Server 1 (http://a.example/) gets user and password unencrypted over the network; write "
              "https:// in "
              "hosts.\n" },
        Row { "NoCredentialsOverPlainHttp", "hosts=http://a.example/\n", "" },
        Row {
            "CredentialsWithinTheMachine",
            "hosts=http://127.0.0.1/,http://127.1.2.3/,http://localhost/,http://[::1]/\nuser=till\npassword=hunter2\n",
            "" },
        Row { "NameThatOnlyBeginsLikeLoopback", "hosts=http://127.0.0.1.example/\nuser=till\npassword=hunter2\n",
              "warning Server 1 (http://127.0.0.1.example/) gets user and password unencrypted over the network; write "
              "https:// in hosts.\n" }),
    [](const testing::TestParamInfo<Row>& row) { return row.param.name; });

}
