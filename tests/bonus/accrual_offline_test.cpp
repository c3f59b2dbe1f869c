#include "tests/bonus/accrual_operations.h"
#include "tests/support/cheque_service.h"
#include "tests/support/sorted_attributes.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scripted_queue.h"

#include <QJsonValue>

#include <gtest/gtest.h>

namespace {

class OfflineAccrual : public testing::TestWithParam<AccrualPair> {
protected:
    void call()
    {
        GetParam().offline(client, GetParam().document());
    }

    /// The one message in the queue.
    [[nodiscard]] QJsonObject message() const
    {
        const auto records = queue.records();
        EXPECT_EQ(records.size(), 1);
        return records.isEmpty() ? QJsonObject() : records.constFirst().message;
    }

    [[nodiscard]] std::string text(const char* key) const
    {
        const QJsonValue value = message().value(QLatin1String(key));
        EXPECT_TRUE(value.isString()) << key;
        return readable(value.toString());
    }

    ChequeService service; // nothing may be asked of it
    BonusClient client;
    ScriptedQueue queue;
    const LogRecorder log;
};

}

TEST_P(OfflineAccrual, GoesIntoTheQueueVantiroAndNowhereElse)
{
    call();

    const auto records = queue.records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(readable(records.constFirst().queue), "vantiro");
    EXPECT_TRUE(records.constFirst().extra.isEmpty());
    service.expectNothing();
    EXPECT_TRUE(client.lastReport.isNull());
}

TEST_P(OfflineAccrual, RecordHasFourKeys)
{
    call();

    EXPECT_EQ(readable(message().keys()), "body\nheaders\nrequest\nurl");
    EXPECT_EQ(text("url"), "http://server/");
    EXPECT_EQ(text("request"), "OfflineAccrual");
}

TEST_P(OfflineAccrual, HeadersAreThoseOfTheActionWithoutCredentials)
{
    call();

    EXPECT_EQ(message().value(QStringLiteral("headers")),
              QJsonValue(QJsonObject {
                  { QStringLiteral("Content-Type"), QStringLiteral("text/xml; charset=UTF-8") },
                  { QStringLiteral("SOAPAction"), QStringLiteral("http://tempuri.org/IVantiroService/OfflineAccrual") },
              }));
}

TEST_P(OfflineAccrual, HeadersHoldTheCredentialsOfTheMoment)
{
    client.setAuthorizationHeader(QStringLiteral("Basic cm9vdDrRgdC10LrRgNC10YI="));
    call();
    client.setAuthorizationHeader(QStringLiteral("Basic Og=="));

    EXPECT_EQ(message().value(QStringLiteral("headers")),
              QJsonValue(QJsonObject {
                  { QStringLiteral("Content-Type"), QStringLiteral("text/xml; charset=UTF-8") },
                  { QStringLiteral("SOAPAction"), QStringLiteral("http://tempuri.org/IVantiroService/OfflineAccrual") },
                  { QStringLiteral("Authorization"), QStringLiteral("Basic cm9vdDrRgdC10LrRgNC10YI=") },
              }));
}

TEST_P(OfflineAccrual, UrlIsThatOfTheServerInUse)
{
    client.setHosts({ QUrl(QStringLiteral("http://first/")), QUrl(QStringLiteral("https://second:8443/soap?shop=1")) });
    client.changeServer(1);
    call();
    client.changeServer(0);

    EXPECT_EQ(text("url"), "https://second:8443/soap?shop=1");
}

// Whoever delivers the record makes an URL of the text again, and must get the server that was meant.
TEST_P(OfflineAccrual, UrlSurvivesBeingText)
{
    for (const char* const server :
         { "http://server", "http://server/a%20b/%D1%87?x=%26%25&y=1+2#z", "http://[::1]:8080/",
           "http://user:p%40ss@server/", "http://xn--80aswg.xn--p1ai/", "" }) {
        const QUrl url(QString::fromLatin1(server));
        client.setHosts({ url });
        call();
        EXPECT_EQ(QUrl(queue.records().constLast().message.value(QStringLiteral("url")).toString()), url) << server;
    }
}

TEST_P(OfflineAccrual, BodyIsTheEnvelopeWithoutADeclaration)
{
    call();

    EXPECT_EQ(readable(sortedAttributes(message().value(QStringLiteral("body")).toString())),
              readable(sortedAttributes(soap::request("  <tem:OfflineAccrual>\n" + chequeParameter(GetParam().cheque)
                                                      + "  </tem:OfflineAccrual>\n"))));
}

TEST_P(OfflineAccrual, LogsItsOneTextFirst)
{
    call();

    QStringList lines { GetParam().offlineLog };
    if (!GetParam().buildingLog.isEmpty()) {
        lines.append(GetParam().buildingLog);
    }
    EXPECT_EQ(readable(log.of(QStringLiteral("vantiro"))), readable(lines));
}

TEST_P(OfflineAccrual, FailureOfTheQueueRises)
{
    queue.fail(tr::Tr(QStringLiteral("queueFull"), QStringLiteral("Нет места на диске")));

    std::string text;
    try {
        call();
    } catch (const BasicException& exception) {
        text = readable(exception.tr().ru());
    }

    EXPECT_EQ(text, "Нет места на диске");
}

// One builder, two roads: what the server gets later is what it would have got at once.
TEST_P(OfflineAccrual, DiffersFromTheOnlineFormInElementAndActionAlone)
{
    service.answerText("Accrual", QString());
    GetParam().online(client, GetParam().document());
    call();

    const RestPost post = service.take();
    const QString online = QString::fromUtf8(post.body);
    const QString offline = message().value(QStringLiteral("body")).toString();
    EXPECT_EQ(readable(QString(offline).replace(QStringLiteral("tem:OfflineAccrual>"), QStringLiteral("tem:Accrual>"))),
              readable(online));
    EXPECT_EQ(online.count(QStringLiteral("tem:Accrual>")), 2);
    EXPECT_EQ(offline.count(QStringLiteral("tem:OfflineAccrual>")), 2);

    QJsonObject headers = message().value(QStringLiteral("headers")).toObject();
    ASSERT_EQ(headers.size(), post.headers.size());
    headers.remove(QStringLiteral("SOAPAction"));
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it) {
        EXPECT_EQ(readable(it.value().toString()), readable(post.headers.value(it.key())));
    }
    EXPECT_EQ(readable(post.headers.value(QStringLiteral("SOAPAction"))), "http://tempuri.org/IVantiroService/Accrual");
}

INSTANTIATE_TEST_SUITE_P(Pairs, OfflineAccrual, testing::ValuesIn(accrualPairs()),
                         [](const testing::TestParamInfo<AccrualPair>& tested) { return tested.param.name; });

TEST(OfflineReversal, OfAnUnknownSaleQueuesNothing)
{
    BonusClient client;
    const ScriptedQueue queue;
    const LogRecorder log;
    const auto document = QSharedPointer<till::ReturnBySale>::create(nullptr);

    EXPECT_EQ(failureOf([&] { client.offlineAccrual(document); }),
              "VantiroException vantiroSourceDocNotFound: Не обнаружен источник для документа возврата");

    EXPECT_TRUE(queue.records().isEmpty());
    EXPECT_EQ(readable(log.of(QStringLiteral("vantiro"))), "info: Отмена начисления бонусов в offline режиме");
}
