#include "host/facilities/log_manager.h"
#include "tests/support/log_recorder.h"
#include "till/log_events.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

using Log4Qt::Logger;
using Log4Qt::LogManager;

namespace {

[[nodiscard]] const Logger& vantiro()
{
    return *LogManager::logger(QStringLiteral("vantiro"), QString());
}

} // namespace

TEST(LogManagerTest, SamePairIsTheSameLogger)
{
    EXPECT_EQ(LogManager::logger("taskmanager", "vantiroping"), LogManager::logger("taskmanager", "vantiroping"));
    EXPECT_EQ(LogManager::logger("vantiro", ""), LogManager::logger("vantiro", QString()));
}

TEST(LogManagerTest, OtherPairIsAnotherLogger)
{
    EXPECT_NE(LogManager::logger("vantiro", ""), LogManager::logger("vantiro", "x"));
    EXPECT_NE(LogManager::logger("a", "b"), LogManager::logger("b", "a"));
    EXPECT_NE(LogManager::logger("ab", ""), LogManager::logger("a", "b"));
}

TEST(LoggerTest, EachOverloadLogsAtItsLevel)
{
    const LogRecorder log;
    vantiro().trace("ответ %1", QStringLiteral("<a/>"));
    vantiro().debug(QStringLiteral("отладка"));
    vantiro().info("шаг");
    vantiro().info("шаг %1", QStringLiteral("первый"));
    vantiro().info("%1 из %2", 2, QStringLiteral("трёх"));
    vantiro().warn("внимание");
    vantiro().error("сбой");
    vantiro().error(QStringLiteral("сбой текстом"));
    vantiro().error("сбой %1", QStringLiteral("связи"));
    vantiro().error("[%1, %2] %3", 12, -7, QStringLiteral("нет тега"));
    vantiro().error("(%1, [%2,%3])", QStringLiteral("нет тега"), 1234567, 0);
    EXPECT_EQ(log.lines(),
              (QStringList { "trace vantiro: ответ <a/>", "debug vantiro: отладка", "info vantiro: шаг",
                             "info vantiro: шаг первый", "info vantiro: 2 из трёх", "warn vantiro: внимание",
                             "error vantiro: сбой", "error vantiro: сбой текстом", "error vantiro: сбой связи",
                             "error vantiro: [12, -7] нет тега", "error vantiro: (нет тега, [1234567,0])" }));
}

TEST(LoggerTest, SecondNameStandsBehindTheFirst)
{
    const LogRecorder log;
    LogManager::logger("taskmanager", "vantiroping")->info("проверка");
    EXPECT_EQ(log.lines(), QStringList { "info taskmanager/vantiroping: проверка" });
    EXPECT_EQ(log.of("taskmanager/vantiroping"), QStringList { "info: проверка" });
    EXPECT_EQ(log.of("taskmanager"), QStringList());
}

TEST(LoggerTest, MarkerInsideAnArgumentStays)
{
    const LogRecorder log;
    vantiro().error("[%1, %2] %3", 1, 2, QStringLiteral("%1 %2 %3 %4"));
    vantiro().error("(%1, [%2,%3])", QStringLiteral("%2"), 1, 2);
    EXPECT_EQ(log.of("vantiro"), (QStringList { "error: [1, 2] %1 %2 %3 %4", "error: (%2, [1,2])" }));
}

TEST(LoggerTest, MarkersOfATextWithoutArgumentsStay)
{
    const LogRecorder log;
    vantiro().info("100%1");
    vantiro().error(QStringLiteral("%1 %2"));
    EXPECT_EQ(log.of("vantiro"), (QStringList { "info: 100%1", "error: %1 %2" }));
}

TEST(LoggerTest, BracesAndPercentSignsAreText)
{
    const LogRecorder log;
    vantiro().error(QStringLiteral("{} {0} {:x} {{ %s %n %v"));
    vantiro().error("{} %1", QStringLiteral("{"));
    EXPECT_EQ(log.of("vantiro"), (QStringList { "error: {} {0} {:x} {{ %s %n %v", "error: {} {" }));
}

TEST(LoggerTest, LineFeedsReachTheObserverAsTheyAre)
{
    const LogRecorder log;
    vantiro().trace("%1", QStringLiteral("<a>\r\n</a>\n"));
    EXPECT_EQ(log.of("vantiro"), QStringList { "trace: <a>\r\n</a>\n" });
}

TEST(LoggerTest, CredentialsDoNotReachTheObserver)
{
    const LogRecorder log;
    vantiro().info("Authorization: %1", QStringLiteral("Basic dXNlcjpwYXNz"));
    vantiro().debug(QStringLiteral("http://user:secret@host/"));
    vantiro().info("password=secret");
    EXPECT_EQ(log.of("vantiro"),
              (QStringList { "info: Authorization: ***", "debug: http://***@host/", "info: password=***" }));
}

TEST(LogObserverTest, EndedSubscriptionHearsNothingMore)
{
    int heard = 0;
    {
        const till::LogSubscription subscription = till::observeLog([&heard](const till::LogEvent&) { ++heard; });
        vantiro().trace("%1", QStringLiteral("в"));
    }
    vantiro().info("после");
    EXPECT_EQ(heard, 1);
}

TEST(LogObserverTest, SubscriptionMovesWithItsObserver)
{
    int first = 0;
    int second = 0;
    till::LogSubscription kept = till::observeLog([&first](const till::LogEvent&) { ++first; });
    {
        till::LogSubscription other = till::observeLog([&second](const till::LogEvent&) { ++second; });
        kept = std::move(other);
    }
    vantiro().info("событие");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(LogObserverTest, EventTellsItsParts)
{
    std::vector<till::LogEvent> events;
    const till::LogSubscription subscription
        = till::observeLog([&events](const till::LogEvent& event) { events.push_back(event); });
    LogManager::logger("taskmanager", "vantiroping")->warn("внимание");
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events.front().level, till::LogLevel::warn);
    EXPECT_EQ(events.front().logger, QStringLiteral("taskmanager"));
    EXPECT_EQ(events.front().second, QStringLiteral("vantiroping"));
    EXPECT_EQ(events.front().text, QStringLiteral("внимание"));
}

TEST(LogObserverTest, ExceptionOfAnObserverReachesNobody)
{
    const till::LogSubscription subscription
        = till::observeLog([](const till::LogEvent&) { throw std::runtime_error("broken observer"); });
    const LogRecorder log;
    EXPECT_NO_THROW(vantiro().info("событие"));
    EXPECT_EQ(log.of("vantiro"), QStringList { "info: событие" });
}

TEST(LogObserverTest, WhatAnObserverLogsReachesNoObserver)
{
    int heard = 0;
    const till::LogSubscription subscription = till::observeLog([&heard](const till::LogEvent&) {
        ++heard;
        vantiro().trace("эхо %1", QString());
    });
    const LogRecorder log;
    vantiro().info("событие");
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(log.of("vantiro"), QStringList { "info: событие" });
}

TEST(LogObserverTest, ObserverMayEndItsOwnSubscription)
{
    int heard = 0;
    std::optional<till::LogSubscription> subscription;
    subscription.emplace(till::observeLog([&](const till::LogEvent&) {
        ++heard;
        subscription.reset();
    }));
    vantiro().info("первое");
    vantiro().info("второе");
    EXPECT_EQ(heard, 1);
}

TEST(LogObserverTest, ObserverThatAnotherOneHasEndedIsNotCalled)
{
    int heard = 0;
    std::optional<till::LogSubscription> later;
    const till::LogSubscription earlier = till::observeLog([&later](const till::LogEvent&) { later.reset(); });
    later.emplace(till::observeLog([&heard](const till::LogEvent&) { ++heard; }));
    vantiro().info("событие");
    EXPECT_EQ(heard, 0);
}

TEST(LogThreadsTest, ThreadsLoseNoEventAndShareTheLoggers)
{
    const LogRecorder log;
    std::vector<std::thread> threads;
    std::vector<Logger*> loggers(4);
    for (std::size_t number = 0; number < loggers.size(); ++number) {
        threads.emplace_back([&loggers, number] {
            loggers[number] = LogManager::logger("threads", "shared");
            for (int i = 0; i < 250; ++i) {
                loggers[number]->info("%1 %2", static_cast<int>(number), QString::number(i));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(loggers, std::vector<Logger*>(4, loggers.front()));
    const QStringList lines = log.of("threads/shared");
    EXPECT_EQ(lines.size(), 1000);
    for (const QString& thread : QStringList { "0", "1", "2", "3" }) {
        int next = 0;
        for (const QString& line : lines) {
            if (line.startsWith(QStringLiteral("info: ") + thread + u' ')) {
                EXPECT_EQ(line, QStringLiteral("info: ") + thread + u' ' + QString::number(next));
                ++next;
            }
        }
        EXPECT_EQ(next, 250);
    }
}

TEST(LogThreadsTest, ObserverIsAtRestWhenItsSubscriptionHasEnded)
{
    std::atomic_bool stop = false;
    std::thread writer([&stop] {
        while (!stop) {
            vantiro().trace("%1", QStringLiteral("событие"));
        }
    });
    for (int i = 0; i < 200; ++i) {
        // Not synchronised on purpose: the sanitizers tell when the observer runs on after the end of the scope.
        auto heard = std::make_unique<int>(0);
        const till::LogSubscription subscription
            = till::observeLog([&count = *heard](const till::LogEvent&) { ++count; });
        std::this_thread::yield();
    }
    stop = true;
    writer.join();
    SUCCEED();
}
