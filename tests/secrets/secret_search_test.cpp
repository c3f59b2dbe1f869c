#include "tests/secrets/secret_search.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

// The search must find what it is for: each row is a leak, planted by hand. The secret is "canary/in+a<mine>".

namespace {

const SecretSearch search({ { u"secret"_s, "canary/in+a<mine>" } });

struct Leak {
    const char* rule;
    QByteArray bytes;
    const char* found;
};

void PrintTo(const Leak& row, std::ostream* out)
{
    *out << row.rule;
}

class PlantedLeak : public testing::TestWithParam<Leak> { };

[[nodiscard]] QByteArray bytes(const char16_t* text)
{
    QByteArray result;
    for (const char16_t* at = text; *at != 0; ++at) {
        result.append(static_cast<char>(*at & 0xff)).append(static_cast<char>(*at >> 8));
    }
    return result;
}

[[nodiscard]] std::string joined(const QStringList& lines)
{
    return lines.join(u'\n').toStdString();
}

void write(const QString& path, const QByteArray& content, QFile::Permissions mode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(content), content.size());
    ASSERT_TRUE(file.setPermissions(mode));
}

constexpr auto ownersAlone = QFile::ReadOwner | QFile::WriteOwner;

}

TEST_P(PlantedLeak, IsFound)
{
    EXPECT_EQ(joined(search.foundIn(GetParam().bytes)), GetParam().found);
}

// base64 of "canary/in+a<mine>", of "u:canary/in+a<mine>" and of "ux:canary/in+a<mine>!".
INSTANTIATE_TEST_SUITE_P(
    Form, PlantedLeak,
    testing::Values(
        Leak { "AsItIs", "password=canary/in+a<mine>\n", "secret as it is" },
        Leak { "Base64AtTheFirstPlace", "Basic Y2FuYXJ5L2luK2E8bWluZT4=", "secret in base64" },
        Leak { "Base64AtTheSecondPlace", "Basic eGNhbmFyeS9pbithPG1pbmU+", "secret in base64" },
        Leak { "Base64AtTheThirdPlace", "Basic dTpjYW5hcnkvaW4rYTxtaW5lPg==", "secret in base64" },
        Leak { "Base64WithMoreBehindIt", "Basic eHl6Y2FuYXJ5L2luK2E8bWluZT4hISE=", "secret in base64" },
        Leak { "Base64ForAddresses", "?a=eGNhbmFyeS9pbithPG1pbmU-", "secret in base64" },
        Leak { "Base64PercentEncoded", "a=dTpjYW5hcnkvaW4rYTxtaW5lPg%3D%3D eGNhbmFyeS9pbithPG1pbmU%2B",
               "secret in base64\nsecret in base64, percent-encoded" },
        Leak { "PercentEncoded", "http://u:canary%2Fin%2Ba%3Cmine%3E@host/", "secret percent-encoded" },
        Leak { "PercentEncodedInSmallLetters", "canary%2fin%2ba%3cmine%3e", "secret percent-encoded" },
        Leak { "PercentEncodedThroughout", "%63%61%6E%61%72%79%2F%69%6E%2B%61%3C%6D%69%6E%65%3E",
               "secret percent-encoded" },
        Leak { "Hexadecimal", "63616e6172792f696e2b613c6d696e653e", "secret in hexadecimal" },
        Leak { "HexadecimalInCapitals", "X'63616E6172792F696E2B613C6D696E653E'", "secret in hexadecimal" },
        Leak { "HexadecimalDump", "63 61 6e 61 72 79 2f 69 6e 2b 61 3c 6d 69 6e 65 3e", "secret in hexadecimal" },
        Leak { "Xml", "<p>canary/in+a&lt;mine&gt;</p>", "secret escaped for XML" },
        Leak { "Json", R"({"p": "canary\/in+a<mine>"})", "secret escaped for JSON" },
        Leak { "Utf16", bytes(u"canary/in+a<mine>"), "secret as it is in UTF-16" },
        Leak { "Utf16OtherOrder", QByteArray("\0", 1) + bytes(u"canary/in+a<mine>"), "secret as it is in UTF-16" },
        Leak { "Base64InUtf16", bytes(u"Basic dTpjYW5hcnkvaW4rYTxtaW5lPg=="), "secret in base64 in UTF-16" },
        Leak { "Nothing", "Basic dTpvdGhlcg== canary in a mine ***", "" }),
    [](const auto& row) { return std::string(row.param.rule); });

TEST(SecretSearch, LooksIntoEveryFileAndEveryName)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(u"a/.hidden"_s));
    write(folder.filePath(u"a/.hidden/core"_s),
          "\x7f"
          "ELF canary/in+a<mine>",
          ownersAlone);
    write(folder.filePath(u"canary%2Fin%2Ba%3Cmine%3E"_s), "", ownersAlone);
    write(folder.filePath(u"harmless"_s), "nothing", ownersAlone);
    EXPECT_EQ(joined(search.foundBelow(folder.path())),
              "a/.hidden/core: secret as it is\n"
              "canary%2Fin%2Ba%3Cmine%3E: secret percent-encoded");
}

TEST(SecretSearch, TellsWhatIsOpenToOthers)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(u"closed"_s) && QDir(folder.path()).mkpath(u"open"_s));
    ASSERT_TRUE(QFile::setPermissions(folder.filePath(u"closed"_s), ownersAlone | QFile::ExeOwner));
    ASSERT_TRUE(QFile::setPermissions(folder.filePath(u"open"_s), ownersAlone | QFile::ExeOwner | QFile::ReadOther));
    write(folder.filePath(u"closed/good"_s), "canary/in+a<mine>", ownersAlone);
    write(folder.filePath(u"closed/readable"_s), "canary/in+a<mine>", ownersAlone | QFile::ReadGroup);
    write(folder.filePath(u"open/good"_s), "canary/in+a<mine>", ownersAlone);
    write(folder.filePath(u"open/readable"_s), "harmless", ownersAlone | QFile::ReadOther);
    EXPECT_EQ(joined(openToOthers(search, folder.path())), "closed/readable 640\nopen 704");
}
