#include "host/facilities/exceptions.h"
#include "tests/delivery/delivery_till.h"
#include "tests/support/scripted_rest_client.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using till::Delivery;

// What a round does with the queue. The servers are scripted, the store is real.

namespace {

class DeliveryRound : public DeliveryTill {
protected:
    /// A delivery whose times of waiting are not cut.
    [[nodiscard]] static Delivery::Settings settings(const QStringList& servers = {})
    {
        Delivery::Settings settings;
        for (const QString& server : servers) {
            settings.servers.append(QUrl(server));
        }
        settings.random = [] { return 0.0; };
        return settings;
    }

    /// "delivered 2, stepped aside 1", and "next" when one waits.
    [[nodiscard]] static std::string told(const Delivery::Outcome& outcome)
    {
        return u"delivered %1, stepped aside %2%3"_s
            .arg(QString::number(outcome.delivered), QString::number(outcome.steppedAside),
                 outcome.next ? u", next"_s : QString())
            .toStdString();
    }

    [[nodiscard]] std::string posted() const
    {
        QStringList bodies;
        for (const RestPost& post : rest.posts()) {
            bodies.append(post.url.host() + u' ' + QString::fromUtf8(post.body));
        }
        return bodies.join(u", "_s).toStdString();
    }

    void answer(const QByteArray& reply = goodReply)
    {
        rest.next(RestOutcome::http(200, reply));
    }

    void refuse(const QByteArray& text)
    {
        rest.next(RestOutcome::http(500, faultReply(text)));
    }

    void lose()
    {
        rest.next(RestOutcome::connectionError(u"нет ответа"_s));
    }

    ScriptedRestClient rest;
    ScriptedTime clock;
};

} // namespace

TEST_F(DeliveryRound, OfAnEmptyQueueDoesNothing)
{
    EXPECT_EQ(told(Delivery(settings()).run()), "delivered 0, stepped aside 0");
}

TEST_F(DeliveryRound, PostsInTheOrderOfQueuing)
{
    for (const QString& text : { u"a"_s, u"b"_s, u"c"_s }) {
        enqueue(text);
        answer();
    }
    EXPECT_EQ(told(Delivery(settings()).run()), "delivered 3, stepped aside 0");
    EXPECT_EQ(posted(), "first <e>a</e>, first <e>b</e>, first <e>c</e>");
    EXPECT_EQ(queue(), "");
}

TEST_F(DeliveryRound, PostsWhatTheMessageHoldsAndNothingElse)
{
    enqueue(u"Чек &amp; \"кавычки\""_s, u"http://first:81/svc?x=1"_s);
    answer();
    Delivery::Settings patient = settings();
    patient.timeout = 7;
    (void)Delivery(patient).run();
    EXPECT_EQ(rest.calls().join(u'|').toStdString(), "timeout 7|post http://first:81/svc?x=1");
    const RestPost post = rest.posts().constFirst();
    EXPECT_EQ(post.body.toStdString(), "<e>Чек &amp; \"кавычки\"</e>");
    EXPECT_EQ(post.headers.size(), 3);
    EXPECT_EQ(post.headers.value(u"Content-Type"_s).toStdString(), "text/xml; charset=utf-8");
    EXPECT_EQ(post.headers.value(u"SOAPAction"_s).toStdString(), "http://tempuri.org/IVantiroService/OfflineAccrual");
    EXPECT_EQ(post.headers.value(u"Authorization"_s).toStdString(), "Basic a2Fzc2E6c2VjcmV0");
}

TEST_F(DeliveryRound, MessageStaysUntilItIsAnswered)
{
    enqueue(u"a"_s);
    answer();
    std::string meanwhile;
    rest.whilePosting([&] { meanwhile = queue(); });
    (void)Delivery(settings()).run();
    EXPECT_EQ(meanwhile, "1 pending");
    EXPECT_EQ(queue(), "");
}

TEST_F(DeliveryRound, WhatIsQueuedMeanwhileIsDeliveredToo)
{
    enqueue(u"a"_s);
    answer();
    answer();
    bool queued = false;
    rest.whilePosting([&] {
        if (!std::exchange(queued, true)) {
            enqueue(u"b"_s);
        }
    });
    EXPECT_EQ(told(Delivery(settings()).run()), "delivered 2, stepped aside 0");
}

TEST_F(DeliveryRound, NextServerIsAskedWhenOneDoesNotAnswer)
{
    enqueue(u"a"_s);
    lose();
    rest.next(RestOutcome::http(503, {}));
    answer();
    EXPECT_EQ(told(Delivery(settings({ u"http://second/"_s, u"http://third/"_s })).run()),
              "delivered 1, stepped aside 0");
    EXPECT_EQ(posted(), "first <e>a</e>, second <e>a</e>, third <e>a</e>");
}

TEST_F(DeliveryRound, ServerOfTheMessageIsAskedFirstAndOnce)
{
    enqueue(u"a"_s, u"http://second/"_s);
    lose();
    lose();
    (void)Delivery(settings({ u"http://first/"_s, u"http://second/"_s })).run();
    EXPECT_EQ(posted(), "second <e>a</e>, first <e>a</e>");
}

TEST_F(DeliveryRound, MessageWithoutAnAddressGoesToTheOthers)
{
    enqueue(u"a"_s, QString());
    answer();
    EXPECT_EQ(told(Delivery(settings({ u"http://second/"_s })).run()), "delivered 1, stepped aside 0");
    EXPECT_EQ(posted(), " <e>a</e>, second <e>a</e>");
}

TEST_F(DeliveryRound, WrongAnswerIsTakenToNoOtherServer)
{
    enqueue(u"a"_s);
    answer("<html/>");
    (void)Delivery(settings({ u"http://second/"_s })).run();
    EXPECT_EQ(posted(), "first <e>a</e>") << "it may have been executed";
}

TEST_F(DeliveryRound, RefusalIsTakenToNoOtherServer)
{
    enqueue(u"a"_s);
    refuse("Отказ");
    (void)Delivery(settings({ u"http://second/"_s })).run();
    EXPECT_EQ(posted(), "first <e>a</e>");
}

TEST_F(DeliveryRound, RefusedMessageStepsAsideAndThoseBehindGoOn)
{
    for (const QString& text : { u"a"_s, u"b"_s, u"c"_s }) {
        enqueue(text);
    }
    answer();
    refuse("Чек неизвестен");
    answer();
    EXPECT_EQ(told(Delivery(settings()).run()), "delivered 2, stepped aside 1");
    EXPECT_EQ(queue(), "2 refused, 1 wrong: Чек неизвестен");
    EXPECT_EQ(told(Delivery(settings()).run(true)), "delivered 0, stepped aside 0") << "it is left alone";
}

TEST_F(DeliveryRound, UnansweredMessageBlocksThoseBehindAndKeepsItsPlace)
{
    enqueue(u"a"_s);
    enqueue(u"b"_s);
    lose();
    Delivery delivery(settings());
    const auto outcome = delivery.run();
    EXPECT_EQ(told(outcome), "delivered 0, stepped aside 0, next");
    EXPECT_EQ(queue(), "1 pending: нет ответа\n2 pending");
    EXPECT_EQ(outcome.next->toUTC().toString(Qt::ISODate).toStdString(), "2026-11-21T12:00:02Z");

    clock.advance(2s);
    answer();
    answer();
    EXPECT_EQ(told(delivery.run()), "delivered 2, stepped aside 0");
    EXPECT_EQ(posted(), "first <e>a</e>, first <e>a</e>, first <e>b</e>");
}

TEST_F(DeliveryRound, MessageThatNobodyAnswersNeverStepsAside)
{
    enqueue(u"a"_s);
    Delivery delivery(settings());
    for (int i = 0; i < 50; ++i) {
        lose();
        EXPECT_EQ(told(delivery.run(true)), "delivered 0, stepped aside 0, next");
    }
    EXPECT_EQ(queue(), "1 pending: нет ответа");
}

TEST_F(DeliveryRound, MessageThatIsAnsweredWronglyTooOftenStepsAside)
{
    enqueue(u"a"_s);
    enqueue(u"b"_s);
    Delivery::Settings strict = settings();
    strict.maximumAttempts = 3;
    Delivery delivery(strict);
    for (const std::string wrong : { "1 pending, 1 wrong", "1 pending, 2 wrong" }) {
        answer("<html/>");
        EXPECT_EQ(told(delivery.run(true)), "delivered 0, stepped aside 0, next");
        EXPECT_EQ(queue(), wrong + ": the reply is no answer of the service\n2 pending");
    }
    answer("<html/>");
    answer();
    EXPECT_EQ(told(delivery.run(true)), "delivered 1, stepped aside 1");
    EXPECT_EQ(queue(), "1 refused, 3 wrong: the reply is no answer of the service");
}

TEST_F(DeliveryRound, WrongAnswersAreCountedAcrossRestartsAndOutages)
{
    enqueue(u"a"_s);
    Delivery::Settings strict = settings();
    strict.maximumAttempts = 2;
    answer("<html/>");
    (void)Delivery(strict).run(true);
    lose();
    (void)Delivery(strict).run(true);
    EXPECT_EQ(queue(), "1 pending, 1 wrong: нет ответа");
    answer("<html/>");
    (void)Delivery(strict).run(true);
    EXPECT_EQ(queue(), "1 refused, 2 wrong: the reply is no answer of the service");
}

TEST_F(DeliveryRound, AnswerWithTheResponseOfAnotherOperationDeliversNothing)
{
    enqueue(u"a"_s);
    answer(QByteArray(goodReply).replace("OfflineAccrual", "Accrual"));
    EXPECT_EQ(told(Delivery(settings()).run()), "delivered 0, stepped aside 0, next");
    EXPECT_EQ(queue(), "1 pending, 1 wrong: the reply is no answer of the service");
}

TEST_F(DeliveryRound, GoesOnWhileItIsToldTo)
{
    for (const QString& text : { u"a"_s, u"b"_s, u"c"_s }) {
        enqueue(text);
    }
    answer();
    answer();
    int asked = 0;
    const auto outcome = Delivery(settings()).run(false, [&] { return ++asked <= 2; });
    EXPECT_EQ(asked, 3) << "before each post";
    EXPECT_EQ(told(outcome), "delivered 2, stepped aside 0, next");
    EXPECT_EQ(queue(), "3 pending");
}

TEST_F(DeliveryRound, RemovalThatFailsIsDeliveredAgainAndNeverLost)
{
    enqueue(u"a"_s);
    enqueue(u"b"_s);
    answer();
    bool fail = true;
    rest.whilePosting([&] {
        if (std::exchange(fail, false)) {
            till::store::setAside(2, till::store::RecordState::held, 0, {}); // the store works until here
            closeStore();
        }
    });
    Delivery delivery(settings());
    EXPECT_THROW((void)delivery.run(), BasicException);
    reopen();
    EXPECT_EQ(queue(), "1 pending\n2 held");
    answer();
    EXPECT_EQ(told(delivery.run()), "delivered 1, stepped aside 0");
    EXPECT_EQ(posted(), "first <e>a</e>, first <e>a</e>");
}

TEST_F(DeliveryRound, NothingIsPostedWhenTheStoreCannotBeRead)
{
    enqueue(u"a"_s);
    closeStore();
    EXPECT_THROW((void)Delivery(settings()).run(), BasicException);
    EXPECT_EQ(posted(), "");
}

TEST_F(DeliveryRound, LogTellsEachOutcome)
{
    enqueue(u"a"_s);
    enqueue(u"b"_s);
    enqueueRaw(u"{"_s);
    enqueue(u"c"_s);
    answer();
    refuse("Отказ %1");
    lose();
    (void)Delivery(settings()).run();
    EXPECT_EQ(log.of(u"till/delivery"_s).join(u'\n').toStdString(),
              "info: Сообщение очереди 1 доставлено\n"
              "error: Сообщение очереди 2 отклонено: Отказ %1\n"
              "error: Сообщение очереди 3 повреждено и отложено\n"
              "error: Сообщение очереди 4 не доставлено: нет ответа");
}

TEST_F(DeliveryRound, LogHoldsNoCredentials)
{
    enqueue(u"a"_s, u"http://kassa:secret@first/"_s);
    enqueue(u"b"_s);
    enqueueRaw(uR"({"headers":{"Authorization":"Basic a2Fzc2E6c2VjcmV0"}})"_s);
    rest.next(RestOutcome::connectionError(u"нет ответа от http://kassa:secret@first/"_s));
    Delivery delivery(settings());
    (void)delivery.run();
    refuse("Authorization: Basic a2Fzc2E6c2VjcmV0");
    refuse("password=secret");
    (void)delivery.run(true);
    EXPECT_EQ(log.lines().size(), 4);
    const std::string lines = log.lines().join(u'\n').toStdString();
    EXPECT_EQ(lines.find("secret"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("a2Fzc2E6c2VjcmV0"), std::string::npos) << lines;
    EXPECT_EQ(queue().find("secret"), std::string::npos) << queue();
}
