#include "till/facilities/redaction.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <ostream>

using till::redact;

namespace {

struct Redaction {
    const char* text;
    const char* expected;
};

void PrintTo(const Redaction& redaction, std::ostream* stream)
{
    *stream << redaction.text;
}

class RedactionTest : public ::testing::TestWithParam<Redaction> { };

} // namespace

TEST_P(RedactionTest, CredentialIsMaskedAndTheRestStays)
{
    EXPECT_EQ(redact(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().expected));
}

TEST_P(RedactionTest, RedactingTwiceIsRedactingOnce)
{
    EXPECT_EQ(redact(QString::fromUtf8(GetParam().expected)), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    AuthorizationHeader, RedactionTest,
    ::testing::Values(
        Redaction { "Authorization: Basic dXNlcjpwYXNz", "Authorization: ***" },
        Redaction { "> Authorization: Basic Og==\r\n> Host: shop\r\n", "> Authorization: ***\r\n> Host: shop\r\n" },
        Redaction { "authorization:Basic dXNlcg==\nHost: shop", "authorization:***\nHost: shop" },
        Redaction { "AUTHORIZATION : secret", "AUTHORIZATION : ***" },
        Redaction { "Proxy-Authorization: Digest username=\"u\", response=\"r\"", "Proxy-Authorization: ***" },
        Redaction { "Authorization: Digest username=\"u\",\r\n response=\"r\"\r\nHost: shop",
                    "Authorization: ***\r\nHost: shop" },
        Redaction { "Authorization:\r\n Basic dXNlcg==\r\nHost: shop", "Authorization:***\r\nHost: shop" },
        Redaction { "authorizationHeader = Basic dXNlcg==", "authorizationHeader = ***" },
        Redaction { "Authorization=Basic dXNlcg==", "Authorization=***" }));

INSTANTIATE_TEST_SUITE_P(
    AuthorizationInStructures, RedactionTest,
    ::testing::Values(
        Redaction { R"({"Authorization":"Basic dXNlcg==","SOAPAction":"x"})",
                    R"({"Authorization":"***","SOAPAction":"x"})" },
        Redaction { R"({"Authorization" : "Basic dXNlcg==" , "n":1})", R"({"Authorization" : "***" , "n":1})" },
        Redaction { "{\n  \"Authorization\":\n    \"Basic dXNlcg==\"\n}", "{\n  \"Authorization\":\n    \"***\"\n}" },
        Redaction { R"({"Authorization":"a\"b","n":1})", R"({"Authorization":"***","n":1})" },
        Redaction { R"("{\"Authorization\":\"Basic dXNlcg==\",\"n\":1}")", R"("{\"Authorization\":\"***\",\"n\":1}")" },
        Redaction { R"({\\\"Authorization\\\":\\\"Basic dXNlcg==\\\",\\\"n\\\":1})",
                    R"({\\\"Authorization\\\":\\\"***\\\",\\\"n\\\":1})" },
        Redaction { R"({\"Authorization\":\"a\\\"b\",\"n\":1})", R"({\"Authorization\":\"***\",\"n\":1})" },
        Redaction { R"({"Authorization":"Basic dXNl)", R"({"Authorization":"***)" }, // cut off
        Redaction { R"({'Authorization': 'Basic dXNlcg=='})", R"({'Authorization': '***'})" },
        Redaction { R"(QHash(("Authorization", "Basic dXNlcg=="),("n", "1")))",
                    R"(QHash(("Authorization", "***"),("n", "1")))" },
        Redaction { "&quot;Authorization&quot;:&quot;Basic dXNlcg==&quot;,&quot;n&quot;",
                    "&quot;Authorization&quot;:&quot;***&quot;,&quot;n&quot;" },
        Redaction { R"(<header Authorization="Basic dXNlcg==" n="1"/>)", R"(<header Authorization="***" n="1"/>)" },
        Redaction { "<Authorization>Basic dXNlcg==</Authorization><n/>", "<Authorization>***</Authorization><n/>" }));

INSTANTIATE_TEST_SUITE_P(Tokens, RedactionTest,
                         ::testing::Values(Redaction { "послано Basic dXNlcjpwYXNz и принято",
                                                       "послано Basic *** и принято" },
                                           Redaction { "basic Og==", "basic ***" }, //
                                           Redaction { "Basic\tdXNl/+cg==,", "Basic\t***," }, //
                                           Redaction { R"(Basic dXNl\/cg==)", "Basic ***" }, // as JSON may escape it
                                           Redaction { R"(Basic\ndXNlcg==)", R"(Basic\n***)" }, //
                                           Redaction { "Basic%20dXNlcg==", "Basic%20***" }, //
                                           Redaction { "Bearer eyJhbGciOi.J9-_~x", "Bearer ***" }, //
                                           Redaction { "Basic aaaa Basic bbbb", "Basic *** Basic ***" }));

INSTANTIATE_TEST_SUITE_P(
    Urls, RedactionTest,
    ::testing::Values(Redaction { "http://user:secret@host:8080/path", "http://***@host:8080/path" },
                      Redaction { "https://user@host", "https://***@host" }, //
                      Redaction { "http://user:p@ss@host/", "http://***@host/" }, //
                      Redaction { "http://user:p%40ss@host/", "http://***@host/" }, //
                      Redaction { "http://user:pa/ss@host/", "http://***@host/" }, //
                      Redaction { "http://user:pa?s#s@host/", "http://***@host/" }, //
                      Redaction { "http://пользователь:пароль@host/", "http://***@host/" }, //
                      Redaction { "http://:@host/", "http://***@host/" }, //
                      Redaction { R"(http:\/\/user:secret@host\/)", R"(http:\/\/***@host\/)" }, //
                      Redaction { R"({"url":"http://user:secret@host/","n":1})",
                                  R"({"url":"http://***@host/","n":1})" },
                      Redaction { "http://a/,http://u:p@b/,http://c/", "http://a/,http://***@b/,http://c/" }));

INSTANTIATE_TEST_SUITE_P(
    Passwords, RedactionTest,
    ::testing::Values(Redaction { "password=secret", "password=***" }, //
                      Redaction { "Vantiro:password = a,b;c d", "Vantiro:password = ***" }, //
                      Redaction { "user=u\npassword=secret\nhosts=h", "user=u\npassword=***\nhosts=h" }, //
                      Redaction { "password=\nhosts=h", "password=\nhosts=h" }, //
                      Redaction { "userPassword: secret", "userPassword: ***" }, //
                      Redaction { "PASSWD=x pwd=y", "PASSWD=***" }, //
                      Redaction { "пароль: секрет", "пароль: ***" }, //
                      Redaction { R"({"password":"se cret","n":1})", R"({"password":"***","n":1})" }, //
                      Redaction { R"({"password":"","n":1})", R"({"password":"***","n":1})" }, //
                      Redaction { R"({"password": 1234})", R"({"password": ***)" }, // without quotes the line goes
                      Redaction { R"({"password":"ends in \\"})", R"({"password":"***)" }, // in doubt, too much
                      Redaction { "password = \"secret\" user = \"u\"", "password = \"***\" user = \"u\"" },
                      Redaction { "<tem:password>secret</tem:password><n/>", "<tem:password>***</tem:password><n/>" },
                      Redaction { "<Password type='t'><![CDATA[a</b>]]></Password><n/>",
                                  "<Password type='t'>***</Password><n/>" },
                      Redaction { "&lt;password&gt;secret&lt;/password&gt;&lt;n/&gt;",
                                  "&lt;password&gt;***&lt;/password&gt;&lt;n/&gt;" },
                      Redaction { "<password>\nsecret\n</password><n/>", "<password>***</password><n/>" }, //
                      Redaction { "password=\"a\nb\" n", "password=\"***\" n" }, //
                      Redaction { "<password>cut of", "<password>***" }));

namespace {

class InnocentTextTest : public ::testing::TestWithParam<const char*> { };

} // namespace

TEST_P(InnocentTextTest, Stays)
{
    EXPECT_EQ(redact(QString::fromUtf8(GetParam())), QString::fromUtf8(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Texts, InnocentTextTest,
                         ::testing::Values("", "Бонусы начислены", "Authorization failed", "basic футболка", "Basic T",
                                           "http://host:8080/path?mail=a@b", "http://host/a@b", "http://host",
                                           "mail a@b", "<password/><n>1</n>", "<password a='b' /><n>1</n>", "password",
                                           "a\nb\r\n\tc", "%1 {} {0} %s \\",
                                           "{\"SOAPAction\":\"http://tempuri.org/IVantiroService/Accrual\"}"));

TEST(RedactionLimitsTest, HalfOfAPairDoesNotSwitchItOff)
{
    const QString text = QStringLiteral("password=secret ") + QChar(0xD83D);
    EXPECT_EQ(redact(text), QStringLiteral("password=***"));
    const QString before = QString(QChar(0xDE00)) + QStringLiteral(" http://u:p@host");
    EXPECT_TRUE(redact(before).endsWith(QStringLiteral(" http://***@host")));
}

TEST(RedactionLimitsTest, ZeroCharacterHidesNothing)
{
    const QString text = QStringLiteral("a") + QChar(0) + QStringLiteral("password=secret");
    EXPECT_EQ(redact(text), QStringLiteral("a") + QChar(0) + QStringLiteral("password=***"));
}

TEST(RedactionLimitsTest, EveryOccurrenceIsMasked)
{
    const QString text = redact(QStringLiteral("http://u:secret@h/ Basic c2VjcmV0\n").repeated(1000));
    EXPECT_EQ(text, QStringLiteral("http://***@h/ Basic ***\n").repeated(1000));
}

namespace {

class HostileTextTest : public ::testing::TestWithParam<const char*> { };

} // namespace

/// Quadratic work on a million characters takes minutes; the bound leaves room for slow machines and sanitizers.
TEST_P(HostileTextTest, TimeGrowsWithTheLengthAlone)
{
    const QString piece = QString::fromUtf8(GetParam());
    const QString text = piece.repeated(1'000'000 / piece.size());
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(redact(text).isEmpty());
    EXPECT_LT(timer.elapsed(), 20'000);
}

INSTANTIATE_TEST_SUITE_P(Pieces, HostileTextTest,
                         ::testing::Values("a", "://", "://a:b", "://a@", "authorization", "password:", "password=\"",
                                           "password=\\\"", "password\\", "password   ", "<password>", "<password ",
                                           "<a:password>x</", "basic ", "basic aaaa ", "\\", "&quot;", " ", "\n ",
                                           "authorization:\n "));
